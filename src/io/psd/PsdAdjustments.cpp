/*
 * Turns the data of PSD adjustment blocks into Adjustment values, and writes the descriptor form
 * of brightness and contrast. ParseAdjustmentBlock picks a parser by the block's key; each parser
 * checks size and version first and gives nullopt for what it does not read. Curves, levels,
 * exposure, invert and posterize are worked out here into three 256-entry tables, gradient maps
 * and thresholds likewise under their own kind, while the rest keep their settings as numbers.
 * DocumentToneOf comes first, since curves, levels and exposure depend on its result.
 * ApplyBrightnessContrastDescriptor then replaces what the older block gave. No state is kept
 * between calls.
 */
#include "io/psd/PsdAdjustments.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "composite/IccProfile.h"
#include "core/ByteOrder.h"
#include "io/ByteReader.h"
#include "io/psd/PsdDescriptor.h"
#include "io/psd/PsdDescriptorWriter.h"
#include "io/psd/PsdEffectFields.h"

namespace zamo::psd::PsdAdjustments {

namespace {

// Round half to even and clamp to a byte; NaN gives 0.
uint8_t ToByte(float v) {
    // Has to come first: clamp would let NaN through, and converting it to an integer is
    // undefined.
    if (std::isnan(v)) return 0;
    // Follows the current rounding mode, by default half to even: 2.5 gives 2, 3.5 gives 4.
    const float r = std::nearbyint(v);
    return static_cast<uint8_t>(std::clamp(r, 0.0f, 255.0f));
}

// Reads a point count and then the points, leaving the cursor behind the curve so that the next
// one can be read. Callers therefore also call it for curves they drop. Points are neither sorted
// nor checked for repeated inputs here; CubicSplineLut deals with both.
std::optional<std::vector<CurvePoint>> ReadCurve(ByteReader& c) {
    const uint16_t count = c.ReadU16();
    if (c.Failed() || count < 2 || count > 19) return std::nullopt;
    std::vector<CurvePoint> points;
    for (uint16_t i = 0; i < count; ++i) {
        // The file stores the output before the input, and CurvePoint keeps that order.
        const uint16_t output = c.ReadU16(), input = c.ReadU16();
        if (c.Failed() || output > 255 || input > 255) return std::nullopt;
        points.emplace_back(output, input);
    }
    return points;
}

// Curves by channel: 0 the master, 1 to 3 red, green and blue; a channel
// without a curve follows the master alone.
using ChannelCurves = std::array<std::optional<std::vector<CurvePoint>>, 4>;

// A grey document's one channel is curve 1, which reaches all three tables.
CurvesResult BuildCurvesAdjustment(const ChannelCurves& curves, bool grayscale) {
    // A named empty list, so that the reference below has something that lives as long as it does
    // when there is no master curve.
    const std::vector<CurvePoint> none;
    const std::vector<CurvePoint>& masterPoints = curves[0] ? *curves[0] : none;
    // Without master points this is the identity table, so the channel curves then act alone.
    const auto master = CubicSplineLut(masterPoints);
    CurvesResult result;
    result.Value.Kind = AdjustmentKind::Curves;
    result.MasterPoints = masterPoints;
    std::optional<std::vector<uint8_t>>* tables[] = {&result.Value.LutR, &result.Value.LutG, &result.Value.LutB};
    for (size_t ch = 0; ch < 3; ++ch) {
        std::vector<uint8_t> table(master.begin(), master.end());
        if (const auto& own = curves[grayscale ? 1 : ch + 1]) {
            const auto channel = CubicSplineLut(*own);
            // The master applies first and the channel curve to its result: with master[100] = 120
            // and channel[120] = 90, an input of 100 gives 90. Swapping the two changes the
            // picture.
            for (size_t i = 0; i < 256; ++i) table[i] = channel[master[i]];
        }
        *tables[ch] = std::move(table);
    }
    return result;
}

// The curves of a list in file order: master, red, green, blue.
CurvesResult BuildCurvesAdjustment(std::vector<std::vector<CurvePoint>> curves, bool grayscale) {
    ChannelCurves byChannel;
    // Curves after the fourth are dropped; channels the list does not reach stay unset.
    for (size_t i = 0; i < curves.size() && i < byChannel.size(); ++i) byChannel[i] = std::move(curves[i]);
    return BuildCurvesAdjustment(byChannel, grayscale);
}

// The extra section the authoring application appends ("Crv ", version 4):
// a count of curves, each with its channel index.
std::optional<CurvesResult> TryParseCurvesEmbedded(std::span<const uint8_t> data, bool grayscale) {
    static constexpr uint8_t Tag[] = {'C', 'r', 'v', ' '};
    // Searches the whole block, since the section follows curve data of varying length.
    const auto found = std::search(data.begin(), data.end(), std::begin(Tag), std::end(Tag));
    if (found == data.end()) return std::nullopt;
    ByteReader c(data.subspan(static_cast<size_t>(found - data.begin()) + 4));
    // The least a section can hold before its points: version 2 bytes, count 4, channel index 2,
    // point count 2.
    if (c.Length() < 10) return std::nullopt;
    c.Skip(2);
    const uint32_t count = c.ReadU32();
    if (count < 1 || count > 16) return std::nullopt;
    ChannelCurves curves;
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t channel = c.ReadU16();
        auto curve = ReadCurve(c);
        // One unreadable curve rejects the section, because the position of those after it is then
        // unknown.
        if (!curve) return std::nullopt;
        // A channel index of 4 or more has been read only to move the cursor on. If an index
        // repeats, the later curve wins.
        if (channel < curves.size()) curves[channel] = std::move(*curve);
    }
    return BuildCurvesAdjustment(curves, grayscale);
}

// The layer block as the authoring application writes it: a byte, the
// version (1 or 4) and a bit map of the curves present (bit 0 the master).
std::optional<CurvesResult> TryParseCurvesMapped(std::span<const uint8_t> data, bool grayscale) {
    // One byte, the two-byte version and the four-byte map.
    if (data.size() < 7) return std::nullopt;
    ByteReader c(data);
    c.Skip(1);
    const uint16_t version = c.ReadU16();
    if (version != 1 && version != 4) return std::nullopt;
    // No curve at all is the identity.
    const uint32_t map = c.ReadU32();
    ChannelCurves curves;
    // Curves are stored in rising bit order without an index of their own: a map of 5 means the
    // first curve is the master and the second is green.
    for (uint32_t bit = 0; bit < 32; ++bit) {
        if (!(map & (1u << bit))) continue;
        auto curve = ReadCurve(c);
        if (!curve) return std::nullopt;
        // Curves of bits 4 and up are read to get past them, then dropped.
        if (bit < curves.size()) curves[bit] = std::move(*curve);
    }
    return BuildCurvesAdjustment(curves, grayscale);
}

// The layout without a leading byte. In version 1 the second field holds a bit per curve, so
// 0x000F announces four; in version 4 it is the count itself.
std::optional<CurvesResult> TryParseCurvesBe(std::span<const uint8_t> data, bool grayscale) {
    if (data.size() < 4) return std::nullopt;
    ByteReader c(data);
    const uint16_t version = c.ReadU16();
    const uint16_t field = c.ReadU16();
    int count = 0;
    if (version == 1)
        count = std::popcount(field);
    else if (version == 4)
        count = field;
    else
        return std::nullopt;
    // Keeps an empty field from passing as a block without curves, so the next layout still gets
    // its try.
    if (count < 1 || count > 16) return std::nullopt;
    std::vector<std::vector<CurvePoint>> curves;
    for (int i = 0; i < count; ++i) {
        auto curve = ReadCurve(c);
        if (!curve) return std::nullopt;
        curves.push_back(std::move(*curve));
    }
    return BuildCurvesAdjustment(curves, grayscale);
}

// The little-endian layout: two bytes passed over, version 1, two more passed over, then a mask
// with one bit per curve. The curves follow from offset 8.
std::optional<CurvesResult> TryParseCurvesLe(std::span<const uint8_t> data, bool grayscale) {
    if (data.size() < 8) return std::nullopt;
    ByteReader c(data, nullptr, ByteReader::Order::LittleEndian);
    c.Skip(2);
    if (c.ReadU16() != 1) return std::nullopt;
    c.Skip(2);
    const uint16_t mask = c.ReadU16();
    if (mask == 0) return std::nullopt;
    std::vector<std::vector<CurvePoint>> curves;
    for (int bit = 0; bit < 16; ++bit) {
        if (!(mask & (1u << bit))) continue;
        auto curve = ReadCurve(c);
        if (!curve) return std::nullopt;
        curves.push_back(std::move(*curve));
    }
    if (curves.empty()) return std::nullopt;
    return BuildCurvesAdjustment(curves, grayscale);
}

// In file order, since ParseLevelsAdjustment fills it by position. Gamma is in hundredths: 100
// leaves the midtones alone.
struct LevelRecord {
    int16_t InputFloor, InputCeiling, OutputFloor, OutputCeiling, Gamma;
};

// Stretches the input range to 0..1, bends it by the gamma and fits it into the output range. With
// input 0 to 255, gamma 200 and output 0 to 255, 64 becomes sqrt(64 / 255) = 0.501 and so 128.
std::array<uint8_t, 256> BuildSingleLevelLut(const LevelRecord& r) {
    const float f = r.InputFloor;
    // A ceiling at or below the floor moves to one above it, so the division by h - f never meets
    // zero.
    const float h = r.InputCeiling > r.InputFloor ? r.InputCeiling : r.InputFloor + 1.0f;
    const float gamma = r.Gamma > 0 ? r.Gamma / 100.0f : 1.0f;
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        float s;
        if (i <= f)
            s = 0;
        else if (i >= h)
            s = 1;
        else
            s = std::pow((i - f) / (h - f), 1.0f / gamma);
        // An output floor above the ceiling simply turns the slope round: 255 and 0 give a
        // negative.
        table[static_cast<size_t>(i)] = ToByte(s * (r.OutputCeiling - r.OutputFloor) + r.OutputFloor);
    }
    return table;
}

}  // namespace

