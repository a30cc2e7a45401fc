#pragma once

#include <string>
#include <string_view>

#include "svg/SvgShared.h"

// Small pieces of markup text shared by the SVG readers and writers.
namespace zamo::svg {

// Whether XML allows the character: no C0 controls but tab, line feed and
// carriage return, no surrogates, no U+FFFE or U+FFFF.
bool IsXmlChar(uint32_t c);
// The length of the character at s[at] when it is well-formed UTF-8 of a
// character XML allows, else 0.
size_t XmlCharacterLength(std::string_view s, size_t at);
// '&', '<', '>' and (for attribute values) '"' as entity references. Bytes
// that are no UTF-8 of a character XML allows (read leniently from a file)
// are written as U+FFFD, so that what is written is XML.
void AppendEscaped(std::string& out, std::string_view value, bool quotes);
// ` name="value"`, the value written as given.
void AppendAttribute(std::string& out, std::string_view name, std::string_view value);
// "#RRGGBB", with "AA" after it when alpha is not 255; "none" without colour.
void AppendColorHex(std::string& out, const ColorPtr& color);
std::string ColorHex(const ColorPtr& color);
// The first '>' after position `lt` that no quotation (opened by ' or " and
// closed by the same character) holds; npos when there is none.
size_t FindTagEnd(std::string_view markup, size_t lt);

// Calls f(name, value) for every ';'-separated piece of a style text with a
// ':' after its first character; both slices untrimmed. f returns false to
// stop.
template <class F>
void ForEachDeclaration(std::string_view style, F&& f) {
    size_t start = 0;
    for (size_t i = 0; i <= style.size(); ++i) {
        if (i < style.size() && style[i] != ';') continue;
        const std::string_view piece = style.substr(start, i - start);
        start = i + 1;
        const size_t colon = piece.find(':');
        if (colon == std::string_view::npos || colon == 0) continue;
        if (!f(piece.substr(0, colon), piece.substr(colon + 1))) return;
    }
}

}  // namespace zamo::svg
