/*
 * Adjusts the tone and colour of a layer's bytes in place. Where a colour byte's result depends on
 * that byte alone, as in brightness and contrast, curves and unsigned levels, the code first
 * builds a 256-entry table and gives it to FilterSupport::MapColours. Adjustments that mix
 * channels or need a pixel's luminance go through ForEachPixel instead, as does gamma correction
 * with its own table. Parameters are read before the pixel work starts, so a read that throws
 * leaves the layer as it was.
 */
#include "filter/ColorAdjustGraphite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "composite/AdjustmentOps.h"
#include "composite/ColorOps.h"
#include "core/Numerics.h"
#include "core/Parallel.h"
#include "document/Layer.h"
#include "filter/FilterSupport.h"

namespace zamo::ColorAdjustGraphite {

namespace {

const JsonValue* Find(std::string_view key, const JsonValue* parameters) {
    return FilterSupport::FindKey(key, parameters);
}

// Every whole pixel, in parallel; perPixel changes only its own bytes. The
// pointer is the task's own copy: a byte written through it could otherwise
// be the captured pointer itself, to be read again every pixel.
template <typename PerPixel>
void ForEachPixel(Layer& layer, PerPixel perPixel) {
    uint8_t* const px = layer.Pixels.data();
    // Tasks running at once share perPixel by reference, so it may read what it captured but must
    // not change it. Bytes after the last whole group of four are not visited.
    ParallelFor(
        0, static_cast<int64_t>(layer.Pixels.size() / 4),
        [px, &perPixel](int64_t begin, int64_t end) {
            uint8_t* const p = px;
            for (int64_t i = begin; i < end; ++i) perPixel(p + 4 * i);
        },
        4096);
}

uint8_t Byte(float v) { return RoundToByte(v * 255.0f); }
float Unit(uint8_t v) { return v / 255.0f; }

// A 1024-entry table of the spline through the knots.
std::vector<float> SampleSpline(const CubicSplines& spline) {
    // The slopes are solved once and reused for all samples. Entry i stands for x = i / 1023, so
    // entries 0 and 1023 fall exactly on x 0 and x 1.
    const auto k = spline.Solve();
    std::vector<float> table(1024);
    for (int i = 0; i < 1024; ++i) table[i] = spline.Interpolate(k, static_cast<float>(i) / 1023.0f);
    return table;
}

}  // namespace

float GetFloat(std::string_view key, float fallback, const JsonValue* parameters) {
    return FilterSupport::LenientFloat(key, fallback, parameters);
}

bool GetBool(std::string_view key, bool fallback, const JsonValue* parameters) {
    return FilterSupport::LenientBool(key, fallback, parameters);
}

std::string GetString(std::string_view key, const std::string& fallback, const JsonValue* parameters) {
    return FilterSupport::LenientString(key, fallback, parameters);
}

// Finds the slope of the curve at each knot. The first and last rows set the second derivative to
// zero at the ends, and the two middle rows make it equal on both sides of an inner knot; column 4
// holds the right-hand side. The knot distances are divisors, so equal X values would divide by
// zero. For knots on the line y = x the four slopes come out as 1.
std::array<float, 4> CubicSplines::Solve() const {
    float m[4][5] = {};
    const auto h = [&](int i) { return X[i] - X[i - 1]; };
    m[0][0] = 2 / h(1);
    m[0][1] = 1 / h(1);
    m[0][4] = 3 * (Y[1] - Y[0]) / (h(1) * h(1));
    for (int i = 1; i <= 2; ++i) {
        m[i][i - 1] = 1 / h(i);
        m[i][i] = 2 * (1 / h(i) + 1 / h(i + 1));
        m[i][i + 1] = 1 / h(i + 1);
        m[i][4] = 3 * ((Y[i] - Y[i - 1]) / (h(i) * h(i)) + (Y[i + 1] - Y[i]) / (h(i + 1) * h(i + 1)));
    }
    m[3][2] = 1 / h(3);
    m[3][3] = 2 / h(3);
    m[3][4] = 3 * (Y[3] - Y[2]) / (h(3) * h(3));
    // Gaussian elimination with partial pivoting, then back substitution.
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 4; ++row)
            if (std::fabs(m[row][col]) > std::fabs(m[pivot][col])) pivot = row;
        if (pivot != col)
            for (int j = 0; j < 5; ++j) std::swap(m[col][j], m[pivot][j]);
        for (int row = col + 1; row < 4; ++row) {
            const float f = m[row][col] / m[col][col];
            for (int j = col; j < 5; ++j) m[row][j] -= f * m[col][j];
        }
    }
    std::array<float, 4> k{};
    for (int row = 3; row >= 0; --row) {
        float sum = m[row][4];
        for (int j = row + 1; j < 4; ++j) sum -= m[row][j] * k[j];
        k[row] = sum / m[row][row];
    }
    return k;
}

