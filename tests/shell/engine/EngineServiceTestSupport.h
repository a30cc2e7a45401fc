#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "shell/engine/EngineService.h"
#include "shell/engine/EngineServiceTestAccess.h"
#include "shell/mvvm/ManualUiDispatcher.h"

namespace zamo::test {

inline constexpr Rgba kOpaqueRed{255, 0, 0, 255};

// Counts the Changed raises of a service.
class ChangedCounter {
public:
    explicit ChangedCounter(EngineService& service) : subscription_(service.Changed, [this] { ++Count; }) {}
    int Count = 0;

private:
    ScopedSubscription subscription_;
};

// A service on a manual dispatcher, with its first presentation published
// unless asked otherwise.
struct ServiceFixture {
    ManualUiDispatcher Ui;
    std::unique_ptr<EngineService> Service;

    explicit ServiceFixture(uint32_t width = 64, uint32_t height = 48, bool publish = true)
        : Service(std::make_unique<EngineService>(Ui, width, height)) {
        if (publish) Service->RefreshComposite();
    }

    Engine& E() { return MutableEngine(*Service); }
    Document& Doc() { return E().MutableDocument(); }
    // What a fresh full composite of the document gives.
    std::vector<uint8_t> FreshComposite() { return E().Rendering().GetCompositePixels(); }
    std::vector<uint8_t> Shown() {
        auto bytes = Service->CompositeBytes();
        return bytes ? *bytes : std::vector<uint8_t>();
    }
};

}  // namespace zamo::test
