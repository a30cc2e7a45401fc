/*
 * Converts between colour text and 32-bit ARGB values. Parsing takes either "#" with hexadecimal
 * digits or a colour keyword, and gives nothing for text that is neither. Formatting goes the
 * other way and writes upper-case hexadecimal, never a keyword, with or without the alpha digits.
 */
#include "shell/settings/ColorText.h"

#include <algorithm>
#include <iterator>

#include "core/Unicode.h"

namespace zamo {
namespace {

// One keyword and its colour, with alpha in the top byte, then red, green and blue.
struct NamedColor {
    // Must be lower case and in ascending order across the table, because the lookup lowers its
    // input and then searches by halves. An entry out of place could be missed, or hide its
    // neighbours.
    std::string_view name;
    uint32_t argb;
};

// The CSS / SVG colour keywords, sorted by name; transparent is white with
// no alpha, as the toolkit's known colours have it.
constexpr NamedColor NamedColors[] = {
    {"aliceblue", 0xFFF0F8FF},
    {"antiquewhite", 0xFFFAEBD7},
    {"aqua", 0xFF00FFFF},
    {"aquamarine", 0xFF7FFFD4},
    {"azure", 0xFFF0FFFF},
    {"beige", 0xFFF5F5DC},
    {"bisque", 0xFFFFE4C4},
    {"black", 0xFF000000},
    {"blanchedalmond", 0xFFFFEBCD},
    {"blue", 0xFF0000FF},
    {"blueviolet", 0xFF8A2BE2},
    {"brown", 0xFFA52A2A},
    {"burlywood", 0xFFDEB887},
    {"cadetblue", 0xFF5F9EA0},
    {"chartreuse", 0xFF7FFF00},
    {"chocolate", 0xFFD2691E},
    {"coral", 0xFFFF7F50},
    {"cornflowerblue", 0xFF6495ED},
    {"cornsilk", 0xFFFFF8DC},
    {"crimson", 0xFFDC143C},
    {"cyan", 0xFF00FFFF},
    {"darkblue", 0xFF00008B},
    {"darkcyan", 0xFF008B8B},
    {"darkgoldenrod", 0xFFB8860B},
    {"darkgray", 0xFFA9A9A9},
    {"darkgreen", 0xFF006400},
    {"darkgrey", 0xFFA9A9A9},
    {"darkkhaki", 0xFFBDB76B},
    {"darkmagenta", 0xFF8B008B},
    {"darkolivegreen", 0xFF556B2F},
    {"darkorange", 0xFFFF8C00},
    {"darkorchid", 0xFF9932CC},
    {"darkred", 0xFF8B0000},
    {"darksalmon", 0xFFE9967A},
    {"darkseagreen", 0xFF8FBC8F},
    {"darkslateblue", 0xFF483D8B},
    {"darkslategray", 0xFF2F4F4F},
    {"darkslategrey", 0xFF2F4F4F},
    {"darkturquoise", 0xFF00CED1},
    {"darkviolet", 0xFF9400D3},
    {"deeppink", 0xFFFF1493},
    {"deepskyblue", 0xFF00BFFF},
    {"dimgray", 0xFF696969},
    {"dimgrey", 0xFF696969},
    {"dodgerblue", 0xFF1E90FF},
    {"firebrick", 0xFFB22222},
    {"floralwhite", 0xFFFFFAF0},
    {"forestgreen", 0xFF228B22},
    {"fuchsia", 0xFFFF00FF},
    {"gainsboro", 0xFFDCDCDC},
    {"ghostwhite", 0xFFF8F8FF},
    {"gold", 0xFFFFD700},
    {"goldenrod", 0xFFDAA520},
    {"gray", 0xFF808080},
    {"green", 0xFF008000},
    {"greenyellow", 0xFFADFF2F},
    {"grey", 0xFF808080},
    {"honeydew", 0xFFF0FFF0},
    {"hotpink", 0xFFFF69B4},
    {"indianred", 0xFFCD5C5C},
    {"indigo", 0xFF4B0082},
    {"ivory", 0xFFFFFFF0},
    {"khaki", 0xFFF0E68C},
    {"lavender", 0xFFE6E6FA},
    {"lavenderblush", 0xFFFFF0F5},
    {"lawngreen", 0xFF7CFC00},
    {"lemonchiffon", 0xFFFFFACD},
    {"lightblue", 0xFFADD8E6},
    {"lightcoral", 0xFFF08080},
    {"lightcyan", 0xFFE0FFFF},
    {"lightgoldenrodyellow", 0xFFFAFAD2},
    {"lightgray", 0xFFD3D3D3},
    {"lightgreen", 0xFF90EE90},
    {"lightgrey", 0xFFD3D3D3},
    {"lightpink", 0xFFFFB6C1},
    {"lightsalmon", 0xFFFFA07A},
    {"lightseagreen", 0xFF20B2AA},
    {"lightskyblue", 0xFF87CEFA},
    {"lightslategray", 0xFF778899},
    {"lightslategrey", 0xFF778899},
    {"lightsteelblue", 0xFFB0C4DE},
    {"lightyellow", 0xFFFFFFE0},
    {"lime", 0xFF00FF00},
    {"limegreen", 0xFF32CD32},
    {"linen", 0xFFFAF0E6},
    {"magenta", 0xFFFF00FF},
    {"maroon", 0xFF800000},
    {"mediumaquamarine", 0xFF66CDAA},
    {"mediumblue", 0xFF0000CD},
    {"mediumorchid", 0xFFBA55D3},
    {"mediumpurple", 0xFF9370DB},
    {"mediumseagreen", 0xFF3CB371},
    {"mediumslateblue", 0xFF7B68EE},
    {"mediumspringgreen", 0xFF00FA9A},
    {"mediumturquoise", 0xFF48D1CC},
    {"mediumvioletred", 0xFFC71585},
    {"midnightblue", 0xFF191970},
    {"mintcream", 0xFFF5FFFA},
    {"mistyrose", 0xFFFFE4E1},
    {"moccasin", 0xFFFFE4B5},
    {"navajowhite", 0xFFFFDEAD},
    {"navy", 0xFF000080},
    {"oldlace", 0xFFFDF5E6},
    {"olive", 0xFF808000},
    {"olivedrab", 0xFF6B8E23},
    {"orange", 0xFFFFA500},
    {"orangered", 0xFFFF4500},
    {"orchid", 0xFFDA70D6},
    {"palegoldenrod", 0xFFEEE8AA},
    {"palegreen", 0xFF98FB98},
    {"paleturquoise", 0xFFAFEEEE},
    {"palevioletred", 0xFFDB7093},
    {"papayawhip", 0xFFFFEFD5},
    {"peachpuff", 0xFFFFDAB9},
    {"peru", 0xFFCD853F},
    {"pink", 0xFFFFC0CB},
    {"plum", 0xFFDDA0DD},
    {"powderblue", 0xFFB0E0E6},
    {"purple", 0xFF800080},
    {"red", 0xFFFF0000},
    {"rosybrown", 0xFFBC8F8F},
    {"royalblue", 0xFF4169E1},
    {"saddlebrown", 0xFF8B4513},
    {"salmon", 0xFFFA8072},
    {"sandybrown", 0xFFF4A460},
    {"seagreen", 0xFF2E8B57},
    {"seashell", 0xFFFFF5EE},
    {"sienna", 0xFFA0522D},
    {"silver", 0xFFC0C0C0},
    {"skyblue", 0xFF87CEEB},
    {"slateblue", 0xFF6A5ACD},
    {"slategray", 0xFF708090},
    {"slategrey", 0xFF708090},
    {"snow", 0xFFFFFAFA},
    {"springgreen", 0xFF00FF7F},
    {"steelblue", 0xFF4682B4},
    {"tan", 0xFFD2B48C},
    {"teal", 0xFF008080},
    {"thistle", 0xFFD8BFD8},
    {"tomato", 0xFFFF6347},
    {"transparent", 0x00FFFFFF},
    {"turquoise", 0xFF40E0D0},
    {"violet", 0xFFEE82EE},
    {"wheat", 0xFFF5DEB3},
    {"white", 0xFFFFFFFF},
    {"whitesmoke", 0xFFF5F5F5},
    {"yellow", 0xFFFFFF00},
    {"yellowgreen", 0xFF9ACD32},
};

// The value 0 to 15 of a digit in either letter case, or -1 for any other character, which the
// caller has to test before using the result.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The text is taken as it stands, without trimming, so a leading space makes both forms fail.
// Empty text goes to the keyword search and finds nothing.
std::optional<uint32_t> ParseColorText(std::string_view text) {
    if (text.starts_with('#')) {
        std::string_view digits = text.substr(1);
        // With at most eight digits accepted, the value built below cannot overflow 32 bits.
        if (digits.size() != 3 && digits.size() != 4 && digits.size() != 6 && digits.size() != 8) return std::nullopt;
        // Short forms double each digit: #369 is #336699, #8369 is #88336699.
        std::string doubled;
        // From here on a short form is handled as a long one. The view is pointed at the doubled
        // string, which is declared outside this block so that it still exists when the loop below
        // reads it.
        if (digits.size() <= 4) {
            for (char c : digits) doubled.append(2, c);
            digits = doubled;
        }
        uint32_t value = 0;
        for (char c : digits) {
            const int digit = HexDigit(c);
            if (digit < 0) return std::nullopt;
            // Moves the earlier digits up by four bits and puts the new one at the bottom: 3
            // followed by 6 gives 0x36.
            value = value << 4 | static_cast<uint32_t>(digit);
        }
        // Six digits carry no alpha, so the colour is made opaque: #369 becomes 336699 and then
        // 0xFF336699. Eight digits keep the alpha they state, even zero. The count is the one
        // after doubling, so three-digit forms are covered too.
        if (digits.size() == 6) value |= 0xFF000000u;
        return value;
    }
    const std::string name = ToLowerInvariant(text);
    // Finds the first entry not less than the name, which need not be equal to it: "grape" stops
    // at "gray".
    auto it = std::lower_bound(std::begin(NamedColors), std::end(NamedColors), name,
                               [](const NamedColor& entry, const std::string& key) { return entry.name < key; });
    // The end test has to come first, as a name sorting after the last keyword leaves no entry to
    // compare.
    if (it == std::end(NamedColors) || it->name != name) return std::nullopt;
    return it->argb;
}

std::string FormatArgbHex(uint32_t argb) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text = "#";
    // Takes four bits at a time from the top, so there are always eight digits and leading zeros
    // are kept: 0x00FFFFFF gives #00FFFFFF.
    for (int shift = 28; shift >= 0; shift -= 4) text += hex[argb >> shift & 0xF];
    return text;
}

// Cuts the "#" and the two alpha digits, then puts the "#" back: 0xFF99580D gives #99580D. The
// alpha is lost, so parsing the result always yields an opaque colour.
std::string FormatRgbHex(uint32_t argb) { return "#" + FormatArgbHex(argb).substr(3); }

}  // namespace zamo
