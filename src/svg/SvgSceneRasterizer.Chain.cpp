#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "composite/BlendOps.h"
#include "core/Numerics.h"
#include "core/Simd.h"
#include "svg/SvgFilters.h"
#include "svg/SvgSceneRasterizer.h"
#include "svg/SvgSceneRasterizerDetail.h"
#include "svg/SvgSceneRenderer.h"
#include "svg/SvgTurbulence.h"
#include "vector/SvgFilterKernels.h"

namespace zamo::svg::SvgSceneRasterizer {

using Detail::ScratchLayer;

namespace {

// Eight bytes, eight pixels' words, and eight of either widened to 16 bits,
// which hold a product of two bytes and its rounding: the quotient by 255
// of such lanes is exact (a multiplication and a shift).
using Bytes8 = uint8_t __attribute__((vector_size(8)));
using Words8 = uint32_t __attribute__((vector_size(32)));
using Shorts8 = uint16_t __attribute__((vector_size(16)));

// (a b + 127) / 255, the product of two coverages rounded.
ZAMO_SIMD_INLINE Shorts8 Scaled(Shorts8 a, Shorts8 b) { return (a * b + 127) / 255; }

ZAMO_SIMD_INLINE Shorts8 Widened(const uint8_t* bytes) {
    Bytes8 v;
    std::memcpy(&v, bytes, sizeof v);
    return __builtin_convertvector(v, Shorts8);
}

ZAMO_SIMD_INLINE void StoreNarrowed(uint8_t* bytes, Shorts8 v) {
    const Bytes8 narrowed = __builtin_convertvector(v, Bytes8);
    std::memcpy(bytes, &narrowed, sizeof narrowed);
}

ZAMO_SIMD_INLINE Words8 LoadWords(const uint8_t* pixels) {
    Words8 v;
    std::memcpy(&v, pixels, sizeof v);
    return v;
}

// Multiplies the buffer's alpha by a coverage value per pixel.
void WeighAlpha(std::span<uint8_t> buffer, size_t pixels, const std::vector<uint8_t>& weights) {
    size_t i = 0;
    for (; i + 8 <= pixels; i += 8) {
        uint8_t* at = buffer.data() + i * 4;
        const Words8 words = LoadWords(at);
        const Shorts8 alpha = __builtin_convertvector(words >> 24, Shorts8);
        const Words8 weighed = __builtin_convertvector(Scaled(Widened(weights.data() + i), alpha), Words8);
        const Words8 out = (words & 0x00FFFFFFu) | (weighed << 24);
        std::memcpy(at, &out, sizeof out);
    }
    for (; i < pixels; ++i) {
        const unsigned m = weights[i];
        uint8_t& a = buffer[i * 4 + 3];
        a = m == 0 ? 0 : static_cast<uint8_t>((m * a + 127) / 255);
    }
}

// weights[i] takes the alpha of pixel i.
void TakeAlpha(std::vector<uint8_t>& weights, const std::vector<uint8_t>& pixels) {
    const size_t count = weights.size();
    size_t i = 0;
#ifdef __SSE2__
    // Sixteen pixels' alphas shifted down in their words and packed twice
    // (a byte never saturates either pack).
    const auto alphas = [&](size_t at) {
        return _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels.data() + at * 4)), 24);
    };
    for (; i + 16 <= count; i += 16) {
        const __m128i low = _mm_packs_epi32(alphas(i), alphas(i + 4)),
                      high = _mm_packs_epi32(alphas(i + 8), alphas(i + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(weights.data() + i), _mm_packus_epi16(low, high));
    }
#endif
    for (; i < count; ++i) weights[i] = pixels[i * 4 + 3];
}

// weights united with own (w + o - w o) or, intersect, weighed by it (w o).
void Combine(std::vector<uint8_t>& weights, const std::vector<uint8_t>& own, bool intersect) {
    const size_t count = weights.size();
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const Shorts8 w = Widened(weights.data() + i), o = Widened(own.data() + i);
        StoreNarrowed(weights.data() + i, intersect ? Scaled(w, o) : w + o - Scaled(w, o));
    }
    for (; i < count; ++i)
        weights[i] = static_cast<uint8_t>(intersect ? (weights[i] * own[i] + 127) / 255
                                                    : weights[i] + own[i] - (weights[i] * own[i] + 127) / 255);
}

uint8_t ScaleByte(uint8_t c, uint8_t a) { return ClampToByte(static_cast<float>(a) * c / 255.0f + 0.5f); }

int32_t WholePixels(float v) { return SaturateToInt32(std::nearbyint(static_cast<double>(v))); }

// sRGB and linear light for premultiplied pixels: each colour is taken
// out of its alpha, mapped, and multiplied back.
void MapColours(std::vector<uint8_t>& pixels, const std::array<uint8_t, 256>& table) {
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        if (a == 0) continue;
        for (size_t c = 0; c < 3; ++c) {
            const unsigned straight = a == 255 ? pixels[i + c] : std::min(255u, (pixels[i + c] * 255u + a / 2) / a);
            pixels[i + c] = static_cast<uint8_t>((table[straight] * a + 127) / 255);
        }
    }
}

const std::array<uint8_t, 256>& LinearTable(bool toLinear) {
    static const auto tables = [] {
        std::array<std::array<uint8_t, 256>, 2> t{};
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            const double srgb = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
            t[0][static_cast<size_t>(v)] = static_cast<uint8_t>(std::lround(srgb * 255));
            t[1][static_cast<size_t>(v)] = static_cast<uint8_t>(std::lround(linear * 255));
        }
        return t;
    }();
    return tables[toLinear ? 1 : 0];
}

// A transfer function on one straight channel value in 0..1.
float Transfer(const SvgTransferFunction& f, float c) {
    const auto& v = f.TableValues;
    float out = c;
    if (f.Type == "table" && !v.empty()) {
        const size_t n = v.size() - 1;
        if (n == 0) {
            out = v[0];
        } else {
            const size_t k = std::min(n - 1, static_cast<size_t>(c * static_cast<float>(n)));
            out = v[k] + (c * static_cast<float>(n) - static_cast<float>(k)) * (v[k + 1] - v[k]);
        }
    } else if (f.Type == "discrete" && !v.empty()) {
        out = v[std::min(v.size() - 1, static_cast<size_t>(c * static_cast<float>(v.size())))];
    } else if (f.Type == "linear") {
        out = f.Slope * c + f.Intercept;
    } else if (f.Type == "gamma") {
        out = f.Amplitude * std::pow(c, f.Exponent) + f.Offset;
    }
    return std::isfinite(out) ? std::clamp(out, 0.0f, 1.0f) : c;
}

