/*
 * Converts adjustments to and from Krita's filter configuration XML, and reads or draws the
 * colour, pattern and gradient fills described by the same kind of XML. Configurations are read
 * through ParseParams into a name-to-text map, which the parsers then check value by value. Fail
 * reports a problem by throwing ZamoException: ParseAdjustment and EncodeAdjustment let it reach
 * the caller, while the generator functions catch it and return nothing or false. What
 * EncodeAdjustment writes is laid out so that ParseAdjustment accepts it, so a change to one side
 * usually needs the other changed too.
 */
#include "io/kra/KraAdjustments.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <optional>

#include "composite/PreparedAdjustment.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Unicode.h"
#include "io/kra/KraExporter.h"
#include "io/kra/KraText.h"

namespace zamo::kra::KraAdjustments {
namespace {

using Lut = std::vector<uint8_t>;
using Params = std::vector<std::pair<std::string, std::string>>;

[[noreturn]] void Fail(const std::string& message) { throw ZamoException(message); }

// Nine decimals keep a byte level recoverable: 1/255 is written as 0.003921569, which times 255 is
// 1.0000001 and rounds back to 1.
std::string Nine(double v) { return FormatFixed(v, 9); }

// Halves round away from zero, so 127.5 becomes 128. The clamp comes before the cast because
// converting an out-of-range double to a byte is undefined.
uint8_t RoundByte(double v) { return static_cast<uint8_t>(std::clamp(std::round(v), 0.0, 255.0)); }

Lut Identity() {
    Lut lut(256);
    for (int i = 0; i < 256; ++i) lut[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    return lut;
}

// Writes one "x,y;" point per level, both scaled to 0..1, so ParseCurve finds a point at each of
// the 256 levels and its spline returns the same table. The table must have 256 entries.
std::string CurveToString(const Lut& lut) {
    std::string text;
    for (size_t i = 0; i < 256; ++i) text += Nine(i / 255.0) + "," + Nine(lut[i] / 255.0) + ";";
    return text;
}

std::string ParamsXml(int32_t version, const Params& params) {
    std::string xml = "<!DOCTYPE params><params version=\"" + std::to_string(version) + "\">";
    for (const auto& [name, value] : params) {
        // The gradient is itself an XML document and goes into CDATA unescaped, so its text must
        // not contain "]]>". Other values are escaped; ParseParams reads both forms back as plain
        // text.
        if (name == "gradientXML") {
            xml += "<param type=\"string\" name=\"" + name + "\"><![CDATA[" + value + "]]></param>";
        } else {
            xml += "<param name=\"" + name + "\">" + EscapeXml(value) + "</param>";
        }
    }
    return xml + "</params>";
}

// An absent table reads as an empty one, so callers can ask for its size without a test. The
// static object keeps the returned reference valid after the call.
const Lut& Table(const std::optional<Lut>& lut) {
    static const Lut empty;
    return lut ? *lut : empty;
}

// EncodeAdjustment dereferences the three optional tables right after this call, so it has to come
// first. An absent table counts as 0 entries and fails.
void ValidateLuts(const Adjustment& a, const char* label) {
    const size_t r = Table(a.LutR).size(), g = Table(a.LutG).size(), b = Table(a.LutB).size();
    if (r != 256 || g != 256 || b != 256)
        Fail(std::string(label) + " requires exactly 256 entries in every LUT (got " + std::to_string(r) + ", " +
             std::to_string(g) + ", " + std::to_string(b) + ")");
}

// The parameters and version of a configuration document.
std::pair<std::map<std::string, std::string>, int32_t> ParseParams(std::string_view xml) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
    if (!parsed) Fail(std::string("Malformed KRA filter configuration: ") + parsed.description());
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "params") Fail("Malformed KRA filter configuration: missing <params>");
    const std::optional<int64_t> version = KraText::ParseInteger(root.attribute("version").value());
    if (!version || *version < INT32_MIN || *version > INT32_MAX) Fail("Invalid KRA filter configuration version");
    std::map<std::string, std::string> params;
    for (const pugi::xml_node param : root.children("param")) {
        if (!param.attribute("name")) Fail("KRA filter parameter is missing its name");
        if (param.child("param")) Fail("Malformed nested KRA filter parameter");
        // The text is copied because the parsed document is destroyed on return. When a name is
        // repeated, the last value stays.
        params[param.attribute("name").value()] = param.text().get();
    }
    return {params, static_cast<int32_t>(*version)};
}

// The reference points into the map and must not outlive it.
const std::string& Required(const std::map<std::string, std::string>& params, const std::string& name) {
    const auto found = params.find(name);
    if (found == params.end()) Fail("KRA filter configuration is missing '" + name + "'");
    return found->second;
}

int32_t ParseI32(const std::map<std::string, std::string>& params, const std::string& name) {
    const std::optional<int64_t> value = KraText::ParseInteger(Required(params, name));
    // The range is tested on the 64-bit value before narrowing, so 4294967297 fails instead of
    // turning into 1.
    if (!value || *value < INT32_MIN || *value > INT32_MAX) Fail("Invalid KRA integer parameter '" + name + "'");
    return static_cast<int32_t>(*value);
}

// Takes 1, 0, true and false in any letter case with blanks around them. Other text fails rather
// than counting as false.
bool ParseBool(std::string_view text) {
    const std::string lowered = ToLowerInvariant(Trim(text));
    if (lowered == "1" || lowered == "true") return true;
    if (lowered == "0" || lowered == "false") return false;
    Fail("Invalid KRA boolean value '" + std::string(text) + "'");
}

float ParseFinite(const std::map<std::string, std::string>& params, const std::string& name) {
    const std::optional<float> value = KraText::ParseFloat(Required(params, name));
    if (!value) Fail("Invalid KRA float parameter '" + name + "'");
    if (!std::isfinite(*value)) Fail("KRA float parameter '" + name + "' is not finite");
    return *value;
}

// Missing numbers, infinities, NaN and values outside 0..1 all fail with the same message; the
// label only names the value in it.
double ParseUnit(std::string_view text, const std::string& label) {
    const std::optional<double> value = KraText::ParseDouble(text);
    if (!value || !std::isfinite(*value) || *value < 0 || *value > 1) Fail("KRA " + label + " is outside 0..=1");
    return *value;
}

// Builds a 256-entry table from "x,y;" points by a cubic spline with no curvature at its two ends.
// For the points 0,0; 0.5,0.75; 1,1 the straight line at level 64 would give 96, the cubic term
// adds about 12, and the entry is 108. Two points alone give a straight line.
Lut ParseCurve(std::string_view text) {
    std::vector<double> xs, ys;
    for (const std::string_view piece : KraText::Words(text, ';')) {
        const size_t comma = piece.find(',');
        if (comma == std::string_view::npos || piece.find(',', comma + 1) != std::string_view::npos)
            Fail("Malformed KRA curve point");
        double point[2];
        for (int k = 0; k < 2; ++k) {
            const std::string_view part = Trim(k == 0 ? piece.substr(0, comma) : piece.substr(comma + 1));
            const std::optional<double> value = KraText::ParseDouble(part);
            if (!value || !std::isfinite(*value) || *value < 0 || *value > 1)
                Fail("KRA curve point is outside normalized finite bounds");
            point[k] = *value;
        }
        // From here on the points are in byte levels, so the spline is computed and evaluated on
        // the 0..255 scale.
        xs.push_back(255 * point[0]);
        ys.push_back(255 * point[1]);
    }
    const size_t n = xs.size();
    // Two points with the same x would make an interval of width 0, by which the spline divides.
    for (size_t k = 1; k < n; ++k)
        if (!(xs[k] > xs[k - 1])) Fail("KRA curve requires at least two strictly ordered points");
    if (n < 2) Fail("KRA curve requires at least two strictly ordered points");
    // A natural cubic spline through the points.
    std::vector<double> s(n, 0), u(n, 0);
    // Forward elimination over the inner points: s holds the multiplier and u the right-hand side.
    // The zeros left at index 0 are the condition of no curvature at the first point.
    for (size_t k = 1; k + 1 < n; ++k) {
        const double sigma = (xs[k] - xs[k - 1]) / (xs[k + 1] - xs[k - 1]);
        const double p = sigma * s[k - 1] + 2;
        s[k] = (sigma - 1) / p;
        u[k] = (6 * ((ys[k + 1] - ys[k]) / (xs[k + 1] - xs[k]) - (ys[k] - ys[k - 1]) / (xs[k] - xs[k - 1])) /
                    (xs[k + 1] - xs[k - 1]) -
                sigma * u[k - 1]) /
               p;
    }
    s[n - 1] = 0;
    // Back substitution from the last but one point down to the first turns s into the second
    // derivatives. It needs s[n - 1] to be 0 already.
    for (size_t k = n - 1; k-- > 0;) s[k] = s[k] * s[k + 1] + u[k];
    Lut lut(256);
    size_t k = 0;
    for (int j = 0; j < 256; ++j) {
        const double v = j;
        double value;
        // Levels beyond the outer points take the value of the nearest one. These two tests also
        // guarantee that the interval search below ends, and k need not go back because the levels
        // rise.
        if (v <= xs[0]) {
            value = ys[0];
        } else if (v >= xs[n - 1]) {
            value = ys[n - 1];
        } else {
            while (!(xs[k] <= v && v <= xs[k + 1])) ++k;
            const double h = xs[k + 1] - xs[k];
            const double a = (xs[k + 1] - v) / h;
            const double b = (v - xs[k]) / h;
            // The first two terms are the straight line between the points; the cubic term is 0 at
            // both of them, so the curve passes through each point.
            value = a * ys[k] + b * ys[k + 1] + ((a * a * a - a) * s[k] + (b * b * b - b) * s[k + 1]) * h * h / 6;
        }
        // A spline can swing above or below its points, and RoundByte clamps that to 0..255.
        lut[static_cast<size_t>(j)] = RoundByte(value);
    }
    return lut;
}

Adjustment ParseCurves(const std::map<std::string, std::string>& params) {
    const std::optional<int64_t> n = KraText::ParseInteger(Required(params, "nTransfers"));
    if (!n || *n < 0) Fail("Invalid KRA perchannel nTransfers");
    // The count fixes the layout: with 3 or 4 transfers the list starts at red, with 6 or 8 a
    // master curve comes first.
    if (*n != 3 && *n != 4 && *n != 6 && *n != 8)
        Fail("Unsupported KRA perchannel layout with " + std::to_string(*n) + " transfers");
    std::vector<Lut> curves;
    for (int64_t i = 0; i < *n; ++i) curves.push_back(ParseCurve(Required(params, "curve" + std::to_string(i))));
    const bool withMaster = *n >= 6;
    const Lut master = withMaster ? curves[0] : Identity();
    const size_t first = withMaster ? 1 : 0;
    // The transfers after blue have no place in an Adjustment, so they are accepted only when they
    // leave all levels as they are. With 8 transfers these are indexes 4 to 7.
    for (size_t i = first + 3; i < curves.size(); ++i)
        if (curves[i] != Identity())
            Fail("Unsupported KRA perchannel edit in alpha/HSL virtual channel " + std::to_string(i));
    Adjustment adjustment;
    adjustment.Kind = AdjustmentKind::Curves;
    std::optional<Lut>* tables[3] = {&adjustment.LutR, &adjustment.LutG, &adjustment.LutB};
    for (size_t c = 0; c < 3; ++c) {
        Lut lut(256);
        // The channel's curve is applied first and the master to its result: if red maps 10 to 20
        // and the master maps 20 to 40, the entry for 10 is 40.
        for (size_t i = 0; i < 256; ++i) lut[i] = master[curves[first + c][i]];
        *tables[c] = std::move(lut);
    }
    return adjustment;
}

// Samples the embedded gradient at the 256 levels into one table per channel. Only opaque stops of
// type 0 are taken, because the tables have no room for alpha or for colours that vary.
Adjustment ParseGradientMap(const std::map<std::string, std::string>& params) {
    const auto mode = params.find("colorMode");
    // Unlike the stop attributes below, a missing colour mode gets no default and fails.
    if (mode == params.end() || mode->second != "0") Fail("Only Krita Gradient Map blend color mode is supported");
    const std::string& xml = Required(params, "gradientXML");
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
    if (!parsed) Fail(std::string("Malformed KRA embedded gradient: ") + parsed.description());
    std::vector<double> offsets;
    std::vector<std::array<double, 3>> colours;
    std::optional<double> open;
    const auto required = [](const pugi::xml_node& node, const char* name) {
        if (!node.attribute(name)) Fail(std::string("KRA filter configuration is missing '") + name + "'");
        return std::string_view(node.attribute(name).value());
    };
    for (pugi::xml_node node = document.document_element(); node;) {
        const std::string_view name = node.name();
        if (name == "stop") {
            const std::string_view alpha = node.attribute("alpha") ? node.attribute("alpha").value() : "1";
            const std::string_view type = node.attribute("stoptype") ? node.attribute("stoptype").value() : "0";
            if (alpha != "1" || type != "0") Fail("KRA Gradient Map alpha or variable stops are unsupported");
            // The offset stays current until the next stop, so a second RGB element under the same
            // stop repeats it and fails the order test after the walk.
            open = ParseUnit(required(node, "offset"), "gradient offset");
        } else if (name == "RGB") {
            if (!open) Fail("KRA Gradient Map RGB color has no stop");
            offsets.push_back(*open);
            colours.push_back({std::round(ParseUnit(required(node, "r"), "red") * 255),
                               std::round(ParseUnit(required(node, "g"), "green") * 255),
                               std::round(ParseUnit(required(node, "b"), "blue") * 255)});
        }
        // Document order: first child, else next sibling, else up.
        if (node.first_child()) {
            node = node.first_child();
        } else {
            while (node && !node.next_sibling()) node = node.parent();
            // After climbing past the top the node is null, which ends the loop; otherwise the
            // walk goes on beside the ancestor it reached.
            if (node) node = node.next_sibling();
        }
    }
    bool ordered = offsets.size() >= 2;
    // Strictly rising offsets keep the division in the blend below away from 0 and let its search
    // find an interval.
    for (size_t k = 1; k < offsets.size(); ++k) ordered = ordered && offsets[k] > offsets[k - 1];
    if (!ordered) Fail("KRA Gradient Map requires at least two ordered RGB stops");
    Adjustment adjustment;
    adjustment.Kind = AdjustmentKind::GradientMap;
    std::optional<Lut>* tables[3] = {&adjustment.LutR, &adjustment.LutG, &adjustment.LutB};
    for (std::optional<Lut>* table : tables) *table = Lut(256);
    for (int i = 0; i < 256; ++i) {
        const double at = i / 255.0;
        for (size_t c = 0; c < 3; ++c) {
            double value;
            if (at <= offsets.front()) {
                value = colours.front()[c];
            } else if (at >= offsets.back()) {
                value = colours.back()[c];
            } else {
                size_t k = 0;
                while (!(offsets[k] <= at && at <= offsets[k + 1])) ++k;
                // A straight blend between the two stops around the level. With red 0 at offset
                // 0.5 and 200 at offset 1, level 191 lies 0.498 of the way along and gives 99.6,
                // stored as 100.
                value = colours[k][c] +
                        (at - offsets[k]) / (offsets[k + 1] - offsets[k]) * (colours[k + 1][c] - colours[k][c]);
            }
            (**tables[c])[static_cast<size_t>(i)] = RoundByte(value);
        }
    }
    return adjustment;
}

Adjustment ParseHueSaturation(const std::map<std::string, std::string>& params) {
    const auto type = params.find("type");
    const auto colorize = params.find("colorize");
    // Both parameters may be absent. When present, the type must be exactly "1" and colorize must
    // read as false.
    if ((type != params.end() && type->second != "1") || (colorize != params.end() && ParseBool(colorize->second)))
        Fail("Only non-colorized Krita HSL adjustment mode is supported");
    const int32_t h = ParseI32(params, "h"), s = ParseI32(params, "s"), v = ParseI32(params, "v");
    // Values beyond these limits are refused, not clamped; HasFilter and EncodeAdjustment use the
    // same limits.
    if (h < -180 || h > 180 || s < -100 || s > 100 || v < -100 || v > 100)
        Fail("KRA HSL adjustment values are outside supported ranges");
    Adjustment adjustment;
    adjustment.Kind = AdjustmentKind::HueSaturation;
    adjustment.Hue = h, adjustment.Saturation = s, adjustment.Lightness = v;
    return adjustment;
}

// Recovers brightness and contrast in one of two ways. If both stored settings are present they
// are taken as they are. Otherwise a straight line is fitted to the 256 transfer samples, its
// slope and offset are turned back into settings, and the result counts only if it reproduces the
// samples exactly.
Adjustment ParseBrightnessContrast(const std::map<std::string, std::string>& params) {
    Adjustment adjustment;
    adjustment.Kind = AdjustmentKind::BrightnessContrast;
    if (params.contains("durvBrightness") && params.contains("durvContrast")) {
        adjustment.Brightness = ParseFinite(params, "durvBrightness");
        adjustment.Contrast = ParseFinite(params, "durvContrast");
        return adjustment;
    }
    std::vector<int32_t> samples;
    for (const std::string_view piece : KraText::Words(Required(params, "transfer"), ',')) {
        const std::optional<int64_t> value = KraText::ParseInteger(piece);
        if (!value || *value < 0 || *value > 65535) Fail("Malformed KRA Brightness/Contrast transfer");
        // Rounds a 16-bit sample to the nearest byte level, as 65535 is 255 times 257: 32896
        // becomes 128 and 65535 becomes 255.
        samples.push_back(static_cast<int32_t>((*value + 128) / 257));
    }
    if (samples.size() != 256)
        Fail("KRA Brightness/Contrast transfer requires 256 samples, got " + std::to_string(samples.size()));
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t x = 0; x < 256; ++x) {
        const double y = samples[x];
        // Samples at 0 or 255 may have been clipped there and would bend the fit, so they are left
        // out.
        if (!(y > 0 && y < 255)) continue;
        n += 1, sx += x, sy += y, sxx += double(x) * x, sxy += double(x) * y;
    }
    // A line needs two points that are not clipped.
    if (n < 2) Fail("KRA Brightness/Contrast transfer is too clipped to recover losslessly");
    const double d = n * sxx - sx * sx;
    if (std::fabs(d) < std::numeric_limits<double>::denorm_min())
        Fail("KRA Brightness/Contrast transfer has no recoverable slope");
    // Least squares over the kept samples: k is the slope and q the level at input 0.
    const double k = (n * sxy - sx * sy) / d;
    const double q = (sy - k * sx) / n;
    // Nothing but an exact 0 is below the smallest denormal, and k is the divisor for the
    // brightness below.
    if (std::fabs(k) < std::numeric_limits<double>::denorm_min())
        Fail("KRA Brightness/Contrast transfer is not invertible");
    // BrightnessContrastLut draws a line of slope 1 + c, so m is its c.
    const double m = k - 1;
    // Undoes the tangent that BrightnessContrastLut applies to positive contrast, including its
    // 0.01. The two formulas must stay exact inverses. A slope of 0.5 gives m = -0.5 and contrast
    // -50.
    adjustment.Contrast = static_cast<float>(m > 0 ? (std::atan(m) + 0.01) / (std::numbers::pi / 2) * 100 : m * 100);
    // Solves the offset formula of BrightnessContrastLut for the brightness. With slope 0.5 and q
    // = 63.75 the two terms cancel, so the brightness is 0.
    adjustment.Brightness = static_cast<float>((m * 0.5 + q / 255) / k * 255);
    // Drawing the table again from the recovered settings and comparing it entry by entry rejects
    // curves that the fitted line only approximates.
    const Lut lut = BrightnessContrastLut(adjustment.Brightness, adjustment.Contrast);
    for (size_t i = 0; i < 256; ++i)
        if (lut[i] != samples[i])
            Fail("KRA Brightness/Contrast transfer is an arbitrary curve and cannot be represented by ZAMO scalars");
    return adjustment;
}

}  // namespace

