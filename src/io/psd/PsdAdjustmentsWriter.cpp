/*
 * Turns a layer's adjustment into the tagged blocks that store it, choosing between the bytes kept
 * from import and a fresh encoding. AdjustmentBlocks makes that choice: it parses the kept block
 * again, compares the result with the current adjustment, and on a mismatch takes a key from
 * AdjustmentKey and a body from EncodeAdjustment. The encoders each fill a PsdWriter of their own,
 * strictly in storage order, and hand over its bytes with Take. Curves are held as 256-entry
 * tables, so their points are found by redrawing candidates with CubicSplineLut and comparing the
 * outcome. No mutable state is shared; the functions work from their arguments and constants.
 */
#include "io/psd/PsdAdjustmentsWriter.h"

#include <algorithm>
#include <cmath>

#include "core/Errors.h"
#include "io/psd/PsdAdjustments.h"
#include "io/psd/PsdWriter.h"

namespace zamo::psd::PsdAdjustmentEncoder {

namespace {

// Limits both the points a caller passes in and those FitCurve picks; with the two ends fixed, a
// fit can add at most 17 inputs.
constexpr size_t MaxCurvePoints = 19;

// An unset table becomes an empty span, which ValidateLuts then rejects with a size of 0 in its
// message. The span only views the vector, so the adjustment has to outlive it.
std::span<const uint8_t> Table(const std::optional<std::vector<uint8_t>>& lut) {
    return lut ? std::span<const uint8_t>(*lut) : std::span<const uint8_t>();
}

// Has to run before a table is indexed: the fitting and gradient code read entries 0 to 255
// without checking sizes themselves.
void ValidateLuts(std::span<const uint8_t> r, std::span<const uint8_t> g, std::span<const uint8_t> b,
                  const std::string& name) {
    if (r.size() != 256 || g.size() != 256 || b.size() != 256)
        throw ZamoException(name + " adjustment requires exactly 256 entries in every LUT (got " +
                            std::to_string(r.size()) + ", " + std::to_string(g.size()) + ", " +
                            std::to_string(b.size()) + ")");
}

// Accepts 2 to 19 points with both values in 0..255 and no input used twice. The order of the
// points is not checked.
bool ValidCurvePoints(std::span<const CurvePoint> points) {
    if (points.size() < 2 || points.size() > MaxCurvePoints) return false;
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i].first > 255 || points[i].second > 255) return false;
        // The second member is the input. Two points may share an output, as on a flat stretch,
        // but not an input.
        for (size_t j = 0; j < i; ++j)
            if (points[j].second == points[i].second) return false;
    }
    return true;
}

// Demands equality in all 256 entries; a difference of 1 in a single entry is enough to refuse the
// points.
bool Reproduces(std::span<const CurvePoint> points, std::span<const uint8_t> table) {
    const std::array<uint8_t, 256> lut = PsdAdjustments::CubicSplineLut(points);
    return std::equal(lut.begin(), lut.end(), table.begin(), table.end());
}

// The entries the points' curve misses the table by, summed.
int Misses(std::span<const CurvePoint> points, std::span<const uint8_t> table) {
    const std::array<uint8_t, 256> lut = PsdAdjustments::CubicSplineLut(points);
    int total = 0;
    // Widening to int keeps the difference signed before the absolute value is taken. A curve that
    // is off by 2 at three inputs scores 6, and 0 means an exact match.
    for (size_t i = 0; i < 256; ++i) total += std::abs(int{lut[i]} - int{table[i]});
    return total;
}

// Greedy fitting: from the two ends, add the input whose point brings the
// curve closest to the table, until it matches or the point budget is spent.
// `exact` tells which.
std::vector<CurvePoint> FitCurve(std::span<const uint8_t> table, bool& exact) {
    // The ends take their outputs from the table, so an inverting table starts from (255, 0) and
    // (0, 255). They are never moved or dropped later.
    std::vector<CurvePoint> points = {{table[0], 0}, {table[255], 255}};
    int misses = Misses(points, table);
    // Each round adds one point and redraws the curve for every unused input, up to 254 splines of
    // 256 entries, so a table that is hard to fit costs far more than a simple one.
    while (misses > 0 && points.size() < MaxCurvePoints) {
        std::vector<CurvePoint> best;
        int bestMisses = misses;
        for (uint16_t j = 1; j <= 254; ++j) {
            // Inputs must stay unique, as ValidCurvePoints also requires.
            if (std::any_of(points.begin(), points.end(), [&](const CurvePoint& p) { return p.second == j; })) continue;
            std::vector<CurvePoint> candidate = points;
            candidate.push_back({table[j], j});
            // The new point was appended at the end; sorting by input puts it between its
            // neighbours before the curve is drawn.
            std::sort(candidate.begin(), candidate.end(),
                      [](const CurvePoint& a, const CurvePoint& b) { return a.second < b.second; });
            const int m = Misses(candidate, table);
            // Only a strictly lower score replaces the best, so among equal candidates the lowest
            // input wins and the result is the same on every run.
            if (m < bestMisses) bestMisses = m, best = std::move(candidate);
        }
        // No single further point lowers the score. Stopping here leaves misses above 0, which is
        // reported as not exact even though points may remain in the budget.
        if (best.empty()) break;
        points = std::move(best);
        misses = bestMisses;
    }
    exact = misses == 0;
    return points;
}