void ApplyTransfer(std::vector<uint8_t>& pixels, const std::array<SvgTransferFunction, 4>& functions) {
    std::array<std::array<uint8_t, 256>, 4> tables{};
    for (size_t c = 0; c < 4; ++c)
        for (int v = 0; v < 256; ++v)
            tables[c][static_cast<size_t>(v)] = ClampToByte(Transfer(functions[c], v / 255.0f) * 255.0f + 0.5f);
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        const uint8_t na = tables[3][a];
        for (size_t c = 0; c < 3; ++c) {
            const unsigned straight = a == 0 ? 0 : std::min(255u, (pixels[i + c] * 255u + a / 2) / a);
            pixels[i + c] = static_cast<uint8_t>((tables[c][straight] * unsigned{na} + 127) / 255);
        }
        pixels[i + 3] = na;
    }
}

// The minimum (erode) or maximum (dilate) of every channel over a box of
// (2rx + 1) × (2ry + 1) pixels, taken along rows and then columns; what
// lies outside the region is transparent black. Each line is one pass of a
// monotonic queue, so the cost does not grow with the radius.
void Morph(std::vector<uint8_t>& pixels, int32_t width, int32_t height, int32_t rx, int32_t ry, bool dilate) {
    std::vector<uint8_t> pass(pixels.size());
    const auto better = [dilate](uint8_t a, uint8_t b) { return dilate ? a >= b : a <= b; };
    std::vector<int32_t> queue;
    const auto run = [&](const std::vector<uint8_t>& from, std::vector<uint8_t>& to, int32_t r, bool rows) {
        const int32_t lines = rows ? height : width, length = rows ? width : height;
        const auto index = [&](int32_t line, int32_t k) {
            return (rows ? static_cast<size_t>(line) * width + k : static_cast<size_t>(k) * width + line) * 4;
        };
        queue.resize(static_cast<size_t>(length));
        for (int32_t line = 0; line < lines; ++line)
            for (size_t c = 0; c < 4; ++c) {
                // The window of k reaches past the region's ends, where
                // pixels count as 0: eroding near an end gives 0.
                size_t head = 0, tail = 0;
                int32_t next = 0;
                for (int32_t k = 0; k < length; ++k) {
                    for (; next < length && next <= k + r; ++next) {
                        const uint8_t v = from[index(line, next) + c];
                        while (tail > head && better(v, from[index(line, queue[tail - 1]) + c])) --tail;
                        queue[tail++] = next;
                    }
                    while (queue[head] < k - r) ++head;
                    uint8_t v = from[index(line, queue[head]) + c];
                    if (!dilate && (k - r < 0 || k + r >= length)) v = 0;
                    to[index(line, k) + c] = v;
                }
            }
    };
    run(pixels, pass, rx, true);
    run(pass, pixels, ry, false);
}

}  // namespace

void ApplyClipStencil(std::span<uint8_t> buffer, int32_t width, int32_t height, const SvgPolygonList& contours,
                      SvgFillRule rule, int32_t x0, int32_t y0) {
    ApplyClipStencil(buffer, width, height, SvgSceneClipCommand{contours, rule, nullptr}, x0, y0);
}

namespace {

// How much of each pixel a clip lets through; a clip of no contours and no
// parts restricts nothing but its own clip.
std::vector<uint8_t> ClipCoverage(int32_t width, int32_t height, const SvgSceneClipCommand& clip, int32_t x0,
                                  int32_t y0) {
    const size_t pixels = static_cast<size_t>(width) * height;
    std::vector<uint8_t> weights(pixels, 255);
    if (!clip.Contours->empty() || !clip.Parts->empty()) {
        ScratchLayer coverage(static_cast<uint32_t>(width), static_cast<uint32_t>(height), "svg-clip");
        const Detail::Canvas canvas(coverage.Get(), x0, y0);
        // Opaque white over opaque white: the coverage is the union.
        if (!clip.Contours->empty())
            Detail::FillContours(canvas, Detail::ToTuples(clip.Contours), Rgba{255, 255, 255, 255},
                                 clip.FillRule == SvgFillRule::EvenOdd);
        for (const auto& part : *clip.Parts)
            if (!part.Within && part.Parts->empty())
                Detail::FillContours(canvas, Detail::ToTuples(part.Contours), Rgba{255, 255, 255, 255},
                                     part.FillRule == SvgFillRule::EvenOdd);
        TakeAlpha(weights, coverage.Get().Pixels);
        // A part clipped in turn is covered apart and united by its alpha.
        for (const auto& part : *clip.Parts) {
            if (!part.Within && part.Parts->empty()) continue;
            Combine(weights, ClipCoverage(width, height, part, x0, y0), false);
        }
    }
    // Clipped by a clip that is clipped in turn: both weigh the alpha.
    if (clip.Within) Combine(weights, ClipCoverage(width, height, *clip.Within, x0, y0), true);
    return weights;
}

}  // namespace

void ApplyClipStencil(std::span<uint8_t> buffer, int32_t width, int32_t height, const SvgSceneClipCommand& clip,
                      int32_t x0, int32_t y0) {
    WeighAlpha(buffer, static_cast<size_t>(width) * height, ClipCoverage(width, height, clip, x0, y0));
}

void ApplyMaskStencil(std::span<uint8_t> buffer, int32_t width, int32_t height, const SvgSceneMaskCommand& command,
                      int32_t x0, int32_t y0) {
    const SvgFillRule rule = command.FillRule;
    const bool luminance = command.Luminance;
    ScratchLayer mask(static_cast<uint32_t>(width), static_cast<uint32_t>(height), "svg-mask");
    const Detail::Canvas canvas(mask.Get(), x0, y0);
    const size_t pixels = static_cast<size_t>(width) * height;
    for (const auto& shape : *command.Shapes) {
        if (shape.Drawn && !shape.Drawn->empty()) {
            // An image: drawn apart, weighed by its opacity, laid over.
            ScratchLayer own(static_cast<uint32_t>(width), static_cast<uint32_t>(height), "svg-mask-image");
            const Detail::Canvas into(own.Get(), x0, y0);
            for (const auto& node : *shape.Drawn) Detail::RasterizeNode(into, *node, 1);
            if (shape.Mask) ApplyMaskStencil(own.Get().Pixels, width, height, *shape.Mask, x0, y0);
            Detail::CompositeInto(canvas, own.Get().Pixels, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                  x0, y0, SvgBlendMode::Normal, shape.Color ? (*shape.Color)[3] / 255.0f : 1.0f);
            continue;
        }
        const auto contours = Detail::ToTuples(shape.Contours);
        if (contours.empty() || !shape.Color) continue;
        const auto paint = [&](const Detail::Canvas& into) {
            if (shape.Gradient)
                Detail::PaintGradient(into, *shape.Gradient, contours, rule == SvgFillRule::EvenOdd,
                                      (*shape.Color)[3] / 255.0f, shape.Transform, contours);
            else
                Detail::FillContours(into, contours, *shape.Color, rule == SvgFillRule::EvenOdd);
        };
        if (!shape.Mask) {
            paint(canvas);
            continue;
        }
        // A masked shape is drawn apart, masked, then laid over the rest.
        ScratchLayer own(static_cast<uint32_t>(width), static_cast<uint32_t>(height), "svg-mask-shape");
        paint(Detail::Canvas(own.Get(), x0, y0));
        ApplyMaskStencil(own.Get().Pixels, width, height, *shape.Mask, x0, y0);
        Detail::CompositeInto(canvas, own.Get().Pixels, static_cast<uint32_t>(width), static_cast<uint32_t>(height), x0,
                              y0, SvgBlendMode::Normal, 1);
    }
    std::vector<uint8_t> weights(pixels);
    const auto& m = mask.Get().Pixels;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t a = m[i * 4 + 3];
        if (a == 0 || !luminance) {
            weights[i] = a;
            continue;
        }
        const double l = (0.2126 * m[i * 4] + 0.7152 * m[i * 4 + 1] + 0.0722 * m[i * 4 + 2]) / 255.0 * a;
        weights[i] = RoundToByte(l);
    }
    WeighAlpha(buffer, pixels, weights);
    // Masking the mask's content weighs its luminance or alpha alike.
    if (command.Within) ApplyMaskStencil(buffer, width, height, *command.Within, x0, y0);
}