// Tabulates the line x * (1 + c) + a, clamped to 0..1, for the 256 levels. ParseBrightnessContrast
// inverts these formulas and compares the table for equality, so even a change in rounding or
// float width can make it refuse transfers it accepted before.
std::vector<uint8_t> BrightnessContrastLut(float brightness, float contrast) {
    float c = contrast / 100.0f;
    // Positive contrast steepens the line through a tangent. Taking off 0.01 keeps contrast 100
    // short of the pole, at a slope of about 101.
    if (c > 0) c = std::tan(c * std::numbers::pi_v<float> * 0.5f - 0.01f);
    float a = brightness / 255.0f;
    // The offset makes the line turn about the middle: at brightness 0 and contrast -50, c is -0.5
    // and a is 0.25, so 0.5 maps to 0.5 - 0.25 + 0.25 = 0.5.
    a = a + a * c - c * 0.5f;
    Lut lut(256);
    for (int i = 0; i < 256; ++i) {
        const float x = static_cast<float>(i) / 255.0f;
        lut[static_cast<size_t>(i)] = static_cast<uint8_t>(std::round(std::clamp(x + x * c + a, 0.0f, 1.0f) * 255.0f));
    }
    return lut;
}

// Reads the fill colour, which is a second XML document stored as the text of the "color"
// parameter. The result is opaque; configurations that cannot be read, and colours without an RGB
// element, give nothing.
std::optional<Rgba> ParseColorGenerator(std::string_view xml) {
    try {
        const auto [params, version] = ParseParams(xml);
        const auto color = params.find("color");
        if (color == params.end()) return std::nullopt;
        pugi::xml_document document;
        if (!document.load_buffer(color->second.data(), color->second.size())) return std::nullopt;
        Rgba result{0, 0, 0, 255};
        // A colour element naming no colour is Krita's default, which it
        // draws as opaque black.
        const pugi::xml_node element = document.child("color");
        if (element && !element.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; }))
            return result;
        const pugi::xml_node rgb = document.select_node("//RGB").node();
        if (!rgb) return std::nullopt;
        const char* names[3] = {"r", "g", "b"};
        // A channel outside 0..1 throws from ParseUnit and so ends in the empty result below, not
        // in a half-filled colour.
        for (size_t c = 0; c < 3; ++c)
            result[c] = RoundByte(ParseUnit(rgb.attribute(names[c]).value(), names[c]) * 255);
        return result;
    } catch (const ZamoException&) {
        return std::nullopt;
    }
}

