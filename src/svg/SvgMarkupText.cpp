#include "svg/SvgMarkupText.h"

namespace zamo::svg {

void AppendEscaped(std::string& out, std::string_view value, bool quotes) {
    for (char c : value) {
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
    if ((*color)[3] != 255) hex((*color)[3]);
}

std::string ColorHex(const ColorPtr& color) {
    std::string s;
    AppendColorHex(s, color);
    return s;
}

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