void Premultiply(std::span<uint8_t> bytes) {
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        const uint8_t a = bytes[i + 3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c)
            bytes[i + c] = a == 0 ? 0 : ClampToByte(static_cast<float>(bytes[i + c] * a) / 255.0f + 0.5f);
    }
}

void Unpremultiply(std::span<uint8_t> bytes) {
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        const uint8_t a = bytes[i + 3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c)
            bytes[i + c] = a == 0 ? 0 : ClampToByte(static_cast<float>(bytes[i + c] * 255) / a + 0.5f);
    }
}

bool TryTranslateBlendToken(const std::optional<std::string>& token, BlendMode& mode) {
    if (!token) {
        mode = BlendMode::Normal;
        return true;
    }
    const auto svg = SvgBlendModeFromToken(*token);
    if (!svg) return false;
    mode = TranslateBlendMode(*svg);
    return true;
}

bool TryTranslateCompositeOperator(const std::optional<std::string>& text, int32_t& op) {
    static constexpr const char* names[] = {"over", "in", "out", "atop", "xor"};
    if (!text) return false;
    for (int32_t i = 0; i < 5; ++i)
        if (*text == names[i]) {
            op = i;
            return true;
        }
    return false;
}

bool ExpandColorMatrix(const SvgFilterPrimitive& p, std::span<float, 20> m) {
    std::fill(m.begin(), m.end(), 0.0f);
    const auto& values = p.ColorMatrixValues;
    const size_t count = values && *values ? (*values)->size() : 0;
    const bool known = p.ColorMatrixType && (*p.ColorMatrixType == "luminanceToAlpha" ||
                                             *p.ColorMatrixType == "saturate" || *p.ColorMatrixType == "hueRotate");
    // No type, or one that is not known, is a matrix.
    if (!known) {
        if (count != 20) return false;
        std::copy((*values)->begin(), (*values)->end(), m.begin());
        return true;
    }
    if (*p.ColorMatrixType == "luminanceToAlpha") {
        m[15] = 0.2126f;
        m[16] = 0.7152f;
        m[17] = 0.0722f;
        return true;
    }
    if (count != 1) return false;
    const float v = (**values)[0];
    const float* rows = nullptr;
    float table[15];
    if (*p.ColorMatrixType == "saturate") {
        const float s = v;
        const float t[15] = {0.213f + 0.787f * s, 0.715f - 0.715f * s, 0.072f - 0.072f * s, 0, 0,
                             0.213f - 0.213f * s, 0.715f + 0.285f * s, 0.072f - 0.072f * s, 0, 0,
                             0.213f - 0.213f * s, 0.715f - 0.715f * s, 0.072f + 0.928f * s, 0, 0};
        std::copy(std::begin(t), std::end(t), table);
        rows = table;
    } else if (*p.ColorMatrixType == "hueRotate") {
        const float a = v * 3.1415927f / 180, c = std::cos(a), s = std::sin(a);
        const float t[15] = {
            0.213f + 0.787f * c - 0.213f * s, 0.715f - 0.715f * c - 0.715f * s, 0.072f - 0.072f * c + 0.928f * s, 0, 0,
            0.213f - 0.213f * c + 0.143f * s, 0.715f + 0.285f * c + 0.140f * s, 0.072f - 0.072f * c - 0.283f * s, 0, 0,
            0.213f - 0.213f * c - 0.787f * s, 0.715f - 0.715f * c + 0.715f * s, 0.072f + 0.928f * c + 0.072f * s, 0, 0};
        std::copy(std::begin(t), std::end(t), table);
        rows = table;
    } else {
        return false;
    }
    std::copy(rows, rows + 15, m.begin());
    m[18] = 1;
    return true;
}

namespace {

// Whether the matrix turns or skews: filters then work along the layer's
// axes rather than the element's.
bool Turned(const SvgMatrix& m) { return m.B != 0 || m.C != 0; }

}  // namespace

SvgPoint Detail::OffsetInLayer(const SvgSceneFilterCommand& filter, float dx, float dy) {
    return Turned(filter.Linear) ? SvgPoint{dx * filter.ScaleX, dy * filter.ScaleY} : filter.Linear.Apply({dx, dy});
}

namespace {

// A spot light's focus: the power of the cosine between its axis and the
// ray. Below 1 the spot spreads wider (0 lights its whole cone evenly); a
// negative or non-finite exponent is the default 1.
double SpotFocus(float exponent) { return exponent >= 0 && std::isfinite(exponent) ? exponent : 1.0; }

// The chain's buffers: the region as it entered, the current image and a
// spare whose role swaps with current.
struct Chain {
    std::span<uint8_t> region;
    int32_t width, height;
    const SvgSceneFilterCommand& filter;
    // The layer pixel the region's first pixel stands for.
    int32_t originX = 0, originY = 0;
    std::vector<uint8_t> source, current, spare;
    // The images earlier primitives named with their result attribute.
    std::map<std::string, std::vector<uint8_t>, std::less<>> results;

    size_t Count() const { return static_cast<size_t>(width) * height; }

    // SourceGraphic is the region; SourceAlpha is its alpha alone; the
    // background and paint images are not gathered and read the source
    // graphic instead; a name is an earlier primitive's result.
    bool LoadInput(const std::optional<std::string>& in, std::vector<uint8_t>& into) const {
        if (!in) return false;
        if (*in == "SourceGraphic" || *in == "BackgroundImage" || *in == "BackgroundAlpha" || *in == "FillPaint" ||
            *in == "StrokePaint") {
            into = source;
            return true;
        }
        if (*in == "SourceAlpha") {
            into = source;
            for (size_t i = 0; i < into.size(); i += 4) into[i] = into[i + 1] = into[i + 2] = 0;
            return true;
        }
        if (const auto it = results.find(SvgCapability::ResultName(*in)); it != results.end()) {
            into = it->second;
            return true;
        }
        return false;
    }