// Needs the slopes that Solve returned for these same knots. Outside the knots the curve stays
// flat at the end values.
float CubicSplines::Interpolate(const std::array<float, 4>& k, float x) const {
    if (x <= X[0]) return Y[0];
    if (x >= X[3]) return Y[3];
    // Ends as the right-hand knot of the segment holding x, at most 3; an x exactly on an inner
    // knot belongs to the segment on its left.
    int i = 1;
    while (i < 3 && x > X[i]) ++i;
    const float h = X[i] - X[i - 1], dy = Y[i] - Y[i - 1], t = (x - X[i - 1]) / h;
    // How far each end slope departs from the straight chord. Both are 0 on a straight line, which
    // leaves plain linear interpolation. The cubic can swing beyond its knots, hence the clamp on
    // the result.
    const float a = k[i - 1] * h - dy, b = -k[i] * h + dy;
    return Clamp01((1 - t) * Y[i - 1] + t * Y[i] + t * (1 - t) * (a * (1 - t) + b * t));
}

// Chains two sampled splines, brightness first and contrast on its result. The classic form leaves
// early with its own formula.
std::array<uint8_t, 256> BrightnessContrastPsTable(const JsonValue* parameters) {
    const float brightness = GetFloat("brightness", 0, parameters), contrast = GetFloat("contrast", 0, parameters);
    if (GetBool("use_classic", false, parameters)) return BrightnessContrastClassicTable(brightness, contrast);
    // The inner knots sit at 130 - 26b and 233 - 48b and would meet at b = 103 / 22, about
    // 4.68182. The cap stays just below that, so the X values remain strictly increasing as the
    // spline requires.
    const float b = std::min(4.681808f, std::fabs(brightness) / 100.0f);
    std::vector<float> table = SampleSpline(
        {{0, (130 - 26 * b) / 255, (233 - 48 * b) / 255, 1}, {0, (130 + 51 * b) / 255, (233 + 10 * b) / 255, 1}});
    // Darkening uses the inverse of the curve that brightens by the same amount. For each level i
    // the walk down from i finds the largest index, no greater than i, whose brightened value is
    // at most i / 1024.
    if (brightness < 0) {
        std::vector<float> inverted(1024);
        for (int i = 0; i < 1024; ++i) {
            int j = i;
            while (j > 0 && table[j] > static_cast<float>(i) / 1024.0f) --j;
            inverted[i] = static_cast<float>(j) / 1024.0f;
        }
        table = std::move(inverted);
    }
    // Contrast pushes the two inner points apart or together around the middle: at 100 the outputs
    // for 64 and 192 become 34 and 222, at -100 they become 94 and 162.
    const float c = contrast / 100.0f;
    const std::vector<float> curve =
        SampleSpline({{0, 64.0f / 255, 192.0f / 255, 1}, {0, (64 - 30 * c) / 255, (192 + 30 * c) / 255, 1}});
    std::array<uint8_t, 256> lookup;
    for (int v = 0; v < 256; ++v) {
        const auto index = [](float f) {
            // NaN is replaced before the clamp, because std::clamp would pass it on and converting
            // it to an integer is undefined. The clamp then keeps the index inside the 1024
            // entries.
            const float r = RoundHalfEven(f * 1023.0f);
            return static_cast<size_t>(std::clamp(std::isnan(r) ? 0.0f : r, 0.0f, 1023.0f));
        };
        lookup[v] = RoundToByte(255.0f * curve[index(table[index(v / 255.0f)])]);
    }
    return lookup;
}