// Finds a display name for the pattern, trying "pattern" before "fileName" and passing over a
// value that is blank.
std::optional<std::string> PatternGeneratorName(std::string_view xml) {
    try {
        const auto [params, version] = ParseParams(xml);
        for (const char* key : {"pattern", "fileName"}) {
            const auto param = params.find(key);
            if (param == params.end()) continue;
            std::string_view name = Trim(param->second);
            // A localised name keeps its shown text after the equals sign: "$$$/Set/Item=Bubbles"
            // gives "Bubbles". Without an equals sign the name counts as empty and the next key is
            // tried.
            if (name.starts_with("$$$/")) {
                const size_t shown = name.find('=');
                name = shown == std::string_view::npos ? std::string_view() : Trim(name.substr(shown + 1));
            }
            if (!name.empty()) return std::string(name);
        }
        return std::nullopt;
    } catch (const ZamoException&) {
        return std::nullopt;
    }
}

// Gathers what identifies the pattern file. Fields without a parameter stay empty, so a result can
// hold no hash and no name; only a configuration that fails to parse gives nothing.
std::optional<PatternResource> PatternGeneratorResource(std::string_view xml) {
    try {
        const auto [params, version] = ParseParams(xml);
        PatternResource resource;
        if (const auto md5 = params.find("md5sum"); md5 != params.end()) resource.Md5 = Trim(md5->second);
        // The older key is consulted only when "md5sum" is absent or blank.
        if (resource.Md5.empty())
            if (const auto md5 = params.find("md5"); md5 != params.end()) resource.Md5 = Trim(md5->second);
        if (const auto file = params.find("fileName"); file != params.end()) resource.FileName = Trim(file->second);
        return resource;
    } catch (const ZamoException&) {
        return std::nullopt;
    }
}

