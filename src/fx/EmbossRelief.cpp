#include "fx/EmbossRelief.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/Numerics.h"
#include "core/Simd.h"
#include "fx/Edt.h"
#include "fx/EffectGenerators.h"
#include "fx/FxHelpers.h"
#include "fx/GeneratorSupport.h"
#include "fx/ScratchBuffers.h"

namespace zamo::EmbossRelief {
namespace {

using namespace GeneratorSupport;

constexpr float ReliefThreshold = 0.0019607844f;  // 1/510
constexpr float OpaqueCoverage = 0.9980392f;      // 254.5/255

struct Light {
    float X = 0, Y = 0, Z = 1;
};

Light LightFrom(float angle, float altitude) {
    const float a = FxMath::Radians(Finite(angle)), e = FxMath::Radians(Finite(altitude));
    return {std::cos(e) * std::cos(a), -std::sin(a) * std::cos(e), std::sin(e)};
}

std::vector<float> Coverage(std::span<const uint8_t> alpha, size_t n) {
    std::vector<float> c = ScratchBuffers::Floats(n, ScratchBuffers::Contents::Any);
    for (size_t i = 0; i < n; ++i) c[i] = alpha[i] / 255.0f;
    return c;
}

// The largest magnitude of the values the tent blur holds exactly: the
// coverage and the heights derived from it lie within 0..1.5.
constexpr float TentBound = 2.0f;

// The total width a tent blur of blurWidth works at: 1..512.
float TentWidth(float blurWidth) {
    if (std::isnan(blurWidth) || blurWidth < 1.0f) return 1.0f;
    return std::min(blurWidth, 512.0f);
}

// The tent blur's grid for a radius r: the sums of its windows of 2r + 1
// taps are exact.
FxMath::ExactGrid TentGrid(int32_t r) { return FxMath::ExactGrid::For(2 * int64_t{r} + 1, TentBound); }

// One box pass over a line: taps 2r - 1 at full weight and two end taps of
// weight f, samples outside the source reading 0, each result rounded to the
// grid the source lies on. The inner sum of whole taps is exact, so a result
// depends on its window alone. T is a float, or lanes of floats that carry
// several lines at once, each lane through the same operations as one line
// alone.
template <typename T>
ZAMO_SIMD_INLINE void BoxLine(const T* src, int32_t srcLength, int32_t start, T* dst, int32_t count, float f,
                              float scale, int32_t r, const FxMath::ExactGrid& grid) {
    auto at = [&](int64_t p) __attribute__((always_inline)) { return p < 0 || p >= srcLength ? T{} : src[p]; };
    T inner{};
    for (int64_t q = static_cast<int64_t>(start) - r + 1; q <= static_cast<int64_t>(start) + r - 1; ++q) inner += at(q);
    for (int32_t j = 0; j < count; ++j) {
        const int64_t p = static_cast<int64_t>(start) + j;
        if (j > 0) inner += at(p + r - 1) - at(p - r);
        dst[j] = grid.OnGrid((f * (at(p - r) + at(p + r)) + inner) * scale);
    }
}

BevelRasters Paint(const AmountMaps& maps, int32_t width, const BevelParams& p) {
    return PaintBevelByteBuffers(maps.first, maps.second, p.HighlightColor, p.ShadowColor, width, p.Within);
}

// The relief's size, the width a smooth height field is blurred over, and
// whether it is an emboss (lit outside the shape too).
struct ReliefSpan {
    float Size, Radius;
    bool EmbossLike;
};

ReliefSpan ReliefSpanOf(const BevelParams& p) {
    const float s = std::max(1.0f, Finite(p.Size));
    const bool embossLike = p.Style == BevelStyle::Emboss || p.Style == BevelStyle::PillowEmboss;
    return {s, embossLike ? std::ceil(s / 2.0f) : s, embossLike};
}

// The one configuration whose relief is read from the measured stamp
// tables: a smooth inner bevel of size 14 at depth 100 %, unsoftened, with
// a shaped profile.
bool UsesContourStamps(const BevelParams& p, float size, std::span<const float> profile) {
    return p.Technique == Technique::Smooth && p.Style == BevelStyle::InnerBevel && size == 14.0f &&
           Finite(p.Depth) == 100.0f && Finite(p.Soften) < 1.0f && !IsLinearContourLut(profile);
}

}  // namespace

namespace {

// The tent blur's column passes over eight neighbouring columns at once:
// the two box passes of every column, in lanes.
constexpr int32_t ColumnLanes = 8;
using ColumnFloats = float __attribute__((vector_size(4 * ColumnLanes)));

// A thread's lines of lanes, kept from call to call; new[] aligns them as
// the lanes need.
class LaneLines {
public:
    ColumnFloats* Get(size_t count) {
        if (count > size_) {
            lines_.reset(new ColumnFloats[count]);
            size_ = count;
        }
        return lines_.get();
    }

private:
    std::unique_ptr<ColumnFloats[]> lines_;
    size_t size_ = 0;
};

struct TentColumns {
    float* Map;
    int32_t Width, Height, R;
    float F, Scale;
    FxMath::ExactGrid Grid;
};

ZAMO_SIMD_INLINE void BlurColumnGroupBody(const TentColumns& t, int32_t x) {
    const auto w = static_cast<size_t>(t.Width);
    const auto rows = static_cast<size_t>(t.Height);
    thread_local LaneLines lineLanes, wideLanes, backLanes;
    ColumnFloats* lines = lineLanes.Get(rows);
    ColumnFloats* wide = wideLanes.Get(rows + 2 * static_cast<size_t>(t.R));
    ColumnFloats* back = backLanes.Get(rows);
    for (size_t y = 0; y < rows; ++y) std::memcpy(&lines[y], t.Map + y * w + static_cast<size_t>(x), sizeof *lines);
    BoxLine(lines, t.Height, -t.R, wide, t.Height + 2 * t.R, t.F, t.Scale, t.R, t.Grid);
    BoxLine(wide, t.Height + 2 * t.R, t.R, back, t.Height, t.F, t.Scale, t.R, t.Grid);
    for (size_t y = 0; y < rows; ++y) std::memcpy(t.Map + y * w + static_cast<size_t>(x), &back[y], sizeof *back);
}

void BlurColumnGroup(const TentColumns& t, int32_t x) { BlurColumnGroupBody(t, x); }
ZAMO_TARGET_AVX2 void BlurColumnGroupWide(const TentColumns& t, int32_t x) { BlurColumnGroupBody(t, x); }

}  // namespace

int32_t TentRadius(float blurWidth) {
    return std::max(0, static_cast<int32_t>(std::ceil(TentWidth(blurWidth) / 2.0f - 0.5f)));
}

std::vector<float> TentBlur(std::span<const float> map, int32_t width, int32_t height, float blurWidth) {
    const size_t n = FxMath::PixelCount(width, height);
    FxMath::RequireLength(map, n, "map");
    const float w = TentWidth(blurWidth);
    const int32_t r = TentRadius(blurWidth);
    const float f = std::clamp(w / 2.0f - (static_cast<float>(r) - 0.5f), 0.0f, 1.0f);
    std::vector<float> out = ScratchBuffers::Floats(n, ScratchBuffers::Contents::Any);
    std::copy_n(map.begin(), n, out.begin());
    if (r == 0) return out;
    const FxMath::ExactGrid grid = TentGrid(r);
    FxMath::ForChunks(n, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) out[i] = grid.Enter(out[i]);
    });
    const float scale = 1.0f / w;
    // Each line through two box passes, via a line longer by r on each side.
    auto blurLine = [&](float* line, int32_t length) {
        thread_local std::vector<float> wide, back;
        wide.resize(static_cast<size_t>(length + 2 * r));
        back.resize(static_cast<size_t>(length));
        BoxLine(line, length, -r, wide.data(), length + 2 * r, f, scale, r, grid);
        BoxLine(wide.data(), length + 2 * r, r, back.data(), length, f, scale, r, grid);
        std::copy(back.begin(), back.end(), line);
    };
    const size_t cols = static_cast<size_t>(width), rows = static_cast<size_t>(height);
    FxMath::ForRows(height, width, [&](int32_t y) { blurLine(out.data() + cols * static_cast<size_t>(y), width); });
    const TentColumns columns{out.data(), width, height, r, f, scale, grid};
    const auto group = ActiveSimdLevel() == SimdLevel::Avx2 ? &BlurColumnGroupWide : &BlurColumnGroup;
    FxMath::ForColumnBlocks(width, height, [&](int32_t x0, int32_t x1) {
        // Eight columns at a time down the image, the rest line by line.
        int32_t x = x0;
        for (; x + ColumnLanes <= x1; x += ColumnLanes) group(columns, x);
        const size_t count = static_cast<size_t>(x1 - x);
        std::vector<float> lines(count * rows);
        for (size_t y = 0; y < rows; ++y)
            for (size_t i = 0; i < count; ++i) lines[i * rows + y] = out[static_cast<size_t>(x) + i + cols * y];
        for (size_t i = 0; i < count; ++i) blurLine(lines.data() + i * rows, height);
        for (size_t y = 0; y < rows; ++y)
            for (size_t i = 0; i < count; ++i) out[static_cast<size_t>(x) + i + cols * y] = lines[i * rows + y];
    });
    return out;
}

