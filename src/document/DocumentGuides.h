#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "document/RecordSupport.h"

namespace zamo {

enum class GuideDirection : uint8_t {
    Vertical = 0,
    Horizontal = 1,
};

struct DocumentGuide {
    // Pixels (PSD stores 1/32 pixel).
    double Position = 0;
    GuideDirection Direction = GuideDirection::Vertical;

    auto Tie() const { return std::tie(Position, Direction); }
    ZAMO_VALUE_RECORD(DocumentGuide)
};

// The PSD grid-and-guides resource.
// What a document without guides starts its record with.
inline constexpr uint32_t DefaultGuidesVersion = 1;
inline constexpr uint32_t DefaultGridCycle = 576;

struct DocumentGuides {
    uint32_t Version = 0;
    uint32_t HorizontalGridCycle = 0;
    uint32_t VerticalGridCycle = 0;
    std::vector<DocumentGuide> Guides;

    auto Tie() const { return std::tie(Version, HorizontalGridCycle, VerticalGridCycle, Guides); }
    ZAMO_VALUE_RECORD(DocumentGuides)
};

}  // namespace zamo
