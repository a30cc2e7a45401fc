#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/Json.h"
#include "document/PixelRect.h"
#include "document/RgbaView.h"
#include "document/SelfInverseEdit.h"

namespace zamo {

class Layer;
namespace RegionFilters {
struct MaskRuns;
}

// The single door through which every filter reaches a layer's pixels: the
// built-in catalogue in menu order, the dispatcher with its parameter
// readers, and the core pixel operations. Filters work on straight-alpha
// RGBA8 in place; the buffer keeps its length.
namespace FilterOps {

struct CatalogueEntry {
    std::string Id;
    std::string Name;
    friend bool operator==(const CatalogueEntry&, const CatalogueEntry&) = default;
};

std::vector<CatalogueEntry> BuiltInFilterIds();
// The built-ins, then the registered plugins (id, label) in registry order.
std::vector<CatalogueEntry> FilterIds();
bool IsBuiltInFilterId(std::string_view id);

// Applies the filter to the layer within the mask (one byte per layer pixel,
// 0 = not selected, anything else fully selected; empty = whole layer) and
// returns whether any byte changed. A failure leaves the layer as it was.
// `selected`, where the caller keeps it with the mask, is a rectangle that
// holds every selected pixel: a neighbourhood or pointwise filter then reads
// and writes that rectangle (and its reach) alone, without a look at the
// rest of the mask.
// `runs`, where the caller keeps them with the mask, are the selection's
// runs (RegionFilters::MaskRuns), which such a filter reads in place of the
// mask; the mask may then be empty.
bool ApplyFilterMasked(Layer& layer, const std::string& id, std::span<const uint8_t> mask, const JsonValue* parameters,
                       std::optional<PixelRect> selected = std::nullopt, const RegionFilters::MaskRuns* runs = nullptr);
// The same within a selection for a filter with a region form (one that
// FilterReadRect lets read less than the whole layer), kept apart from the
// layer: the result of `selected` (a rectangle inside the layer holding every
// selected pixel) is written into `out`, a view of its size, the layer's own
// pixels where the mask selects none, and the layer is left as it is.
// Returns whether `out` differs from the layer there; none, with nothing
// written, for a filter without a region form or without a mask or runs,
// which ApplyFilterMasked runs.
std::optional<bool> ApplyFilterMaskedInto(const Layer& layer, const std::string& id, std::span<const uint8_t> mask,
                                          const JsonValue* parameters, PixelRect selected, RgbaView out,
                                          const RegionFilters::MaskRuns* runs = nullptr);
// The same put into the layer: the result of `selected` replaces the
// layer's pixels there, and `kept` (the rectangle's rows, tight) takes the
// pixels it replaces. A pointwise filter maps the layer's rows in place, each
// copied into `kept` on its way; any other filters into `kept` and exchanges
// it with the layer's rectangle. Returns whether the layer changed; when it
// did not, the layer is as it was and `kept` holds its pixels or the result;
// none, with nothing done, where ApplyFilterMaskedInto gives none.
std::optional<bool> ApplyFilterMaskedKeeping(Layer& layer, const std::string& id, std::span<const uint8_t> mask,
                                             const JsonValue* parameters, PixelRect selected, std::span<uint8_t> kept,
                                             const RegionFilters::MaskRuns* runs = nullptr);
// Whether the filter over the pixels the runs choose is an edit that is its
// own inverse (see ISelfInverseEdit): with these parameters it flips the same
// colour bits of every pixel it maps and keeps alpha (invert; a curve or
// levels that does the same), so applied twice over the same runs it gives
// the pixels back. True with `edit` then holding it: left as it is when it
// is that edit already (the same bits over the same runs, or over a
// rectangle, made again), as edits never change, so that a repeated edit
// costs no new reference. False, with `edit` left as it is, for any other
// filter; bad parameters fail as the filter does. It reads no pixels. Over
// a rectangle the edit holds no runs: it flips all of the rectangle it is
// applied to, which must be the selection's bounds.
bool RenewSelfInverseEdit(const std::string& id, const JsonValue* parameters,
                          const std::shared_ptr<const RegionFilters::MaskRuns>& runs,
                          std::shared_ptr<const ISelfInverseEdit>& edit);
// The edit `edit` holds (one made by the one above) over these runs: the
// same filter with the same parameters over another selection, without
// asking the filter again; left as it is when it is that edit already.
// False, with `edit` left as it is, without runs or without such an edit.
bool RenewSelfInverseEditOver(const std::shared_ptr<const RegionFilters::MaskRuns>& runs,
                              std::shared_ptr<const ISelfInverseEdit>& edit);
// The part of a width x height layer that the filter reads to compute the
// pixels of `bounds`: the bounds grown by the reach of a neighbourhood filter
// (kept inside the layer), the whole layer for any other filter or for
// parameters it cannot read. Filtering only that part of the layer, within a
// mask that selects nothing beyond `bounds`, gives the same pixels there.
PixelRect FilterReadRect(const std::string& id, const JsonValue* parameters, PixelRect bounds, int32_t width,
                         int32_t height);
// Filters the layer's pixels outside `kept` (a rectangle inside the layer)
// as the filter of the whole layer would, and leaves those inside it as they
// are; returns whether any byte changed. Costs the outside grown by the
// filter's reach for a neighbourhood filter, the whole layer for any other.
bool ApplyFilterAround(Layer& layer, const std::string& id, const JsonValue* parameters, PixelRect kept);
// Runs the filter on the whole layer; false when neither the dispatcher nor a
// plugin knows the id.
bool ApplyFilterRegistered(Layer& layer, const std::string& id, const JsonValue* parameters);
int32_t ReadBoxBlurRadius(bool isObject, const JsonValue* parameters);

// Core operations.
void ApplyInvert(Layer& layer);
void ApplyGrayscale(Layer& layer);
void ApplyThreshold(Layer& layer, uint8_t threshold);
void ApplyBrightnessContrast(Layer& layer, float brightness, float contrast);
// The table of colour bytes ApplyBrightnessContrast applies (alpha stays).
std::array<uint8_t, 256> BrightnessContrastTable(float brightness, float contrast);
void ApplyHueSaturation(Layer& layer, float hue, float saturation, float lightness);
void ApplyVibrance(Layer& layer, float vibrance);
void ApplyExposure(Layer& layer, float exposure);
void ApplyPosterize(Layer& layer, int32_t levels);
void ApplyBoxBlur(Layer& layer, uint32_t radius);
void ApplyGaussianBlur(Layer& layer, float radius);
void ApplyMotionBlur(Layer& layer, int32_t distance, float angle);
void ApplyUnsharpMask(Layer& layer, float radius, float amount);
void ApplySharpen(Layer& layer);
void ApplyEmboss(Layer& layer);
void ApplyFindEdges(Layer& layer);
using Kernel3x3 = std::array<std::array<float, 3>, 3>;
void ApplyConvolution3x3(Layer& layer, const Kernel3x3& kernel, float bias);
void ApplyMosaic(Layer& layer, int32_t size);
void ApplyAverage(Layer& layer);
void ApplyAddNoise(Layer& layer, float amount);
void ApplyPinch(Layer& layer, float amount);
void ApplyTwirl(Layer& layer, float angle);

// The widest gaussian the blur builds (sigma); larger radii are clamped to it,
// which on any real image is indistinguishable from the mean.
inline constexpr float MaxGaussianSigma = 2000.0f;
// The longest motion streak; each pixel costs one sample per unit of distance.
inline constexpr int32_t MaxMotionDistance = 10000;

// Helpers.
void SampleBilinear(std::span<const uint8_t> source, int32_t width, int32_t height, uint8_t* destination, float x,
                    float y);
struct Hsl {
    float H, S, L;
};
struct Rgb {
    float R, G, B;
};
Hsl RgbToHsl(float r, float g, float b);
Rgb HslToRgb(float h, float s, float l);
float HueToRgb(float p, float q, float t);

}  // namespace FilterOps

}  // namespace zamo
