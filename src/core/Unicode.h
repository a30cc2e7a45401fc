#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zamo {

// Strings are UTF-8. Where the system counts characters of user-visible text
// (text runs, carets, name limits) it counts UTF-16 code units; these helpers
// map between the two. Invalid UTF-8 bytes decode one at a time as U+FFFD.

// Decodes the code point starting at s[pos] and advances pos past it.
char32_t DecodeUtf8(std::string_view s, size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);
bool IsValidUtf8(std::string_view s);

// Number of UTF-16 code units the text needs.
size_t Utf16Length(std::string_view s);
// Byte offset of the character holding UTF-16 unit `index` (the text length
// when index is at or past the end). A unit inside a surrogate pair maps to
// the start of its character.
size_t Utf16ToUtf8Index(std::string_view s, size_t utf16Index);
// UTF-16 offset of the byte offset (clamped to the text; a byte inside a
// character maps to that character's start).
size_t Utf8ToUtf16Index(std::string_view s, size_t byteIndex);
// The characters covering UTF-16 units [start, start + length), clamped.
std::string Utf16Substring(std::string_view s, size_t start, size_t length);

std::u16string ToUtf16(std::string_view s);
// Lone surrogates become U+FFFD.
std::string FromUtf16(std::u16string_view s);

// White space as names, labels and search texts are trimmed by: the Unicode
// space, line and paragraph separators and the C0/C1 controls U+0009-U+000D,
// U+0085.
bool IsWhiteSpace(char32_t cp);
std::string_view Trim(std::string_view s);
std::string_view TrimStart(std::string_view s);
std::string_view TrimEnd(std::string_view s);
// True for an empty text or one of white space only.
bool IsNullOrWhiteSpace(std::string_view s);

// Case mapping and comparison with the invariant simple case mappings of
// Unicode, code point by code point.
std::string ToLowerInvariant(std::string_view s);
std::string ToUpperInvariant(std::string_view s);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
int CompareIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix);
bool EndsWithIgnoreCase(std::string_view s, std::string_view suffix);
// Replaces every occurrence of `find` (compared ignoring case, left to right,
// not overlapping) with `replacement`. An empty `find` changes nothing.
std::string ReplaceIgnoreCase(std::string_view s, std::string_view find, std::string_view replacement);
// Upper-cases (title-cases) the first letter of every word and keeps the
// rest; a word is a run of letters, digits and apostrophes inside a word.
std::string ToTitleCaseInvariant(std::string_view s);

// Bytes of a file format's header read as ASCII text: each byte from 0x80 up
// becomes '?'.
constexpr char AsciiChar(uint8_t byte) { return byte < 0x80 ? static_cast<char>(byte) : '?'; }
std::string AsciiText(std::span<const uint8_t> bytes);

// The text with all five XML special characters as entity references, fit
// for element content and for attribute values in either quotation.
std::string EscapeXml(std::string_view text);

}  // namespace zamo
