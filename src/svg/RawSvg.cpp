#include "svg/RawSvg.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <optional>
#include <unordered_set>

#include "core/Unicode.h"
#include "svg/SvgMarkupText.h"

namespace zamo::svg {

size_t SvgWhiteSpaceLength(std::string_view s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return (c == ' ' || (c >= '\t' && c <= '\r')) ? 1 : 0;
    size_t pos = i;
    const char32_t cp = DecodeUtf8(s, pos);
    return IsWhiteSpace(cp) || cp == 0x00A0 ? pos - i : 0;
}

std::string_view SvgTrim(std::string_view s) {
    size_t b = 0;
    while (b < s.size()) {
        const size_t n = SvgWhiteSpaceLength(s, b);
        if (n == 0) break;
        b += n;
    }
    size_t e = s.size();
    while (e > b) {
        // Step back to the start of the last character.
        size_t start = e - 1;
        while (start > b && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        if (SvgWhiteSpaceLength(s, start) != e - start) break;
        e = start;
    }
    return s.substr(b, e - b);
}

bool SvgIsBlank(std::string_view s) { return SvgTrim(s).empty(); }

bool IsXmlName(std::string_view name) {
    if (name.empty() || !IsValidUtf8(name)) return false;
    auto isStart = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
    };
    if (!isStart(static_cast<unsigned char>(name[0]))) return false;
    for (unsigned char c : name)
        if (!(isStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.')) return false;
    return true;
}

const std::string* RawSvgElement::Attribute(std::string_view name) const {
    // Asked for by name for every property of every element: the first
    // byte spares most names the library's compare.
    for (const auto& [n, v] : Attributes)
        if (n.size() == name.size() && (name.empty() || n[0] == name[0]) && n == name) return &v;
    return nullptr;
}

const std::string* RawSvgElement::AttributeByLocalName(std::string_view localName) const {
    for (const auto& [n, v] : Attributes) {
        const size_t colon = n.find(':');
        const std::string_view local =
            colon == std::string::npos ? std::string_view(n) : std::string_view(n).substr(colon + 1);
        if (local == localName) return &v;
    }
    return nullptr;
}

void RawSvgElement::SetAttribute(std::string_view name, std::string value) {
    for (auto& [n, v] : Attributes)
        if (n == name) {
            v = std::move(value);
            return;
        }
    Attributes.emplace_back(std::string(name), std::move(value));
}

namespace RawSvgScanner {

namespace {

// Integer text read leniently: white space around it is allowed, and a sign
// before a decimal number.
bool TryDecodeNumericReference(std::string_view name, std::string& out) {
    bool hex = false;
    if (!name.empty() && (name[0] == 'x' || name[0] == 'X')) {
        hex = true;
        name.remove_prefix(1);
    }
    name = SvgTrim(name);
    bool negative = false;
    if (!hex && !name.empty() && (name[0] == '+' || name[0] == '-')) {
        negative = name[0] == '-';
        name.remove_prefix(1);
    }
    if (name.empty()) return false;
    uint64_t value = 0;
    auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size(), value, hex ? 16 : 10);
    if (ec != std::errc() || ptr != name.data() + name.size()) return false;
    if (negative && value != 0) return false;
    if (value > 0xFFFF) return false;
    // A NUL would cut names short in C interfaces, and a lone surrogate has
    // no UTF-8 form: both become the replacement character.
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) value = 0xFFFD;
    AppendUtf8(out, static_cast<char32_t>(value));
    return true;
}

}  // namespace

std::string DecodeEntities(std::string_view text) {
    if (text.find('&') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '&') {
            out.push_back(c);
            ++i;
            continue;
        }
        const size_t semi = text.find(';', i + 1);
        if (semi == std::string_view::npos || semi - i > 12) {
            out.push_back('&');
            ++i;
            continue;
        }
        const std::string_view name = text.substr(i + 1, semi - i - 1);
        if (name == "amp")
            out.push_back('&');
        else if (name == "lt")
            out.push_back('<');
        else if (name == "gt")
            out.push_back('>');
        else if (name == "quot")
            out.push_back('"');
        else if (name == "apos")
            out.push_back('\'');
        else if (!(name.size() > 1 && name[0] == '#' && TryDecodeNumericReference(name.substr(1), out)))
            out.append(text.substr(i, semi - i + 1));
        i = semi + 1;
    }
    return out;
}

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsXmlBlank(std::string_view s) { return std::all_of(s.begin(), s.end(), IsXmlSpace); }

std::string_view TrimXmlSpaceEnd(std::string_view s) {
    while (!s.empty() && IsXmlSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Well-formed UTF-8 of characters XML allows (see XmlCharacterLength).
// Markup is mostly ASCII, checked a byte at a time.
bool HasOnlyXmlCharacters(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t length = XmlCharacterLength(s, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// Why the references of a text or an attribute value are not well-formed,
// empty when every '&' begins a complete one: a character reference to a
// character XML allows, one of the five predefined names, or any other name
// when a document type may declare it.
std::string_view ReferenceFault(std::string_view text, bool documentType) {
    for (size_t i = text.find('&'); i != std::string_view::npos; i = text.find('&', i + 1)) {
        const size_t semi = text.find(';', i + 1);
        if (semi == std::string_view::npos) return "an '&' that begins no reference";
        const std::string_view name = text.substr(i + 1, semi - i - 1);
        if (name.starts_with('#')) {
            std::string_view digits = name.substr(1);
            const bool hex = digits.starts_with('x');
            if (hex) digits.remove_prefix(1);
            uint32_t value = 0;
            const auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
            if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || !IsXmlChar(value))
                return "a character reference to no XML character";
        } else if (!IsXmlName(name)) {
            return "an '&' that begins no reference";
        } else if (!documentType && name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos") {
            return "a reference to an undeclared entity";
        }
        i = semi;
    }
    return {};
}

// Why a start tag's text (between '<' and '>', a closing '/' taken off) is
// not well-formed, empty when it is an element name followed by attributes
// name="value" or name='value', separated by white space, each name once.
// `names` is scratch space the caller keeps, so a tag costs no allocation.
std::string_view StartTagFault(std::string_view t, bool documentType, std::vector<std::string_view>& names) {
    size_t i = 0;
    while (i < t.size() && !IsXmlSpace(t[i])) ++i;
    if (!IsXmlName(t.substr(0, i))) return "an element name that is no XML name";
    names.clear();
    auto skipSpace = [&t](size_t at) {
        while (at < t.size() && IsXmlSpace(t[at])) ++at;
        return at;
    };
    while (true) {
        const size_t before = i;
        i = skipSpace(i);
        if (i == t.size()) break;
        if (i == before) return "attributes not separated by white space";
        size_t nameEnd = i;
        while (nameEnd < t.size() && !IsXmlSpace(t[nameEnd]) && t[nameEnd] != '=') ++nameEnd;
        const std::string_view name = t.substr(i, nameEnd - i);
        if (!IsXmlName(name)) return "an attribute name that is no XML name";
        names.push_back(name);
        i = skipSpace(nameEnd);
        if (i == t.size() || t[i] != '=') return "an attribute without a value";
        i = skipSpace(i + 1);
        if (i == t.size() || (t[i] != '"' && t[i] != '\'')) return "an attribute value without quotes";
        const size_t close = t.find(t[i], i + 1);
        if (close == std::string_view::npos) return "an attribute value without its closing quote";
        const std::string_view value = t.substr(i + 1, close - i - 1);
        if (value.find('<') != std::string_view::npos) return "a '<' in an attribute value";
        if (const std::string_view fault = ReferenceFault(value, documentType); !fault.empty()) return fault;
        i = close + 1;
    }
    // Sorted once rather than compared pairwise: a crafted tag may hold
    // very many attributes.
    std::sort(names.begin(), names.end());
    if (std::adjacent_find(names.begin(), names.end()) != names.end()) return "an attribute written twice";
    return {};
}

class Scanner {
public:
    // `documentType`: the markup had a document type that was taken out.
    Scanner(std::string_view markup, RawSvgScanReport& report, const RawSvgLimits& limits, bool documentType)
        : s_(markup), report_(report), limits_(limits), documentType_(documentType) {}

    std::shared_ptr<RawSvgElement> Run() {
        if (!HasOnlyXmlCharacters(s_)) Fail("a character XML does not allow, or bytes that are no UTF-8");
        const size_t start = s_.starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0;
        size_t pos = start;
        while (pos < s_.size()) {
            const size_t lt = s_.find('<', pos);
            if (lt == std::string_view::npos) {
                Text(s_.substr(pos), true);
                break;
            }
            if (lt > pos) Text(s_.substr(pos, lt - pos), true);
            const std::string_view rest = s_.substr(lt);
            if (rest.size() >= 4 && rest.starts_with("<!--")) {
                const size_t end = s_.find("-->", lt + 4);
                if (end == std::string_view::npos) {
                    Fail("a comment that is never closed");
                    break;
                }
                const std::string_view body = s_.substr(lt + 4, end - lt - 4);
                if (body.find("--") != std::string_view::npos || body.ends_with('-')) Fail("\"--\" inside a comment");
                pos = end + 3;
                continue;
            }
            if (rest.size() >= 9 && rest.starts_with("<![CDATA[")) {
                const size_t end = s_.find("]]>", lt + 9);
                if (end == std::string_view::npos) {
                    Fail("character data that is never closed");
                    break;
                }
                if (open_.empty()) Fail("character data outside the root element");
                AppendText(s_.substr(lt + 9, end - lt - 9), false);
                pos = end + 3;
                continue;
            }
            if (rest.size() >= 2 && rest.starts_with("<?")) {
                const size_t end = s_.find("?>", lt + 2);
                if (end == std::string_view::npos) {
                    Fail("a processing instruction that is never closed");
                    break;
                }
                Instruction(s_.substr(lt + 2, end - lt - 2), lt == start);
                pos = end + 2;
                continue;
            }
            if (rest.starts_with("<!")) {
                const size_t end = s_.find('>', lt + 2);
                if (end == std::string_view::npos) {
                    Fail("a declaration that is never closed");
                    break;
                }
                if (!rest.starts_with("<!DOCTYPE"))
                    Fail("a markup declaration outside a document type");
                else if (documentType_ || seenRoot_)
                    Fail("a document type that does not come once before the root element");
                documentType_ = true;
                pos = end + 1;
                continue;
            }
            const size_t gt = FindTagEnd(s_, lt);
            if (gt == std::string_view::npos) {
                Fail("a tag that is never closed");
                break;
            }
            HandleTag(s_.substr(lt + 1, gt - lt - 1));
            pos = gt + 1;
        }
        if (!seenRoot_)
            Fail("no root element");
        else if (!open_.empty())
            Fail("an element that is never closed");
        return root_;
    }

private:
    void Fail(std::string_view reason) {
        if (!report_.WellFormed) return;
        report_.WellFormed = false;
        report_.MalformedReason = std::string(reason);
    }

    void Text(std::string_view piece, bool decode) {
        // After the first fault the verdict stands; the tree goes on.
        if (report_.WellFormed) {
            if (open_.empty()) {
                if (!IsXmlBlank(piece)) Fail("text outside the root element");
            } else if (piece.find("]]>") != std::string_view::npos) {
                Fail("\"]]>\" in text");
            } else if (const std::string_view fault = ReferenceFault(piece, documentType_); !fault.empty()) {
                Fail(fault);
            }
        }
        AppendText(piece, decode);
    }

    // A processing instruction's text after "<?"; the XML declaration may
    // only open the markup.
    void Instruction(std::string_view body, bool atStart) {
        size_t n = 0;
        while (n < body.size() && !IsXmlSpace(body[n])) ++n;
        const std::string_view target = body.substr(0, n);
        if (!IsXmlName(target))
            Fail("a processing instruction without a name");
        else if (ToLowerInvariant(target) == "xml" && !atStart)
            Fail("an XML declaration that does not open the markup");
    }

    void HandleTag(std::string_view tag) {
        if (!tag.empty() && tag[0] == '/') {
            const std::string_view name = TrimXmlSpaceEnd(tag.substr(1));
            if (open_.empty()) {
                Fail("an end tag without its start tag");
            } else {
                if (name != open_.back()) Fail("an end tag that does not match its start tag");
                open_.pop_back();
                rootClosed_ = open_.empty();
            }
            if (skipped_ > 0)
                --skipped_;
            else if (!stack_.empty())
                stack_.pop_back();
            return;
        }
        bool selfClosing = false;
        if (!tag.empty() && tag.back() == '/') {
            selfClosing = true;
            tag.remove_suffix(1);
        }
        if (rootClosed_) Fail("content after the root element");
        if (report_.WellFormed) {
            if (const std::string_view fault = StartTagFault(tag, documentType_, attributeNames_); !fault.empty())
                Fail(fault);
        }
        seenRoot_ = true;
        if (selfClosing)
            rootClosed_ = rootClosed_ || open_.empty();
        else
            open_.push_back(tag.substr(0, std::find_if(tag.begin(), tag.end(), IsXmlSpace) - tag.begin()));
        auto element = ParseTag(tag);
        if (!element) return;
        if (skipped_ > 0 || stack_.size() >= limits_.MaxDepth) {
            // Too deep: the element and everything inside it are dropped.
            report_.DepthExceeded = true;
            if (!selfClosing) ++skipped_;
            return;
        }
        if (!stack_.empty()) {
            stack_.back()->Children.push_back(element);
            stack_.back()->Content.push_back({std::nullopt, element});
        } else if (!root_) {
            root_ = element;
        }
        if (!selfClosing) stack_.push_back(element);
    }

    std::shared_ptr<RawSvgElement> ParseTag(std::string_view t) {
        size_t i = SkipWs(t, 0);
        size_t nameEnd = i;
        while (nameEnd < t.size() && t[nameEnd] != '=' && SvgWhiteSpaceLength(t, nameEnd) == 0) ++nameEnd;
        if (nameEnd == i) return nullptr;
        auto element = std::make_shared<RawSvgElement>();
        element->Name = std::string(t.substr(i, nameEnd - i));
        i = nameEnd;
        // An attribute written twice (a fault StartTagFault names) keeps its
        // first value, the one Attribute finds; the second is dropped, so
        // that nothing writes the element back with both. The names are
        // looked up in a set once an element has many.
        std::array<std::string_view, 16> few;
        size_t count = 0;
        std::unordered_set<std::string_view> many;
        const auto repeated = [&](std::string_view name) {
            if (count < few.size()) {
                if (std::find(few.begin(), few.begin() + count, name) != few.begin() + count) return true;
                few[count++] = name;
                if (count == few.size()) many.insert(few.begin(), few.end());
                return false;
            }
            return !many.insert(name).second;
        };
        while (true) {
            i = SkipWs(t, i);
            if (i >= t.size()) break;
            size_t ne = i;
            while (ne < t.size() && t[ne] != '=' && SvgWhiteSpaceLength(t, ne) == 0) ++ne;
            if (ne == i) {
                ++i;  // a stray '='
                continue;
            }
            // A repeated name's value is skipped with it (an empty name adds
            // nothing).
            const std::string_view nameText = t.substr(i, ne - i);
            std::string name = repeated(nameText) ? std::string() : std::string(nameText);
            i = SkipWs(t, ne);
            if (i >= t.size() || t[i] != '=') {
                AddAttribute(*element, std::move(name), {});
                continue;
            }
            i = SkipWs(t, i + 1);
            if (i >= t.size()) {
                AddAttribute(*element, std::move(name), {});
                break;
            }
            if (t[i] == '"' || t[i] == '\'') {
                const size_t close = t.find(t[i], i + 1);
                if (close == std::string_view::npos) {
                    AddAttribute(*element, std::move(name), t.substr(i + 1));
                    break;
                }
                AddAttribute(*element, std::move(name), t.substr(i + 1, close - i - 1));
                i = close + 1;
            } else {
                size_t ve = i;
                while (ve < t.size() && SvgWhiteSpaceLength(t, ve) == 0) ++ve;
                AddAttribute(*element, std::move(name), t.substr(i, ve - i));
                i = ve;
            }
        }
        return element;
    }

    void AddAttribute(RawSvgElement& e, std::string name, std::string_view value) {
        if (name.empty()) return;
        if (value.size() > limits_.MaxAttributeLength) {
            report_.AttributeTooLong = true;
            return;
        }
        e.Attributes.emplace_back(std::move(name), DecodeEntities(value));
    }

    static size_t SkipWs(std::string_view t, size_t i) {
        while (i < t.size()) {
            const size_t n = SvgWhiteSpaceLength(t, i);
            if (n == 0) break;
            i += n;
        }
        return i;
    }

    void AppendText(std::string_view piece, bool decode) {
        if (piece.empty() || stack_.empty() || skipped_ > 0) return;
        RawSvgElement& top = *stack_.back();
        if (top.Text.size() + piece.size() > limits_.MaxTextLength) {
            report_.TextTooLong = true;
            return;
        }
        std::string text = decode ? DecodeEntities(piece) : std::string(piece);
        top.Text += text;
        top.Content.push_back({std::move(text), nullptr});
    }

    std::string_view s_;
    RawSvgScanReport& report_;
    const RawSvgLimits& limits_;
    std::vector<std::shared_ptr<RawSvgElement>> stack_;
    std::shared_ptr<RawSvgElement> root_;
    size_t skipped_ = 0;
    // The well-formedness check's own view: every open element's name,
    // however deep, and where the root stands.
    bool documentType_;
    std::vector<std::string_view> open_;
    std::vector<std::string_view> attributeNames_;
    bool seenRoot_ = false;
    bool rootClosed_ = false;
};

// The end of a markup declaration inside a document type's subset: the
// '>' after it, quoted text skipped.
size_t DeclarationEnd(std::string_view s, size_t i) {
    while (i < s.size() && s[i] != '>') {
        if (s[i] == '"' || s[i] == '\'') {
            const size_t close = s.find(s[i], i + 1);
            if (close == std::string_view::npos) return std::string_view::npos;
            i = close;
        }
        ++i;
    }
    return i < s.size() ? i : std::string_view::npos;
}

using EntityList = std::vector<std::pair<std::string, std::string>>;

// The internal entities of a document type's subset ("<!ENTITY name
// 'value'>"); external and parameter entities are never read.
EntityList ReadEntities(std::string_view subset) {
    EntityList entities;
    size_t i = 0;
    while ((i = subset.find("<!", i)) != std::string_view::npos) {
        if (subset.compare(i, 4, "<!--") == 0) {
            const size_t end = subset.find("-->", i + 4);
            if (end == std::string_view::npos) break;
            i = end + 3;
            continue;
        }
        const size_t end = DeclarationEnd(subset, i + 2);
        if (end == std::string_view::npos) break;
        std::string_view d = subset.substr(i + 2, end - i - 2);
        i = end + 1;
        if (!d.starts_with("ENTITY")) continue;
        d = SvgTrim(d.substr(6));
        size_t n = 0;
        while (n < d.size() && SvgWhiteSpaceLength(d, n) == 0 && d[n] != '"' && d[n] != '\'') ++n;
        const std::string_view name = d.substr(0, n), rest = SvgTrim(d.substr(n));
        if (!IsXmlName(name) || rest.size() < 2 || (rest.front() != '"' && rest.front() != '\'') ||
            rest.back() != rest.front())
            continue;
        // The first declaration of a name holds.
        if (std::none_of(entities.begin(), entities.end(), [&](const auto& e) { return e.first == name; }))
            entities.emplace_back(std::string(name), std::string(rest.substr(1, rest.size() - 2)));
    }
    return entities;
}

// Copies text with its references to the entities replaced; comments and
// character data stay as written. Expansion nests at most a few levels
// and stops growing the document past a bound, so entities that multiply
// one another cannot exhaust memory.
void Substitute(std::string_view text, const EntityList& entities, int depth, size_t limit, std::string& out) {
    size_t i = 0;
    while (i < text.size()) {
        const size_t next = text.find_first_of("&<", i);
        if (next == std::string_view::npos) {
            out.append(text.substr(i));
            return;
        }
        out.append(text.substr(i, next - i));
        i = next;
        if (text[i] == '<') {
            const bool comment = text.compare(i, 4, "<!--") == 0, data = text.compare(i, 9, "<![CDATA[") == 0;
            if (!comment && !data) {
                out.push_back(text[i++]);
                continue;
            }
            const size_t close = text.find(comment ? "-->" : "]]>", i);
            const size_t stop = close == std::string_view::npos ? text.size() : close + 3;
            out.append(text.substr(i, stop - i));
            i = stop;
            continue;
        }
        const size_t semi = text.find(';', i + 1);
        const auto entity = semi == std::string_view::npos
                                ? entities.end()
                                : std::find_if(entities.begin(), entities.end(), [&](const auto& e) {
                                      return e.first == text.substr(i + 1, semi - i - 1);
                                  });
        if (entity == entities.end() || depth >= 8 || out.size() + entity->second.size() > limit) {
            out.push_back(text[i++]);
            continue;
        }
        Substitute(entity->second, entities, depth + 1, limit, out);
        i = semi + 1;
    }
}

// The markup with a document type's internal subset taken out and its
// entities expanded; nothing when there is no subset.
std::optional<std::string> ExpandInternalEntities(std::string_view markup) {
    const size_t doctype = markup.find("<!DOCTYPE");
    if (doctype == std::string_view::npos) return std::nullopt;
    // Only a document type before the first element counts.
    for (size_t lt = markup.find('<'); lt < doctype; lt = markup.find('<', lt + 1))
        if (std::isalpha(static_cast<unsigned char>(markup[lt + 1])) || markup[lt + 1] == '_') return std::nullopt;
    size_t open = doctype + 9;
    while (open < markup.size() && markup[open] != '[' && markup[open] != '>') {
        if (markup[open] == '"' || markup[open] == '\'') {
            open = markup.find(markup[open], open + 1);
            if (open == std::string_view::npos) return std::nullopt;
        }
        ++open;
    }
    if (open >= markup.size() || markup[open] != '[') return std::nullopt;
    // The subset ends at the first ']' outside its declarations.
    size_t close = open + 1;
    while (close < markup.size() && markup[close] != ']') {
        if (markup[close] == '<') {
            close = markup.compare(close, 4, "<!--") == 0 ? markup.find("-->", close) : DeclarationEnd(markup, close);
            if (close == std::string_view::npos) return std::nullopt;
        }
        ++close;
    }
    const size_t end = close < markup.size() ? markup.find('>', close) : std::string_view::npos;
    if (end == std::string_view::npos) return std::nullopt;
    const EntityList entities = ReadEntities(markup.substr(open + 1, close - open - 1));
    std::string out(markup.substr(0, doctype));
    const size_t limit = std::max<size_t>(markup.size() * 4, size_t{1} << 20);
    Substitute(markup.substr(end + 1), entities, 0, limit, out);
    return out;
}

}  // namespace

namespace {

// The encoding an XML declaration names, lower-cased; empty without one.
std::string DeclaredEncoding(std::string_view markup) {
    if (!markup.starts_with("<?xml")) return {};
    const std::string_view declaration = markup.substr(0, markup.find("?>"));
    const size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return {};
    const size_t open = declaration.find_first_of("\"'", at);
    if (open == std::string_view::npos) return {};
    const size_t close = declaration.find(declaration[open], open + 1);
    if (close == std::string_view::npos) return {};
    std::string name(declaration.substr(open + 1, close - open - 1));
    // Only a plain charset name reaches the converter.
    if (name.size() > 40) return {};
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '-' && c != '_' && c != '.' && c != ':') return {};
        c = static_cast<char>(std::tolower(u));
    }
    return name;
}

// Markup in the single- or multi-byte encoding its declaration names,
// carried to UTF-8; nothing when it names UTF-8, ASCII, no encoding or
// one the system cannot convert. A byte the encoding has no character for
// becomes the replacement character.
std::optional<std::string> ToUtf8(std::string_view markup) {
    const std::string name = DeclaredEncoding(markup);
    if (name.empty() || name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii") return std::nullopt;
    const iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    char* in = const_cast<char*>(markup.data());
    size_t inLeft = markup.size();
    char chunk[16384];
    while (inLeft > 0) {
        char* to = chunk;
        size_t toLeft = sizeof chunk;
        const size_t done = iconv(cd, &in, &inLeft, &to, &toLeft);
        out.append(chunk, static_cast<size_t>(to - chunk));
        if (done != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;
        // A byte without a character, or a sequence cut short at the end.
        out += "\xEF\xBF\xBD";
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::shared_ptr<RawSvgElement> Scan(std::string_view markup, RawSvgScanReport* report, const RawSvgLimits& limits) {
    RawSvgScanReport local;
    RawSvgScanReport& out = report ? *report : local;
    if (SvgIsBlank(markup)) {
        out.WellFormed = false;
        out.MalformedReason = "no root element";
        return nullptr;
    }
    // The declaration still names the old encoding: the text is read once.
    const auto decoded = ToUtf8(markup);
    if (decoded) markup = *decoded;
    if (const auto expanded = ExpandInternalEntities(markup)) return Scanner(*expanded, out, limits, true).Run();
    return Scanner(markup, out, limits, false).Run();
}

}  // namespace RawSvgScanner

namespace RawSvgWriter {

namespace {
// Whether the element's mixed content is the order of its text and its
// children: so for what the scanner read, not always for a tree built or
// changed by hand, whose children and text are written one after the other.
bool ContentInOrder(const RawSvgElement& e) {
    size_t child = 0, textLength = 0;
    for (const RawSvgContent& c : e.Content) {
        if (c.Element) {
            if (child >= e.Children.size() || e.Children[child] != c.Element) return false;
            ++child;
        } else if (c.Text) {
            textLength += c.Text->size();
        }
    }
    return child == e.Children.size() && textLength == e.Text.size();
}

// Iterative, so that the depth of a tree built by hand cannot overflow the
// stack either. Text keeps its place among the children (the spaces between
// the spans of a text).
void Write(std::string& out, const RawSvgElement& root) {
    struct Frame {
        const RawSvgElement* e;
        size_t next;
        bool inOrder;
    };
    std::vector<Frame> stack;
    auto open = [&](const RawSvgElement& e) -> bool {
        out.push_back('<');
        out += e.Name;
        for (const auto& [n, v] : e.Attributes) {
            if (!IsXmlName(n)) continue;
            out.push_back(' ');
            out += n;
            out += "=\"";
            AppendEscaped(out, v, true);
            out.push_back('"');
        }
        // Children without an XML name are not written: an element of
        // nothing else closes itself, as it reads back.
        if (e.Text.empty() && std::none_of(e.Children.begin(), e.Children.end(),
                                           [](const auto& child) { return IsXmlName(child->Name); })) {
            out += "/>";
            return false;
        }
        out.push_back('>');
        const bool inOrder = ContentInOrder(e);
        if (!inOrder && !e.Text.empty()) AppendEscaped(out, e.Text, false);
        stack.push_back({&e, 0, inOrder});
        return true;
    };
    if (!IsXmlName(root.Name)) return;
    open(root);
    while (!stack.empty()) {
        Frame& f = stack.back();
        const RawSvgElement* child = nullptr;
        if (f.inOrder) {
            if (f.next < f.e->Content.size()) {
                const RawSvgContent& c = f.e->Content[f.next++];
                if (c.Text) AppendEscaped(out, *c.Text, false);
                child = c.Element.get();
                if (!child) continue;
            }
        } else if (f.next < f.e->Children.size()) {
            child = f.e->Children[f.next++].get();
        }
        if (child) {
            if (IsXmlName(child->Name)) open(*child);
            continue;
        }
        out += "</";
        out += f.e->Name;
        out.push_back('>');
        stack.pop_back();
    }
}
}  // namespace

std::string EscapeAttribute(std::string_view value) {
    std::string out;
    AppendEscaped(out, value, true);
    return out;
}

std::string EscapeText(std::string_view value) {
    std::string out;
    AppendEscaped(out, value, false);
    return out;
}

void WriteElement(std::string& out, const RawSvgElement& element) { Write(out, element); }

std::string WriteElement(const RawSvgElement& element) {
    std::string out;
    out.reserve(64);
    Write(out, element);
    return out;
}

}  // namespace RawSvgWriter

}  // namespace zamo::svg