// A smooth curve through the points, sampled at the 256 byte inputs. The points may come in any
// order; one point gives a constant table.
std::array<uint8_t, 256> CubicSplineLut(std::span<const CurvePoint> points) {
    std::array<uint8_t, 256> table{};
    // No points means no change: each entry is its own index.
    if (points.empty()) {
        for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
        return table;
    }
    // Swapped to input first, so that x is what gets sorted and looked up.
    std::vector<std::pair<double, double>> sorted;
    for (const auto& [output, input] : points) sorted.emplace_back(input, output);
    // Stable, so that of several points with one input the first in the file is kept below.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Repeated inputs are dropped: the spans between neighbours are divisors, and two equal inputs
    // would make one of them zero.
    std::vector<double> x, y;
    for (const auto& [px, py] : sorted)
        if (x.empty() || px != x.back()) x.push_back(px), y.push_back(py);
    const size_t n = x.size();
    // The spline's second derivatives at the points, solved down the
    // tridiagonal system of smooth joins. At both ends the curve leaves
    // along the chord to its neighbour: 2 m0 + m1 = 0 and m(n-2) + 2 m(n-1)
    // = 0. Two points give a straight line.
    std::vector<double> second(n, 0.0);
    if (n > 2) {
        // The right-hand side stays zero in the first and last rows, as the end conditions ask;
        // the loop fills only the inner ones.
        std::vector<double> below(n, 0.0), diagonal(n, 2.0), above(n, 0.0), rhs(n, 0.0);
        above[0] = 1, below[n - 1] = 1;
        for (size_t k = 1; k + 1 < n; ++k) {
            below[k] = x[k] - x[k - 1], above[k] = x[k + 1] - x[k];
            diagonal[k] = 2 * (below[k] + above[k]);
            // Six times the change of slope at the point. It is zero when the point lies on the
            // line between its neighbours.
            rhs[k] = 6 * ((y[k + 1] - y[k]) / above[k] - (y[k] - y[k - 1]) / below[k]);
        }
        // Elimination downwards, then substitution back up. No row exchange is needed, since each
        // diagonal entry outweighs the sum of its neighbours in the row.
        for (size_t k = 1; k < n; ++k) {
            const double factor = below[k] / diagonal[k - 1];
            diagonal[k] -= factor * above[k - 1];
            rhs[k] -= factor * rhs[k - 1];
        }
        second[n - 1] = rhs[n - 1] / diagonal[n - 1];
        // The decrement inside the test lets the unsigned index run from n - 2 down to 0 without
        // wrapping.
        for (size_t k = n - 1; k-- > 0;) second[k] = (rhs[k] - above[k] * second[k + 1]) / diagonal[k];
    }
    for (int i = 0; i < 256; ++i) {
        const double v = i;
        double value;
        // Outside the outermost points the curve is flat, so the search below meets only inputs
        // strictly inside them.
        if (v <= x[0]) {
            value = y[0];
        } else if (v >= x[n - 1]) {
            value = y[n - 1];
        } else {
            // Ends at the latest in the last span, because v is below x[n - 1] here.
            size_t k = 0;
            while (v > x[k + 1]) ++k;
            const double h = x[k + 1] - x[k];
            // The weights of the two ends, adding up to 1. The cubic terms vanish where a weight
            // is 0 or 1, so the curve passes through the points themselves.
            const double a = (x[k + 1] - v) / h, b = (v - x[k]) / h;
            value =
                a * y[k] + b * y[k + 1] + ((a * a * a - a) * second[k] + (b * b * b - b) * second[k + 1]) * h * h / 6;
        }
        // The curve may swing beyond 0 or 255 between points; ToByte cuts it off there.
        table[static_cast<size_t>(i)] = ToByte(static_cast<float>(value));
    }
    return table;
}