    // Whether the running primitive works on linear light.
    bool linear = false;

    void Second(const std::optional<std::string>& in2) {
        if (!LoadInput(in2, spare)) spare = current;
        if (linear) MapColours(spare, LinearTable(true));
    }

    // Each pixel takes the input's pixel at an offset read from the second
    // input: its straight channel value, centred on a half, times the
    // scale in user units. What falls outside the region is transparent.
    void Displace(const SvgFilterPrimitive& p) {
        Second(p.In2);
        if (p.LinearRgb) MapColours(spare, LinearTable(true));
        const float sx = p.DisplacementScale * filter.ScaleX, sy = p.DisplacementScale * filter.ScaleY;
        const auto channel = [](const uint8_t* m, int32_t c) {
            const unsigned a = m[3];
            if (c == 3) return static_cast<float>(a) / 255.0f;
            return a == 0 ? 0.0f : std::min(1.0f, static_cast<float>(m[c]) / static_cast<float>(a));
        };
        std::vector<uint8_t> out(current.size(), 0);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const size_t i = (static_cast<size_t>(y) * width + x) * 4;
                const float fx = x + sx * (channel(&spare[i], p.XChannel & 3) - 0.5f);
                const float fy = y + sy * (channel(&spare[i], p.YChannel & 3) - 0.5f);
                if (!(fx >= 0 && fy >= 0 && fx < width && fy < height)) continue;
                const size_t from = (static_cast<size_t>(fy) * width + static_cast<size_t>(fx)) * 4;
                std::copy_n(current.begin() + static_cast<std::ptrdiff_t>(from), 4,
                            out.begin() + static_cast<std::ptrdiff_t>(i));
            }
        current.swap(out);
    }

    void Blur(std::vector<uint8_t>& pixels, const SvgFilterPrimitive& p) const {
        const float sx = p.StdDeviationX.value_or(0.0f), sy = p.StdDeviationY.value_or(sx);
        vector::GaussianBlurKernel::ApplyCore(pixels, width, height, true, sx * filter.ScaleX, sy * filter.ScaleY);
    }

    void Shift(const SvgFilterPrimitive& p, std::vector<uint8_t>& into) const {
        const SvgPoint d = Detail::OffsetInLayer(filter, p.Dx, p.Dy);
        vector::OffsetKernel::Apply(into, current, width, height, WholePixels(d.X), WholePixels(d.Y));
    }

    // feTurbulence paints the whole region with noise of user space; a
    // negative frequency or an unknown type is an error that leaves the
    // region transparent.
    void Noise(const SvgFilterPrimitive& p) {
        std::fill(current.begin(), current.end(), uint8_t{0});
        if (!p.BaseFrequencyX || !(*p.BaseFrequencyX >= 0) || !(p.BaseFrequencyY.value_or(0) >= 0)) return;
        // On a turned or skewed element the noise lies along the layer's
        // axes, scaled as the element's lengths are.
        const SvgMatrix& m = filter.UserToLayer;
        const SvgMatrix space = Turned(m) ? SvgMatrix{filter.ScaleX, 0, 0, filter.ScaleY, m.E, m.F} : m;
        SvgMatrix toUser;
        if (!SvgSceneRenderer::TryInvert(space, toUser)) return;
        SvgTurbulence::Settings settings;
        settings.BaseFrequencyX = *p.BaseFrequencyX;
        settings.BaseFrequencyY = p.BaseFrequencyY.value_or(*p.BaseFrequencyX);
        settings.NumOctaves = p.NumOctaves;
        // The seed is truncated towards zero, as the noise's definition says.
        settings.Seed = static_cast<int32_t>(std::clamp(std::trunc(p.Seed), -2.0e9f, 2.0e9f));
        settings.FractalNoise = p.FractalNoise;
        settings.StitchTiles = p.StitchTiles;
        const SvgPoint a = toUser.Apply({static_cast<float>(filter.X), static_cast<float>(filter.Y)});
        const SvgPoint b =
            toUser.Apply({static_cast<float>(filter.X + filter.Width), static_cast<float>(filter.Y + filter.Height)});
        settings.TileX = std::min(a.X, b.X);
        settings.TileY = std::min(a.Y, b.Y);
        settings.TileWidth = std::fabs(b.X - a.X);
        settings.TileHeight = std::fabs(b.Y - a.Y);
        SvgTurbulence::Render(current, width, height, originX, originY, toUser, settings);
        // The noise is a colour of the primitive's space, straight alpha.
        const auto& toSrgb = LinearTable(false);
        for (size_t i = 0; i + 3 < current.size(); i += 4) {
            const unsigned a8 = current[i + 3];
            for (size_t c = 0; c < 3; ++c) {
                const unsigned v = p.LinearRgb ? toSrgb[current[i + c]] : current[i + c];
                current[i + c] = static_cast<uint8_t>((v * a8 + 127) / 255);
            }
        }
    }

