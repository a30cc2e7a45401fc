/*
 * Checks characters against XML, escapes text, writes attributes and colours and finds the end of
 * a tag. AppendEscaped steps through its input with XmlCharacterLength, which decodes one UTF-8
 * character and asks IsXmlChar about the code point. The Append functions add to the caller's
 * string and keep what it already holds.
 */
#include "svg/SvgMarkupText.h"

namespace zamo::svg {

bool IsXmlChar(uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// `at` must lie inside the text, since the first byte is read without a check.
size_t XmlCharacterLength(std::string_view s, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + at;
    const size_t n = s.size() - at;
    const unsigned char c = p[0];
    if (c >= 0x20 && c < 0x80) return 1;
    if (c < 0x20) return c == '\t' || c == '\n' || c == '\r' ? 1 : 0;
    size_t length;
    char32_t cp;
    // C0 and C1 could only begin overlong forms and bytes above F4 only code points past U+10FFFF,
    // so neither range is a lead byte.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4, cp = c & 0x07;
    } else {
        return 0;
    }
    if (n < length) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    for (size_t k = 1; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    // Overlong forms, then what XML leaves out.
    if ((length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000)) return 0;
    // Surrogates end here: ED A0 80 decodes to 0xD800, which IsXmlChar turns down.
    return IsXmlChar(cp) ? length : 0;
}

void AppendEscaped(std::string& out, std::string_view value, bool quotes) {
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20) {
            const size_t length = XmlCharacterLength(value, i);
            if (length == 0) {
                // Only one byte is skipped for each replacement, so a text cut off after E2 82
                // ends in two of them.
                out += "\xEF\xBF\xBD";
                continue;
            }
            out.append(value.substr(i, length));
            // The loop's own increment adds the last byte of the character.
            i += length - 1;
            continue;
        }
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"':
                if (quotes)
                    out += "&quot;";
                else
                    out.push_back(c);
                break;
            default: out.push_back(c);
        }
    }
}

void AppendAttribute(std::string& out, std::string_view name, std::string_view value) {
    out.push_back(' ');
    out += name;
    out += "=\"";
    out += value;
    out.push_back('"');
}

void AppendColorHex(std::string& out, const ColorPtr& color) {
    if (!color) {
        out += "none";
        return;
    }
    static const char* digits = "0123456789ABCDEF";
    auto hex = [&](uint8_t b) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    };
    out.push_back('#');
    hex((*color)[0]);
    hex((*color)[1]);
    hex((*color)[2]);
    // An orange of 255, 128, 0 gives "#FF8000" when opaque and "#FF800080" with alpha 128.
    if ((*color)[3] != 255) hex((*color)[3]);
}

std::string ColorHex(const ColorPtr& color) {
    std::string s;
    AppendColorHex(s, color);
    return s;
}

// For <a title="x>y"> this returns the last character, as the earlier '>' is quoted. A quotation
// that is never closed hides the rest of the text and gives npos.
size_t FindTagEnd(std::string_view s, size_t lt) {
    char quote = 0;
    for (size_t i = lt + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

}  // namespace zamo::svg