// Lab with a D50 white to sRGB bytes, by way of XYZ. L 100 with a and b at 0 makes all three
// linear values about 1, which gives 255, 255, 255.
std::array<uint8_t, 3> LabToRgb(float l, float a, float b) {
    const float fy = (l + 16) / 116, fx = a / 500 + fy, fz = fy - b / 200;
    auto r = [](float f) {
        const float f3 = f * f * f;
        // Undoes the cube root of Lab's definition; near black a straight line takes the place of
        // the cube.
        return f3 > 0.008856f ? f3 : (116 * f - 16) / 903.3f;
    };
    const float X = r(fx) * 96.42f / 100, Y = r(fy), Z = r(fz) * 82.49f / 100;
    const float linear[3] = {3.1338561f * X - 1.6168667f * Y - 0.4906146f * Z,
                             -0.9787684f * X + 1.9161415f * Y + 0.033454f * Z,
                             0.0719453f * X - 0.2289914f * Y + 1.4052427f * Z};
    std::array<uint8_t, 3> rgb{};
    for (int i = 0; i < 3; ++i) {
        const float v = linear[i];
        // Colours outside sRGB can be negative here. They take the straight branch, so pow never
        // gets a negative base, and ToByte brings them to 0.
        const float encoded = v < 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 0.41666666f) - 0.055f;
        rgb[static_cast<size_t>(i)] = ToByte(encoded * 255);
    }
    return rgb;
}

// Tries the layouts in turn, each from the start of the data; the first to succeed wins. A block
// that reads as the mapped layout is taken from its own curves, without a look at the extra
// section.
std::optional<CurvesResult> ParseCurvesAdjustment(std::span<const uint8_t> data, bool grayscale) {
    if (auto r = TryParseCurvesMapped(data, grayscale)) return r;
    if (auto r = TryParseCurvesEmbedded(data, grayscale)) return r;
    if (auto r = TryParseCurvesBe(data, grayscale)) return r;
    return TryParseCurvesLe(data, grayscale);
}

