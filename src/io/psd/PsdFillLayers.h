#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "document/Layer.h"
#include "io/psd/PsdDescriptor.h"

namespace zamo::psd::PsdFillLayers {

// A closed vector-mask subpath flattened into lines: points as fractions of the canvas.
using Subpath = std::vector<std::array<float, 2>>;

struct VectorMask {
    std::vector<Subpath> Paths;
    // Per subpath, as stored: 0 exclude overlap, 1 combine, 2 subtract, 3
    // intersect; -1 joins the shape before it (a first one combines).
    std::vector<int16_t> Operations;
    // The mask starts covering everything (the initial fill record).
    bool FillAll = false;
    bool Inverted = false;
    bool Disabled = false;
};

struct Bounds {
    float MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};

// A "vmsk" block's flags and closed subpaths, their curves flattened (knots of
// open subpaths are not kept).
VectorMask ParseVectorMask(std::span<const uint8_t> data);

// A number of a descriptor value (unit floats with a value, doubles, integers); NaN otherwise.
float ReadFloatField(const DescriptorField* field);
std::optional<std::array<uint8_t, 3>> ReadRgbFromDescriptor(const DescriptorStructure& descriptor);
// The colour of a "SoCo" block (version 16, an RGB "Clr " descriptor).
std::optional<std::array<uint8_t, 3>> ParseSolidColorDescriptor(std::span<const uint8_t> data);

std::pair<std::vector<Subpath>, Bounds> ScaleVectorMaskToCanvas(const std::vector<Subpath>& paths, int32_t width,
                                                                int32_t height);
// Even-odd coverage of each subpath, anti-aliased, joined by union; 255 inside
// (0 when inverted).
std::vector<uint8_t> BuildPolygonCoverage(const std::vector<Subpath>& scaled, bool inverted, int32_t x0, int32_t y0,
                                          int32_t width, int32_t height, std::span<const int16_t> operations = {},
                                          bool fillAll = false);
// A fill layer without pixels: the colour inside its vector mask, or over the canvas without one.
void RasterizeShapeLayer(Layer& layer, const VectorMask* mask, std::array<uint8_t, 3> rgb, int32_t canvasWidth,
                         int32_t canvasHeight, int32_t left, int32_t top);
// Multiplies the layer's alpha by the vector mask's coverage; false when nothing applied.
bool ApplyVectorMaskAlpha(Layer& layer, const VectorMask& mask, int32_t canvasWidth, int32_t canvasHeight);

}  // namespace zamo::psd::PsdFillLayers