    // feDiffuseLighting and feSpecularLighting: the input's alpha is a
    // surface of height surfaceScale x alpha, its normals taken with the
    // Sobel kernels (edges repeated); the light's colour falls on it by
    // Lambert's law, or by Phong's highlight with its own alpha.
    void Lighting(const SvgFilterPrimitive& p) {
        std::vector<float> surface(Count());
        for (size_t i = 0; i < Count(); ++i) surface[i] = current[i * 4 + 3] / 255.0f;
        std::fill(current.begin(), current.end(), uint8_t{0});
        if (!p.Light) return;
        const auto color = p.LightingColor ? SvgCapability::ReadFloodColor(p.LightingColor) : Rgba{255, 255, 255, 255};
        if (!color) return;
        const auto toLinear = [&](uint8_t v) {
            const double c = v / 255.0;
            return !p.LinearRgb ? c : c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        const auto toSpace = [&](double c) {
            c = std::clamp(c, 0.0, 1.0);
            return !p.LinearRgb ? c : c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
        };
        const double lightColor[3] = {toLinear((*color)[0]), toLinear((*color)[1]), toLinear((*color)[2])};
        const bool specular = p.Kind == SvgFilterPrimitiveKind::SpecularLighting;
        // A specular exponent outside 1..128 is an error: nothing is lit.
        if (specular && !(p.SpecularExponent >= 1 && p.SpecularExponent <= 128)) return;
        const double exponent = p.SpecularExponent;
        const SvgLightSource& light = *p.Light;
        const double degree = 3.14159265358979323846 / 180;
        const SvgPoint at = filter.UserToLayer.Apply({light.X, light.Y});
        const SvgPoint aim = filter.UserToLayer.Apply({light.PointsAtX, light.PointsAtY});
        // Heights scale by the mean of the matrix's two axis scales, read off
        // its diagonal: under a skew or a turn the light stands lower than
        // the row lengths would place it.
        const double zScale = std::hypot(filter.UserToLayer.A, filter.UserToLayer.D) / std::sqrt(2.0);
        const double lz = light.Z * zScale, aimZ = light.PointsAtZ * zScale;
        double sx = aim.X - at.X, sy = aim.Y - at.Y, sz = aimZ - lz;
        if (const double n = std::sqrt(sx * sx + sy * sy + sz * sz); n > 0) sx /= n, sy /= n, sz /= n;
        const double cone = light.LimitingConeAngle ? std::cos(std::fabs(*light.LimitingConeAngle) * degree) : -2;
        const double scale = p.SurfaceScale;
        const auto alphaAt = [&](int32_t x, int32_t y) {
            x = std::clamp(x, 0, width - 1);
            y = std::clamp(y, 0, height - 1);
            return static_cast<double>(surface[static_cast<size_t>(y) * width + x]);
        };
        // A distant light falls the same way on every pixel.
        const double distantX = std::cos(light.Azimuth * degree) * std::cos(light.Elevation * degree);
        const double distantY = std::sin(light.Azimuth * degree) * std::cos(light.Elevation * degree);
        const double distantZ = std::sin(light.Elevation * degree);
        // Under a distant light, flat stretches of the surface light their
        // pixels alike: the powers of the pixel before are taken again for
        // the same values. A light at a point falls on each pixel its own
        // way, and its rows are made apart.
        constexpr double Unseen = std::numeric_limits<double>::quiet_NaN();
        const auto lightRows = [&](auto distant) {
            constexpr bool Distant = decltype(distant)::value;
            double shine[2] = {Unseen, 0}, inSpace[3][2] = {{Unseen, 0}, {Unseen, 0}, {Unseen, 0}};
            const auto again = [](double(&last)[2], double v, auto&& power) {
                if constexpr (Distant) {
                    if (v != last[0]) last[0] = v, last[1] = power(v);
                    return last[1];
                } else {
                    return power(v);
                }
            };
            for (int32_t row = 0; row < height; ++row)
                for (int32_t col = 0; col < width; ++col) {
                    // Inside the edges the neighbours are read in place.
                    const bool inner = row > 0 && row + 1 < height && col > 0 && col + 1 < width;
                    const float* here = surface.data() + static_cast<size_t>(row) * width + col;
                    const auto a = [&](int dx, int dy) {
                        return inner ? static_cast<double>(here[static_cast<ptrdiff_t>(dy) * width + dx])
                                     : alphaAt(col + dx, row + dy);
                    };
                    double nx =
                        -scale / 4 * ((a(1, -1) + 2 * a(1, 0) + a(1, 1)) - (a(-1, -1) + 2 * a(-1, 0) + a(-1, 1)));
                    double ny =
                        -scale / 4 * ((a(-1, 1) + 2 * a(0, 1) + a(1, 1)) - (a(-1, -1) + 2 * a(0, -1) + a(1, -1)));
                    double nz = 1;
                    const double nn = std::sqrt(nx * nx + ny * ny + 1);
                    nx /= nn, ny /= nn, nz /= nn;
                    double lx, ly, lzv;
                    if constexpr (Distant) {
                        lx = distantX, ly = distantY, lzv = distantZ;
                    } else {
                        lx = at.X - (originX + col + 0.5);
                        ly = at.Y - (originY + row + 0.5);
                        lzv = lz - scale * a(0, 0);
                        if (const double n = std::sqrt(lx * lx + ly * ly + lzv * lzv); n > 0)
                            lx /= n, ly /= n, lzv /= n;
                    }
                    double strength = 1;
                    if (light.Kind == SvgLightKind::Spot) {
                        const double minusLS = -(lx * sx + ly * sy + lzv * sz);
                        strength =
                            minusLS <= 0 || minusLS < cone ? 0 : std::pow(minusLS, SpotFocus(light.SpecularExponent));
                    }
                    double factor;
                    if (specular) {
                        double hx = lx, hy = ly, hz = lzv + 1;
                        if (const double n = std::sqrt(hx * hx + hy * hy + hz * hz); n > 0) hx /= n, hy /= n, hz /= n;
                        const double nh = nx * hx + ny * hy + nz * hz;
                        factor = p.LightingConstant *
                                 (nh > 0 ? again(shine, nh, [&](double v) { return std::pow(v, exponent); }) : 0);
                    } else {
                        factor = p.LightingConstant * (nx * lx + ny * ly + nz * lzv);
                    }
                    double rgb[3];
                    for (int c = 0; c < 3; ++c) rgb[c] = std::clamp(factor * strength * lightColor[c], 0.0, 1.0);
                    const double alpha = specular ? std::max({rgb[0], rgb[1], rgb[2]}) : 1.0;
                    const size_t i = (static_cast<size_t>(row) * width + col) * 4;
                    for (int c = 0; c < 3; ++c)
                        current[i + c] = ClampToByte(static_cast<float>(
                            alpha > 0 ? again(inSpace[c], rgb[c] / alpha, toSpace) * alpha * 255 + 0.5 : 0));
                    current[i + 3] = ClampToByte(static_cast<float>(alpha * 255 + 0.5));
                }
        };
        if (light.Kind == SvgLightKind::Distant)
            lightRows(std::true_type{});
        else
            lightRows(std::false_type{});
    }

    // feConvolveMatrix: each pixel the kernel's weighted sum of its
    // neighbours (the kernel turned half a circle, as SVG defines it) over
    // the divisor, plus the bias. A kernel whose order, values or target do
    // not fit is an error that leaves the region transparent.
    void Convolve(const SvgFilterPrimitive& p) {
        const auto whole = [](float v) { return v == std::floor(v) && v >= 1 && v <= 64; };
        const auto& order = p.Order;
        const bool valid = (order.size() == 1 || order.size() == 2) && whole(order[0]) && whole(order.back());
        const int32_t ox = valid ? static_cast<int32_t>(order[0]) : 0,
                      oy = valid ? static_cast<int32_t>(order.back()) : 0;
        const int32_t tx = p.TargetX ? SaturatingCast<int32_t>(std::floor(*p.TargetX)) : ox / 2;
        const int32_t ty = p.TargetY ? SaturatingCast<int32_t>(std::floor(*p.TargetY)) : oy / 2;
        const bool edges = p.EdgeMode == "duplicate" || p.EdgeMode == "wrap" || p.EdgeMode == "none";
        if (!valid || p.KernelMatrix.size() != static_cast<size_t>(ox) * static_cast<size_t>(oy) || tx < 0 ||
            tx >= ox || ty < 0 || ty >= oy || !edges) {
            std::fill(current.begin(), current.end(), uint8_t{0});
            return;
        }
        // A kernel of thousands of taps over millions of pixels is refused
        // rather than left to run for minutes.
        if (static_cast<int64_t>(ox) * oy * width * height > (int64_t{1} << 30)) {
            std::fill(current.begin(), current.end(), uint8_t{0});
            return;
        }
        // A divisor of zero is an error: the primitive gives nothing.
        if (p.Divisor && *p.Divisor == 0) {
            std::fill(current.begin(), current.end(), uint8_t{0});
            return;
        }
        // A kernel whose weights cancel out divides by one; the sum of
        // decimal weights is only near zero in floating point.
        float sum = 0, magnitude = 0;
        for (float k : p.KernelMatrix) {
            sum += k;
            magnitude += std::fabs(k);
        }
        if (std::fabs(sum) <= magnitude * 1e-6f) sum = 1;
        const float divisor = p.Divisor.value_or(sum);
        std::vector<uint8_t> input = current;
        if (p.PreserveAlpha) Unpremultiply(input);
        // Each byte over 255, looked up rather than divided at every tap.
        static const std::array<float, 256> unit = [] {
            std::array<float, 256> values{};
            for (size_t v = 0; v < values.size(); ++v) values[v] = static_cast<float>(v) / 255.0f;
            return values;
        }();
        // Told once: the taps of every pixel ask.
        const bool wrap = p.EdgeMode == "wrap", duplicate = p.EdgeMode == "duplicate";
        const auto sample = [&](int32_t x, int32_t y, size_t c) -> float {
            if (wrap) {
                x = ((x % width) + width) % width;
                y = ((y % height) + height) % height;
            } else if (duplicate) {
                x = std::clamp(x, 0, width - 1);
                y = std::clamp(y, 0, height - 1);
            } else if (x < 0 || y < 0 || x >= width || y >= height) {
                return 0;
            }
            return unit[input[(static_cast<size_t>(y) * width + x) * 4 + c]];
        };
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const size_t i = (static_cast<size_t>(y) * width + x) * 4;
                float out[4];
                for (size_t c = 0; c < 4; ++c) {
                    if (p.PreserveAlpha && c == 3) {
                        out[3] = input[i + 3] / 255.0f;
                        continue;
                    }
                    float total = 0;
                    for (int32_t j = 0; j < oy; ++j)
                        for (int32_t k = 0; k < ox; ++k)
                            total += sample(x - tx + k, y - ty + j, c) *
                                     p.KernelMatrix[static_cast<size_t>((oy - 1 - j) * ox + (ox - 1 - k))];
                    out[c] = total / divisor;
                }
                if (p.PreserveAlpha) {
                    // Straight colours: the bias adds to each as it is.
                    for (size_t c = 0; c < 3; ++c) out[c] += p.Bias;
                } else {
                    // The bias adds to alpha, and to the premultiplied
                    // colours weighed by that alpha (before it is cut to
                    // 0..1): a bias lights transparent pixels in grey.
                    out[3] += p.Bias;
                    for (size_t c = 0; c < 3; ++c) out[c] += p.Bias * out[3];
                }
                const float a = std::clamp(out[3], 0.0f, 1.0f);
                current[i + 3] = ClampToByte(a * 255 + 0.5f);
                for (size_t c = 0; c < 3; ++c) {
                    const float v = std::clamp(out[c], 0.0f, 1.0f);
                    // Kept premultiplied: a colour never exceeds its alpha.
                    current[i + c] = ClampToByte((p.PreserveAlpha ? v * a : std::min(v, a)) * 255 + 0.5f);
                }
            }
    }