// Tiles the pattern over the output by mapping each output pixel back into the pattern and
// blending the four texels around that point. Both buffers hold four bytes per pixel with alpha
// last. The tests and parameter reads come before the first write, so a false result leaves the
// pixels untouched.
bool DrawPatternGenerator(std::string_view xml, std::span<const uint8_t> pattern, int32_t patternWidth,
                          int32_t patternHeight, int32_t width, int32_t height, std::span<uint8_t> pixels) {
    if (patternWidth <= 0 || patternHeight <= 0 || width < 0 || height < 0 ||
        pattern.size() < static_cast<size_t>(patternWidth) * static_cast<size_t>(patternHeight) * 4 ||
        pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    try {
        const auto [params, version] = ParseParams(xml);
        // An absent parameter takes the given default, while one that is present but not a finite
        // number fails the whole drawing.
        const auto number = [&, &params = params](const char* name, double otherwise) {
            const auto found = params.find(name);
            if (found == params.end()) return otherwise;
            const std::optional<double> value = KraText::ParseDouble(found->second);
            if (!value || !std::isfinite(*value)) Fail(std::string("Invalid KRA pattern parameter '") + name + "'");
            return *value;
        };
        const double sx = number("transform_scale_x", 1), sy = number("transform_scale_y", 1);
        const double turn = number("transform_rotation_z", 0) * std::numbers::pi / 180;
        // A turn about the x or y axis is accepted only when it amounts to full circles, such as 0
        // or 360 degrees, because the mapping below works in the plane.
        const auto whole = [](double degrees) { return std::fmod(degrees, 360.0) == 0; };
        // A scale too small to tell apart from none stretches no pattern.
        constexpr double Smallest = 1e-6;
        if (!(std::abs(sx) >= Smallest) || !(std::abs(sy) >= Smallest) || !whole(number("transform_rotation_x", 0)) ||
            !whole(number("transform_rotation_y", 0)) || number("transform_shear_x", 0) != 0 ||
            number("transform_shear_y", 0) != 0)
            return false;
        const double ox = number("transform_offset_x", 0), oy = number("transform_offset_y", 0);
        const double c = std::cos(turn), s = std::sin(turn);
        const int64_t pw = patternWidth, ph = patternHeight;
        // std::fmod keeps the sign of its first argument, so negative coordinates need the size
        // added: for a pattern 8 wide, -1 becomes 7.
        const auto wrap = [](double v, int64_t size) {
            const double m = std::fmod(v, static_cast<double>(size));
            return static_cast<int64_t>(m < 0 ? m + static_cast<double>(size) : m) % size;
        };
        const auto texel = [&](int64_t u, int64_t v) { return pattern.data() + (v * pw + u) * 4; };
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const double X = x - ox, Y = y - oy;
                // The inverse transform: offset taken off, rotation undone, then scale divided
                // out. At scale 2 and offset 10 without rotation, x = 15 gives u = 2.5, half-way
                // between texels 2 and 3.
                const double u = (c * X + s * Y) / sx, v = (c * Y - s * X) / sy;
                const double fu = u - std::floor(u), fv = v - std::floor(v);
                const int64_t u0 = wrap(std::floor(u), pw), v0 = wrap(std::floor(v), ph);
                // The right and lower neighbours wrap as well, so the blend crosses the pattern's
                // edge without a seam.
                const int64_t u1 = (u0 + 1) % pw, v1 = (v0 + 1) % ph;
                const uint8_t* corners[4] = {texel(u0, v0), texel(u1, v0), texel(u0, v1), texel(u1, v1)};
                // The four weights add up to 1, in the order of the corners above.
                const double weights[4] = {(1 - fu) * (1 - fv), fu * (1 - fv), (1 - fu) * fv, fu * fv};
                // Colours are blended weighted by their alpha.
                double sum[4] = {};
                for (size_t k = 0; k < 4; ++k) {
                    const double a = weights[k] * corners[k][3];
                    for (size_t ch = 0; ch < 3; ++ch) sum[ch] += a * corners[k][ch];
                    sum[3] += a;
                }
                uint8_t* out = pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4;
                // Dividing by the summed alpha restores the plain colour. An opaque red texel and
                // a fully transparent one at equal weight give red 255 with alpha 128. With no
                // alpha at all the colour is written as 0.
                for (size_t ch = 0; ch < 3; ++ch) out[ch] = sum[3] > 0 ? RoundByte(sum[ch] / sum[3]) : 0;
                out[3] = RoundByte(sum[3]);
            }
        return true;
    } catch (const ZamoException&) {
        return false;
    }
}