// The count comes first, then output before input for each point, the order CurvePoint holds them
// in. Two points take 10 bytes.
void WriteCurve(PsdWriter& w, std::span<const CurvePoint> points) {
    w.WriteU16(static_cast<uint32_t>(points.size()));
    for (const CurvePoint& p : points) {
        w.WriteU16(p.first);
        w.WriteU16(p.second);
    }
}

int16_t ToI16(double v) {
    // NaN and infinities become 0 here because clamp does not remove a NaN, and converting one to
    // an integer is undefined.
    if (!std::isfinite(v)) return 0;
    // Halves round away from zero: 12.5 gives 13 and -12.5 gives -13. Clamping comes before the
    // cast so that the value fits.
    return static_cast<int16_t>(std::clamp(std::round(v), -32768.0, 32767.0));
}

// Throws instead of clamping, unlike ToI16, so an out-of-range hue2 value stops the encoding and
// the message names the field.
int16_t CheckedI16(int32_t v, const char* what) {
    if (v < -32768 || v > 32767)
        throw ZamoException(std::string("PSD hue2 ") + what + " is outside the signed 16-bit range");
    return static_cast<int16_t>(v);
}

std::vector<uint8_t> EncodeGradientMap(std::span<const uint8_t> r, std::span<const uint8_t> g,
                                       std::span<const uint8_t> b) {
    ValidateLuts(r, g, b, "Gradient Map");
    PsdWriter w;
    w.WriteU16(1);
    w.WriteU8(0);
    w.WriteU8(0);
    w.WriteUnicodeString("ZAMO");
    w.WriteU16(256);
    for (uint32_t i = 0; i < 256; ++i) {
        // Spreads the 256 stops over 0..4096, multiplying before the integer division: entry 0
        // lands on 0, entry 51 on 819 (208896 / 255, cut off) and entry 255 exactly on 4096.
        w.WriteU32(i * 4096 / 255);
        w.WriteU32(50);
        w.WriteU16(0);
        // Multiplying by 257 repeats the byte in both halves of the 16-bit value, so 255 becomes
        // 65535 and 128 becomes 32896 (0x8080).
        w.WriteU16(r[i] * 257u);
        w.WriteU16(g[i] * 257u);
        w.WriteU16(b[i] * 257u);
        w.WriteU16(0);
        w.WriteU16(0);
    }
    w.WriteU16(2);
    for (uint32_t location : {0u, 4096u}) {
        w.WriteU32(location);
        w.WriteU32(50);
        w.WriteU16(100);
    }
    for (uint32_t v : {2u, 4096u, 32u, 0u}) w.WriteU16(v);
    w.WriteU32(0);
    w.WriteU16(1);
    w.WriteU16(1);
    w.WriteU32(0);
    w.WriteU16(3);
    w.WriteZeros(32);
    return w.Take();
}

