#include "svg/SvgValueParsers.h"

#include <cmath>

#include "core/Unicode.h"
#include "svg/RawSvg.h"
#include "svg/SvgNumbers.h"

namespace zamo::svg {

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

bool AsciiStartsWithIgnoreCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && AsciiEqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

namespace SvgColorParser {

namespace {

struct NamedColor {
    const char* name;
    uint8_t r, g, b;
};

constexpr NamedColor kNamed[] = {
    {"black", 0, 0, 0},          {"silver", 192, 192, 192},     {"gray", 128, 128, 128},
    {"grey", 128, 128, 128},     {"white", 255, 255, 255},      {"maroon", 128, 0, 0},
    {"red", 255, 0, 0},          {"purple", 128, 0, 128},       {"fuchsia", 255, 0, 255},
    {"magenta", 255, 0, 255},    {"green", 0, 128, 0},          {"lime", 0, 255, 0},
    {"olive", 128, 128, 0},      {"yellow", 255, 255, 0},       {"navy", 0, 0, 128},
    {"blue", 0, 0, 255},         {"teal", 0, 128, 128},         {"aqua", 0, 255, 255},
    {"cyan", 0, 255, 255},       {"orange", 255, 165, 0},       {"pink", 255, 192, 203},
    {"brown", 165, 42, 42},      {"gold", 255, 215, 0},         {"indigo", 75, 0, 130},
    {"violet", 238, 130, 238},   {"crimson", 220, 20, 60},      {"salmon", 250, 128, 114},
    {"tomato", 255, 99, 71},     {"khaki", 240, 230, 140},      {"beige", 245, 245, 220},
    {"ivory", 255, 255, 240},    {"coral", 255, 127, 80},       {"turquoise", 64, 224, 208},
    {"plum", 221, 160, 221},     {"orchid", 218, 112, 214},     {"tan", 210, 180, 140},
    {"darkblue", 0, 0, 139},     {"darkgreen", 0, 100, 0},      {"darkred", 139, 0, 0},
    {"lightgray", 211, 211, 211}, {"lightgrey", 211, 211, 211}, {"lightblue", 173, 216, 230},
    {"lightgreen", 144, 238, 144}, {"steelblue", 70, 130, 180}, {"skyblue", 135, 206, 235},
    {"slategray", 112, 128, 144}, {"slategrey", 112, 128, 144}, {"seagreen", 46, 139, 87},
    {"forestgreen", 34, 139, 34}, {"royalblue", 65, 105, 225},  {"midnightblue", 25, 25, 112},
    {"chocolate", 210, 105, 30}, {"goldenrod", 218, 165, 32},   {"dodgerblue", 30, 144, 255},
};

void Note(Notes* notes, std::string text) {
    if (notes) notes->push_back(std::move(text));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

ColorPtr ParseHex(std::string_view value, Notes* notes) {
    const std::string_view digits = value.substr(1);
    const size_t n = digits.size();
    bool ok = n == 3 || n == 4 || n == 6 || n == 8;
    for (char c : digits) ok = ok && HexDigit(c) >= 0;
    if (!ok) {
        Note(notes, "Malformed hex colour '" + std::string(value) + "'");
        return nullptr;
    }
    uint8_t bytes[4] = {0, 0, 0, 255};
    const bool shortForm = n <= 4;
    const size_t count = shortForm ? n : n / 2;
    for (size_t i = 0; i < count; ++i) {
        const int v = shortForm ? HexDigit(digits[i]) * 17 : HexDigit(digits[2 * i]) * 16 + HexDigit(digits[2 * i + 1]);
        bytes[i] = static_cast<uint8_t>(v);
    }
    return MakeColor(bytes[0], bytes[1], bytes[2], bytes[3]);
}

uint8_t RoundToByte(float v) {
    const float r = std::nearbyint(v);
    if (!(r > 0)) return 0;
    return r >= 255 ? 255 : static_cast<uint8_t>(r);
}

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

uint8_t ParseAlpha(std::string_view piece, Notes* notes) {
    if (!piece.empty() && piece.back() == '%') return ParseComponent(piece, notes, 255);
    float v = 0;
    if (!SvgNumbers::TryParse(piece, v)) {
        Note(notes, "Malformed alpha component '" + std::string(piece) + "'");
        return 255;
    }
    return RoundToByte(v * 255.0f);
}

ColorPtr ParseRgbFunction(std::string_view value, Notes* notes) {
    const size_t open = value.find('(');
    const size_t close = value.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        Note(notes, "Malformed colour function '" + std::string(value) + "'");
        return nullptr;
    }
    const std::string_view args = value.substr(open + 1, close - open - 1);
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t i = 0; i <= args.size(); ++i) {
        if (i == args.size() || args[i] == ',' || args[i] == ' ' || args[i] == '/') {
            if (i > start) pieces.push_back(args.substr(start, i - start));
            start = i + 1;
        }
    }
    if (pieces.size() < 3) {
        Note(notes, "Colour function '" + std::string(value) + "' requires three components");
        return nullptr;
    }
    const uint8_t r = ParseComponent(pieces[0], notes, 255);
    const uint8_t g = ParseComponent(pieces[1], notes, 255);
    const uint8_t b = ParseComponent(pieces[2], notes, 255);
    const uint8_t a = pieces.size() > 3 ? ParseAlpha(pieces[3], notes) : 255;
    return MakeColor(r, g, b, a);
}

}  // namespace

ColorPtr Parse(std::string_view raw, Notes* notes) {
    const std::string_view value = SvgTrim(raw);
    if (value.empty()) return nullptr;
    if (AsciiEqualsIgnoreCase(value, "none") || AsciiEqualsIgnoreCase(value, "transparent")) return nullptr;
    if (AsciiStartsWithIgnoreCase(value, "url(")) {
        Note(notes, "Paint '" + std::string(value) + "' requires a paint server and was treated as none");
        return nullptr;
    }
    if (AsciiEqualsIgnoreCase(value, "currentColor")) {
        Note(notes, "currentColor is not resolved by the parser and was treated as none");
        return nullptr;
    }
    if (value[0] == '#') return ParseHex(value, notes);
    if (value.size() >= 3 && AsciiStartsWithIgnoreCase(value, "rgb")) return ParseRgbFunction(value, notes);
    for (const auto& named : kNamed)
        if (AsciiEqualsIgnoreCase(value, named.name)) return MakeColor(named.r, named.g, named.b);
    Note(notes, "Unsupported colour '" + std::string(value) + "'");
    return nullptr;
}

}  // namespace SvgColorParser