namespace {

// One stretch of a gradient. The three positions are fractions of the whole gradient, not of the
// segment, and the colours are red, green, blue and alpha in 0..1.
struct GradientSegment {
    double Start = 0, Middle = 0.5, End = 1;
    std::array<double, 4> From{}, To{};
};

// A length of the configuration in pixels: percent of the width or the
// height, or pixels.
double GeneratorLength(const std::map<std::string, std::string>& params, const std::string& name, int32_t width,
                       int32_t height) {
    const std::optional<double> value = KraText::ParseDouble(Required(params, name));
    if (!value || !std::isfinite(*value)) Fail("Invalid KRA gradient parameter '" + name + "'");
    const auto units = params.find(name + "_units");
    // Without a units parameter the number counts as pixels. With "percent_of_width", 25 on a
    // canvas 400 wide is 100 pixels.
    const std::string unit = units == params.end() ? "pixels" : units->second;
    if (unit == "percent_of_width") return *value * width / 100;
    if (unit == "percent_of_height") return *value * height / 100;
    if (unit == "pixels") return *value;
    Fail("Unsupported KRA gradient unit '" + unit + "'");
}

// Segments keep the order of the file, and SegmentColour depends on that order because it takes
// the first one whose end is not before t.
std::vector<GradientSegment> ParseSegments(std::string_view xml) {
    pugi::xml_document document;
    if (!document.load_buffer(xml.data(), xml.size())) Fail("Malformed KRA gradient");
    const pugi::xml_node gradient = document.child("gradient");
    if (std::string_view(gradient.attribute("type").value()) != "segment") Fail("Unsupported KRA gradient type");
    std::vector<GradientSegment> segments;
    for (const pugi::xml_node node : gradient.children("segment")) {
        // These attributes must be present and "0". pugixml gives an empty text for an absent
        // attribute, which fails here too.
        if (std::string_view(node.attribute("interpolation").value()) != "0" ||
            std::string_view(node.attribute("color-interpolation").value()) != "0" ||
            std::string_view(node.attribute("start-type").value()) != "0" ||
            std::string_view(node.attribute("end-type").value()) != "0")
            Fail("Unsupported KRA gradient segment");
        GradientSegment segment;
        segment.Start = ParseUnit(node.attribute("start-offset").value(), "gradient offset");
        segment.Middle = ParseUnit(node.attribute("middle-offset").value(), "gradient midpoint");
        segment.End = ParseUnit(node.attribute("end-offset").value(), "gradient offset");
        const auto colour = [&](const char* end, const char* alpha, std::array<double, 4>& into) {
            const pugi::xml_node rgb = node.child(end).child("RGB");
            if (!rgb) Fail("Unsupported KRA gradient colour");
            const char* names[3] = {"r", "g", "b"};
            for (size_t c = 0; c < 3; ++c) into[c] = ParseUnit(rgb.attribute(names[c]).value(), names[c]);
            into[3] = ParseUnit(node.attribute(alpha).value(), "gradient alpha");
        };
        colour("start", "start-alpha", segment.From);
        colour("end", "end-alpha", segment.To);
        segments.push_back(segment);
    }
    // SegmentColour takes the last segment as its fallback and so needs at least one.
    if (segments.empty()) Fail("Empty KRA gradient");
    return segments;
}

// The colour at t in 0..=1: the segment holding it, blended linearly on
// each side of its midpoint (half-way at the midpoint), its colours weighted
// by their alpha as Krita blends them.
std::array<double, 4> SegmentColour(const std::vector<GradientSegment>& segments, double t) {
    const GradientSegment* at = &segments.back();
    for (const GradientSegment& segment : segments)
        if (t <= segment.End) {
            at = &segment;
            break;
        }
    const double length = at->End - at->Start;
    double f = 0;
    // A segment of zero length keeps f at 0 and shows its start colour, which avoids dividing by
    // the length.
    if (length > 0) {
        const double local = std::clamp((t - at->Start) / length, 0.0, 1.0);
        // The midpoint is kept just inside the segment because both halves divide by their own
        // width. For a segment 0..1 with its midpoint at 0.25, t = 0.25 gives f = 0.5 and t =
        // 0.625 gives 0.75.
        const double middle = std::clamp((at->Middle - at->Start) / length, 1e-6, 1 - 1e-6);
        f = local <= middle ? 0.5 * local / middle : 0.5 + 0.5 * (local - middle) / (1 - middle);
    }
    std::array<double, 4> colour{};
    colour[3] = at->From[3] + (at->To[3] - at->From[3]) * f;
    // From opaque red to full transparency, the half-way colour has alpha 0.5 and red (1 - 0.5) /
    // 0.5 = 1, so the hue does not shift towards the hidden colour.
    for (size_t c = 0; c < 3; ++c)
        colour[c] =
            colour[3] > 0
                ? (at->From[c] * at->From[3] + (at->To[c] * at->To[3] - at->From[c] * at->From[3]) * f) / colour[3]
                : 0;
    return colour;
}

}  // namespace

