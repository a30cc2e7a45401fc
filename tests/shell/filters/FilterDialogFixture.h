#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Json.h"
#include "document/Layer.h"
#include "filter/FilterOps.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/mvvm/ManualUiDispatcher.h"

namespace zamo::test {

// A 40 x 30 document whose one layer holds a colour ramp with a hard edge,
// so that every distortion, border and table moves some of its bytes.
class FilterDialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        service_ = std::make_shared<EngineService>(ui_, 40, 30);
        Layer& layer = Target();
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x)
                layer.SetPixel(x, y,
                               x < 20 ? Rgba{static_cast<uint8_t>(6 * x), static_cast<uint8_t>(8 * y), 60, 255}
                                      : Rgba{240, static_cast<uint8_t>(200 - 4 * y), 20, 255});
        layer.MarkContentChanged();
        service_->RefreshComposite();
        saved_ = layer.Pixels.Bytes();
        entries_ = service_->HistoryLen();
    }
    Engine& Mutable() { return MutableEngine(*service_); }
    Layer& Target() { return *Mutable().MutableDocument().ActiveLayerRef(); }
    // The saved layer with the filter applied directly, as the menu applies it.
    std::vector<uint8_t> Filtered(const std::string& id, const std::string& parameters) {
        auto copy = Layer::WithPixels("copy", 40, 30, saved_, LayerType::Raster);
        const JsonValue values = ParseJson(parameters);
        FilterOps::ApplyFilterMasked(*copy, id, {}, &values);
        return copy->Pixels.Bytes();
    }

    ManualUiDispatcher ui_;
    std::shared_ptr<EngineService> service_;
    std::vector<uint8_t> saved_;
    int32_t entries_ = 0;
};

}  // namespace zamo::test