namespace SvgTransformParser {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::vector<float> ParseNumbers(std::string_view args) {
    std::vector<float> numbers;
    size_t start = 0;
    for (size_t i = 0; i <= args.size(); ++i) {
        if (i == args.size() || IsSeparator(args[i])) {
            float v = 0;
            if (i > start && SvgNumbers::TryParse(args.substr(start, i - start), v)) numbers.push_back(v);
            start = i + 1;
        }
    }
    return numbers;
}

bool TryBuild(std::string_view name, std::string_view args, Notes* notes, SvgMatrix& m) {
    const std::vector<float> p = ParseNumbers(args);
    auto fail = [&](const char* note) {
        if (notes) notes->push_back(note);
        return false;
    };
    constexpr float degree = 3.1415927f / 180.0f;
    if (name == "matrix") {
        if (p.size() < 6) return fail("matrix() requires six values");
        m = {p[0], p[1], p[2], p[3], p[4], p[5]};
    } else if (name == "translate") {
        if (p.empty()) return fail("translate() requires at least one value");
        m = {1, 0, 0, 1, p[0], p.size() > 1 ? p[1] : 0.0f};
    } else if (name == "scale") {
        if (p.empty()) return fail("scale() requires at least one value");
        m = {p[0], 0, 0, p.size() > 1 ? p[1] : p[0], 0, 0};
    } else if (name == "rotate") {
        if (p.empty()) return fail("rotate() requires an angle");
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

}  // namespace

SvgMatrix Parse(std::string_view text, Notes* notes) {
    SvgMatrix result = SvgMatrix::Identity();
    if (SvgIsBlank(text)) return result;
    auto position = [&](size_t i) { return std::to_string(Utf8ToUtf16Index(text, i)); };
    size_t i = 0;
    while (true) {
        while (i < text.size() && IsSeparator(text[i])) ++i;
        if (i >= text.size()) break;
        size_t nameEnd = i;
        while (nameEnd < text.size() && IsAsciiLetter(text[nameEnd])) ++nameEnd;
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
        const size_t close = text.find(')', i);
        if (close == std::string_view::npos) {
            if (notes) notes->push_back("Transform '" + std::string(name) + "' is missing ')'");
            break;
        }
        SvgMatrix m;
        if (TryBuild(name, text.substr(i + 1, close - i - 1), notes, m)) result = result * m;
        i = close + 1;
    }
    return result;
}

}  // namespace SvgTransformParser

}  // namespace zamo::svg