namespace {

// What the bevel's shading of one row needs; the row is shaded eight pixels
// at a time where all their neighbours lie inside the map, pixel by pixel
// along the sides.
struct Shading {
    const float* Heights;
    const float* Coverage;
    int32_t Width, Height;
    bool UseCoverage, IncludeDiagonals;
    float Scale, Lx, Ly, Lz, Level;
    const std::vector<float>* GlossTable;
    float* Highlight;
    float* Shadow;
};

// One pixel's weight, light and amounts; every lane of ShadeLanes takes the
// same operations in the same order.
void ShadePixel(const Shading& s, int32_t x, int32_t y) {
    auto h = [&](int32_t px, int32_t py) {
        px = std::clamp(px, 0, s.Width - 1);
        py = std::clamp(py, 0, s.Height - 1);
        return s.Heights[static_cast<size_t>(px) + static_cast<size_t>(s.Width) * py];
    };
    const size_t i = static_cast<size_t>(x) + static_cast<size_t>(s.Width) * y;
    float weight;
    if (s.UseCoverage) {
        weight = s.Coverage[i];
    } else {
        const bool relief =
            h(x, y) > ReliefThreshold ||
            (s.IncludeDiagonals && (h(x - 1, y - 1) > ReliefThreshold || h(x + 1, y - 1) > ReliefThreshold ||
                                    h(x - 1, y + 1) > ReliefThreshold || h(x + 1, y + 1) > ReliefThreshold));
        weight = relief && s.Coverage[i] < OpaqueCoverage ? 1.0f : 0.0f;
    }
    if (weight == 0.0f) return;
    const float gx = 0.5f * (h(x + 1, y) - h(x - 1, y)) * s.Scale;
    const float gy = 0.5f * (h(x, y + 1) - h(x, y - 1)) * s.Scale;
    float light = (-gx * s.Lx - gy * s.Ly + s.Lz) / std::sqrt(gx * gx + gy * gy + 1.0f);
    if (s.GlossTable) light = SampleContourLut(*s.GlossTable, light);
    light -= s.Level;
    if (light > 0.0f)
        s.Highlight[i] = std::clamp(light / std::max(0.001f, 1.0f - s.Level), 0.0f, 1.0f) * weight;
    else
        s.Shadow[i] = std::clamp(-light / std::max(0.001f, s.Level), 0.0f, 1.0f) * weight;
}

constexpr int32_t ShadeLanes = 8;
using Floats = float __attribute__((vector_size(4 * ShadeLanes)));
using Masks = int32_t __attribute__((vector_size(4 * ShadeLanes)));

ZAMO_SIMD_INLINE Floats LoadFloats(const float* from) {
    Floats v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

ZAMO_SIMD_INLINE bool NoLane(Masks m) {
    int32_t any = 0;
    for (int32_t l = 0; l < ShadeLanes; ++l) any |= m[l];
    return any == 0;
}

// std::clamp(v, 0, 1) lane by lane, a NaN kept.
ZAMO_SIMD_INLINE Floats ClampUnit(Floats v) { return v < 0.0f ? Floats{} : (1.0f < v ? Floats{} + 1.0f : v); }

// The pixels [1, width - 1) of an inner row (0 < y < height - 1), eight at a
// time; returns where the groups end.
ZAMO_SIMD_INLINE int32_t ShadeRowBody(const Shading& s, int32_t y) {
    const size_t w = static_cast<size_t>(s.Width);
    const float* row = s.Heights + w * static_cast<size_t>(y);
    const float* above = row - w;
    const float* below = row + w;
    const float high = std::max(0.001f, 1.0f - s.Level), low = std::max(0.001f, s.Level);
    int32_t x = 1;
    for (; x + ShadeLanes <= s.Width - 1; x += ShadeLanes) {
        const size_t i = w * static_cast<size_t>(y) + static_cast<size_t>(x);
        Floats weight;
        if (s.UseCoverage) {
            weight = LoadFloats(s.Coverage + i);
        } else {
            Masks relief = LoadFloats(row + x) > ReliefThreshold;
            if (s.IncludeDiagonals)
                relief |= (LoadFloats(above + x - 1) > ReliefThreshold) |
                          (LoadFloats(above + x + 1) > ReliefThreshold) |
                          (LoadFloats(below + x - 1) > ReliefThreshold) | (LoadFloats(below + x + 1) > ReliefThreshold);
            weight = (relief & (LoadFloats(s.Coverage + i) < OpaqueCoverage)) ? Floats{} + 1.0f : Floats{};
        }
        const Masks shaded = weight != 0.0f;
        if (NoLane(shaded)) continue;
        const Floats gx = 0.5f * (LoadFloats(row + x + 1) - LoadFloats(row + x - 1)) * s.Scale;
        const Floats gy = 0.5f * (LoadFloats(below + x) - LoadFloats(above + x)) * s.Scale;
        const Floats norm = gx * gx + gy * gy + 1.0f;
        Floats root{};
        for (int32_t l = 0; l < ShadeLanes; ++l) root[l] = std::sqrt(norm[l]);
        Floats light = (-gx * s.Lx - gy * s.Ly + s.Lz) / root;
        if (s.GlossTable)
            for (int32_t l = 0; l < ShadeLanes; ++l) light[l] = SampleContourLut(*s.GlossTable, light[l]);
        light -= s.Level;
        const Masks lit = light > 0.0f;
        const Floats highlight = ClampUnit(light / high) * weight, shadow = ClampUnit(-light / low) * weight;
        Floats first = LoadFloats(s.Highlight + i), second = LoadFloats(s.Shadow + i);
        first = shaded & lit ? highlight : first;
        second = shaded & ~lit ? shadow : second;
        std::memcpy(s.Highlight + i, &first, sizeof first);
        std::memcpy(s.Shadow + i, &second, sizeof second);
    }
    return x;
}

int32_t ShadeRow(const Shading& s, int32_t y) { return ShadeRowBody(s, y); }
ZAMO_TARGET_AVX2 int32_t ShadeRowWide(const Shading& s, int32_t y) { return ShadeRowBody(s, y); }

}  // namespace

AmountMaps ShadeBevelMaps(std::span<const float> heights, std::span<const float> coverage, int32_t width,
                          int32_t height, bool useCoverage, bool includeDiagonals, float scale, float lx, float ly,
                          float lz, float level, const std::vector<float>* glossTable,
                          const std::optional<PixelRect>& window) {
    const size_t n = FxMath::PixelCount(width, height);
    FxMath::RequireLength(heights, n, "heights");
    FxMath::RequireLength(coverage, n, "coverage");
    AmountMaps maps{ScratchBuffers::Floats(n), ScratchBuffers::Floats(n)};
    const Shading shading{heights.data(),
                          coverage.data(),
                          width,
                          height,
                          useCoverage,
                          includeDiagonals,
                          scale,
                          lx,
                          ly,
                          lz,
                          level,
                          glossTable,
                          maps.first.data(),
                          maps.second.data()};
    const auto rowKernel = ActiveSimdLevel() == SimdLevel::Avx2 ? &ShadeRowWide : &ShadeRow;
    const int32_t first = window ? window->Y0 : 0;
    FxMath::ForRows(window ? static_cast<int32_t>(window->Height()) : height, width, [&](int32_t row) {
        const int32_t y = first + row;
        // The first and last rows and columns clamp their neighbours.
        const bool inner = y > 0 && y < height - 1;
        const int32_t done = inner ? rowKernel(shading, y) : 0;
        if (inner) ShadePixel(shading, 0, y);
        for (int32_t x = inner ? done : 0; x < width; ++x) ShadePixel(shading, x, y);
    });
    return maps;
}

BevelRasters PaintBevelByteBuffers(std::span<const float> highlight, std::span<const float> shadow,
                                   const Rgba& highlightColor, const Rgba& shadowColor, int32_t width,
                                   const std::optional<PixelRect>& window) {
    auto paint = [&](std::span<const float> amounts, const Rgba& colour) {
        std::vector<uint8_t> strength = ScratchBuffers::Bytes(amounts.size());
        FxMath::ForPixels(amounts.size(), width, window, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) strength[i] = RoundToByte(255.0f * amounts[i]);
        });
        std::vector<uint8_t> painted = GeneratorSupport::Paint(strength, colour);
        ScratchBuffers::Keep(std::move(strength));
        return painted;
    };
    return {paint(highlight, highlightColor), paint(shadow, shadowColor)};
}