std::vector<uint8_t> EncodeHueSaturation(const Adjustment& a) {
    const int16_t hue = CheckedI16(a.Hue, "hue");
    const int16_t saturation = CheckedI16(a.Saturation, "saturation");
    const int16_t lightness = CheckedI16(a.Lightness, "lightness");
    PsdWriter w;
    w.WriteU16(2);
    w.WriteU8(a.Colorize ? 1 : 0);
    w.WriteU8(0);
    w.WriteI16(CheckedI16(a.ColorizeHue, "colorize hue"));
    w.WriteI16(CheckedI16(a.ColorizeSaturation, "colorize saturation"));
    w.WriteI16(CheckedI16(a.ColorizeLightness, "colorize lightness"));
    w.WriteI16(hue);
    w.WriteI16(saturation);
    w.WriteI16(lightness);
    // Without exactly six ranges the space is filled with zeros, keeping the block's length the
    // same: 6 ranges of 7 values of 2 bytes are 84 bytes.
    if (a.HueRanges.size() != 6) {
        w.WriteZeros(84);
        return w.Take();
    }
    // Bounds go back within a turn, as they are stored.
    auto bound = [](int32_t v) { return static_cast<int16_t>(((v % 360) + 360) % 360); };
    for (const HueSaturationRange& r : a.HueRanges) {
        // The remainder keeps the sign of a negative bound, hence the added turn: -15 becomes 345,
        // 375 becomes 15, and 360 becomes 0.
        for (int32_t v : {r.BeginRamp, r.Begin, r.End, r.EndRamp}) w.WriteI16(bound(v));
        w.WriteI16(CheckedI16(r.Hue, "hue"));
        w.WriteI16(CheckedI16(r.Saturation, "saturation"));
        w.WriteI16(CheckedI16(r.Lightness, "lightness"));
    }
    return w.Take();
}

// UseLegacy has no place in this block; AdjustmentBlocks adds the "CgEd" descriptor that carries
// it.
std::vector<uint8_t> EncodeBrightnessContrast(const Adjustment& a) {
    PsdWriter w;
    w.WriteI16(ToI16(a.Brightness));
    w.WriteI16(ToI16(a.Contrast));
    w.WriteU16(127);
    w.WriteU8(0);
    return w.Take();
}

std::vector<uint8_t> EncodePhotoFilter(const Adjustment& a) {
    static const std::vector<uint8_t> Warm = {236, 138, 0};
    // An adjustment without a colour is written with the fixed default. A colour with fewer than
    // three components has the rest written as 0.
    const std::vector<uint8_t>& colour = a.FilterColor ? *a.FilterColor : Warm;
    PsdWriter w;
    w.WriteU16(2);
    w.WriteU16(0);
    for (size_t c = 0; c < 3; ++c) w.WriteU16(c < colour.size() ? colour[c] * 257u : 0u);
    w.WriteU16(0);
    w.WriteU32(static_cast<uint32_t>(std::clamp(a.Density, 0, 100)));
    w.WriteU8(a.PreserveLuminosity ? 1 : 0);
    w.WriteZeros(3);
    return w.Take();
}

std::vector<uint8_t> EncodeVibrance(const Adjustment& a) {
    PsdWriter w;
    w.WriteU32(16);
    w.WriteU32(1);  // the name: one NUL unit
    w.WriteU16(0);
    w.WriteU32(0);
    w.WriteAscii("null");
    // Must equal the number of integer() calls below.
    w.WriteU32(2);
    auto integer = [&w](std::string_view key, int32_t v) {
        // A four-character key is written with length 0, any other with its real length: "Strt"
        // gets 0 and "vibrance" gets 8.
        w.WriteU32(key.size() == 4 ? 0 : static_cast<uint32_t>(key.size()));
        w.WriteAscii(key);
        w.WriteAscii("long");
        w.WriteI32(std::clamp(v, -100, 100));
    };
    integer("vibrance", a.Vibrance);
    integer("Strt", a.VibranceSaturation);
    return w.Take();
}

// Nine values in the order shadows, midtones, highlights, silently clamped to -100..100, then the
// luminosity flag and a zero byte: 20 bytes in all.
std::vector<uint8_t> EncodeColorBalance(const Adjustment& a) {
    PsdWriter w;
    for (const std::array<int32_t, 3>& range : {a.ShadowsBalance, a.MidtonesBalance, a.HighlightsBalance})
        for (int32_t v : range) w.WriteI16(std::clamp(v, -100, 100));
    w.WriteU8(a.PreserveLuminosity ? 1 : 0);
    w.WriteU8(0);
    return w.Take();
}

std::vector<uint8_t> EncodeChannelMixer(const Adjustment& a) {
    PsdWriter w;
    w.WriteU16(1);
    w.WriteU16(a.Monochrome ? 1 : 0);
    // A row holds four values but takes five slots: the fourth value goes into the fifth slot,
    // after a zero.
    auto row = [&w](const std::array<int32_t, 4>& r) {
        for (size_t i = 0; i < 3; ++i) w.WriteI16(std::clamp(r[i], -200, 200));
        w.WriteI16(0);
        w.WriteI16(std::clamp(r[3], -200, 200));
    };
    // In monochrome the grey row takes the place of the first row. The other two are written
    // regardless, so the layout does not depend on the flag.
    row(a.Monochrome ? a.MixerGrayRow : a.MixerRows[0]);
    row(a.MixerRows[1]);
    row(a.MixerRows[2]);
    w.WriteZeros(10);
    return w.Take();
}