void ApplyBrightnessContrastPs(Layer& layer, const JsonValue* parameters) {
    FilterSupport::MapColours(layer, BrightnessContrastPsTable(parameters));
}

// The formula equals (x + brightness / 255 - 0.5) * (1 + k) + 0.5: brightness shifts first, then
// contrast scales around the middle. At contrast -100, k is -1 and the whole table is one mid
// grey.
std::array<uint8_t, 256> BrightnessContrastClassicTable(float brightness, float contrast) {
    float k = contrast / 100.0f;
    // The tangent makes the slope rise steeply towards contrast 100. Taking off 0.01 keeps the
    // angle short of pi / 2 there, giving a k of about 100 instead of a near-infinite one.
    if (k > 0) k = std::tan(k * std::numbers::pi_v<float> * 0.5f - 0.01f);
    const float o = (brightness / 255.0f) * (1 + k) - k * 0.5f;
    std::array<uint8_t, 256> table;
    for (int v = 0; v < 256; ++v) {
        const float x = Unit(static_cast<uint8_t>(v));
        table[v] = Byte(Clamp01(x + x * k + o));
    }
    return table;
}

void ApplyBrightnessContrastClassic(Layer& layer, float brightness, float contrast) {
    FilterSupport::MapColours(layer, BrightnessContrastClassicTable(brightness, contrast));
}

void ApplyChannelMixer(Layer& layer, const JsonValue* parameters) {
    const auto get = [&](const char* key, float fallback) { return GetFloat(key, fallback, parameters) / 100.0f; };
    const bool mono = GetBool("monochrome", false, parameters);
    // Three channel weights, then a constant, given in percent and held as fractions. The defaults
    // of the colour rows below pass each channel through unchanged. Both sets are read whichever
    // one is used, so an unreadable number in the idle set still fails.
    const std::array<float, 4> m = {get("monochrome_r", 40), get("monochrome_g", 40), get("monochrome_b", 20),
                                    get("monochrome_constant", 0)};
    const std::array<float, 4> rows[3] = {
        {get("red_r", 100), get("red_g", 0), get("red_b", 0), get("red_constant", 0)},
        {get("green_r", 0), get("green_g", 100), get("green_b", 0), get("green_constant", 0)},
        {get("blue_r", 0), get("blue_g", 0), get("blue_b", 100), get("blue_constant", 0)}};
    ForEachPixel(layer, [&](uint8_t* p) {
        // All three inputs are taken before the first write, since the later outputs still need
        // the original red and green.
        const float r = Unit(p[0]), g = Unit(p[1]), b = Unit(p[2]);
        if (mono) {
            p[0] = p[1] = p[2] = AdjustmentOps::MixChannel(r, g, b, m);
            return;
        }
        for (int c = 0; c < 3; ++c) p[c] = AdjustmentOps::MixChannel(r, g, b, rows[c]);
    });
}