    // What a primitive gives outside its subregion is transparent. The
    // subregion is in user units (percentages of the document's view box),
    // its missing sides the filter region's; a turned one is cut to its
    // axis-aligned box.
    // The part of the region each image fills: the subregion of the
    // primitive that made it (x0, y0, x1, y1 in region pixels).
    using Area = std::array<int32_t, 4>;
    Area Whole() const { return {0, 0, width, height}; }
    Area area = Whole(), inputArea = Whole();
    std::map<std::string, Area, std::less<>> areas;

    // The part an input fills: the previous result's, a named result's, or
    // the whole region for the source images.
    Area AreaOf(const std::optional<std::string>& in) const {
        if (!in) return area;
        const auto it = areas.find(SvgCapability::ResultName(*in));
        return it != areas.end() ? it->second : Whole();
    }

    // A primitive without a subregion of its own passes on the union of its
    // inputs' parts as the part feTile repeats, its pixels left uncut; one
    // that reads no input stands for the whole region.
    Area DefaultArea(const SvgFilterPrimitive& p) const {
        using Kind = SvgFilterPrimitiveKind;
        if (p.Kind == Kind::Flood || p.Kind == Kind::Turbulence || p.Kind == Kind::Image) return Whole();
        std::vector<std::optional<std::string>> inputs{p.In};
        if (p.Kind == Kind::Merge) inputs = p.MergeInputs;
        if (p.Kind == Kind::Blend || p.Kind == Kind::Composite || p.Kind == Kind::DisplacementMap)
            inputs.push_back(p.In2);
        Area united{width, height, 0, 0};
        for (const auto& in : inputs) {
            const Area a = AreaOf(in);
            united = {std::min(united[0], a[0]), std::min(united[1], a[1]), std::max(united[2], a[2]),
                      std::max(united[3], a[3])};
        }
        return united[0] < united[2] && united[1] < united[3] ? united : Area{0, 0, 0, 0};
    }

    // feMerge: its inputs over one another, the first at the bottom; a
    // node without an input takes the previous result.
    void Merge(const SvgFilterPrimitive& p) {
        const std::vector<uint8_t> previous = current;
        std::fill(current.begin(), current.end(), uint8_t{0});
        for (const auto& in : p.MergeInputs) {
            if (!in || !LoadInput(in, spare)) {
                spare = previous;
            } else if (linear) {
                MapColours(spare, LinearTable(true));
            }
            vector::CompositeKernel::ApplyCore(current, spare, static_cast<int32_t>(Count()), 0, 0, 1, 1, 0, true);
        }
    }

    // The running primitive's place in the chain.
    size_t index = 0;

    // feImage: what the plan gathered for it, drawn over nothing.
    void DrawImage() {
        std::fill(current.begin(), current.end(), uint8_t{0});
        if (index >= filter.Images->size() || (*filter.Images)[index]->empty()) return;
        Detail::ScratchLayer drawn(static_cast<uint32_t>(width), static_cast<uint32_t>(height), "svg-filter-image");
        const Detail::Canvas canvas(drawn.Get(), originX, originY);
        for (const auto& node : *(*filter.Images)[index]) Detail::RasterizeNode(canvas, *node, 1);
        Premultiply(drawn.Bytes());
        std::copy(drawn.Bytes().begin(), drawn.Bytes().end(), current.begin());
    }