std::optional<Adjustment> ParseLevelsAdjustment(std::span<const uint8_t> data, bool grayscale) {
    // The version and 29 records of ten bytes; only the first four records are used.
    if (data.size() < 292 || LoadU16BE(data.data()) != 2) return std::nullopt;
    std::array<std::array<uint8_t, 256>, 4> tables;
    for (size_t k = 0; k < 4; ++k) {
        const uint8_t* p = data.data() + 2 + 10 * k;
        // Five signed 16-bit values per record, in the order of LevelRecord's fields.
        auto v = [&](int i) { return static_cast<int16_t>(LoadU16BE(p + 2 * i)); };
        tables[k] = BuildSingleLevelLut({v(0), v(1), v(2), v(3), v(4)});
    }
    Adjustment a;
    a.Kind = AdjustmentKind::Curves;
    std::optional<std::vector<uint8_t>>* out[] = {&a.LutR, &a.LutG, &a.LutB};
    for (size_t ch = 0; ch < 3; ++ch) {
        // A grey document has one channel, record 1: the same table for all
        // three keeps it grey.
        const auto& channel = tables[grayscale ? 1 : ch + 1];
        std::vector<uint8_t> table(256);
        // Here the channel's table comes first and the master, record 0, second, the reverse of
        // curves: with channel[100] = 50 and master[50] = 70, 100 gives 70.
        for (size_t i = 0; i < 256; ++i) table[i] = tables[0][channel[i]];
        *out[ch] = std::move(table);
    }
    return a;
}

// Evaluates the gradient into three tables indexed by a 0 to 255 input. Sorting the stops has to
// come before the lookup, which expects rising locations.
std::optional<Adjustment> ParseGradientMapAdjustment(std::span<const uint8_t> data) {
    ByteReader c(data);
    const uint16_t version = c.ReadU16();
    if (c.Failed() || (version != 1 && version != 3)) return std::nullopt;
    if (c.ReadU8() != 0 || c.Failed()) return std::nullopt;  // reversed maps are not read
    c.ReadU8();
    // An optional tag may stand before the name. If these four bytes are not it, they are the
    // name's length and must stay unread.
    if (!c.Failed() && c.Position() + 4 <= data.size() && std::memcmp(data.data() + c.Position(), "Perc", 4) == 0)
        c.Skip(4);
    const uint32_t nameLength = c.ReadU32();
    // Bounded by the block's size before it is doubled for the skip; the name takes two bytes per
    // unit.
    if (c.Failed() || nameLength > data.size()) return std::nullopt;
    c.Skip(size_t{nameLength} * 2);
    const uint16_t stopCount = c.ReadU16();
    if (c.Failed() || stopCount < 2) return std::nullopt;
    struct Stop {
        // The location runs from 0 to 4096, the midpoint is a percentage of the way to the next
        // stop.
        uint32_t Location, Midpoint;
        std::array<float, 3> Color;
    };
    std::vector<Stop> stops;
    for (uint16_t i = 0; i < stopCount; ++i) {
        Stop s;
        s.Location = c.ReadU32();
        s.Midpoint = c.ReadU32();
        const uint16_t space = c.ReadU16();
        // Scales 16 bits to 8: 65535 / 257 = 255.
        for (float& channel : s.Color) channel = std::nearbyint(c.ReadU16() / 257.0f);
        // The fourth colour component, which RGB does not use, and two more bytes.
        c.Skip(4);
        // One test covers all reads of the stop, before it is stored. Only colour space 0, RGB, is
        // accepted.
        if (c.Failed() || s.Location > 4096 || s.Midpoint > 100 || space != 0) return std::nullopt;
        stops.push_back(s);
    }
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.Location < b.Location; });
    Adjustment a;
    a.Kind = AdjustmentKind::GradientMap;
    std::vector<uint8_t> tables[3];
    for (auto& t : tables) t.resize(256);
    // With 256 stops across the full range, each stop is taken as the entry for one input, so no
    // rounding of locations or interpolation gets in between.
    const bool direct = stops.size() == 256 && stops.front().Location == 0 && stops.back().Location == 4096;
    for (size_t i = 0; i < 256; ++i) {
        std::array<uint8_t, 3> colour{};
        // Spreads the inputs over the stops' scale: 255 lands on 4096.
        const float p = static_cast<float>(i) * 16.062746f;
        if (direct) {
            for (int ch = 0; ch < 3; ++ch) colour[size_t(ch)] = ToByte(stops[i].Color[size_t(ch)]);
        } else if (p <= static_cast<float>(stops.front().Location)) {
            for (int ch = 0; ch < 3; ++ch) colour[size_t(ch)] = ToByte(stops.front().Color[size_t(ch)]);
        } else if (p >= static_cast<float>(stops.back().Location)) {
            for (int ch = 0; ch < 3; ++ch) colour[size_t(ch)] = ToByte(stops.back().Color[size_t(ch)]);
        } else {
            // p lies strictly between the first and last location here, so a pair is found. Where
            // stops share a location, the pair ending there matches before the pair of equals, so
            // to - from is not zero.
            size_t j = 0;
            while (!(static_cast<float>(stops[j].Location) <= p && p <= static_cast<float>(stops[j + 1].Location))) ++j;
            const float from = static_cast<float>(stops[j].Location), to = static_cast<float>(stops[j + 1].Location);
            float t = (p - from) / (to - from);
            // Kept off 0 and 1, where the logarithm below would be infinite or zero.
            const float mid = std::clamp(stops[j].Midpoint / 100.0f, 0.01f, 0.99f);
            // Bends t so that the even mix falls on the midpoint: with mid = 0.25 the exponent is
            // 0.5, and t = 0.25 becomes 0.5.
            if (std::fabs(mid - 0.5f) >= 0.0001f) t = std::pow(t, std::log(0.5f) / std::log(mid));
            for (size_t ch = 0; ch < 3; ++ch)
                colour[ch] = ToByte(stops[j].Color[ch] + (stops[j + 1].Color[ch] - stops[j].Color[ch]) * t);
        }
        for (size_t ch = 0; ch < 3; ++ch) tables[ch][i] = colour[ch];
    }
    a.LutR = std::move(tables[0]);
    a.LutG = std::move(tables[1]);
    a.LutB = std::move(tables[2]);
    return a;
}