void ApplyBlackAndWhite(Layer& layer, const JsonValue* parameters) {
    const auto pct = [&](const char* key, float fallback) { return GetFloat(key, fallback, parameters) / 100.0f; };
    // The six colour weights are percentages, while the tint is on the byte scale and is divided
    // by 255.
    const AdjustmentOps::BlackWhiteSettings settings{
        {pct("reds", 40), pct("yellows", 60), pct("greens", 40), pct("cyans", 60), pct("blues", 20),
         pct("magentas", 80)},
        {GetFloat("tint_r", 255, parameters) / 255.0f, GetFloat("tint_g", 255, parameters) / 255.0f,
         GetFloat("tint_b", 255, parameters) / 255.0f}};
    ForEachPixel(layer, [&](uint8_t* p) {
        // The output span covers three bytes, which leaves alpha outside it.
        AdjustmentOps::ApplyBlackAndWhiteInto(p[0], p[1], p[2], settings, std::span<uint8_t>(p, 3));
    });
}

void ApplyGammaCorrection(Layer& layer, const JsonValue* parameters) {
    const float gamma = GetFloat("gamma", 2.2f, parameters);
    // Inverse swaps the exponent for its reciprocal, so gamma 2 gives 0.5. The power is applied
    // between GammaDecode and GammaEncode, not to the stored byte value.
    const float e = GetBool("inverse", false, parameters) ? 1.0f / gamma : gamma;
    std::array<uint8_t, 256> lookup;
    for (int v = 0; v < 256; ++v)
        lookup[v] = Byte(Clamp01(ColorOps::GammaEncode(std::pow(ColorOps::GammaDecode(v / 255.0f), e))));
    ForEachPixel(layer, [&](uint8_t* p) {
        for (int c = 0; c < 3; ++c) p[c] = lookup[p[c]];
    });
}

void ApplyExtractChannel(Layer& layer, const JsonValue* parameters) {
    const std::string channel = GetString("channel", "red", parameters);
    // An unknown channel name selects red.
    const int index = channel == "green" || channel == "g"   ? 1
                      : channel == "blue" || channel == "b"  ? 2
                      : channel == "alpha" || channel == "a" ? 3
                                                             : 0;
    ForEachPixel(layer, [index](uint8_t* p) {
        // Read first, because the next line may overwrite the source byte. Pixel (10, 20, 30, 40)
        // becomes (20, 20, 20, 255) for green; for alpha it becomes (40, 40, 40, 40), keeping its
        // transparency.
        const uint8_t v = p[index];
        p[0] = p[1] = p[2] = v;
        if (index != 3) p[3] = 255;
    });
}

void ApplySelectiveColor(Layer& layer, const JsonValue* parameters) {
    const bool absolute = GetString("mode", "relative", parameters) == "absolute";
    // The position of a name is its row in the ink table, and the suffixes below give the column,
    // so neither order can change alone. The keys are joined from both, as in "reds_cyan".
    static constexpr const char* names[9] = {"reds",     "yellows", "greens",   "cyans", "blues",
                                             "magentas", "whites",  "neutrals", "blacks"};
    AdjustmentOps::SelectiveInkTable table{};
    for (int group = 0; group < 9; ++group) {
        const std::string base = names[group];
        const char* inks[4] = {"_cyan", "_magenta", "_yellow", "_black"};
        for (int ink = 0; ink < 4; ++ink) table[group][ink] = GetFloat(base + inks[ink], 0, parameters) / 100.0f;
    }
    ForEachPixel(layer, [&](uint8_t* p) {
        AdjustmentOps::ApplySelectiveColorInto(p[0], p[1], p[2], table, absolute, std::span<uint8_t>(p, 3));
    });
}

