#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/inspection/FileInspection.h"

namespace zamo {

// The statistics of one channel (red, green, blue, alpha or luminance) over
// the analysed pixels, values 0 to 255. All zero when no pixel was analysed.
struct ChannelStatistics {
    // Pixels per value.
    std::array<int32_t, 256> Histogram{};
    double Mean = 0;
    // Population standard deviation.
    double StdDev = 0;
    int32_t Min = 0;
    int32_t Max = 0;
    // The first value at which the running count passes half the pixels.
    int32_t Median = 0;
    // Pixels with value 16 or less, and 239 or more.
    int32_t ClipLow = 0;
    int32_t ClipHigh = 0;
    // Capped at the int32 maximum.
    int32_t PixelCount = 0;

    friend bool operator==(const ChannelStatistics&, const ChannelStatistics&) = default;
};

// How the analysed pixels split by alpha, and whether the non-opaque ones
// are more than noise (which draws the transparency checkerboard).
struct AlphaDistribution {
    int64_t Total = 0;
    int64_t Opaque = 0;
    int64_t SemiTransparent = 0;
    int64_t Transparent = 0;
    // max(2, Total / 1000).
    int64_t NoiseGate = 0;
    // SemiTransparent + Transparent > NoiseGate.
    bool GateExceeded = false;

    // count x 100 / Total; 0 when Total is 0 or less.
    double Percent(int64_t count) const;

    friend bool operator==(const AlphaDistribution&, const AlphaDistribution&) = default;
};

struct LayerAlphaSummary {
    std::string Name;
    int32_t Width = 0;
    int32_t Height = 0;
    // The layer's offset on the canvas.
    float OffsetX = 0;
    float OffsetY = 0;
    // Of the layer's own pixels.
    AlphaDistribution Alpha;

    friend bool operator==(const LayerAlphaSummary&, const LayerAlphaSummary&) = default;
};

// Facts about the running application that the user interface fills in.
struct ApplicationFacts {
    std::string RenderBackend;
    std::string BuildText;
    std::string PresentationBitmap;
    int32_t SidecarLayerCount = 0;
    bool HasSidecarData = false;
    std::optional<int32_t> TileSize;

    friend bool operator==(const ApplicationFacts&, const ApplicationFacts&) = default;
};

// The report behind the image information dialog.
struct ImageInspectionReport {
    std::optional<FileFacts> File;
    ImageFacts Image;
    // Red, green, blue, alpha and, when computed, luminance; empty without pixels.
    std::vector<ChannelStatistics> Channels;
    AlphaDistribution Alpha;
    std::vector<MetadataEntry> Metadata;
    std::vector<PsdResourceBlock> PsdResources;
    std::vector<LayerAlphaSummary> LayerAlpha;
    std::vector<std::string> Notes;
    std::optional<ApplicationFacts> Application;
    std::string DocumentName;

    // "Red", "Green", "Blue", "Alpha", "Luminance" for 0 to 4, else "".
    static std::string ChannelLabel(int32_t index);

    friend bool operator==(const ImageInspectionReport&, const ImageInspectionReport&) = default;
};

}  // namespace zamo