// Reads the colorize settings and the overall ones whether or not colorize is on; the flag alone
// tells which apply. A block that ends after them is accepted without ranges.
std::optional<Adjustment> ParseHueSaturationAdjustment(std::span<const uint8_t> data) {
    if (data.size() < 16 || LoadU16BE(data.data()) != 2) return std::nullopt;
    auto i16 = [&](size_t at) { return static_cast<int32_t>(static_cast<int16_t>(LoadU16BE(data.data() + at))); };
    Adjustment a;
    a.Kind = AdjustmentKind::HueSaturation;
    a.Colorize = data[2] != 0;
    a.ColorizeHue = i16(4), a.ColorizeSaturation = i16(6), a.ColorizeLightness = i16(8);
    a.Hue = i16(10), a.Saturation = i16(12), a.Lightness = i16(14);
    // Six ranges of four hue bounds and three settings follow.
    if (data.size() >= 16 + 6 * 14) {
        // Ranges that change nothing are not passed on, leaving HueRanges unset.
        bool any = false;
        std::vector<HueSaturationRange> ranges(6);
        for (size_t k = 0; k < 6; ++k) {
            const size_t at = 16 + 14 * k;
            HueSaturationRange& r = ranges[k];
            int32_t bounds[4] = {i16(at), i16(at + 2), i16(at + 4), i16(at + 6)};
            // Stored within a turn; unwrap so each bound is at or above the last.
            for (size_t j = 1; j < 4; ++j)
                while (bounds[j] < bounds[j - 1]) bounds[j] += 360;
            // A range across red shows the unwrapping: 315, 345, 15, 45 becomes 315, 345, 375,
            // 405, so the bounds rise and may exceed 360.
            r.BeginRamp = bounds[0], r.Begin = bounds[1], r.End = bounds[2], r.EndRamp = bounds[3];
            r.Hue = i16(at + 8), r.Saturation = i16(at + 10), r.Lightness = i16(at + 12);
            any = any || r.Hue != 0 || r.Saturation != 0 || r.Lightness != 0;
        }
        if (any) a.HueRanges = std::move(ranges);
    }
    return a;
}

// A non-zero seventh byte is refused. Brightness and contrast are signed and taken unclamped;
// ApplyBrightnessContrastDescriptor can replace them along with the legacy flag.
std::optional<Adjustment> ParseBrightnessContrastAdjustment(std::span<const uint8_t> data) {
    if (data.size() < 7 || data[6] != 0) return std::nullopt;
    Adjustment a;
    a.Kind = AdjustmentKind::BrightnessContrast;
    a.Brightness = static_cast<int16_t>(LoadU16BE(data.data()));
    a.Contrast = static_cast<int16_t>(LoadU16BE(data.data() + 2));
    // The block alone is all the older form had; its merged images show the
    // linear formulas (a contrast slope of 1 / (1 - c)).
    a.UseLegacy = true;
    return a;
}

std::optional<Adjustment> ParsePhotoFilterAdjustment(std::span<const uint8_t> data) {
    // Byte 16, the luminosity flag, is the last one read.
    if (data.size() <= 16) return std::nullopt;
    const uint16_t version = LoadU16BE(data.data()), space = LoadU16BE(data.data() + 2);
    // Colour space 0 is RGB, 7 is Lab.
    if ((version != 2 && version != 3) || (space != 0 && space != 7)) return std::nullopt;
    const uint16_t c[3] = {LoadU16BE(data.data() + 4), LoadU16BE(data.data() + 6), LoadU16BE(data.data() + 8)};
    Adjustment a;
    a.Kind = AdjustmentKind::PhotoFilter;
    if (space == 0) {
        std::vector<uint8_t> colour(3);
        // Accepts components in 8 or 16 bits: 200 is kept, 0xFF00 gives its high byte, 255.
        for (size_t i = 0; i < 3; ++i) colour[i] = static_cast<uint8_t>(c[i] < 256 ? c[i] : c[i] >> 8);
        a.FilterColor = std::move(colour);
    } else {
        // Stored as signed hundredths: 5000 is an L of 50.
        const auto rgb = LabToRgb(static_cast<int16_t>(c[0]) / 100.0f, static_cast<int16_t>(c[1]) / 100.0f,
                                  static_cast<int16_t>(c[2]) / 100.0f);
        a.FilterColor = std::vector<uint8_t>(rgb.begin(), rgb.end());
    }
    const uint32_t density = LoadU32BE(data.data() + 12);
    // Limited while still unsigned, so that a huge value cannot turn negative in the conversion.
    a.Density = static_cast<int32_t>(std::min<uint32_t>(density, 100));
    a.PreserveLuminosity = data[16] != 0;
    return a;
}