std::vector<uint8_t> EncodeSelectiveColor(const Adjustment& a) {
    PsdWriter w;
    w.WriteU16(1);
    w.WriteU16(a.SelectiveAbsolute ? 1 : 0);
    w.WriteZeros(8);
    for (const std::array<int32_t, 4>& inks : a.SelectiveInks)
        for (int32_t v : inks) w.WriteI16(std::clamp(v, -100, 100));
    return w.Take();
}

// The descriptor the authoring application writes: the six weights, the
// tint flag and colour, and a custom preset.
std::vector<uint8_t> EncodeBlackWhite(const Adjustment& a) {
    PsdWriter w;
    auto key = [&w](std::string_view k) {
        w.WriteU32(k.size() == 4 ? 0 : static_cast<uint32_t>(k.size()));
        w.WriteAscii(k);
    };
    auto emptyName = [&w] {
        w.WriteU32(1);  // one NUL unit
        w.WriteU16(0);
    };
    w.WriteU32(16);
    emptyName();
    w.WriteU32(0);
    w.WriteAscii("null");
    // Counts the entries that follow: six weights, useTint, tintColor, bwPresetKind and
    // blackAndWhitePresetFileName. Adding or removing one means changing this number too.
    w.WriteU32(10);
    // The order has to match the indexes of BlackWhiteWeights. The trailing spaces pad the short
    // keys to four characters, so that key() writes them with length 0.
    static constexpr std::string_view Weights[] = {"Rd  ", "Yllw", "Grn ", "Cyn ", "Bl  ", "Mgnt"};
    for (size_t i = 0; i < 6; ++i) {
        key(Weights[i]);
        w.WriteAscii("long");
        w.WriteI32(std::clamp(a.BlackWhiteWeights[i], -200, 300));
    }
    key("useTint");
    w.WriteAscii("bool");
    w.WriteU8(a.UseTint ? 1 : 0);
    key("tintColor");
    w.WriteAscii("Objc");
    emptyName();
    w.WriteU32(0);
    w.WriteAscii("RGBC");
    w.WriteU32(3);
    static constexpr std::string_view Channels[] = {"Rd  ", "Grn ", "Bl  "};
    for (size_t i = 0; i < 3; ++i) {
        key(Channels[i]);
        w.WriteAscii("doub");
        w.WriteF64(a.TintColor[i]);
    }
    key("bwPresetKind");
    w.WriteAscii("long");
    w.WriteI32(1);
    key("blackAndWhitePresetFileName");
    w.WriteAscii("TEXT");
    emptyName();
    return w.Take();
}

// Compares only the fields that belong to the kind, so values left over in other fields do not
// count as an edit. A field added to an encoder has to be added here as well; otherwise changing
// it would go unnoticed and the kept block would be written with the old value.
bool SameAdjustment(const Adjustment& a, const Adjustment& b) {
    if (a.Kind != b.Kind) return false;
    switch (a.Kind) {
        case AdjustmentKind::Curves:
        case AdjustmentKind::GradientMap: return a.LutR == b.LutR && a.LutG == b.LutG && a.LutB == b.LutB;
        case AdjustmentKind::HueSaturation:
            return a.Hue == b.Hue && a.Saturation == b.Saturation && a.Lightness == b.Lightness &&
                   a.HueRanges == b.HueRanges && a.Colorize == b.Colorize && a.ColorizeHue == b.ColorizeHue &&
                   a.ColorizeSaturation == b.ColorizeSaturation && a.ColorizeLightness == b.ColorizeLightness;
        case AdjustmentKind::PhotoFilter:
            return a.FilterColor == b.FilterColor && a.Density == b.Density &&
                   a.PreserveLuminosity == b.PreserveLuminosity;
        case AdjustmentKind::Vibrance: return a.Vibrance == b.Vibrance && a.VibranceSaturation == b.VibranceSaturation;
        case AdjustmentKind::ColorBalance:
            return a.ShadowsBalance == b.ShadowsBalance && a.MidtonesBalance == b.MidtonesBalance &&
                   a.HighlightsBalance == b.HighlightsBalance && a.PreserveLuminosity == b.PreserveLuminosity;
        case AdjustmentKind::ChannelMixer:
            return a.MixerRows == b.MixerRows && a.Monochrome == b.Monochrome && a.MixerGrayRow == b.MixerGrayRow;
        case AdjustmentKind::SelectiveColor:
            return a.SelectiveInks == b.SelectiveInks && a.SelectiveAbsolute == b.SelectiveAbsolute;
        case AdjustmentKind::BlackWhite:
            return a.BlackWhiteWeights == b.BlackWhiteWeights && a.UseTint == b.UseTint && a.TintColor == b.TintColor;
        default: return a.Brightness == b.Brightness && a.Contrast == b.Contrast && a.UseLegacy == b.UseLegacy;
    }
}

