#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "document/Layer.h"
#include "document/LayerCompCapture.h"

namespace zamo::psd {

// The per-layer state a PSD layer comp records.
struct CompLayerSetting {
    int32_t HorizontalOffset = 0;
    int32_t VerticalOffset = 0;
    bool Visible = true;
    friend bool operator==(const CompLayerSetting&, const CompLayerSetting&) = default;
};

struct PsdLayerComp {
    int32_t Id = 0;
    std::string Name;
    std::string Comment;
    bool CapturesVisibility = false;
    bool CapturesPosition = false;
    bool CapturesAppearance = false;
    // By PSD layer id.
    std::map<int32_t, CompLayerSetting> LayerSettings;
};

// The layer comps of a PSD file: resource 1065 and the layers' "cmls"
// metadata entries. (The resource's header record, kept to rewrite it, is
// zamo::PsdLayerComps.)
struct PsdLayerCompList {
    std::vector<PsdLayerComp> Comps;

    static constexpr size_t MaxComps = 64;

    // Every failure is a ZamoException with the reason.
    static PsdLayerCompList ReadFromDocument(std::span<const uint8_t> resources, const LayerList& layers);
    static PsdLayerCompList Parse(std::span<const uint8_t> data, const std::vector<std::vector<uint8_t>>& cmlsEntries);
    static std::vector<std::vector<uint8_t>> ExtractCmls(std::span<const uint8_t> shmd);
    std::vector<LayerCompCapture> ToLayerCompCaptures() const;
    // "Appearance captured on N comp(s) was not imported." when any comp
    // captured its layers' styles, else empty.
    std::string LossSummary() const;
};

}  // namespace zamo::psd