namespace {

// The same table on all three channels, as a curves adjustment.
Adjustment ChannelTable(const std::array<uint8_t, 256>& table) {
    Adjustment a;
    a.Kind = AdjustmentKind::Curves;
    a.LutR = std::vector<uint8_t>(table.begin(), table.end());
    a.LutG = a.LutR;
    a.LutB = a.LutR;
    return a;
}

}  // namespace

// Only a grey document with a readable grey profile and tone curve gets an exposure gamma of its
// own; otherwise the default of DocumentTone stands.
DocumentTone DocumentToneOf(ColorMode mode, std::span<const uint8_t> iccProfile) {
    DocumentTone tone;
    tone.Grayscale = mode == ColorMode::Grayscale;
    IccProfile profile;
    IccCurve curve = IccCurve::Identity();
    int64_t next = 0;
    // The order matters: each test relies on those before it, the colour space on a parsed profile
    // and the curve on both.
    if (!tone.Grayscale || !IccProfile::TryParse(iccProfile, profile) || profile.ColorSpace() != IccColorSpace::Gray ||
        !IccProfile::TryReadCurveAt(profile.GetTagBytes("kTRC"), 0, curve, next))
        return tone;
    const float middle = curve.Evaluate(0.5f);
    // Finds the power that meets the profile's curve at one half: 0.5 to the g equals middle, so
    // 0.2176 gives 2.2. A middle of 0 or 1 has no usable logarithm and is left out.
    if (middle > 0.0f && middle < 1.0f) tone.ExposureGamma = std::clamp(std::log(middle) / std::log(0.5f), 0.5f, 4.0f);
    return tone;
}

// Exposure works on light decoded with a plain power, not the profile's
// curve: merged images of 8-bit colour documents show 2.2 (43 at -3.53 stops
// gives 14, where the sRGB curve gives 7).
std::optional<Adjustment> ParseExposureAdjustment(std::span<const uint8_t> data, float gamma) {
    // The version and three big-endian floats.
    if (data.size() < 14 || LoadU16BE(data.data()) != 1) return std::nullopt;
    const float exposure = std::bit_cast<float>(LoadU32BE(data.data() + 2));
    const float offset = std::bit_cast<float>(LoadU32BE(data.data() + 6));
    const float power = std::bit_cast<float>(LoadU32BE(data.data() + 10));
    // The power is used as 1 / power below, so zero and negative values are refused along with NaN
    // and infinities.
    if (!std::isfinite(exposure) || !std::isfinite(offset) || !std::isfinite(power) || power <= 0) return std::nullopt;
    const float decode = std::isfinite(gamma) && gamma > 0 ? gamma : 2.2f;
    // Exposure scales linear light, the offset shifts it, the gamma bends it.
    const float scale = std::exp2(std::clamp(exposure, -20.0f, 20.0f));
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        // The clamp also keeps a negative offset from giving the next pow a negative base, which
        // would be NaN. With one stop, no offset, power 1 and decode 2.2, 128 becomes 0.2195,
        // doubled to 0.439, and encodes back to 175.
        const float linear = std::clamp(std::pow(i / 255.0f, decode) * scale + offset, 0.0f, 1.0f);
        table[size_t(i)] = ToByte(255 * std::pow(std::pow(linear, 1 / power), 1 / decode));
    }
    return ChannelTable(table);
}

// Takes no data, as the block's presence says it all.
Adjustment InvertAdjustment() {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) table[size_t(i)] = static_cast<uint8_t>(255 - i);
    return ChannelTable(table);
}

std::optional<Adjustment> ParsePosterizeAdjustment(std::span<const uint8_t> data) {
    if (data.size() < 2) return std::nullopt;
    const int levels = LoadU16BE(data.data());
    // At least two, since levels - 1 is the divisor that spreads the steps over 0 to 255.
    if (levels < 2 || levels > 255) return std::nullopt;
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        // Equal bands of input: with 4 levels, 100 falls in step 1 and gives 85, 255 in step 3 and
        // gives 255.
        const int step = std::min(i * levels / 256, levels - 1);
        table[size_t(i)] = ToByte(static_cast<float>(step) * 255.0f / static_cast<float>(levels - 1));
    }
    return ChannelTable(table);
}

std::optional<Adjustment> ParseThresholdAdjustment(std::span<const uint8_t> data) {
    if (data.size() < 2) return std::nullopt;
    const int level = LoadU16BE(data.data());
    // Within these limits input 0 is black and input 255 white at each level.
    if (level < 1 || level > 255) return std::nullopt;
    // Black or white by luminance: a gradient map of one step.
    Adjustment a;
    // The curves kind would split each channel by itself and leave pure colours instead of black
    // and white.
    a.Kind = AdjustmentKind::GradientMap;
    std::vector<uint8_t> table(256);
    for (int i = 0; i < 256; ++i) table[size_t(i)] = i >= level ? 255 : 0;
    a.LutR = table;
    a.LutG = table;
    a.LutB = std::move(table);
    return a;
}

