#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "document/ContourCurve.h"
#include "document/LayerEffectEnums.h"
#include "document/PixelRect.h"
#include "document/Point2.h"
#include "document/Rgba.h"

// The bevel and emboss relief and the contour curves every effect shapes
// its ramps with. Pure functions; any thread may call them.
namespace zamo::EmbossRelief {

// ---- Contours ----

// The contour as a table of lutSize entries, entry k its output at input
// k / (lutSize - 1): a natural cubic spline through the points sorted by x
// (points closer than 1e-6 in x to the last kept one dropped), clamped to
// 0..1 between the end points, the end values beyond them. No contour, or
// one without points, is the identity. lutSize below 2 fails with an
// argument-out-of-range error for "lutSize".
std::vector<float> ContourCurveLut(const ContourCurve* contour, int32_t lutSize);
// Second derivatives of the natural spline through the first count sorted
// points, solved in double precision.
std::vector<float> ComputeNaturalSplineSecondDerivatives(std::span<const PointF> points, int32_t count);
// The contour's exact output at x (clamped to 0..1), without a table.
float ContourLookup(const ContourCurve* contour, float x);

// The spline segment holding x: the first j with x <= x[j + 1], else the last.
struct Segment {
    int32_t Index = 0;
    float X0 = 0, X1 = 0, Y0 = 0, Y1 = 0;
};
Segment SegmentLocate(std::span<const PointF> points, int32_t count, float x);

// Linear reading of a table at x clamped to 0..1.
float SampleContourLut(std::span<const float> table, float x);
// Every entry within 0.02 of the identity.
bool IsLinearContourLut(std::span<const float> table);

// ---- Relief ----

struct BevelParams {
    ::zamo::Direction Direction = ::zamo::Direction::Up;
    ::zamo::Technique Technique = ::zamo::Technique::Smooth;
    BevelStyle Style = BevelStyle::InnerBevel;
    float Depth = 100;  // percent
    float Size = 5;     // pixels
    float Soften = 0;   // pixels
    float Angle = 120;  // degrees
    float Altitude = 30;
    Rgba HighlightColor{255, 255, 255, 255};
    Rgba ShadowColor{0, 0, 0, 255};
    const ContourCurve* GlossContour = nullptr;
    const ContourCurve* ProfileContour = nullptr;
    // True when the highlight or the shadow blends in Normal mode.
    bool NormalBlend = false;
    // Drawn as Krita draws it (GenerateKritaBevel), for a bevel of a Krita
    // file: every style but the stroke emboss.
    bool Krita = false;
    // Where the bevel is wanted: only the pixels within it are drawn, the
    // rest of the rasters are left clear.
    std::optional<PixelRect> Within;
};

// (highlight raster, shadow raster): RGBA of width x height in the two
// colours, the local strength as alpha.
using BevelRasters = std::pair<std::vector<uint8_t>, std::vector<uint8_t>>;
using AmountMaps = std::pair<std::vector<float>, std::vector<float>>;

// The bevel of the alpha mask. The stroke emboss takes the legacy relief,
// or, with measuredStroke and a stroke band, the measured emboss limited to
// the band; every other style the measured relief.
BevelRasters GenerateBevelEmboss(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                 const BevelParams& params, const std::optional<std::vector<uint8_t>>& strokeBand,
                                 bool measuredStroke);
BevelRasters GenerateBevelEmbossMeasured(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                         const BevelParams& params);
BevelRasters GenerateBevelEmbossLegacy(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                       const BevelParams& params,
                                       const std::optional<std::vector<uint8_t>>& strokeBand);

// The relief as Krita draws it: a height a pixel a pixel from the edge up to
// the size (half of it each side for the embosses), steepened by the depth,
// the slopes lit in bands that saturate at about 100 levels and flat ground
// within the relief lit as a highlight whatever the altitude.
BevelRasters GenerateKritaBevel(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                const BevelParams& params);

// Lights the height map from (lx, ly, lz) and splits the light around level
// into highlight and shadow amounts, weighted by coverage or by relief.
// With a window (inside the map) only its rows are shaded.
AmountMaps ShadeBevelMaps(std::span<const float> heights, std::span<const float> coverage, int32_t width,
                          int32_t height, bool useCoverage, bool includeDiagonals, float scale, float lx, float ly,
                          float lz, float level, const std::vector<float>* glossTable,
                          const std::optional<PixelRect>& window = std::nullopt);
// The amounts (of a map width pixels wide) in the two colours; with a
// window (inside the map) only the pixels within it, the rest clear.
BevelRasters PaintBevelByteBuffers(std::span<const float> highlight, std::span<const float> shadow,
                                   const Rgba& highlightColor, const Rgba& shadowColor, int32_t width = 0,
                                   const std::optional<PixelRect>& window = std::nullopt);
// Two box passes per axis of total width `width` (1..512), zero beyond the
// borders. The values (within -2..2, limited to it) are held on a grid
// (FxMath::ExactGrid) on which every window sums exactly, each pass's
// result rounded to it once: a pixel depends on the map within reach of it
// alone, so a block blurs to the bits the whole map gives it.
std::vector<float> TentBlur(std::span<const float> map, int32_t width, int32_t height, float blurWidth);
// The radius of each of TentBlur's box passes for a total width.
int32_t TentRadius(float blurWidth);
// How far the relief of a smooth bevel or emboss depends on the alpha
// around a pixel: its height field's blurs and the shading's neighbours.
// None for the other techniques, a stroke emboss, and a profile that may
// read the stamp tables.
std::optional<int64_t> SmoothReliefReach(const BevelParams& p);

// ---- Contour stamps ----

// The smooth inner bevel of size 14 at depth 100 % with a shaped profile
// and no softening is not computed: its amounts come from measured tables,
// a row per shading index (how the nearby edge faces the light) and a
// column per depth in half pixels.
inline constexpr int32_t StampRows = 12, StampColumns = 33;
using StampTable = std::array<std::array<float, StampColumns>, StampRows>;
// Highlight and shadow tables in pairs: far from a second edge without and
// with an interior dip of the contour, then near two edges likewise.
extern const std::array<StampTable, 8> ContourStampTables;

struct InteriorDip {
    bool Dip = false;
    float Peak = 0;
};
// Whether the contour table climbs again, by more than 0.35 of its peak,
// after falling from the peak.
InteriorDip ContourHasInteriorDip(std::span<const float> contourTable);
// The amounts of every pixel read from the tables by its depth inside the
// coverage (0..1 per pixel) and by how its edge faces the horizontal light
// (lx, ly); nothing outside and nothing deeper than 16.6 pixels.
AmountMaps GenerateContourStampMaps(std::span<const float> coverage, int32_t width, int32_t height, bool dip, float lx,
                                    float ly);

}  // namespace zamo::EmbossRelief
