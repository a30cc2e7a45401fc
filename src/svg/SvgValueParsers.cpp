/*
 * Turns the text of SVG colour and transform attributes into colour and matrix values, and reports
 * what it could not read as notes rather than errors. The colour parser tells the notations apart
 * by their first characters and hands each to its own function; a null colour means that nothing
 * is painted. The transform parser walks a list of functions, builds one matrix for each and
 * multiplies them in text order. Both keep no state between calls, and the notes list may be null
 * throughout.
 */
#include "svg/SvgValueParsers.h"

#include <algorithm>
#include <cmath>

#include "core/Unicode.h"
#include "svg/RawSvg.h"
#include "svg/SvgNumbers.h"

namespace zamo::svg {

// Folds only A to Z, independent of the locale; bytes of non-ASCII characters must match exactly.
bool AsciiEqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The size test comes first, so a text shorter than the prefix is simply no match.
bool AsciiStartsWithIgnoreCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && AsciiEqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

// Works byte by byte and leaves the bytes of multi-byte UTF-8 characters as they are.
std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

namespace SvgColorParser {

namespace {

// Holds no alpha, as named colours are opaque; "transparent" is handled by Parse before the table
// is searched.
struct NamedColor {
    const char* name;
    uint8_t r, g, b;
};

// The 148 named colours of CSS Color Module level 4; a name outside a
// smaller table made shapes vanish.
constexpr NamedColor kNamed[] = {
    {"aliceblue", 240, 248, 255},
    {"antiquewhite", 250, 235, 215},
    {"aqua", 0, 255, 255},
    {"aquamarine", 127, 255, 212},
    {"azure", 240, 255, 255},
    {"beige", 245, 245, 220},
    {"bisque", 255, 228, 196},
    {"black", 0, 0, 0},
    {"blanchedalmond", 255, 235, 205},
    {"blue", 0, 0, 255},
    {"blueviolet", 138, 43, 226},
    {"brown", 165, 42, 42},
    {"burlywood", 222, 184, 135},
    {"cadetblue", 95, 158, 160},
    {"chartreuse", 127, 255, 0},
    {"chocolate", 210, 105, 30},
    {"coral", 255, 127, 80},
    {"cornflowerblue", 100, 149, 237},
    {"cornsilk", 255, 248, 220},
    {"crimson", 220, 20, 60},
    {"cyan", 0, 255, 255},
    {"darkblue", 0, 0, 139},
    {"darkcyan", 0, 139, 139},
    {"darkgoldenrod", 184, 134, 11},
    {"darkgray", 169, 169, 169},
    {"darkgreen", 0, 100, 0},
    {"darkgrey", 169, 169, 169},
    {"darkkhaki", 189, 183, 107},
    {"darkmagenta", 139, 0, 139},
    {"darkolivegreen", 85, 107, 47},
    {"darkorange", 255, 140, 0},
    {"darkorchid", 153, 50, 204},
    {"darkred", 139, 0, 0},
    {"darksalmon", 233, 150, 122},
    {"darkseagreen", 143, 188, 143},
    {"darkslateblue", 72, 61, 139},
    {"darkslategray", 47, 79, 79},
    {"darkslategrey", 47, 79, 79},
    {"darkturquoise", 0, 206, 209},
    {"darkviolet", 148, 0, 211},
    {"deeppink", 255, 20, 147},
    {"deepskyblue", 0, 191, 255},
    {"dimgray", 105, 105, 105},
    {"dimgrey", 105, 105, 105},
    {"dodgerblue", 30, 144, 255},
    {"firebrick", 178, 34, 34},
    {"floralwhite", 255, 250, 240},
    {"forestgreen", 34, 139, 34},
    {"fuchsia", 255, 0, 255},
    {"gainsboro", 220, 220, 220},
    {"ghostwhite", 248, 248, 255},
    {"gold", 255, 215, 0},
    {"goldenrod", 218, 165, 32},
    {"gray", 128, 128, 128},
    {"green", 0, 128, 0},
    {"greenyellow", 173, 255, 47},
    {"grey", 128, 128, 128},
    {"honeydew", 240, 255, 240},
    {"hotpink", 255, 105, 180},
    {"indianred", 205, 92, 92},
    {"indigo", 75, 0, 130},
    {"ivory", 255, 255, 240},
    {"khaki", 240, 230, 140},
    {"lavender", 230, 230, 250},
    {"lavenderblush", 255, 240, 245},
    {"lawngreen", 124, 252, 0},
    {"lemonchiffon", 255, 250, 205},
    {"lightblue", 173, 216, 230},
    {"lightcoral", 240, 128, 128},
    {"lightcyan", 224, 255, 255},
    {"lightgoldenrodyellow", 250, 250, 210},
    {"lightgray", 211, 211, 211},
    {"lightgreen", 144, 238, 144},
    {"lightgrey", 211, 211, 211},
    {"lightpink", 255, 182, 193},
    {"lightsalmon", 255, 160, 122},
    {"lightseagreen", 32, 178, 170},
    {"lightskyblue", 135, 206, 250},
    {"lightslategray", 119, 136, 153},
    {"lightslategrey", 119, 136, 153},
    {"lightsteelblue", 176, 196, 222},
    {"lightyellow", 255, 255, 224},
    {"lime", 0, 255, 0},
    {"limegreen", 50, 205, 50},
    {"linen", 250, 240, 230},
    {"magenta", 255, 0, 255},
    {"maroon", 128, 0, 0},
    {"mediumaquamarine", 102, 205, 170},
    {"mediumblue", 0, 0, 205},
    {"mediumorchid", 186, 85, 211},
    {"mediumpurple", 147, 112, 219},
    {"mediumseagreen", 60, 179, 113},
    {"mediumslateblue", 123, 104, 238},
    {"mediumspringgreen", 0, 250, 154},
    {"mediumturquoise", 72, 209, 204},
    {"mediumvioletred", 199, 21, 133},
    {"midnightblue", 25, 25, 112},
    {"mintcream", 245, 255, 250},
    {"mistyrose", 255, 228, 225},
    {"moccasin", 255, 228, 181},
    {"navajowhite", 255, 222, 173},
    {"navy", 0, 0, 128},
    {"oldlace", 253, 245, 230},
    {"olive", 128, 128, 0},
    {"olivedrab", 107, 142, 35},
    {"orange", 255, 165, 0},
    {"orangered", 255, 69, 0},
    {"orchid", 218, 112, 214},
    {"palegoldenrod", 238, 232, 170},
    {"palegreen", 152, 251, 152},
    {"paleturquoise", 175, 238, 238},
    {"palevioletred", 219, 112, 147},
    {"papayawhip", 255, 239, 213},
    {"peachpuff", 255, 218, 185},
    {"peru", 205, 133, 63},
    {"pink", 255, 192, 203},
    {"plum", 221, 160, 221},
    {"powderblue", 176, 224, 230},
    {"purple", 128, 0, 128},
    {"rebeccapurple", 102, 51, 153},
    {"red", 255, 0, 0},
    {"rosybrown", 188, 143, 143},
    {"royalblue", 65, 105, 225},
    {"saddlebrown", 139, 69, 19},
    {"salmon", 250, 128, 114},
    {"sandybrown", 244, 164, 96},
    {"seagreen", 46, 139, 87},
    {"seashell", 255, 245, 238},
    {"sienna", 160, 82, 45},
    {"silver", 192, 192, 192},
    {"skyblue", 135, 206, 235},
    {"slateblue", 106, 90, 205},
    {"slategray", 112, 128, 144},
    {"slategrey", 112, 128, 144},
    {"snow", 255, 250, 250},
    {"springgreen", 0, 255, 127},
    {"steelblue", 70, 130, 180},
    {"tan", 210, 180, 140},
    {"teal", 0, 128, 128},
    {"thistle", 216, 191, 216},
    {"tomato", 255, 99, 71},
    {"turquoise", 64, 224, 208},
    {"violet", 238, 130, 238},
    {"wheat", 245, 222, 179},
    {"white", 255, 255, 255},
    {"whitesmoke", 245, 245, 245},
    {"yellow", 255, 255, 0},
    {"yellowgreen", 154, 205, 50},
};

// Lets the parsers report without testing for a null list at each place.
void Note(Notes* notes, std::string text) {
    if (notes) notes->push_back(std::move(text));
}

// Returns -1 for anything that is no hex digit, which ParseHex uses to validate before it
// converts.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Expects the leading '#' that Parse has already seen. Length and digits are checked before any
// conversion, so a single bad character rejects the whole colour.
ColorPtr ParseHex(std::string_view value, Notes* notes) {
    const std::string_view digits = value.substr(1);
    const size_t n = digits.size();
    bool ok = n == 3 || n == 4 || n == 6 || n == 8;
    for (char c : digits) ok = ok && HexDigit(c) >= 0;
    if (!ok) {
        Note(notes, "Malformed hex colour '" + std::string(value) + "'");
        return nullptr;
    }
    // Alpha starts out opaque and is overwritten only by the forms with four or eight digits.
    uint8_t bytes[4] = {0, 0, 0, 255};
    const bool shortForm = n <= 4;
    const size_t count = shortForm ? n : n / 2;
    for (size_t i = 0; i < count; ++i) {
        // Multiplying by 17 doubles a short digit: 8 becomes 136, which is 0x88. So "#f80" gives
        // 255, 136, 0, the same as "#ff8800".
        const int v = shortForm ? HexDigit(digits[i]) * 17 : HexDigit(digits[2 * i]) * 16 + HexDigit(digits[2 * i + 1]);
        bytes[i] = static_cast<uint8_t>(v);
    }
    return MakeColor(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// Clamps before the cast, because converting a float outside the range of the byte is undefined.
// The negated comparison also sends NaN to 0. Halves go to the even neighbour in the default
// rounding mode: 127.5 gives 128, 126.5 gives 126.
uint8_t RoundToByte(float v) {
    const float r = std::nearbyint(v);
    if (!(r > 0)) return 0;
    return r >= 255 ? 255 : static_cast<uint8_t>(r);
}

// Only percentages use scale: with 255, "50%" is 127.5 and becomes 128. A plain number is taken as
// a byte value already. An unreadable component counts as 0 with a note, so the rest of the colour
// survives.
uint8_t ParseComponent(std::string_view piece, Notes* notes, float scale) {
    float v = 0;
    if (!piece.empty() && piece.back() == '%') {
        if (!SvgNumbers::TryParse(piece.substr(0, piece.size() - 1), v)) {
            Note(notes, "Malformed percentage component '" + std::string(piece) + "'");
            return 0;
        }
        return RoundToByte(v / 100.0f * scale);
    }
    if (!SvgNumbers::TryParse(piece, v)) {
        Note(notes, "Malformed colour component '" + std::string(piece) + "'");
        return 0;
    }
    return RoundToByte(v);
}

// A plain number is a fraction here, unlike in ParseComponent: 0.5 becomes 128. If it can't be
// read, the colour stays opaque, so that the shape remains visible.
uint8_t ParseAlpha(std::string_view piece, Notes* notes) {
    if (!piece.empty() && piece.back() == '%') return ParseComponent(piece, notes, 255);
    float v = 0;
    if (!SvgNumbers::TryParse(piece, v)) {
        Note(notes, "Malformed alpha component '" + std::string(piece) + "'");
        return 255;
    }
    return RoundToByte(v * 255.0f);
}

// The arguments of a colour function, split at ',', ' ' and '/'; false
// (with its note) when the function is malformed or short.
bool SplitFunction(std::string_view value, Notes* notes, std::vector<std::string_view>& pieces) {
    // The pieces are views into value, so the text must outlive them.
    const size_t open = value.find('(');
    const size_t close = value.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        Note(notes, "Malformed colour function '" + std::string(value) + "'");
        return false;
    }
    const std::string_view args = value.substr(open + 1, close - open - 1);
    size_t start = 0;
    // Runs one step past the end so that the last argument is stored as well.
    for (size_t i = 0; i <= args.size(); ++i) {
        if (i == args.size() || args[i] == ',' || args[i] == ' ' || args[i] == '/') {
            // Neighbouring separators yield no empty pieces: "1, 2 / 3" splits into three.
            if (i > start) pieces.push_back(args.substr(start, i - start));
            start = i + 1;
        }
    }
    // Callers index the first three pieces without further checks; a fourth is the alpha, and
    // later ones are ignored.
    if (pieces.size() < 3) {
        Note(notes, "Colour function '" + std::string(value) + "' requires three components");
        return false;
    }
    return true;
}

// Serves rgb() and rgba() alike, since the number of pieces and not the name decides whether there
// is an alpha.
ColorPtr ParseRgbFunction(std::string_view value, Notes* notes) {
    std::vector<std::string_view> pieces;
    if (!SplitFunction(value, notes, pieces)) return nullptr;
    // The comma form takes numbers or percentages for all three colours,
    // never a mix.
    const auto percent = [&](size_t i) { return !pieces[i].empty() && pieces[i].back() == '%'; };
    // "rgb(100%, 0, 0)" is rejected, while "rgb(100% 0 0)" passes because it has no comma. The
    // alpha may differ in kind from the colours in either form.
    if (value.find(',') != std::string_view::npos && (percent(0) != percent(1) || percent(1) != percent(2))) {
        Note(notes, "Colour function '" + std::string(value) + "' mixes numbers and percentages");
        return nullptr;
    }
    const uint8_t r = ParseComponent(pieces[0], notes, 255);
    const uint8_t g = ParseComponent(pieces[1], notes, 255);
    const uint8_t b = ParseComponent(pieces[2], notes, 255);
    const uint8_t a = pieces.size() > 3 ? ParseAlpha(pieces[3], notes) : 255;
    return MakeColor(r, g, b, a);
}

// A number with an optional unit suffix; 0 with a note when unreadable.
float ParseHslNumber(std::string_view piece, std::string_view suffix, Notes* notes) {
    // The suffix is optional and compared without case. A piece consisting of the suffix alone is
    // not stripped, so the number parser sees it whole.
    std::string_view t = piece;
    if (!suffix.empty() && t.size() > suffix.size() &&
        AsciiEqualsIgnoreCase(t.substr(t.size() - suffix.size()), suffix))
        t.remove_suffix(suffix.size());
    float v = 0;
    if (!SvgNumbers::TryParse(t, v)) {
        Note(notes, "Malformed colour component '" + std::string(piece) + "'");
        return 0;
    }
    return v;
}

// hsl() and hsla(): hue in degrees, saturation and lightness in percent.
ColorPtr ParseHslFunction(std::string_view value, Notes* notes) {
    std::vector<std::string_view> pieces;
    if (!SplitFunction(value, notes, pieces)) return nullptr;
    float h = ParseHslNumber(pieces[0], "deg", notes);
    const float sat = std::clamp(ParseHslNumber(pieces[1], "%", notes) / 100.0f, 0.0f, 1.0f);
    const float light = std::clamp(ParseHslNumber(pieces[2], "%", notes) / 100.0f, 0.0f, 1.0f);
    // fmod keeps the sign of its input, so a negative hue needs one more turn: -30 becomes 330,
    // while 390 becomes 30.
    h = std::fmod(h, 360.0f);
    if (h < 0) h += 360.0f;
    // c is the spread between the strongest and weakest channel, x the value of the middle
    // channel, and m the amount added to all three to reach the lightness. For hsl(30, 100%, 50%)
    // c is 1, x is 0.5 and m is 0, which gives 255, 128, 0.
    const float c = (1 - std::fabs(2 * light - 1)) * sat;
    const float x = c * (1 - std::fabs(std::fmod(h / 60.0f, 2.0f) - 1));
    const float m = light - c / 2;
    float r = 0, g = 0, b = 0;
    // Each sector of 60 degrees has its own strongest and middle channel; the third stays 0 until
    // m is added.
    switch (static_cast<int>(h / 60.0f)) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        // Covers sector 5, and also 6, which arises when a tiny negative hue plus 360 rounds to
        // 360; x is 0 there, so the result is still red.
        default: r = c, b = x; break;
    }
    const uint8_t a = pieces.size() > 3 ? ParseAlpha(pieces[3], notes) : 255;
    return MakeColor(RoundToByte((r + m) * 255), RoundToByte((g + m) * 255), RoundToByte((b + m) * 255), a);
}

}  // namespace

// Null stands both for a paint that is absent on purpose and for one that could not be read. Only
// the latter leaves a note; empty text, "none" and "transparent" are silent.
ColorPtr Parse(std::string_view raw, Notes* notes) {
    const std::string_view value = SvgTrim(raw);
    if (value.empty()) return nullptr;
    if (AsciiEqualsIgnoreCase(value, "none") || AsciiEqualsIgnoreCase(value, "transparent")) return nullptr;
    // Anything after the url(), such as a fallback colour, is not looked at.
    if (AsciiStartsWithIgnoreCase(value, "url(")) {
        Note(notes, "Paint '" + std::string(value) + "' requires a paint server and was treated as none");
        return nullptr;
    }
    // The current colour depends on the element, which this function does not know, so a caller
    // that wants it has to substitute it beforehand.
    if (AsciiEqualsIgnoreCase(value, "currentColor")) {
        Note(notes, "currentColor is not resolved by the parser and was treated as none");
        return nullptr;
    }
    if (value[0] == '#') return ParseHex(value, notes);
    // The prefix alone selects the function, so "rgba" and "hsla" come this way too. No name in
    // the table starts with either prefix, hence testing them before the table hides none.
    if (value.size() >= 3 && AsciiStartsWithIgnoreCase(value, "rgb")) return ParseRgbFunction(value, notes);
    if (value.size() >= 3 && AsciiStartsWithIgnoreCase(value, "hsl")) return ParseHslFunction(value, notes);
    for (const auto& named : kNamed)
        if (AsciiEqualsIgnoreCase(value, named.name)) return MakeColor(named.r, named.g, named.b);
    Note(notes, "Unsupported colour '" + std::string(value) + "'");
    return nullptr;
}

}  // namespace SvgColorParser

namespace SvgTransformParser {

namespace {

// Commas count as white space, both between the functions of a list and between the numbers of one
// function.
bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::vector<float> ParseNumbers(std::string_view args) { return SvgNumbers::ReadList(args, IsSeparator); }

// Writes m only on success, so the caller must test the result before using it. Function names are
// case-sensitive, and surplus numbers are ignored.
bool TryBuild(std::string_view name, std::string_view args, Notes* notes, SvgMatrix& m) {
    const std::vector<float> p = ParseNumbers(args);
    auto fail = [&](const char* note) {
        if (notes) notes->push_back(note);
        return false;
    };
    // The text gives angles in degrees, the matrix helpers take radians.
    constexpr float degree = 3.1415927f / 180.0f;
    if (name == "matrix") {
        if (p.size() < 6) return fail("matrix() requires six values");
        // The values keep the order of the text; the last two are the translation, as in the
        // translate case below.
        m = {p[0], p[1], p[2], p[3], p[4], p[5]};
    } else if (name == "translate") {
        if (p.empty()) return fail("translate() requires at least one value");
        // A missing second value means no vertical shift.
        m = {1, 0, 0, 1, p[0], p.size() > 1 ? p[1] : 0.0f};
    } else if (name == "scale") {
        if (p.empty()) return fail("scale() requires at least one value");
        // A single value scales both axes alike, so "scale(2)" equals "scale(2, 2)".
        m = {p[0], 0, 0, p.size() > 1 ? p[1] : p[0], 0, 0};
    } else if (name == "rotate") {
        if (p.empty()) return fail("rotate() requires an angle");
        // A centre needs both coordinates; with only two values the rotation is about 0, 0.
        m = p.size() >= 3 ? SvgMatrix::Rotation(p[0] * degree, p[1], p[2]) : SvgMatrix::Rotation(p[0] * degree, 0, 0);
    } else if (name == "skewX") {
        if (p.empty()) return fail("skewX() requires an angle");
        m = SvgMatrix::SkewX(p[0] * degree);
    } else if (name == "skewY") {
        if (p.empty()) return fail("skewY() requires an angle");
        m = SvgMatrix::SkewY(p[0] * degree);
    } else {
        if (notes) notes->push_back("Unsupported transform function '" + std::string(name) + "'");
        return false;
    }
    return true;
}

// One coordinate of a transform origin: a length, a percentage of the
// reference size or a keyword. Nothing when the text is none of these.
std::optional<float> OriginCoordinate(std::string_view t, float size) {
    // Keywords are compared exactly, so the text has to be in lower case already, which
    // AboutOrigin sees to. Which axis a keyword belongs to is not checked here, but by the caller.
    if (t == "left" || t == "top") return 0.0f;
    if (t == "center") return size / 2;
    if (t == "right" || t == "bottom") return size;
    const bool percent = !t.empty() && t.back() == '%';
    if (percent) t.remove_suffix(1);
    // CSS pixels are user units.
    else if (t.size() > 2 && t.ends_with("px"))
        t.remove_suffix(2);
    float v = 0;
    if (!SvgNumbers::TryParse(t, v)) return std::nullopt;
    // With a size of 200, "25%" gives 50, while "25" and "25px" both give 25.
    return percent ? v / 100 * size : v;
}

}  // namespace

// Returns m unchanged whenever the origin is empty, has too many parts or can't be read, so a bad
// origin never discards the transform itself.
SvgMatrix AboutOrigin(const SvgMatrix& m, std::string_view origin, float width, float height) {
    std::vector<std::string> tokens;
    std::string_view rest = SvgTrim(origin);
    while (!rest.empty()) {
        // find_first_of returns npos for the last token, and the minimum turns that into the rest
        // of the text.
        const size_t end = std::min(rest.find_first_of(" \t\r\n,"), rest.size());
        if (end > 0) tokens.push_back(ToLowerInvariant(rest.substr(0, end)));
        // Drops the token with its separator, so the loop advances even when the token is empty,
        // as between two commas.
        rest = SvgTrim(rest.substr(std::min(end + 1, rest.size())));
    }
    // A third part is accepted but has no effect on the flat matrix.
    if (tokens.empty() || tokens.size() > 3) return m;
    const auto vertical = [](const std::string& t) { return t == "top" || t == "bottom"; };
    const auto horizontal = [](const std::string& t) { return t == "left" || t == "right"; };
    // A single value leaves the other axis centred: "top" becomes x "center" and y "top" after the
    // swap below.
    std::string x = tokens[0], y = tokens.size() > 1 ? tokens[1] : "center";
    // A single vertical keyword names y; two keywords may come y first.
    if ((tokens.size() == 1 && vertical(x)) || (tokens.size() > 1 && (vertical(x) || horizontal(y)))) std::swap(x, y);
    const auto ox = OriginCoordinate(x, width), oy = OriginCoordinate(y, height);
    // Keywords still on the wrong axis after the swap mean that both named the same one, as in
    // "top bottom". An origin at 0, 0 would change nothing.
    if (!ox || !oy || vertical(x) || horizontal(y) || (*ox == 0 && *oy == 0)) return m;
    // Moves the origin to 0, 0, applies m and moves back, so the origin itself stays in place.
    // Doubling about 50 keeps 50 where it is and takes 60 to 70.
    return SvgMatrix{1, 0, 0, 1, *ox, *oy} * m * SvgMatrix{1, 0, 0, 1, -*ox, -*oy};
}

// Treats two kinds of trouble differently. A function that is unknown or short of values is
// skipped with a note and the rest still applies; broken syntax ends the loop, and the functions
// read so far are returned. Blank text is the identity.
SvgMatrix Parse(std::string_view text, Notes* notes) {
    SvgMatrix result = SvgMatrix::Identity();
    if (SvgIsBlank(text)) return result;
    // Notes count positions in UTF-16 units, while i is a byte offset into UTF-8 text; the two
    // differ after any non-ASCII character.
    auto position = [&](size_t i) { return std::to_string(Utf8ToUtf16Index(text, i)); };
    size_t i = 0;
    while (true) {
        while (i < text.size() && IsSeparator(text[i])) ++i;
        if (i >= text.size()) break;
        size_t nameEnd = i;
        while (nameEnd < text.size() && IsAsciiLetter(text[nameEnd])) ++nameEnd;
        // Without a name there is nothing to resume from, and i would not advance, so the loop has
        // to end here.
        if (nameEnd == i) {
            if (notes) notes->push_back("Unexpected character in transform at position " + position(i));
            break;
        }
        const std::string_view name = text.substr(i, nameEnd - i);
        i = nameEnd;
        while (i < text.size() && IsSeparator(text[i])) ++i;
        if (i >= text.size() || text[i] != '(') {
            if (notes)
                notes->push_back("Transform '" + std::string(name) + "' is missing '(' at position " + position(i));
            break;
        }
        // Arguments are plain numbers without nested brackets, so the first ')' closes the
        // function.
        const size_t close = text.find(')', i);
        if (close == std::string_view::npos) {
            if (notes) notes->push_back("Transform '" + std::string(name) + "' is missing ')'");
            break;
        }
        SvgMatrix m;
        // Multiplying on the right makes the last function act first on a point: "translate(10, 0)
        // scale(2)" takes x = 1 to 2 and then to 12. Swapping the factors would give 22.
        if (TryBuild(name, text.substr(i + 1, close - i - 1), notes, m)) result = result * m;
        i = close + 1;
    }
    return result;
}

}  // namespace SvgTransformParser

}  // namespace zamo::svg
