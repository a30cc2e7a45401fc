/*
 * Turns the text of a CSS filter list into a chain of filter primitives, and measures how far such
 * a chain spreads paint. TryParse walks the text one function at a time, cuts out the name and the
 * argument text, and hands both to Function, which builds one primitive. An empty optional from a
 * helper travels straight back up, so one bad argument discards the whole list, not just its own
 * function. The order of the primitives is the order of the functions in the text. No state is
 * kept between calls.
 */
#include "svg/SvgFilterFunctions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "svg/SvgNumbers.h"
#include "svg/SvgValueParsers.h"

namespace zamo::svg::SvgFilterFunctions {

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Splits on white space, keeping parenthesised groups (rgb(0, 0, 255))
// whole.
std::vector<std::string_view> Tokens(std::string_view text) {
    // The tokens are views into the argument text and live only as long as it does. "4 4 rgb(0, 0,
    // 255)" gives three tokens, because white space inside parentheses does not end one.
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i])) ++i;
        if (i >= text.size()) break;
        const size_t start = i;
        int depth = 0;
        while (i < text.size() && (depth > 0 || !IsSpace(text[i]))) {
            if (text[i] == '(') ++depth;
            if (text[i] == ')') --depth;
            ++i;
        }
        out.push_back(text.substr(start, i - start));
    }
    return out;
}

// A number followed by a unit (possibly empty).
bool SplitUnit(std::string_view token, float& value, std::string_view& unit) {
    // The scan takes the longest run that can belong to a number, and TryParse then decides
    // whether it is one. In "2em" the e is followed by m, so the value is 2 and the unit "em"; in
    // "2e3px" it is followed by a digit, so the value is 2000 and the unit "px".
    size_t end = 0;
    while (end < token.size() && (std::isdigit(static_cast<unsigned char>(token[end])) || token[end] == '.' ||
                                  token[end] == '-' || token[end] == '+' || token[end] == 'e' || token[end] == 'E')) {
        // An exponent needs a digit after it; "1em" is one and a unit.
        if ((token[end] == 'e' || token[end] == 'E') &&
            !(end + 1 < token.size() && (std::isdigit(static_cast<unsigned char>(token[end + 1])) ||
                                         token[end + 1] == '-' || token[end + 1] == '+')))
            break;
        ++end;
    }
    if (end == 0 || !SvgNumbers::TryParse(token.substr(0, end), value)) return false;
    unit = token.substr(end);
    return true;
}

// An amount: a number, or a percentage as a fraction; never negative.
std::optional<float> Amount(std::string_view token) {
    float v = 0;
    std::string_view unit;
    // The sign is tested before the unit, so "-50%" is refused just like "-0.5". "50%" gives 0.5,
    // and a unit such as px gives nothing.
    if (!SplitUnit(token, v, unit) || v < 0) return std::nullopt;
    if (unit.empty()) return v;
    if (unit == "%") return v / 100;
    return std::nullopt;
}

// A length in user units: plain, px, an absolute unit at 96 per inch, or
// em and ex of the element's font size.
std::optional<float> Length(std::string_view token, float emSize) {
    float v = 0;
    std::string_view unit;
    // Negative lengths pass, since shadow offsets may be negative; callers that need a blur radius
    // check the sign themselves. As an example, "12pt" is 12 * 96 / 72 = 16 user units.
    if (!SplitUnit(token, v, unit)) return std::nullopt;
    if (unit.empty() || unit == "px") return v;
    if (unit == "em") return v * emSize;
    if (unit == "ex") return v * emSize / 2;
    if (unit == "in") return v * 96;
    if (unit == "cm") return v * 96 / 2.54f;
    if (unit == "mm") return v * 96 / 25.4f;
    if (unit == "pt") return v * 96 / 72;
    if (unit == "pc") return v * 16;
    return std::nullopt;
}

// An angle in degrees; a bare number only when it is 0.
std::optional<float> Angle(std::string_view token) {
    float v = 0;
    bool bare = false;
    if (!SvgNumbers::TryParseAngle(token, v, &bare) || (bare && v != 0)) return std::nullopt;
    return v;
}

// The 20 values are four rows of five, for red, green, blue and alpha out; the columns are the
// four channels in, then a constant. Entry (row, column) is thus m[row * 5 + column].
SvgFilterPrimitive Matrix(const float (&m)[20]) {
    SvgFilterPrimitive p;
    p.Kind = SvgFilterPrimitiveKind::ColorMatrix;
    p.ColorMatrixType = "matrix";
    p.ColorMatrixValues = MakeList(std::vector<float>(std::begin(m), std::end(m)));
    return p;
}