std::optional<Adjustment> ParseVibranceAdjustment(std::span<const uint8_t> data) {
    // The descriptor's version, 16, comes before it; the cursor starts behind those four bytes.
    if (data.size() < 4 || LoadU32BE(data.data()) != 16) return std::nullopt;
    try {
        SliceCursor cursor(data, 4);
        // The parser may throw on damaged data; the catch below turns that into the same nullopt
        // that a wrong size gives.
        const DescriptorStructure d = PsdDescriptorParser::ReadDescriptorStructure(cursor);
        Adjustment a;
        a.Kind = AdjustmentKind::Vibrance;
        // A setting left at zero is not stored.
        if (const int32_t* v = d.Get<int32_t>("vibrance")) a.Vibrance = std::clamp(*v, -100, 100);
        if (const int32_t* v = d.Get<int32_t>("Strt")) a.VibranceSaturation = std::clamp(*v, -100, 100);
        return a;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

// Sign-extends, so 0xFFFF is -1. It checks no bounds: callers test the block's size first.
int32_t I16At(std::span<const uint8_t> data, size_t at) { return static_cast<int16_t>(LoadU16BE(data.data() + at)); }

}  // namespace

std::optional<Adjustment> ParseColorBalanceAdjustment(std::span<const uint8_t> data) {
    // Shadows, midtones and highlights, three shifts each, then the flag.
    if (data.size() < 19) return std::nullopt;
    Adjustment a;
    a.Kind = AdjustmentKind::ColorBalance;
    std::array<int32_t, 3>* ranges[3] = {&a.ShadowsBalance, &a.MidtonesBalance, &a.HighlightsBalance};
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c) (*ranges[r])[c] = std::clamp(I16At(data, 6 * r + 2 * c), -100, 100);
    a.PreserveLuminosity = data[18] != 0;
    return a;
}

std::optional<Adjustment> ParseChannelMixerAdjustment(std::span<const uint8_t> data) {
    // Version 1, the monochrome flag, then per output channel red, green,
    // blue, a fourth ink that RGB does not use and the constant; a
    // monochrome mixer keeps its grey mix in the first row.
    if (data.size() < 34 || LoadU16BE(data.data()) != 1) return std::nullopt;
    Adjustment a;
    a.Kind = AdjustmentKind::ChannelMixer;
    a.Monochrome = LoadU16BE(data.data() + 2) != 0;
    for (size_t row = 0; row < 3; ++row) {
        const size_t at = 4 + 10 * row;
        // Skips the value at at + 6, the unused fourth ink. Rows are ten bytes long, so the second
        // starts at 14.
        a.MixerRows[row] = {I16At(data, at), I16At(data, at + 2), I16At(data, at + 4), I16At(data, at + 8)};
    }
    // Filled in regardless of the flag, so Monochrome has to be checked before it is used.
    a.MixerGrayRow = a.MixerRows[0];
    return a;
}

std::optional<Adjustment> ParseSelectiveColorAdjustment(std::span<const uint8_t> data) {
    // Version 1, the method (1 absolute), then ten rows of cyan, magenta,
    // yellow and black; the first row is not used.
    if (data.size() < 84 || LoadU16BE(data.data()) != 1) return std::nullopt;
    const uint16_t method = LoadU16BE(data.data() + 2);
    if (method > 1) return std::nullopt;
    Adjustment a;
    a.Kind = AdjustmentKind::SelectiveColor;
    a.SelectiveAbsolute = method == 1;
    // Starts at 12, past the header and the unused first row, which leaves nine groups.
    for (size_t g = 0; g < 9; ++g)
        for (size_t i = 0; i < 4; ++i) a.SelectiveInks[g][i] = std::clamp(I16At(data, 12 + 8 * g + 2 * i), -100, 100);
    return a;
}