// Draws a linear gradient by projecting each pixel onto the line from start to end, folding the
// position into 0..1 by the repeat mode and asking SegmentColour for the colour. Other shapes and
// repeat modes give false. Parameters are read before the pixel loop, so a failure writes nothing.
bool DrawGradientGenerator(std::string_view xml, int32_t width, int32_t height, std::span<uint8_t> pixels) {
    if (pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return false;
    try {
        const auto [params, version] = ParseParams(xml);
        if (Required(params, "shape") != "linear") return false;
        const std::string& repeat = Required(params, "repeat");
        if (repeat != "none" && repeat != "forwards" && repeat != "alternate") return false;
        const bool reverse = ParseBool(Required(params, "reverse"));
        const std::vector<GradientSegment> segments = ParseSegments(Required(params, "gradient"));
        const double x0 = GeneratorLength(params, "start_position_x", width, height);
        const double y0 = GeneratorLength(params, "start_position_y", width, height);
        double x1 = 0, y1 = 0;
        if (Required(params, "end_position_coordinate_system") == "polar") {
            const double angle = ParseFinite(params, "end_position_angle") * std::numbers::pi / 180;
            const double distance = GeneratorLength(params, "end_position_distance", width, height);
            // The sine is subtracted because rows count downwards: an angle of 90 degrees and a
            // distance of 100 put the end 100 rows above the start.
            x1 = x0 + distance * std::cos(angle), y1 = y0 - distance * std::sin(angle);
        } else {
            x1 = GeneratorLength(params, "end_position_x", width, height);
            y1 = GeneratorLength(params, "end_position_y", width, height);
            // Each axis can be relative to the start on its own, so this must follow the reading
            // of both start coordinates.
            if (Required(params, "end_position_x_positioning") == "relative") x1 += x0;
            if (Required(params, "end_position_y_positioning") == "relative") y1 += y0;
        }
        const double dx = x1 - x0, dy = y1 - y0, squared = dx * dx + dy * dy;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                // The position along the line: 0 at the start and 1 at the end. From (0,0) to
                // (200,0), x = 50 gives 0.25. When both ends coincide the position is 0.
                double t = squared > 0 ? ((x - x0) * dx + (y - y0) * dy) / squared : 0;
                if (repeat == "none") {
                    t = std::clamp(t, 0.0, 1.0);
                } else if (repeat == "forwards") {
                    // Repeats the ramp in the same direction on both sides of the start: 1.25
                    // becomes 0.25 and -0.25 becomes 0.75.
                    t = t > 0 ? t - std::floor(t) : 1 - (-t - std::floor(-t));
                } else {
                    // Mirrors every second ramp: 1.25 becomes 0.75, and the absolute value makes
                    // the part before the start a mirror image as well.
                    t = std::fmod(std::abs(t), 2.0);
                    if (t > 1) t = 2 - t;
                }
                // Reversal comes after folding, so it flips the colours within a ramp and leaves
                // the repeat pattern in place.
                const std::array<double, 4> colour = SegmentColour(segments, reverse ? 1 - t : t);
                uint8_t* out = pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4;
                for (size_t c = 0; c < 4; ++c) out[c] = RoundByte(colour[c] * 255);
            }
        return true;
    } catch (const ZamoException&) {
        return false;
    }
}