// What the kept block reads as in the document written, so an edit since
// import can be told apart; the brightness/contrast descriptor kept beside a
// "brit" block counts too. Levels and curves may have come from a grey or a
// colour document.
bool KeptBlockStillSays(const Layer& layer, std::string_view key, std::span<const uint8_t> data, const Adjustment& now,
                        const PsdAdjustments::DocumentTone& tone) {
    // The document's own mode is tried first, then the opposite one; the exposure gamma stays the
    // same in both passes.
    for (bool grayscale : {tone.Grayscale, !tone.Grayscale}) {
        PsdAdjustments::DocumentTone read = tone;
        read.Grayscale = grayscale;
        std::optional<PsdAdjustments::CurvesResult> kept = PsdAdjustments::ParseAdjustmentBlock(key, data, read);
        // A block that cannot be read cannot be compared, so it counts as changed and the
        // adjustment is encoded anew.
        if (!kept) return false;
        // The descriptor has to be applied before the comparison. Its result is not needed, since
        // one that does not read leaves the values as the "brit" block gave them.
        if (key == "brit" && layer.PsdRoundTrip)
            for (const PsdRawTaggedBlock& block : layer.PsdRoundTrip->UnknownBlocks)
                if (block.Key == "CgEd") PsdAdjustments::ApplyBrightnessContrastDescriptor(kept->Value, block.Data);
        if (SameAdjustment(kept->Value, now)) return true;
        // Only levels and curves get the second pass; for other keys the first comparison decides.
        if (key != "levl" && key != "curv") return false;
    }
    return false;
}

}  // namespace

// Has to stay in step with the switch in EncodeAdjustment, since the key tells a reader how to
// parse the body. No kind yields "levl" or the keys of the other adjustments held as tables, so
// after an edit those go out under the key of the kind that holds them.
std::string AdjustmentKey(const Adjustment& adjustment) {
    switch (adjustment.Kind) {
        case AdjustmentKind::Curves: return "curv";
        case AdjustmentKind::GradientMap: return "grdm";
        case AdjustmentKind::HueSaturation: return "hue2";
        case AdjustmentKind::PhotoFilter: return "phfl";
        case AdjustmentKind::Vibrance: return "vibA";
        case AdjustmentKind::ColorBalance: return "blnc";
        case AdjustmentKind::ChannelMixer: return "mixr";
        case AdjustmentKind::SelectiveColor: return "selc";
        case AdjustmentKind::BlackWhite: return "blwh";
        default: return "brit";
    }
}

// Gives points only when their curve matches the table in every entry; a wrong size or an inexact
// fit gives none.
std::optional<std::vector<CurvePoint>> LutToCurvePoints(std::span<const uint8_t> table) {
    if (table.size() != 256) return std::nullopt;
    bool exact = false;
    std::vector<CurvePoint> points = FitCurve(table, exact);
    if (!exact) return std::nullopt;
    return points;
}

std::vector<uint8_t> EncodeCurves(std::span<const uint8_t> r, std::span<const uint8_t> g, std::span<const uint8_t> b,
                                  std::span<const CurvePoint> points) {
    // Comes first because the comparisons below walk g and b for the length of r without checking
    // their sizes.
    ValidateLuts(r, g, b, "Curves");
    PsdWriter w;
    w.WriteU16(4);
    // One curve is enough when the three tables are equal and the given points still draw them.
    // Points that no longer fit an edited table fail Reproduces and are ignored.
    if (std::equal(r.begin(), r.end(), g.begin()) && std::equal(r.begin(), r.end(), b.begin()) &&
        ValidCurvePoints(points) && Reproduces(points, r)) {
        // The number of curves that follow: one here, four in the form below.
        w.WriteU16(1);
        WriteCurve(w, points);
        return w.Take();
    }
    // The composite curve is written as a straight line, so that the three channel curves alone
    // carry the tables.
    w.WriteU16(4);
    const CurvePoint identity[] = {{0, 0}, {255, 255}};
    WriteCurve(w, identity);
    for (std::span<const uint8_t> table : {r, g, b}) {
        bool exact = false;
        // The flag is not consulted: a table that the point budget cannot match goes out as the
        // closest curve found, whereas LutToCurvePoints would give nothing for it.
        WriteCurve(w, FitCurve(table, exact));
    }
    return w.Take();
}