// A colour matrix of one of the types that take one value.
SvgFilterPrimitive TypedMatrix(const char* type, float value) {
    SvgFilterPrimitive p;
    p.Kind = SvgFilterPrimitiveKind::ColorMatrix;
    p.ColorMatrixType = type;
    p.ColorMatrixValues = MakeList(std::vector<float>{value});
    return p;
}

// Scales red, green and blue by `slope` and adds `intercept`.
SvgFilterPrimitive Linear(float slope, float intercept) {
    // The last row is 0 0 0 1 0, which leaves alpha as it was.
    const float m[20] = {slope, 0, 0,     0, intercept, 0, slope, 0, 0, intercept,
                         0,     0, slope, 0, intercept, 0, 0,     0, 1, 0};
    return Matrix(m);
}

// Alpha is left out of the text, so the caller has to carry it separately, as DropShadow does
// through FloodOpacity.
std::string ColorText(const Rgba& c) {
    return "rgb(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + ")";
}

// Reads two or three lengths and at most one colour, the lengths being x offset, y offset and
// optional blur deviation.
std::optional<SvgFilterPrimitive> DropShadow(const std::vector<std::string_view>& args, const Rgba& currentColor,
                                             float emSize) {
    // The lengths come together, with the colour before or after them.
    std::vector<float> lengths;
    std::optional<Rgba> color;
    bool colorLast = false;
    for (const std::string_view arg : args) {
        if (const auto l = Length(arg, emSize)) {
            // A length after a colour that itself followed lengths splits the group: "4 4 blue 2"
            // is refused, while "blue 4 4 2" is fine because colorLast stays false there.
            if (colorLast) return std::nullopt;
            lengths.push_back(*l);
            continue;
        }
        if (color) return std::nullopt;
        colorLast = !lengths.empty();
        if (AsciiEqualsIgnoreCase(arg, "currentColor")) {
            color = currentColor;
        } else if (const ColorPtr parsed = SvgColorParser::Parse(arg)) {
            color = *parsed;
        } else if (AsciiEqualsIgnoreCase(arg, "transparent")) {
            // Alpha 0 becomes a flood opacity of 0 below, so the shadow stays in the chain but
            // paints nothing.
            color = Rgba{0, 0, 0, 0};
        } else {
            return std::nullopt;
        }
    }
    if (lengths.size() != 2 && lengths.size() != 3) return std::nullopt;
    // Only the blur deviation must not be negative; the offsets may point either way.
    if (lengths.size() == 3 && lengths[2] < 0) return std::nullopt;
    const Rgba c = color.value_or(currentColor);
    SvgFilterPrimitive p;
    p.Kind = SvgFilterPrimitiveKind::DropShadow;
    p.Dx = lengths[0];
    p.Dy = lengths[1];
    p.StdDeviationX = lengths.size() == 3 ? lengths[2] : 0.0f;
    p.FloodColor = ColorText(c);
    p.FloodOpacity = static_cast<float>(c[3]) / 255;
    return p;
}