// The configuration version ParseAdjustment requires for a filter; -1 marks a filter it does not
// support. EncodeAdjustment writes the same numbers as literals, so they must be changed together.
int32_t ExpectedVersion(std::string_view filterName) {
    if (filterName == "perchannel" || filterName == "brightnesscontrast") return 1;
    if (filterName == "gradientmap") return 2;
    if (filterName == "hsvadjustment") return 0;
    return -1;
}

// Tells whether an adjustment fits a filter completely. Ask it before EncodeAdjustment, which does
// not test hue ranges, colorize or the legacy setting.
bool HasFilter(const Adjustment& a) {
    const auto full = [&] {
        return Table(a.LutR).size() == 256 && Table(a.LutG).size() == 256 && Table(a.LutB).size() == 256;
    };
    switch (a.Kind) {
        case AdjustmentKind::Curves:
        case AdjustmentKind::GradientMap: return full();
        case AdjustmentKind::HueSaturation:
            return a.HueRanges.empty() && !a.Colorize && a.Hue >= -180 && a.Hue <= 180 && a.Saturation >= -100 &&
                   a.Saturation <= 100 && a.Lightness >= -100 && a.Lightness <= 100;
        case AdjustmentKind::BrightnessContrast:
            return !a.UseLegacy && std::isfinite(a.Brightness) && std::isfinite(a.Contrast);
        default: return false;
    }
}