BevelRasters GenerateBevelEmboss(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                 const BevelParams& params, const std::optional<std::vector<uint8_t>>& strokeBand,
                                 bool measuredStroke) {
    if (params.Style != BevelStyle::StrokeEmboss)
        return params.Krita ? GenerateKritaBevel(alpha, width, height, params)
                            : GenerateBevelEmbossMeasured(alpha, width, height, params);
    if (!measuredStroke || !strokeBand) return GenerateBevelEmbossLegacy(alpha, width, height, params, strokeBand);
    BevelParams emboss = params;
    emboss.Style = BevelStyle::Emboss;
    BevelRasters rasters = GenerateBevelEmbossMeasured(alpha, width, height, emboss);
    const std::vector<uint8_t>& band = *strokeBand;
    FxMath::RequireLength(std::span<const uint8_t>(band), rasters.first.size() / 4, "strokeBand");
    for (size_t i = 0; i < rasters.first.size() / 4; ++i) {
        if (band[i] == 255) continue;
        for (auto* raster : {&rasters.first, &rasters.second}) {
            uint8_t& a = (*raster)[4 * i + 3];
            a = RoundToByte(static_cast<float>(a) * band[i] / 255.0f);
        }
    }
    return rasters;
}

BevelRasters GenerateBevelEmbossMeasured(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                         const BevelParams& p) {
    const size_t n = CheckedMask(alpha, width, height);
    const auto [s, radius, embossLike] = ReliefSpanOf(p);
    const float heightScale = p.Technique == Technique::Smooth ? radius : s / 2.0f;
    const float k = (p.Direction == Direction::Up ? 1.0f : -1.0f) * Finite(p.Depth) / 100.0f * heightScale;
    const Light light = LightFrom(p.Angle, p.Altitude);
    std::vector<float> c = Coverage(alpha, n);
    std::optional<std::vector<float>> profile;
    if (p.ProfileContour) profile = ContourCurveLut(p.ProfileContour, 4096);
    if (profile && UsesContourStamps(p, s, *profile)) {
        // The tables hold a raised bevel; a lowered one is lit from the
        // opposite side, as the computed relief's sign of k does.
        const float toward = p.Direction == Direction::Up ? 1.0f : -1.0f;
        return Paint(GenerateContourStampMaps(c, width, height, ContourHasInteriorDip(*profile).Dip, toward * light.X,
                                              toward * light.Y),
                     width, p);
    }

    // Beyond the surface lies clear: an inner bevel, drawn on the layer's own
    // surface, is built on one padded beyond the reach of its softening and
    // of the shading's neighbours, so content that reaches the surface's side
    // is lit there as at any other edge. The styles lit outside the shape are
    // drawn on a surface already padded beyond their relief.
    const bool pillowBlur = p.Technique != Technique::Smooth && ((p.Technique == Technique::ChiselSoft && embossLike) ||
                                                                 p.Style == BevelStyle::PillowEmboss);
    const float pillowWidth = std::max(1.0f, s / 4.0f);
    const int32_t margin =
        p.Style == BevelStyle::InnerBevel ? 1 + (Finite(p.Soften) >= 1.0f ? 2 * TentRadius(p.Soften) : 0) : 0;
    const int32_t pw = width + 2 * margin, ph = height + 2 * margin;
    const size_t pn = FxMath::PixelCount(pw, ph);
    const std::vector<uint8_t> padded = PadMask(alpha.first(n), width, height, margin);
    ScratchBuffers::Keep(std::move(c));
    c = Coverage(padded, pn);

    std::vector<float> h;
    if (p.Technique == Technique::Smooth) {
        h = TentBlur(c, pw, ph, radius);
    } else {
        // Distances measured on a framed copy (so the surface's border counts
        // as outside; the padding frames an inner bevel's) or on the
        // thresholded alpha.
        const bool framed = p.Style == BevelStyle::InnerBevel || (p.Technique == Technique::ChiselHard && embossLike);
        const int32_t frame = framed && margin == 0 ? 1 : 0;
        const std::vector<uint8_t> mask = frame    ? PadMask(padded, pw, ph, 1)
                                          : framed ? padded
                                                   : EffectGenerators::BuildCoverageMask(padded, 128);
        const int32_t mw = pw + 2 * frame, mh = ph + 2 * frame;
        const std::vector<float> inside = Crop(Roots(Edt::EdtInside(mask, mw, mh)), pw, ph, frame);
        const std::vector<float> outside = Crop(Roots(Edt::EdtOutside(mask, mw, mh)), pw, ph, frame);
        h.resize(pn);
        const bool soft = p.Technique == Technique::ChiselSoft;
        for (size_t i = 0; i < pn; ++i) {
            const float di = inside[i] - 0.5f, dout = outside[i] - 0.5f;
            float v;
            if (p.Style == BevelStyle::InnerBevel) {
                v = di <= 0.0f ? 0.0f
                    : soft     ? std::clamp(di + 1.5f, 0.0f, s + 2.0f) / (s + 1.0f)
                               : std::clamp((di + 0.5f) / (s + 1.0f), 0.0f, 1.0f);
            } else if (p.Style == BevelStyle::OuterBevel) {
                v = dout <= 0.0f ? (s + 2.0f) / (s + 1.0f)
                    : soft       ? 1.0f - std::clamp((dout + 0.5f) / (s + 1.0f), 0.0f, 1.0f)
                                 : std::clamp(s + 1.5f - dout, 0.0f, s + 2.0f) / (s + 1.0f);
            } else {
                const float half = s / 2.0f + 0.5f;
                v = di > 0.0f ? 0.5f + 0.5f * std::clamp(di / half, 0.0f, 1.0f)
                              : 0.5f - 0.5f * std::clamp(dout / half, 0.0f, 1.0f);
            }
            h[i] = v;
        }
        if (pillowBlur) h = TentBlur(h, pw, ph, pillowWidth);
    }
    if (profile)
        for (float& v : h) v = SampleContourLut(*profile, v);
    if (Finite(p.Soften) >= 1.0f) h = TentBlur(h, pw, ph, p.Soften);
    std::optional<std::vector<float>> gloss;
    if (p.GlossContour) gloss = ContourCurveLut(p.GlossContour, 4096);
    const std::vector<float>* glossTable = gloss ? &*gloss : nullptr;

    const PixelRect wanted = p.Within.value_or(PixelRect{0, 0, width, height});
    const PixelRect window{wanted.X0 + margin, wanted.Y0 + margin, wanted.X1 + margin, wanted.Y1 + margin};
    AmountMaps maps = ShadeBevelMaps(h, c, pw, ph, p.Style != BevelStyle::OuterBevel,
                                     p.Style == BevelStyle::OuterBevel && p.Technique != Technique::Smooth, k, light.X,
                                     light.Y, light.Z, light.Z, glossTable, window);
    if (embossLike && !p.NormalBlend) {
        // Both modes non-Normal: the outside is lit too, a pillow in the
        // opposite sense, where the relief itself reaches (not a pixel
        // further, beside a diagonal neighbour's), as merged images show.
        const float k2 = p.Style == BevelStyle::PillowEmboss ? -k : k;
        const AmountMaps outside =
            ShadeBevelMaps(h, c, pw, ph, false, false, k2, light.X, light.Y, light.Z, light.Z, glossTable, window);
        for (size_t i = 0; i < pn; ++i) {
            const float w = 1.0f - std::min(1.0f, c[i]);
            if (c[i] > ReliefThreshold) {
                maps.first[i] += w * outside.first[i];
                maps.second[i] += w * outside.second[i];
            } else {
                maps.first[i] = w * outside.first[i];
                maps.second[i] = w * outside.second[i];
            }
        }
    }
    const AmountMaps cropped{Crop(maps.first, width, height, margin), Crop(maps.second, width, height, margin)};
    BevelRasters rasters = Paint(cropped, width, p);
    for (std::vector<float>* spent : {&maps.first, &maps.second, &h, &c}) ScratchBuffers::Keep(std::move(*spent));
    return rasters;
}