    // feTile repeats its input's subregion over the whole region.
    void Tile() {
        const auto [x0, y0, x1, y1] = inputArea;
        const int32_t tw = x1 - x0, th = y1 - y0;
        if (tw <= 0 || th <= 0) {
            std::fill(current.begin(), current.end(), uint8_t{0});
            return;
        }
        spare = current;
        for (int32_t row = 0; row < height; ++row) {
            const int32_t sy = y0 + (((row - y0) % th) + th) % th;
            for (int32_t col = 0; col < width; ++col) {
                const int32_t sx = x0 + (((col - x0) % tw) + tw) % tw;
                std::copy_n(spare.begin() + (static_cast<std::ptrdiff_t>(sy) * width + sx) * 4, 4,
                            current.begin() + (static_cast<std::ptrdiff_t>(row) * width + col) * 4);
            }
        }
    }

    Area CutToSubRegion(const SvgFilterRegion& sub) {
        const auto user = SvgSceneRenderer::FilterSubRegion(filter, sub);
        const float x = user.MinX, y = user.MinY, w = user.MaxX - x, h = user.MaxY - y;
        SvgBoundsBuilder box;
        if (w > 0 && h > 0)
            for (const SvgPoint corner :
                 {SvgPoint{x, y}, SvgPoint{x + w, y}, SvgPoint{x, y + h}, SvgPoint{x + w, y + h}})
                box.Include(filter.UserToLayer.Apply(corner));
        const auto column = [&](float v) {
            return static_cast<int32_t>(std::clamp(std::round(v) - originX, 0.0f, static_cast<float>(width)));
        };
        const auto line = [&](float v) {
            return static_cast<int32_t>(std::clamp(std::round(v) - originY, 0.0f, static_cast<float>(height)));
        };
        const int32_t x0 = box.Found ? column(box.MinX) : 0, x1 = box.Found ? column(box.MaxX) : 0;
        const int32_t y0 = box.Found ? line(box.MinY) : 0, y1 = box.Found ? line(box.MaxY) : 0;
        for (int32_t row = 0; row < height; ++row)
            for (int32_t col = 0; col < width; ++col)
                if (row < y0 || row >= y1 || col < x0 || col >= x1)
                    std::fill_n(current.begin() + (static_cast<std::ptrdiff_t>(row) * width + col) * 4, 4, uint8_t{0});
        return {x0, y0, std::max(x0, x1), std::max(y0, y1)};
    }

    bool Run(const SvgFilterPrimitive& p) {
        using Kind = SvgFilterPrimitiveKind;
        switch (p.Kind) {
            case Kind::GaussianBlur: Blur(current, p); return true;
            case Kind::DropShadow: {
                const auto color = SvgCapability::ReadFloodColor(p.FloodColor);
                if (!color) return false;
                const auto [r, g, b, ca] = *color;
                Shift(p, spare);
                Blur(spare, p);
                const float opacity = p.FloodOpacity.value_or(1.0f) * static_cast<float>(ca) / 255.0f;
                for (size_t i = 0; i < spare.size(); i += 4) {
                    const uint8_t a = ClampToByte(static_cast<float>(spare[i + 3]) / 255.0f * opacity * 255.0f + 0.5f);
                    spare[i] = ScaleByte(r, a);
                    spare[i + 1] = ScaleByte(g, a);
                    spare[i + 2] = ScaleByte(b, a);
                    spare[i + 3] = a;
                }
                vector::CompositeKernel::ApplyCore(spare, current, static_cast<int32_t>(Count()), 0, 0, 1, 1, 0, true);
                current.swap(spare);
                return true;
            }
            case Kind::Offset:
                Shift(p, spare);
                current.swap(spare);
                return true;
            case Kind::Blend: {
                // An unknown mode is the initial one; a missing in2, as a
                // missing in, reads the previous result.
                BlendMode mode;
                if (!TryTranslateBlendToken(p.BlendMode, mode)) mode = BlendMode::Normal;
                Second(p.In2);
                vector::BlendKernel::Apply(spare, current, mode, 1.0f);
                current.swap(spare);
                return true;
            }
            case Kind::Composite: {
                int32_t op = 0;
                // No operator or an unknown one is "over"; "arithmetic"
                // weighs the two inputs and their product by k1 to k4, its
                // colours kept within their alpha.
                const bool arithmetic = p.CompositeOperator && *p.CompositeOperator == "arithmetic";
                if (arithmetic)
                    op = 5;
                else if (!TryTranslateCompositeOperator(p.CompositeOperator, op))
                    op = 0;
                Second(p.In2);
                if (arithmetic) {
                    vector::CompositeKernel::ApplyCore(spare, current, static_cast<int32_t>(Count()), op, p.K1, p.K2,
                                                       p.K3, p.K4, true);
                    for (size_t i = 0; i + 3 < spare.size(); i += 4)
                        for (size_t c = 0; c < 3; ++c) spare[i + c] = std::min(spare[i + c], spare[i + 3]);
                } else {
                    vector::CompositeKernel::ApplyCore(spare, current, static_cast<int32_t>(Count()), op, 0, 1, 1, 0,
                                                       true);
                }
                current.swap(spare);
                return true;
            }
            case Kind::ColorMatrix: {
                // Values that do not fit the type leave the input as it is.
                float m[20];
                if (!ExpandColorMatrix(p, m)) return true;
                vector::ColorMatrixKernel::ApplyCore(current, static_cast<int32_t>(Count()), m, true);
                return true;
            }
            case Kind::ComponentTransfer: ApplyTransfer(current, p.Transfer); return true;
            case Kind::Turbulence: Noise(p); return true;
            case Kind::ConvolveMatrix: Convolve(p); return true;
            case Kind::Tile: Tile(); return true;
            case Kind::DisplacementMap: Displace(p); return true;
            case Kind::Image: DrawImage(); return true;
            case Kind::Merge: Merge(p); return true;
            case Kind::DiffuseLighting:
            case Kind::SpecularLighting: Lighting(p); return true;
            case Kind::Morphology: {
                const float rx = p.RadiusX.value_or(0.0f) * filter.ScaleX,
                            ry = p.RadiusY.value_or(0.0f) * filter.ScaleY;
                // A negative radius, or two of zero, leave the input as it
                // is; one of zero keeps that direction as it is.
                if (!(rx >= 0 && ry >= 0) || (rx == 0 && ry == 0) || !std::isfinite(rx) || !std::isfinite(ry))
                    return true;
                const auto whole = [](float r, int32_t size) {
                    return static_cast<int32_t>(std::min<float>(std::nearbyint(r), static_cast<float>(size)));
                };
                Morph(current, width, height, whole(rx, width), whole(ry, height),
                      p.MorphologyOperator && *p.MorphologyOperator == "dilate");
                return true;
            }
            case Kind::Flood: {
                const auto color = SvgCapability::ReadFloodColor(p.FloodColor);
                if (!color) return false;
                const auto [r, g, b, ca] = *color;
                const uint8_t a = ClampToByte(p.FloodOpacity.value_or(1.0f) * static_cast<float>(ca) + 0.5f);
                vector::FloodKernel::ApplyCore(current, static_cast<int32_t>(Count()), ScaleByte(r, a), ScaleByte(g, a),
                                               ScaleByte(b, a), a, true);
                return true;
            }
        }
        return false;
    }
};

}  // namespace