namespace {

// A curves filter's eight transfers: the composite, red, green and blue,
// then alpha and the virtual channels, left as they are.
Params ChannelCurves(const Lut& red, const Lut& green, const Lut& blue) {
    // ParseCurves accepts the four transfers after blue only as identities, and an identity in
    // first place leaves the channel curves unchanged when they are combined.
    const Lut identity = Identity();
    Params params = {{"nTransfers", "8"}};
    const Lut* curves[8] = {&identity, &red, &green, &blue, &identity, &identity, &identity, &identity};
    for (int i = 0; i < 8; ++i) params.emplace_back("curve" + std::to_string(i), CurveToString(*curves[i]));
    return params;
}

}  // namespace

// Gives the filter name, configuration version and XML for an adjustment, or throws when the kind
// or its values cannot be written.
KraAdjustmentConfig EncodeAdjustment(const Adjustment& a) {
    switch (a.Kind) {
        case AdjustmentKind::Curves:
            ValidateLuts(a, "KRA Curves");
            return {"perchannel", 1, ParamsXml(1, ChannelCurves(*a.LutR, *a.LutG, *a.LutB))};
        case AdjustmentKind::GradientMap: {
            ValidateLuts(a, "KRA Gradient Map");
            std::string gradient = "<gradient type=\"stop\" name=\"DURV\">";
            // One stop per level. Read back, each level falls on or within a rounding error of its
            // own stop, so ParseGradientMap restores the same bytes.
            for (size_t i = 0; i < 256; ++i)
                gradient += "<stop offset=\"" + Nine(i / 255.0) +
                            "\" bitdepth=\"U8\" alpha=\"1\" stoptype=\"0\"><RGB r=\"" + Nine((*a.LutR)[i] / 255.0) +
                            "\" g=\"" + Nine((*a.LutG)[i] / 255.0) + "\" b=\"" + Nine((*a.LutB)[i] / 255.0) +
                            "\"/></stop>";
            gradient += "</gradient>";
            return {"gradientmap", 2, ParamsXml(2, {{"gradientXML", gradient}, {"colorMode", "0"}})};
        }
        case AdjustmentKind::HueSaturation:
            if (a.Hue < -180 || a.Hue > 180 || a.Saturation < -100 || a.Saturation > 100 || a.Lightness < -100 ||
                a.Lightness > 100)
                Fail("KRA Hue/Saturation values must be hue -180..=180 and saturation/lightness -100..=100");
            // The type and colorize values are the ones ParseHueSaturation insists on.
            return {"hsvadjustment", 0,
                    ParamsXml(0, {{"h", std::to_string(a.Hue)},
                                  {"s", std::to_string(a.Saturation)},
                                  {"v", std::to_string(a.Lightness)},
                                  {"type", "1"},
                                  {"colorize", "false"},
                                  {"compatibilityMode", "false"}})};
        case AdjustmentKind::Vibrance:
        case AdjustmentKind::ColorBalance:
        case AdjustmentKind::ChannelMixer:
        case AdjustmentKind::SelectiveColor:
            Fail("KRA adjustment layers cannot hold vibrance, colour balance, channel mixer or selective colour");
        case AdjustmentKind::BlackWhite: Fail("KRA adjustment layers cannot hold black & white");
        default: {
            if (!std::isfinite(a.Brightness) || !std::isfinite(a.Contrast))
                Fail("KRA Brightness/Contrast values must be finite");
            // Krita has no brightness/contrast filter of its own: the curve
            // the compositor draws it with is the colour channels' curve,
            // with the settings beside it for this system to read back.
            const std::array<uint8_t, 256> drawn = PreparedAdjustment::BrightnessContrastLut(a.Brightness, a.Contrast);
            const Lut lut(drawn.begin(), drawn.end());
            Params params = ChannelCurves(lut, lut, lut);
            // The presence of this name makes ParseAdjustment read the scalars; both must be
            // written, or ParseBrightnessContrast looks for a "transfer" parameter instead.
            params.emplace_back("durvBrightness", FormatFloat(a.Brightness));
            params.emplace_back("durvContrast", FormatFloat(a.Contrast));
            return {"perchannel", 1, ParamsXml(1, params)};
        }
    }
}

// Checks the filter name and version before handing the parameters to a parser, so the parsers can
// rely on the layout of that version.
Adjustment ParseAdjustment(std::string_view filterName, std::string_view xml) {
    const auto [params, version] = ParseParams(xml);
    const int32_t expected = ExpectedVersion(filterName);
    if (expected < 0) Fail("Unsupported KRA adjustment filter '" + std::string(filterName) + "'");
    if (version != expected)
        Fail("Unsupported KRA " + std::string(filterName) + " filter configuration version " + std::to_string(version) +
             " (expected " + std::to_string(expected) + ")");
    // Two kinds share this filter name. With stored settings the result is brightness and
    // contrast, and the curves beside them are not read; without them the curves are the
    // adjustment.
    if (filterName == "perchannel")
        return params.contains("durvBrightness") ? ParseBrightnessContrast(params) : ParseCurves(params);
    if (filterName == "gradientmap") return ParseGradientMap(params);
    if (filterName == "hsvadjustment") return ParseHueSaturation(params);
    // Only "brightnesscontrast" is left at this point, since ExpectedVersion refused unknown names
    // above.
    return ParseBrightnessContrast(params);
}

}  // namespace zamo::kra::KraAdjustments