std::optional<int64_t> SmoothReliefReach(const BevelParams& p) {
    if (p.Krita && p.Style != BevelStyle::StrokeEmboss) {
        // The heights climb as far as the size; the softening blurs them
        // three sigmas each way and the shading reads a row and a column.
        const float soften = std::clamp(Finite(p.Soften), 0.0f, 64.0f);
        return static_cast<int64_t>(std::ceil(std::clamp(Finite(p.Size), 0.0f, 4096.0f))) +
               static_cast<int64_t>(std::ceil(1.5f * soften)) + 3;
    }
    if (p.Technique != Technique::Smooth || p.Style == BevelStyle::StrokeEmboss) return std::nullopt;
    const ReliefSpan span = ReliefSpanOf(p);
    // A profile may send a bevel of size 14 to the stamp tables, whose
    // reaches run along whole lines.
    if (p.ProfileContour && span.Size == 14.0f) return std::nullopt;
    // Each tent blur reads two box passes of its radius each way; the
    // shading reads the heights next to a pixel.
    const int64_t soften = Finite(p.Soften) >= 1.0f ? TentRadius(p.Soften) : 0;
    return 2 * (int64_t{TentRadius(span.Radius)} + soften) + 1;
}

BevelRasters GenerateBevelEmbossLegacy(std::span<const uint8_t> alpha, int32_t width, int32_t height,
                                       const BevelParams& p, const std::optional<std::vector<uint8_t>>& strokeBand) {
    const size_t n = CheckedMask(alpha, width, height);
    if (strokeBand) FxMath::RequireLength(std::span<const uint8_t>(*strokeBand), n, "strokeBand");
    const float d = std::max(0.7f, Finite(p.Size));
    const bool smooth = p.Technique == Technique::Smooth;
    const float e = smooth ? 0.45f * d : d;
    const std::vector<uint8_t> mask =
        smooth ? EffectGenerators::BuildCoverageMask(alpha.first(n), 128)
               : std::vector<uint8_t>(alpha.begin(), alpha.begin() + static_cast<std::ptrdiff_t>(n));
    const std::vector<float> inside = Roots(Edt::EdtInside(mask, width, height));
    const std::vector<float> outside = Roots(Edt::EdtOutside(mask, width, height));
    std::vector<float> h(n);
    for (size_t i = 0; i < n; ++i) h[i] = std::clamp(inside[i] - outside[i], -e, e);
    if (smooth) h = FxHelpers::GaussianBoxBlurF32(h, width, height, 2, std::max(2.0f, std::pow(0.21f * d, 1.22f)), e);

    const Light light = LightFrom(p.Angle, p.Altitude);
    const float lz = std::max(0.05f, std::sin(FxMath::Radians(Finite(p.Altitude))));
    const float k =
        -0.125f * Finite(p.Depth) / 100.0f * (p.Direction == Direction::Down ? -1.0f : 1.0f) * (smooth ? 1.0f : 0.5f);
    std::vector<float> shade(n, lz);
    auto at = [&](int32_t x, int32_t y) {
        return h[static_cast<size_t>(std::clamp(x, 0, width - 1)) +
                 static_cast<size_t>(width) * std::clamp(y, 0, height - 1)];
    };
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const float gx = at(x + 1, y) - at(x - 1, y), gy = at(x, y + 1) - at(x, y - 1);
            if (gx * gx + gy * gy < 0.005f) continue;
            const float nx =
                (2.0f * gx + at(x + 1, y - 1) + at(x + 1, y + 1) - at(x - 1, y - 1) - at(x - 1, y + 1)) * k;
            const float ny =
                (2.0f * gy + at(x - 1, y + 1) + at(x + 1, y + 1) - at(x - 1, y - 1) - at(x + 1, y - 1)) * k;
            const float b = 1.0f / std::sqrt(nx * nx + ny * ny + 1.0f);
            shade[static_cast<size_t>(x) + static_cast<size_t>(width) * y] =
                std::max(0.0f, b * (nx * light.X + ny * light.Y + lz));
        }
    }
    if (Finite(p.Soften) > 0.0f) shade = FxHelpers::GaussianBoxBlurF32(shade, width, height, 2, 0.43f * p.Soften, 2.0f);

    std::vector<float> ramp(2500);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = std::pow(std::clamp((static_cast<float>(i) - 500.0f) * 0.001f, 0.0f, 1.0f), 0.2f);
    std::vector<float> shadowTable(1024), highlightTable(1024);
    for (size_t i = 0; i < 1024; ++i) {
        const float g = ContourLookup(p.GlossContour, static_cast<float>(i) / 1023.0f);
        shadowTable[i] = 255.0f * (1.0f - std::min(1.0f, g / lz));
        highlightTable[i] = 255.0f * (1.0f - std::min(1.0f, (1.0f - g) / std::max(0.001f, 1.0f - lz)));
    }
    std::vector<uint8_t> highlight(n), shadow(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t source = strokeBand ? (*strokeBand)[i] : alpha[i];
        if (source == 0) continue;
        const float cover = source / 255.0f;
        const int32_t j = std::clamp(SaturatingCast<int32_t>((0.993f * e + h[i]) / e * 1000.0f + 500.0f), 0, 2499);
        const int32_t v = std::clamp(SaturatingCast<int32_t>(shade[i] * 1023.0f), 0, 1023);
        highlight[i] = RoundToByte(ramp[static_cast<size_t>(j)] * highlightTable[static_cast<size_t>(v)] * cover);
        shadow[i] = RoundToByte(cover * ramp[static_cast<size_t>(j)] * shadowTable[static_cast<size_t>(v)]);
    }
    return {GeneratorSupport::Paint(highlight, p.HighlightColor), GeneratorSupport::Paint(shadow, p.ShadowColor)};
}

}  // namespace zamo::EmbossRelief