namespace {

// The primitives whose result depends on the colour space they mix in.
bool WorksOnColour(SvgFilterPrimitiveKind kind) {
    using Kind = SvgFilterPrimitiveKind;
    return kind == Kind::GaussianBlur || kind == Kind::DropShadow || kind == Kind::Blend || kind == Kind::Composite ||
           kind == Kind::ColorMatrix || kind == Kind::ComponentTransfer || kind == Kind::ConvolveMatrix ||
           kind == Kind::Merge;
}

}  // namespace

bool ApplyFilterChain(std::span<uint8_t> region, int32_t width, int32_t height, const SvgSceneFilterCommand& filter) {
    return Detail::ApplyFilterChainAt(region, width, height, filter, filter.X, filter.Y);
}

namespace Detail {

namespace {

// Clears what lies outside the filter's own region: the buffer can be wider
// when the filter is one of a list.
void ClearOutside(std::span<uint8_t> region, int32_t width, int32_t height, const SvgSceneFilterCommand& filter,
                  int32_t originX, int32_t originY) {
    const auto cut = [](int64_t v, int32_t size) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, size)); };
    const int32_t x0 = cut(int64_t{filter.X} - originX, width),
                  x1 = cut(int64_t{filter.X} + filter.Width - originX, width);
    const int32_t y0 = cut(int64_t{filter.Y} - originY, height),
                  y1 = cut(int64_t{filter.Y} + filter.Height - originY, height);
    for (int32_t row = 0; row < height; ++row)
        for (int32_t col = 0; col < width; ++col)
            if (row < y0 || row >= y1 || col < x0 || col >= x1)
                std::fill_n(region.begin() + (static_cast<std::ptrdiff_t>(row) * width + col) * 4, 4, uint8_t{0});
}

bool ApplyOneFilter(std::span<uint8_t> region, int32_t width, int32_t height, const SvgSceneFilterCommand& filter,
                    int32_t originX, int32_t originY) {
    if (!filter.Definition) return false;
    const size_t n = static_cast<size_t>(width) * height * 4;
    // A filter without primitives has no result: nothing of the element
    // shows, as SVG prescribes.
    if (filter.Definition->Primitives->empty()) {
        std::fill(region.begin(), region.begin() + static_cast<std::ptrdiff_t>(n), uint8_t{0});
        return true;
    }
    Chain chain{region,
                width,
                height,
                filter,
                originX,
                originY,
                {region.begin(), region.begin() + static_cast<std::ptrdiff_t>(n)},
                {},
                {},
                {},
                false,
                {0, 0, width, height},
                {0, 0, width, height},
                {}};
    chain.current = chain.source;
    chain.spare.resize(n);
    // Only the results some primitive reads are kept, and they share a
    // byte budget: a chain of many named results over a large region cannot
    // hold a region-sized copy for each.
    std::set<std::string, std::less<>> read;
    for (const auto& p : *filter.Definition->Primitives) {
        for (const auto& in : {p.In, p.In2})
            if (in) read.emplace(SvgCapability::ResultName(*in));
        for (const auto& in : p.MergeInputs)
            if (in) read.emplace(SvgCapability::ResultName(*in));
    }
    size_t kept = 0;
    for (const auto& primitive : *filter.Definition->Primitives) {
        chain.index = static_cast<size_t>(&primitive - filter.Definition->Primitives->data());
        // The input: the source keywords and named results load afresh;
        // anything else reads what the previous primitive left.
        chain.inputArea = chain.AreaOf(primitive.In);
        const Chain::Area fallback = chain.DefaultArea(primitive);
        chain.LoadInput(primitive.In, chain.current);
        chain.linear = primitive.LinearRgb && WorksOnColour(primitive.Kind);
        if (chain.linear) MapColours(chain.current, LinearTable(true));
        if (!chain.Run(primitive)) return false;
        if (chain.linear) MapColours(chain.current, LinearTable(false));
        chain.area = primitive.SubRegion ? chain.CutToSubRegion(*primitive.SubRegion) : fallback;
        if (!primitive.Result || !read.count(*primitive.Result)) continue;
        chain.areas[*primitive.Result] = chain.area;
        auto& slot = chain.results[*primitive.Result];
        if (slot.empty()) {
            if (kept + n > MaxFilterResultBytes) return false;
            kept += n;
        }
        slot = chain.current;
    }
    std::copy(chain.current.begin(), chain.current.end(), region.begin());
    return true;
}

}  // namespace

bool ApplyFilterChainAt(std::span<uint8_t> region, int32_t width, int32_t height, const SvgSceneFilterCommand& filter,
                        int32_t originX, int32_t originY) {
    if (!filter.Then) return ApplyOneFilter(region, width, height, filter, originX, originY);
    for (const SvgSceneFilterCommand* f = &filter; f; f = f->Then.get()) {
        ClearOutside(region, width, height, *f, originX, originY);
        if (!ApplyOneFilter(region, width, height, *f, originX, originY)) return false;
        ClearOutside(region, width, height, *f, originX, originY);
    }
    return true;
}

int32_t RasterizeFiltered(const Canvas& layer, const SvgSceneDrawItem& item, const SvgSceneFilterCommand& filter) {
    // The item draws into a buffer of the filter's window alone, and what
    // falls outside it is discarded.
    const PixelBox box = FilterWindow(FilterBox(filter), filter, layer);
    const int64_t x0 = box.X0, y0 = box.Y0, x1 = box.X1, y1 = box.Y1;
    if (box.Empty()) return 0;
    SvgSceneDrawItem plain = item;
    plain.Filter.reset();
    if ((x1 - x0) * (y1 - y0) > MaxFilterPixels) return RasterizeItem(layer, plain);
    const auto rw = static_cast<uint32_t>(x1 - x0), rh = static_cast<uint32_t>(y1 - y0);
    ScratchLayer region(rw, rh, "svg-filter");
    const int32_t count =
        RasterizeItem(Canvas(region.Get(), static_cast<int32_t>(x0), static_cast<int32_t>(y0)), plain);
    if (count == 0) return 0;
    Premultiply(region.Bytes());
    ApplyFilterChainAt(region.Bytes(), static_cast<int32_t>(rw), static_cast<int32_t>(rh), filter,
                       static_cast<int32_t>(x0), static_cast<int32_t>(y0));
    Unpremultiply(region.Bytes());
    CompositeInto(layer, region.Bytes(), rw, rh, static_cast<int32_t>(x0), static_cast<int32_t>(y0), item.BlendMode,
                  1.0f);
    return count;
}

}  // namespace Detail

}  // namespace zamo::svg::SvgSceneRasterizer