// Can throw: table kinds when a table is not 256 entries long, hue/saturation when a value does
// not fit 16 bits. The other encoders clamp their numbers or write them as they are.
std::vector<uint8_t> EncodeAdjustment(const Adjustment& a, std::span<const CurvePoint> curvePoints) {
    switch (a.Kind) {
        case AdjustmentKind::Curves: return EncodeCurves(Table(a.LutR), Table(a.LutG), Table(a.LutB), curvePoints);
        case AdjustmentKind::GradientMap: return EncodeGradientMap(Table(a.LutR), Table(a.LutG), Table(a.LutB));
        case AdjustmentKind::HueSaturation: return EncodeHueSaturation(a);
        case AdjustmentKind::PhotoFilter: return EncodePhotoFilter(a);
        case AdjustmentKind::Vibrance: return EncodeVibrance(a);
        case AdjustmentKind::ColorBalance: return EncodeColorBalance(a);
        case AdjustmentKind::ChannelMixer: return EncodeChannelMixer(a);
        case AdjustmentKind::SelectiveColor: return EncodeSelectiveColor(a);
        case AdjustmentKind::BlackWhite: return EncodeBlackWhite(a);
        default: return EncodeBrightnessContrast(a);
    }
}

std::vector<PsdRawTaggedBlock> AdjustmentBlocks(const Layer& layer, const PsdAdjustments::DocumentTone& tone) {
    std::optional<std::string> rawKey;
    // Key and data count only as a pair; with either one unset the layer is treated as having no
    // kept block.
    if (layer.AdjustmentRawKey && layer.AdjustmentRawData)
        rawKey = std::string(layer.AdjustmentRawKey->begin(), layer.AdjustmentRawKey->end());
    if (!layer.Adjustment) {
        if (!rawKey) return {};
        // A block that was not read goes back as it came, with its descriptor.
        std::vector<PsdRawTaggedBlock> kept{{*rawKey, *layer.AdjustmentRawData}};
        if (*rawKey == "brit" && layer.PsdRoundTrip)
            for (const PsdRawTaggedBlock& block : layer.PsdRoundTrip->UnknownBlocks)
                if (block.Key == "CgEd") kept.push_back(block);
        return kept;
    }
    // Levels, exposure, invert, posterize and threshold are held as tables:
    // the kept block stands while it still reads the same.
    std::vector<PsdRawTaggedBlock> blocks;
    // Reusing the bytes also preserves what the adjustment's fields do not hold, such as the
    // original key of a levels block.
    if (rawKey && KeptBlockStillSays(layer, *rawKey, *layer.AdjustmentRawData, *layer.Adjustment, tone))
        blocks.push_back({*rawKey, *layer.AdjustmentRawData});
    else
        blocks.push_back({AdjustmentKey(*layer.Adjustment), EncodeAdjustment(*layer.Adjustment, layer.CurvePoints)});
    // Brightness and contrast go with the descriptor that says which
    // formulas they take (a "brit" block alone reads as the legacy form):
    // the kept one while it says the same.
    if (blocks.front().Key != "brit") return blocks;
    // Looks for a kept descriptor that agrees with the adjustment; the first one found is used and
    // ends the search.
    if (layer.PsdRoundTrip)
        for (const PsdRawTaggedBlock& block : layer.PsdRoundTrip->UnknownBlocks) {
            // Starting from a copy of the current adjustment means that only what the descriptor
            // sets can make the two differ.
            Adjustment kept = *layer.Adjustment;
            if (block.Key == "CgEd" && PsdAdjustments::ApplyBrightnessContrastDescriptor(kept, block.Data) &&
                SameAdjustment(kept, *layer.Adjustment)) {
                blocks.push_back(block);
                return blocks;
            }
        }
    // Reached when no kept descriptor agrees, for instance after the brightness was edited or when
    // there was none, so a "brit" block made from an adjustment is always followed by a
    // descriptor.
    blocks.push_back({"CgEd", PsdAdjustments::EncodeBrightnessContrastDescriptor(*layer.Adjustment)});
    return blocks;
}

}  // namespace zamo::psd::PsdAdjustmentEncoder
