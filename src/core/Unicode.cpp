/*
 * Decodes, converts, trims and compares UTF-8 text, mostly through one step: DecodeUtf8 reads a
 * code point at an offset and moves the offset on, and callers loop until it reaches the size.
 * Text is built back up with AppendUtf8. A malformed byte moves the offset by one and reads as
 * U+FFFD, so the loops also end on malformed input. Case mapping beyond ASCII comes from ICU, one
 * code point to one code point. The trimming functions return views into the caller's buffer,
 * which must outlive them.
 */
#include "core/Unicode.h"

#include <vector>

#include <unicode/uchar.h>

namespace zamo {
namespace {

constexpr char32_t Replacement = 0xFFFD;

inline size_t Utf16Units(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

}  // namespace

// On entry pos must be below s.size(), since s[pos] is read unchecked. The lead byte gives the
// number of continuation bytes and the smallest value a sequence of that length may carry.
char32_t DecodeUtf8(std::string_view s, size_t& pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int extra;
    char32_t cp;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        ++pos;
        return Replacement;
    }
    // The last continuation byte must lie inside the text: a three-byte lead at 0 in a two-byte
    // text gives 0 + 2 >= 2 and is rejected before a read past the end.
    if (pos + static_cast<size_t>(extra) >= s.size()) {
        ++pos;
        return Replacement;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + static_cast<size_t>(i)]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return Replacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms, surrogates and values above U+10FFFF: C0 80 gives 0, below the
    // minimum of 0x80. Moving one byte, not the whole sequence, lets decoding resume at the very
    // next byte.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return Replacement;
    }
    pos += static_cast<size_t>(extra) + 1;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = Replacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsValidUtf8(std::string_view s) {
    size_t pos = 0;
    while (pos < s.size()) {
        size_t start = pos;
        char32_t cp = DecodeUtf8(s, pos);
        // A U+FFFD really present in the text takes three bytes, EF BF BD, whereas a failed decode
        // moves one byte: the distance moved tells them apart.
        if (cp == Replacement && !(pos - start == 3 && s.substr(start, 3) == "\xEF\xBF\xBD")) return false;
    }
    return true;
}

size_t Utf16Length(std::string_view s) {
    size_t units = 0, pos = 0;
    while (pos < s.size()) units += Utf16Units(DecodeUtf8(s, pos));
    return units;
}

size_t Utf16ToUtf8Index(std::string_view s, size_t utf16Index) {
    size_t units = 0, pos = 0;
    while (pos < s.size()) {
        size_t start = pos;
        size_t next = units + Utf16Units(DecodeUtf8(s, pos));
        // With an ASCII letter followed by U+1F600, index 2 is the second half of the pair: units
        // is 1 and next is 3, so the result is byte 1.
        if (utf16Index < next) return start;
        units = next;
    }
    return s.size();
}

size_t Utf8ToUtf16Index(std::string_view s, size_t byteIndex) {
    size_t units = 0, pos = 0;
    while (pos < s.size()) {
        char32_t cp = DecodeUtf8(s, pos);
        // Tested before units grows, so a byte inside a character gives that character's start:
        // for a letter and then U+1F600, byte 3 is below pos 5 and the result is 1.
        if (byteIndex < pos) return units;
        units += Utf16Units(cp);
    }
    return units;
}

std::string Utf16Substring(std::string_view s, size_t start, size_t length) {
    size_t from = Utf16ToUtf8Index(s, start);
    // The sum would wrap for a length such as SIZE_MAX with start 1, so that case takes the end of
    // the text.
    size_t end = length > SIZE_MAX - start ? s.size() : Utf16ToUtf8Index(s, start + length);
    return std::string(s.substr(from, end - from));
}

std::u16string ToUtf16(std::string_view s) {
    std::u16string out;
    // Enough for the whole result: no code point takes more UTF-16 units than it took UTF-8 bytes.
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) {
        char32_t cp = DecodeUtf8(s, pos);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // U+1F600 less 0x10000 is 0xF600: its top ten bits, 0x3D, give D83D and its low ten,
            // 0x200, give DE00.
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string FromUtf16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t u = s[i];
        // Only a high half directly followed by a low half joins into one code point. A lone half
        // goes to AppendUtf8 as it is, which writes U+FFFD for it.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            char32_t cp = 0x10000 + ((u - 0xD800) << 10) + (static_cast<char32_t>(s[i + 1]) - 0xDC00);
            AppendUtf8(out, cp);
            ++i;
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

bool IsWhiteSpace(char32_t cp) {
    if (cp == 0x20 || (cp >= 0x09 && cp <= 0x0D) || cp == 0x85 || cp == 0xA0) return true;
    if (cp < 0x1680) return false;
    return cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

std::string_view TrimStart(std::string_view s) {
    size_t pos = 0;
    while (pos < s.size()) {
        size_t next = pos;
        if (!IsWhiteSpace(DecodeUtf8(s, next))) break;
        pos = next;
    }
    return s.substr(pos);
}

std::string_view TrimEnd(std::string_view s) {
    size_t end = 0, pos = 0;
    while (pos < s.size()) {
        char32_t cp = DecodeUtf8(s, pos);
        // Moves past each character that is not white space, so inner spaces survive: for "a b "
        // end goes to 1, then 3, and the last space is cut.
        if (!IsWhiteSpace(cp)) end = pos;
    }
    return s.substr(0, end);
}

std::string_view Trim(std::string_view s) { return TrimEnd(TrimStart(s)); }

bool IsNullOrWhiteSpace(std::string_view s) { return TrimStart(s).empty(); }

namespace {

// The result may differ in byte length from the input: a mapped code point can need more or fewer
// bytes, and a malformed byte comes out as the three bytes of U+FFFD.
template <typename Map>
std::string MapCase(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) AppendUtf8(out, map(DecodeUtf8(s, pos)));
    return out;
}

char32_t Upper(char32_t cp) {
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
    return static_cast<char32_t>(u_toupper(static_cast<UChar32>(cp)));
}

char32_t Lower(char32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    return static_cast<char32_t>(u_tolower(static_cast<UChar32>(cp)));
}

}  // namespace

std::string ToLowerInvariant(std::string_view s) { return MapCase(s, Lower); }
std::string ToUpperInvariant(std::string_view s) { return MapCase(s, Upper); }

// Orders by upper-cased code point, not by any language's rules: '_' (0x5F) sorts after 'b',
// compared as 'B' (0x42). When one text is a prefix of the other, the shorter comes first.
int CompareIgnoreCase(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t x = Upper(DecodeUtf8(a, i));
        char32_t y = Upper(DecodeUtf8(b, j));
        if (x != y) return x < y ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return CompareIgnoreCase(a, b) == 0; }

bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix) {
    size_t i = 0, j = 0;
    while (j < prefix.size()) {
        if (i >= s.size()) return false;
        // Two ASCII bytes are whole code points: compared without decoding.
        const auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(prefix[j]);
        if ((a | b) < 0x80) {
            if (Upper(a) != Upper(b)) return false;
            ++i, ++j;
            continue;
        }
        // The two offsets advance separately because matching characters can differ in length: the
        // two-byte U+0131 upper-cases to the one-byte 'I'.
        if (Upper(DecodeUtf8(s, i)) != Upper(DecodeUtf8(prefix, j))) return false;
    }
    return true;
}

bool EndsWithIgnoreCase(std::string_view s, std::string_view suffix) {
    // Compare whole code points from the end: walk both texts to code point lists.
    std::u32string a, b;
    for (size_t i = 0; i < s.size();) a += Upper(DecodeUtf8(s, i));
    for (size_t i = 0; i < suffix.size();) b += Upper(DecodeUtf8(suffix, i));
    // The size test must come first: it keeps the subtraction from wrapping when the suffix is
    // longer.
    return a.size() >= b.size() && a.compare(a.size() - b.size(), b.size(), b) == 0;
}

std::string ReplaceIgnoreCase(std::string_view s, std::string_view find, std::string_view replacement) {
    if (find.empty()) return std::string(s);
    // Code points with their byte offsets, compared through the upper-case map.
    struct Cp {
        char32_t upper;
        size_t begin, end;
    };
    auto decode = [](std::string_view text) {
        std::vector<Cp> out;
        for (size_t i = 0; i < text.size();) {
            size_t begin = i;
            char32_t cp = Upper(DecodeUtf8(text, i));
            out.push_back({cp, begin, i});
        }
        return out;
    };
    const auto text = decode(s), pattern = decode(find);
    std::string out;
    // Matching runs on code points but copying on the original bytes, so text outside matches
    // keeps its case and any malformed bytes. For "aXbx" with "x" replaced by "-", copiedTo goes
    // 0, 2, 4 and the result is "a-b-".
    size_t copiedTo = 0, i = 0;
    while (i + pattern.size() <= text.size()) {
        bool match = true;
        for (size_t k = 0; k < pattern.size() && match; ++k) match = text[i + k].upper == pattern[k].upper;
        if (!match) {
            ++i;
            continue;
        }
        out.append(s, copiedTo, text[i].begin - copiedTo);
        out.append(replacement);
        copiedTo = text[i + pattern.size() - 1].end;
        i += pattern.size();
    }
    out.append(s, copiedTo, std::string_view::npos);
    return out;
}

std::string ToTitleCaseInvariant(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    bool inWord = false;
    for (size_t i = 0; i < s.size();) {
        char32_t cp = DecodeUtf8(s, i);
        const bool letter = u_isalpha(static_cast<UChar32>(cp));
        // An apostrophe continues a word but cannot start one, so "don't" becomes "Don't", not
        // "Don'T". A digit does start one, so "3rd" stays unchanged.
        const bool wordChar = letter || u_isdigit(static_cast<UChar32>(cp)) || (inWord && (cp == '\'' || cp == 0x2019));
        if (letter && !inWord) cp = static_cast<char32_t>(u_totitle(static_cast<UChar32>(cp)));
        AppendUtf8(out, cp);
        inWord = wordChar;
    }
    return out;
}

std::string AsciiText(std::span<const uint8_t> bytes) {
    std::string text(bytes.size(), '\0');
    for (size_t i = 0; i < bytes.size(); ++i) text[i] = AsciiChar(bytes[i]);
    return text;
}

std::string EscapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Bytes can be tested singly because those of a multi-byte UTF-8 character are all 0x80 or
    // above. Text already escaped is escaped again.
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace zamo