std::optional<Adjustment> ParseBlackWhiteAdjustment(std::span<const uint8_t> data) {
    if (data.size() < 4 || LoadU32BE(data.data()) != 16) return std::nullopt;
    try {
        SliceCursor cursor(data, 4);
        const DescriptorStructure d = PsdDescriptorParser::ReadDescriptorStructure(cursor);
        Adjustment a;
        a.Kind = AdjustmentKind::BlackWhite;
        // A key's place here is its index in BlackWhiteWeights, so the order must not change. A
        // key the descriptor lacks leaves that weight at its default.
        static constexpr std::string_view Keys[] = {"Rd  ", "Yllw", "Grn ", "Cyn ", "Bl  ", "Mgnt"};
        for (size_t i = 0; i < 6; ++i)
            if (const int32_t* v = d.Get<int32_t>(Keys[i])) a.BlackWhiteWeights[i] = std::clamp(*v, -200, 300);
        a.UseTint = DescriptorAccessors::DescGetBool(d, "useTint").value_or(false);
        if (const auto tint = DescriptorAccessors::ParseColorFromKey(d, "tintColor"))
            a.TintColor = {(*tint)[0], (*tint)[1], (*tint)[2]};
        return a;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The one entry point for a block of whatever kind. A new key must be added here and in
// IsInterpretedAdjustmentKey, and in ReadsByTone if its parser takes something from the tone.
std::optional<CurvesResult> ParseAdjustmentBlock(std::string_view key, std::span<const uint8_t> data,
                                                 const DocumentTone& tone) {
    // Wraps a result without master points; only curves bring those.
    auto plain = [](std::optional<Adjustment> a) {
        return a ? std::optional<CurvesResult>(CurvesResult{std::move(*a), {}}) : std::nullopt;
    };
    if (key == "curv") return ParseCurvesAdjustment(data, tone.Grayscale);
    if (key == "levl") return plain(ParseLevelsAdjustment(data, tone.Grayscale));
    if (key == "grdm") return plain(ParseGradientMapAdjustment(data));
    if (key == "hue2") return plain(ParseHueSaturationAdjustment(data));
    if (key == "brit") return plain(ParseBrightnessContrastAdjustment(data));
    if (key == "phfl") return plain(ParsePhotoFilterAdjustment(data));
    if (key == "expA") return plain(ParseExposureAdjustment(data, tone.ExposureGamma));
    // Succeeds whatever the data holds, unlike the other keys.
    if (key == "nvrt") return plain(InvertAdjustment());
    if (key == "post") return plain(ParsePosterizeAdjustment(data));
    if (key == "thrs") return plain(ParseThresholdAdjustment(data));
    if (key == "vibA") return plain(ParseVibranceAdjustment(data));
    if (key == "blnc") return plain(ParseColorBalanceAdjustment(data));
    if (key == "mixr") return plain(ParseChannelMixerAdjustment(data));
    if (key == "selc") return plain(ParseSelectiveColorAdjustment(data));
    if (key == "blwh") return plain(ParseBlackWhiteAdjustment(data));
    return std::nullopt;
}

// The keys whose branches above use the tone: for these, the same bytes can give different tables
// in another document.
bool ReadsByTone(std::string_view key) { return key == "curv" || key == "levl" || key == "expA"; }

// Says only that a parser exists for the key; the block itself may still be refused.
bool IsInterpretedAdjustmentKey(std::string_view key) {
    static constexpr std::string_view Keys[] = {"curv", "levl", "grdm", "hue2", "brit", "phfl", "expA", "nvrt",
                                                "post", "thrs", "vibA", "blnc", "mixr", "selc", "blwh"};
    return std::find(std::begin(Keys), std::end(Keys), key) != std::end(Keys);
}

// Both numbers are looked up before the first assignment, so a descriptor lacking one returns
// false with the adjustment unchanged.
bool ApplyBrightnessContrastDescriptor(Adjustment& adjustment, std::span<const uint8_t> data) {
    if (data.size() < 4 || LoadU32BE(data.data()) != 16) return false;
    try {
        SliceCursor cursor(data, 4);
        const DescriptorStructure d = PsdDescriptorParser::ReadDescriptorStructure(cursor);
        // Signed integers here, unlike the colour components elsewhere.
        auto number = [&](std::string_view key) -> std::optional<float> {
            // Tries a whole number first, then the floating-point forms, which matches the two
            // ways EncodeBrightnessContrastDescriptor writes them.
            if (const int32_t* i = d.Get<int32_t>(key)) return static_cast<float>(*i);
            return DescriptorAccessors::DescGetUnitF32(d, key);
        };
        const std::optional<float> brightness = number("Brgh"), contrast = number("Cntr");
        if (!brightness || !contrast) return false;
        adjustment.Brightness = *brightness;
        adjustment.Contrast = *contrast;
        // A missing flag means the newer formulas, overriding the true that the older block set.
        adjustment.UseLegacy = DescriptorAccessors::DescGetBool(d, "useLegacy").value_or(false);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Writes what ApplyBrightnessContrastDescriptor reads back, beginning with the version 16 that it
// tests for.
std::vector<uint8_t> EncodeBrightnessContrastDescriptor(const Adjustment& adjustment) {
    PsdWriter w;
    w.WriteU32(16);
    DescriptorWriter d(w);
    // Seven is the number of items written below; adding or removing one means changing it too.
    d.ObjectBody("null", 7);
    d.Long("Vrsn", 1);
    // Whole numbers as the authoring application stores them, others as
    // they are.
    auto number = [&d](std::string_view key, float v) {
        // 12 is written as an integer, 12.5 as a double. NaN and infinities become 0 here, fail
        // the comparison with v and are written as the double 0. The size limit keeps the integer
        // conversion within range.
        const float whole = std::isfinite(v) ? std::nearbyint(v) : 0.0f;
        if (whole == v && std::fabs(whole) < 1e6f)
            d.Long(key, static_cast<int32_t>(whole));
        else
            d.Doub(key, std::isfinite(v) ? v : 0.0);
    };
    number("Brgh", adjustment.Brightness);
    number("Cntr", adjustment.Contrast);
    d.Long("means", 127);
    d.Bool("Lab ", false);
    d.Bool("useLegacy", adjustment.UseLegacy);
    d.Bool("Auto", false);
    return w.Take();
}

}  // namespace zamo::psd::PsdAdjustments
