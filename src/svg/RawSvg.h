#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A tolerant reading of SVG markup into a raw element tree. Real-world SVG
// is often not well-formed XML, so this is no XML parser: what it cannot
// make sense of it skips, and an unclosed construct ends the scan with the
// tree built so far. No namespace is resolved, no DTD is read and nothing
// outside the text is ever fetched.
namespace zamo::svg {

struct RawSvgElement;

struct RawSvgContent {
    std::optional<std::string> Text;
    std::shared_ptr<RawSvgElement> Element;
};

struct RawSvgElement {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Attributes;
    std::vector<std::shared_ptr<RawSvgElement>> Children;
    std::string Text;
    std::vector<RawSvgContent> Content;

    // The first attribute with exactly this name, or null.
    const std::string* Attribute(std::string_view name) const;
    // The first attribute whose local name (after the first ':') matches.
    const std::string* AttributeByLocalName(std::string_view localName) const;
    // Replaces the first attribute of that name, or appends one.
    void SetAttribute(std::string_view name, std::string value);
};

// The limits of a scan. Markup beyond them is dropped and reported, so a
// crafted file cannot exhaust the stack or memory of the walks that follow.
struct RawSvgLimits {
    size_t MaxDepth = 256;
    size_t MaxAttributeLength = 4u << 20;
    size_t MaxTextLength = 4u << 20;
};

struct RawSvgScanReport {
    bool DepthExceeded = false;
    bool AttributeTooLong = false;
    bool TextTooLong = false;
    // Whether the markup is well-formed XML: one root element, tags that
    // nest and match, attributes written name="value" once each, complete
    // comments, character data and references, nothing but white space,
    // comments and processing instructions outside the root. The tree is
    // built either way; the first fault found is named in MalformedReason.
    bool WellFormed = true;
    std::string MalformedReason;
};

namespace RawSvgScanner {
// The root element, or null for blank markup or markup without a named
// element at top level.
std::shared_ptr<RawSvgElement> Scan(std::string_view markup, RawSvgScanReport* report = nullptr,
                                    const RawSvgLimits& limits = {});
// Entity references of the five XML names and numeric references within
// the Basic Multilingual Plane; anything else stays as written.
std::string DecodeEntities(std::string_view text);
}  // namespace RawSvgScanner

namespace RawSvgWriter {
// Compact markup of the element and its subtree (an element's text comes
// ahead of its children). Names that are no XML names are left out, so the
// output stays well-formed whatever the scanner accepted.
std::string WriteElement(const RawSvgElement& element);
void WriteElement(std::string& out, const RawSvgElement& element);
std::string EscapeAttribute(std::string_view value);
std::string EscapeText(std::string_view value);
}  // namespace RawSvgWriter

// Unicode white space (U+0009-U+000D, U+0020, U+0085, U+00A0, the Unicode
// space, line and paragraph separators): its byte length at s[i], else 0.
size_t SvgWhiteSpaceLength(std::string_view s, size_t i);
std::string_view SvgTrim(std::string_view s);
bool SvgIsBlank(std::string_view s);
// True for a name the XML Name production accepts (ASCII subset plus any
// well-formed non-ASCII character).
bool IsXmlName(std::string_view name);

}  // namespace zamo::svg