// Entries that are not arrays or hold fewer than two values are skipped, but a non-number in
// either of the first two places throws.
std::vector<CurvePoint> ControlPoints(const JsonValue* parameters) {
    std::vector<CurvePoint> points;
    const JsonValue* list = Find("points", parameters);
    if (list && list->IsArray()) {
        for (const JsonValue& item : list->Items()) {
            if (!item.IsArray() || item.Items().size() < 2) continue;
            const JsonValue& xv = item.Items()[0];
            const JsonValue& yv = item.Items()[1];
            if (!xv.IsNumber()) FilterSupport::ThrowWrongKind("Number", xv);
            if (!yv.IsNumber()) FilterSupport::ThrowWrongKind("Number", yv);
            const auto x = xv.TryGetFloat(), y = yv.TryGetFloat();
            if (!x || !y) continue;  // beyond a float: not a finite point
            points.push_back({std::clamp(*x, 0.0f, 255.0f), std::clamp(*y, 0.0f, 255.0f)});
        }
    }
    // Stability matters to the merge below: points at the same x stay in the order they were
    // listed.
    std::stable_sort(points.begin(), points.end(), [](const CurvePoint& a, const CurvePoint& b) { return a.X < b.X; });
    // The point listed last wins at a shared x: (10, 20), (10, 50), (10, 90) collapses to (10,
    // 90), its y being carried forward one step at a time. Going backwards means an erase does not
    // shift the entries still to be checked.
    for (size_t i = points.size(); i-- > 1;) {
        if (points[i].X == points[i - 1].X) {
            points[i - 1].Y = points[i].Y;
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Missing ends are filled with the corners of the identity line, so no points at all means no
    // change, and a lone (100, 150) gains (0, 0) and (255, 255). This insert also guarantees that
    // back() below has an element.
    if (points.empty() || points.front().X > 0) points.insert(points.begin(), {0, 0});
    if (points.back().X < 255) points.push_back({255, 255});
    return points;
}

// Linear interpolation in the first segment whose right end reaches the value; the points must be
// sorted and not empty. With (0, 0), (100, 150), (255, 255), the value 50 has t = 0.5 and gives
// 75.
uint8_t MapValue(uint8_t value, const std::vector<CurvePoint>& points) {
    const float v = value;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        if (v <= points[i + 1].X) {
            // Two points at the same x would make this 0 / 0; the tiny floor gives t = 0 instead.
            const float span = std::max(std::numeric_limits<float>::denorm_min(), points[i + 1].X - points[i].X);
            const float t = Clamp01((v - points[i].X) / span);
            return RoundToByte(points[i].Y + t * (points[i + 1].Y - points[i].Y));
        }
    }
    return RoundToByte(points.back().Y);
}

std::array<uint8_t, 256> CurvesTable(const JsonValue* parameters) {
    const auto points = ControlPoints(parameters);
    std::array<uint8_t, 256> lookup;
    for (int v = 0; v < 256; ++v) lookup[v] = MapValue(static_cast<uint8_t>(v), points);
    return lookup;
}

void ApplyCurves(Layer& layer, const JsonValue* parameters) {
    FilterSupport::MapColours(layer, CurvesTable(parameters));
}

// Adds one brightness offset, chosen by the pixel's luminance, to all three channels, then
// squeezes the result into the output range.
void ApplySignedLevels(Layer& layer, const JsonValue* parameters) {
    const float shadows = GetFloat("shadows_adjust", 0, parameters) / 100.0f;
    const float midtones = GetFloat("midtones_adjust", 0, parameters) / 100.0f;
    const float highlights = GetFloat("highlights_adjust", 0, parameters) / 100.0f;
    const float outMin = GetFloat("output_min", 0, parameters) / 100.0f;
    const float outMax = GetFloat("output_max", 100, parameters) / 100.0f;
    // With output_max at or below output_min the span is 0 and each colour byte becomes
    // output_min.
    const float span = std::max(0.0f, outMax - outMin);
    ForEachPixel(layer, [=](uint8_t* p) {
        const float r = Unit(p[0]), g = Unit(p[1]), b = Unit(p[2]);
        const float lum = Clamp01(0.2126f * r + 0.7152f * g + 0.0722f * b);
        // The weights overlap and do not add up to 1. Black has shadows 1 and the others 0, white
        // has highlights 1 and the others 0, and luminance 0.5 has 0.25, 1 and 0.25. There,
        // midtones at 100 alone add 0.35, about 89 levels.
        const float ws = (1 - lum) * (1 - lum), wm = std::max(0.0f, 1 - std::fabs(2 * lum - 1)), wh = lum * lum;
        const float delta = (wh * highlights + ws * shadows + wm * midtones) * 0.35f;
        for (int c = 0; c < 3; ++c) {
            const float v = Clamp01(Unit(p[c]) + delta);
            p[c] = Byte(Clamp01(v * span + outMin));
        }
    });
}

namespace {

// Only the presence of a key counts, so one holding 0 still selects the signed form.
bool HasSignedLevels(const JsonValue* parameters) {
    const auto has = [&](const char* key) { return Find(key, parameters) != nullptr; };
    return has("shadows_adjust") || has("midtones_adjust") || has("highlights_adjust");
}

}  // namespace

// Returns nothing for the signed form, whose result depends on the whole pixel and cannot be a
// per-byte table. Otherwise in_min or gamma selects levels on a 0..1 scale, with no output range;
// failing both, the percentage form applies.
std::optional<std::array<uint8_t, 256>> LevelsTable(const JsonValue* parameters) {
    if (HasSignedLevels(parameters)) return std::nullopt;
    std::array<uint8_t, 256> lookup;
    if (Find("in_min", parameters) || Find("gamma", parameters)) {
        const float inMin = GetFloat("in_min", 0, parameters);
        // Keeps the divisor below positive when the ends meet or cross: in_min 0.2 with in_max 0.1
        // uses 0.201.
        const float inMax = std::max(GetFloat("in_max", 1, parameters), inMin + 0.001f);
        // The floor on gamma limits the exponent to 100 and avoids dividing by zero.
        const float p = 1.0f / std::max(0.01f, GetFloat("gamma", 1, parameters));
        for (int v = 0; v < 256; ++v)
            lookup[v] = Byte(std::pow(Clamp01((Unit(uint8_t(v)) - inMin) / (inMax - inMin)), p));
    } else {
        const float shadows = GetFloat("shadows", 0, parameters) / 100.0f;
        const float midtones = GetFloat("midtones", 50, parameters) / 100.0f;
        const float highlights = GetFloat("highlights", 100, parameters) / 100.0f;
        const float outMin = GetFloat("output_min", 0, parameters) / 100.0f;
        const float outMax = GetFloat("output_max", 100, parameters) / 100.0f;
        const float mid = (outMax - outMin) * midtones + outMin;
        // Turns the midpoint into a gamma, and both branches meet at 1 for mid 0.5, a straight
        // line. A mid of 0.25 gives 5.5 and so the exponent 0.18, which brightens; 0.75 gives 0.5
        // and the exponent 2, which darkens. The output range shifts mid as well.
        const float u = mid < 0.5f ? (1 - 2 * mid) * 9 + 1 : std::max(0.01f, 2 * (1 - mid));
        const float p = 1.0f / std::max(0.0001f, u);
        // When highlights do not exceed shadows, the tiny floor turns the ramp into a threshold:
        // bytes at or below shadows give 0, those above give 1, and 0 / 0 cannot arise.
        const float range = std::clamp(highlights - shadows, std::numeric_limits<float>::denorm_min(), 1.0f);
        for (int v = 0; v < 256; ++v) {
            const float x = std::pow(std::min(1.0f, std::max(0.0f, Unit(uint8_t(v)) - shadows) / range), p);
            lookup[v] = Byte(Clamp01(x * (outMax - outMin) + outMin));
        }
    }
    return lookup;
}

void ApplyLevels(Layer& layer, const JsonValue* parameters) {
    // LevelsTable alone decides the form, so this choice cannot drift from what other users of the
    // table see.
    if (const auto table = LevelsTable(parameters))
        FilterSupport::MapColours(layer, *table);
    else
        ApplySignedLevels(layer, parameters);
}

}  // namespace zamo::ColorAdjustGraphite