// Builds the primitive for one function. Names are compared exactly, so "Blur" is not recognised.
std::optional<SvgFilterPrimitive> Function(std::string_view name, std::string_view argText, const Rgba& currentColor,
                                           float emSize) {
    const auto args = Tokens(argText);
    if (name == "drop-shadow") return DropShadow(args, currentColor, emSize);
    // The functions below take one argument at most; drop-shadow, which takes several, has already
    // returned.
    if (args.size() > 1) return std::nullopt;
    // A missing argument is valid and selects a default: 0 for blur and hue-rotate, 1 for the
    // functions that take an amount.
    const std::optional<std::string_view> arg = args.empty() ? std::nullopt : std::optional(args[0]);
    if (name == "blur") {
        const auto s = arg ? Length(*arg, emSize) : std::optional(0.0f);
        if (!s || *s < 0) return std::nullopt;
        SvgFilterPrimitive p;
        p.Kind = SvgFilterPrimitiveKind::GaussianBlur;
        p.StdDeviationX = *s;
        return p;
    }
    if (name == "hue-rotate") {
        const auto a = arg ? Angle(*arg) : std::optional(0.0f);
        if (!a) return std::nullopt;
        return TypedMatrix("hueRotate", *a);
    }
    const auto amount = arg ? Amount(*arg) : std::optional(1.0f);
    if (!amount) return std::nullopt;
    // Grayscale, sepia, invert and opacity stop at 1, so they use `clamped`. Saturate, brightness
    // and contrast may go beyond 1 and use `a`.
    const float a = *amount, clamped = a > 1 ? 1.0f : a;
    // At amount 1 the full matrix, at 0 the identity, in between a mix.
    const auto toward = [&](const float(&full)[9]) {
        // k is the share of the identity. For grayscale(50%) k is 0.5, so the first entry is
        // 0.2126 + (1 - 0.2126) * 0.5 = 0.6063 and the second 0.7152 - 0.7152 * 0.5 = 0.3576.
        const float k = 1 - clamped;
        float m[20] = {};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m[r * 5 + c] = full[r * 3 + c] + ((r == c ? 1.0f : 0.0f) - full[r * 3 + c]) * k;
        m[18] = 1;
        return Matrix(m);
    };
    if (name == "grayscale")
        return toward({0.2126f, 0.7152f, 0.0722f, 0.2126f, 0.7152f, 0.0722f, 0.2126f, 0.7152f, 0.0722f});
    if (name == "sepia") return toward({0.393f, 0.769f, 0.189f, 0.349f, 0.686f, 0.168f, 0.272f, 0.534f, 0.131f});
    if (name == "saturate") return TypedMatrix("saturate", a);
    // invert(1) gives slope -1 and intercept 1, that is 1 - x; invert(0.5) gives slope 0 and
    // intercept 0.5, a flat mid grey.
    if (name == "invert") return Linear(1 - 2 * clamped, clamped);
    if (name == "brightness") return Linear(a, 0);
    // The intercept keeps 0.5 fixed: contrast(2) has slope 2 and intercept -0.5, and 2 * 0.5 - 0.5
    // = 0.5.
    if (name == "contrast") return Linear(a, 0.5f - 0.5f * a);
    if (name == "opacity") {
        const float m[20] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, clamped, 0};
        return Matrix(m);
    }
    return std::nullopt;
}

}  // namespace

std::optional<SvgFilterDefinition> TryParse(std::string_view text, const Rgba& currentColor, float emSize) {
    std::vector<SvgFilterPrimitive> primitives;
    size_t i = 0;
    while (true) {
        while (i < text.size() && IsSpace(text[i])) ++i;
        if (i >= text.size()) break;
        const size_t start = i;
        while (i < text.size() && (std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '-')) ++i;
        const std::string_view name = text.substr(start, i - start);
        // The parenthesis must follow the name directly. A bare word such as "none" and any url()
        // reference fail here, so the caller gets nothing for them.
        if (name.empty() || i >= text.size() || text[i] != '(' || name == "url") return std::nullopt;
        // A colour function inside drop-shadow() closes before the function.
        size_t end = i + 1;
        int depth = 1;
        while (end < text.size() && depth > 0) {
            if (text[end] == '(') ++depth;
            if (text[end] == ')') --depth;
            ++end;
        }
        if (depth != 0) return std::nullopt;
        // `end` is one past the closing parenthesis, hence the 2 taken off. In "blur(2)" i is 4
        // and end is 7, which leaves one character, "2".
        auto primitive = Function(name, text.substr(i + 1, end - i - 2), currentColor, emSize);
        if (!primitive) return std::nullopt;
        // Filter functions mix colours as the page does, in sRGB.
        primitive->LinearRgb = false;
        primitives.push_back(std::move(*primitive));
        i = end;
    }
    if (primitives.empty()) return std::nullopt;
    SvgFilterDefinition d;
    // Starting at -10 with a size of 120 leaves a margin of 10 percent on each side.
    d.Region = {{-10, true}, {-10, true}, {120, true}, {120, true}};
    d.Primitives = MakeList(std::move(primitives));
    return d;
}

// The reaches add up because each primitive works on the output of the one before. For blur(2)
// drop-shadow(4 4 2 blue) that is 3 * 2 = 6 plus 3 * 2 + 4 = 10, so 16. The definition must have a
// primitive list, as it is dereferenced unchecked.
float Reach(const SvgFilterDefinition& definition) {
    float reach = 0;
    for (const auto& p : *definition.Primitives) {
        const float sigma = std::max(p.StdDeviationX.value_or(0.0f), p.StdDeviationY.value_or(0.0f));
        const float r = 3 * (std::isfinite(sigma) ? sigma : 0.0f) + std::max(std::fabs(p.Dx), std::fabs(p.Dy));
        // An infinite or NaN offset is left out, so that it cannot spoil the whole sum.
        if (std::isfinite(r)) reach += r;
    }
    return reach;
}

}  // namespace zamo::svg::SvgFilterFunctions
