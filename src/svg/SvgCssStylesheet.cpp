/*
 * Gathers the CSS rules held in a tree's style elements and writes the declarations that match an
 * element into that element's own style attribute. Apply drives it: the sheets are parsed into one
 * shared rule list, the list is sorted from weakest to strongest, and then a walk from the root
 * tests each element against it. Selectors are stored as compounds from left to right and matched
 * from right to left against the element and its ancestors. What is skipped while parsing leaves a
 * text note when it is an at-rule or a refused selector, and the notes end up in the diagnostics.
 * Sorting must come before the walk, because declarations are set in list order.
 */
#include "svg/SvgCssStylesheet.h"

#include <algorithm>

#include "core/Unicode.h"
#include "svg/SvgMarkupText.h"
#include "svg/SvgValueParsers.h"

namespace zamo::svg::SvgCssStylesheet {

namespace {

// Returns the first position at or after i that is neither white space nor comment, or the size of
// the text. White space may take several bytes, so the step is the length found, not one.
size_t SkipWhitespaceAndComments(std::string_view t, size_t i) {
    while (i < t.size()) {
        if (const size_t n = SvgWhiteSpaceLength(t, i)) {
            i += n;
        } else if (t.compare(i, 2, "/*") == 0) {
            const size_t end = t.find("*/", i + 2);
            i = end == std::string_view::npos ? t.size() : end + 2;
        } else {
            break;
        }
    }
    return i;
}

// Expects open to be the index of a '{'. Nested blocks are counted, so in "{a{b}c}" the result is
// 6, the last brace, and not 4. Returns npos when the text ends first.
size_t FindMatchingBrace(std::string_view t, size_t open) {
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i] == '{')
            ++depth;
        else if (t[i] == '}' && --depth == 0)
            return i;
    }
    return std::string_view::npos;
}

// The declarations of a block: the normal ones, then the important ones.
std::pair<std::shared_ptr<const AttributeMap>, std::shared_ptr<const AttributeMap>> ParseDeclarations(
    std::string_view block) {
    auto normal = std::make_shared<AttributeMap>(), important = std::make_shared<AttributeMap>();
    ForEachDeclaration(block, [&](std::string_view rawName, std::string_view rawValue) {
        // Names are lowered here and again in MergeIntoInlineStyle, which compares the two; "Fill"
        // in a sheet and "fill" in a style attribute must meet as one property.
        const std::string name = ToLowerInvariant(SvgTrim(rawName));
        std::string_view value = SvgTrim(rawValue);
        bool isImportant = false;
        // The marker is ten characters long, so the length test keeps the subtraction from
        // wrapping. "red !important" is cut to "red !", less the marker, and trimmed to "red".
        if (value.size() >= 10 && AsciiEqualsIgnoreCase(value.substr(value.size() - 10), "!important")) {
            value = SvgTrim(value.substr(0, value.size() - 10));
            isImportant = true;
        }
        if (!name.empty() && !value.empty()) (isImportant ? important : normal)->Set(name, std::string(value));
        return true;
    });
    return {normal, important};
}

// The inside of [...]: a name, optionally an operator and a value, quoted
// or not.
bool TryParseAttributeSelector(std::string_view t, AttributeSelector& a) {
    t = SvgTrim(t);
    // The first operator character ends the name, and for a bare name npos makes the substr below
    // take the whole text. With lang|="en" the name is "lang", the operator '|' and the value
    // starts after the '='.
    const size_t op = t.find_first_of("=~|^$*");
    a = {};
    a.Name = std::string(SvgTrim(t.substr(0, op)));
    if (a.Name.empty() || a.Name.find_first_of(" \t\n\r\"'") != std::string::npos) return false;
    if (op == std::string_view::npos) return true;
    size_t valueStart = op + 1;
    if (t[op] != '=') {
        if (op + 1 >= t.size() || t[op + 1] != '=') return false;
        valueStart = op + 2;
    }
    a.Operator = t[op];
    std::string_view v = SvgTrim(t.substr(valueStart));
    // Quotes are taken off only as a matching pair. An empty value is accepted when quoted and
    // refused when bare.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    else if (v.empty() || v.find_first_of(" \t\n\r\"'") != std::string_view::npos)
        return false;
    a.Value = std::string(v);
    return true;
}

// Splits text such as rect.a#b into a type, ids, classes and attribute tests. Returns false for
// anything it cannot place, and c may then be partly filled, so callers must not use it.
bool TryParseCompound(std::string_view t, CompoundSelector& c) {
    if (t.empty()) return false;
    c = {};
    size_t i = 0;
    if (t[0] == '*') {
        // A present but empty type stands for '*': MatchesCompound accepts any name for it, and it
        // adds nothing to the specificity.
        c.Type = std::string();
        i = 1;
    } else if (t[0] != '.' && t[0] != '#' && t[0] != '[') {
        i = std::min(t.find_first_of(".#["), t.size());
        c.Type = std::string(t.substr(0, i));
    }
    while (i < t.size()) {
        const char marker = t[i];
        if (marker == '[') {
            const size_t close = t.find(']', i);
            AttributeSelector a;
            if (close == std::string_view::npos || !TryParseAttributeSelector(t.substr(i + 1, close - i - 1), a))
                return false;
            c.Attributes.push_back(std::move(a));
            i = close + 1;
            continue;
        }
        if (marker != '.' && marker != '#') return false;
        const size_t end = std::min(t.find_first_of(".#[", i + 1), t.size());
        if (end == i + 1) return false;
        std::string name(t.substr(i + 1, end - i - 1));
        (marker == '#' ? c.Ids : c.Classes).push_back(std::move(name));
        i = end;
    }
    // Ids weigh 10000, classes and attribute tests 100, a named type 1: rect.a#b gives 10000 + 100
    // + 1 = 10101.
    c.Specificity = static_cast<int32_t>(10000 * c.Ids.size() + 100 * (c.Classes.size() + c.Attributes.size())) +
                    (c.Type && !c.Type->empty() ? 1 : 0);
    return true;
}

// Turns one selector, without commas, into its compounds and the sum of their specificities. On
// success out holds at least one compound, which Matches relies on when it calls back(). A refusal
// adds a note quoting the selector.
bool TryParseSelector(std::string_view sel, std::vector<std::string>& notes, std::vector<CompoundSelector>& out,
                      int32_t& specificity) {
    auto refuse = [&] {
        notes.push_back("selector '" + std::string(sel) + "' uses an unsupported construct");
        return false;
    };
    // Combinators and pseudo-classes outside attribute brackets are not
    // evaluated.
    for (size_t i = 0, depth = 0; i < sel.size(); ++i) {
        if (sel[i] == '[') ++depth;
        if (sel[i] == ']' && depth > 0) --depth;
        if (depth == 0 && (sel[i] == ':' || sel[i] == '+' || sel[i] == '~')) return refuse();
    }
    out.clear();
    specificity = 0;
    size_t i = 0;
    while (i < sel.size()) {
        if (const size_t n = SvgWhiteSpaceLength(sel, i)) {
            i += n;
            continue;
        }
        if (sel[i] == '>') {
            if (out.empty()) return refuse();
            // The mark sits on the left compound: in "g > rect" it is g that carries it, meaning
            // the compound after it must be its direct child.
            out.back().ChildCombinator = true;
            ++i;
            continue;
        }
        // A compound runs to the next space or '>' outside brackets.
        size_t end = i;
        while (end < sel.size() && sel[end] != '>' && SvgWhiteSpaceLength(sel, end) == 0) {
            if (sel[end] == '[') {
                // Spaces and '>' inside brackets belong to the attribute value, so the scan jumps
                // to the closing bracket. Without one, end passes the size by one; substr clamps
                // that, and TryParseCompound then fails on the open bracket.
                const size_t close = sel.find(']', end);
                end = close == std::string_view::npos ? sel.size() : close;
            }
            ++end;
        }
        CompoundSelector c;
        if (!TryParseCompound(sel.substr(i, end - i), c)) return refuse();
        specificity += c.Specificity;
        out.push_back(std::move(c));
        i = end;
    }
    return !out.empty();
}

// Cuts at the first colon, so "svg:rect" gives "rect" and a name without a prefix comes back
// unchanged. The result is a view into the argument.
std::string_view LocalName(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Compares whole words of a list separated by white space: "a ab" contains "ab" but not "b". A
// null attribute has no classes. The ~= operator uses the same test.
bool HasClass(const std::string* classAttr, const std::string& name) {
    if (!classAttr) return false;
    std::string_view t = *classAttr;
    size_t i = 0;
    while (i < t.size()) {
        if (const size_t n = SvgWhiteSpaceLength(t, i)) {
            i += n;
            continue;
        }
        size_t end = i;
        while (end < t.size() && SvgWhiteSpaceLength(t, end) == 0) ++end;
        if (t.substr(i, end - i) == name) return true;
        i = end;
    }
    return false;
}

bool MatchesAttribute(const RawSvgElement& e, const AttributeSelector& a) {
    const std::string* value = e.Attribute(a.Name);
    if (!value) return false;
    const std::string_view v = *value, want = a.Value;
    switch (a.Operator) {
        // Operator 0 is the bare [name] form, for which presence is enough.
        case 0: return true;
        case '=': return v == want;
        // The empty value is ruled out here and for ^, $ and *, since every string starts with,
        // ends with and contains the empty string.
        case '~': return !want.empty() && HasClass(value, a.Value);
        // With "en" this takes "en" and "en-GB" but not "english". The size test must come before
        // the index, which would otherwise read past the end.
        case '|': return v == want || (v.starts_with(want) && v.size() > want.size() && v[want.size()] == '-');
        case '^': return !want.empty() && v.starts_with(want);
        case '$': return !want.empty() && v.ends_with(want);
        case '*': return !want.empty() && v.find(want) != std::string_view::npos;
        default: return false;
    }
}

bool MatchesCompound(const RawSvgElement& e, const CompoundSelector& c) {
    // The type is compared without prefix or letter case, while ids, classes and attribute values
    // below are compared exactly.
    if (c.Type && !c.Type->empty() && !EqualsIgnoreCase(LocalName(e.Name), *c.Type)) return false;
    const std::string* id = e.Attribute("id");
    for (const auto& want : c.Ids)
        if (!id || *id != want) return false;
    const std::string* cls = e.Attribute("class");
    for (const auto& want : c.Classes)
        if (!HasClass(cls, want)) return false;
    for (const auto& want : c.Attributes)
        if (!MatchesAttribute(e, want)) return false;
    return true;
}

// Expects ancestors ordered from the root to the parent, without e itself. The last compound must
// fit e; the others are then looked for among the ancestors, with cursor moving only towards the
// root.
bool Matches(const RawSvgElement& e, const std::vector<const RawSvgElement*>& ancestors,
             const std::vector<CompoundSelector>& compounds) {
    if (!MatchesCompound(e, compounds.back())) return false;
    ptrdiff_t cursor = static_cast<ptrdiff_t>(ancestors.size()) - 1;
    for (ptrdiff_t k = static_cast<ptrdiff_t>(compounds.size()) - 2; k >= 0; --k) {
        const CompoundSelector& c = compounds[static_cast<size_t>(k)];
        if (c.ChildCombinator) {
            // A child combinator allows just the ancestor at the cursor. Otherwise the loop below
            // climbs to the nearest one that fits.
            if (cursor < 0 || !MatchesCompound(*ancestors[static_cast<size_t>(cursor)], c)) return false;
        } else {
            while (cursor >= 0 && !MatchesCompound(*ancestors[static_cast<size_t>(cursor)], c)) --cursor;
            if (cursor < 0) return false;
        }
        // The ancestor just used is passed, so one element cannot satisfy two compounds: "g g
        // rect" needs two nested g elements.
        --cursor;
    }
    return true;
}

// The style attribute's declarations stand over the normal rules' and
// under the important ones.
void MergeIntoInlineStyle(RawSvgElement& e, const AttributeMap& normal, const AttributeMap& important) {
    std::string text;
    std::vector<std::string> declared;
    if (const std::string* style = e.Attribute("style"); style && !SvgIsBlank(*style)) {
        // Trailing semicolons go because the additions below bring their own separator.
        std::string_view t = SvgTrim(*style);
        while (!t.empty() && t.back() == ';') t.remove_suffix(1);
        // Kept as written unless an important rule takes one of its
        // properties away.
        if (important.Empty()) text = std::string(t);
        ForEachDeclaration(t, [&](std::string_view n, std::string_view v) {
            const std::string name = ToLowerInvariant(SvgTrim(n));
            if (important.Contains(name)) return true;
            declared.push_back(name);
            if (important.Empty()) return true;
            if (!text.empty()) text += ';';
            text += std::string(SvgTrim(n)) + ":" + std::string(SvgTrim(v));
            return true;
        });
    }
    for (const AttributeMap* merged : {&normal, &important})
        for (const auto& [name, value] : *merged) {
            // With normal fill:red, important stroke:black and a style of "fill:blue;", the normal
            // fill is skipped as already declared, and the result is "fill:blue;stroke:black".
            if (merged == &normal &&
                (std::find(declared.begin(), declared.end(), name) != declared.end() || important.Contains(name)))
                continue;
            if (!text.empty()) text += ';';
            text += name + ":" + value;
        }
    // An element for which nothing is left to write does not gain an empty style attribute.
    if (text.empty()) return;
    e.SetAttribute("style", std::move(text));
}

// Walks the tree with its own stack instead of recursion, so depth costs heap and not call stack.
void CollectRules(const RawSvgElement& root, std::vector<CssRule>& rules, std::vector<std::string>& notes) {
    std::vector<const RawSvgElement*> stack{&root};
    while (!stack.empty()) {
        const RawSvgElement* e = stack.back();
        stack.pop_back();
        // A sheet of another language than CSS is not read.
        const std::string* type = e->Name == "style" ? e->Attribute("type") : nullptr;
        if (e->Name == "style" && (!type || SvgIsBlank(*type) || AsciiEqualsIgnoreCase(SvgTrim(*type), "text/css")))
            ParseSheet(e->Text, rules, notes);
        // Children are pushed last to first so that they pop in document order. Rule order settles
        // ties between equal specificities, so sheets must be read in that order.
        for (auto it = e->Children.rbegin(); it != e->Children.rend(); ++it) stack.push_back(it->get());
    }
}

}  // namespace

// Appends to rules and notes without clearing them, so several sheets can share one list and Order
// keeps counting across them. A block whose closing brace is missing ends the reading, and the
// rules found before it stay.
void ParseSheet(std::string_view css, std::vector<CssRule>& rules, std::vector<std::string>& notes) {
    if (SvgIsBlank(css)) return;
    size_t pos = 0;
    while (true) {
        pos = SkipWhitespaceAndComments(css, pos);
        if (pos >= css.size()) return;
        if (css[pos] == '@') {
            size_t k = pos + 1;
            while (k < css.size() && (std::isalnum(static_cast<unsigned char>(css[k])) || css[k] == '-')) ++k;
            const std::string keyword(css.substr(pos, k - pos));
            // One search for whichever comes first, so a run of short
            // at-rules costs linear time.
            const size_t end = css.find_first_of("{;", pos);
            // At-rules with a block are skipped whole, nested rules included; those without one,
            // such as @import, end at the semicolon.
            if (end != std::string_view::npos && css[end] == '{') {
                const size_t close = FindMatchingBrace(css, end);
                pos = close == std::string_view::npos ? css.size() : close + 1;
            } else {
                pos = end == std::string_view::npos ? css.size() : end + 1;
            }
            notes.push_back("at-rule '" + keyword + "' is not evaluated");
            continue;
        }
        const size_t open = css.find('{', pos);
        if (open == std::string_view::npos) return;
        const size_t close = FindMatchingBrace(css, open);
        if (close == std::string_view::npos) return;
        const std::string_view selectors = css.substr(pos, open - pos);
        const auto [normal, important] = ParseDeclarations(css.substr(open + 1, close - open - 1));
        pos = close + 1;
        if (normal->Empty() && important->Empty()) continue;
        size_t start = 0;
        // The loop runs one step past the end so that the last selector, which no comma follows,
        // is handled too. For "a, b" the pieces are cut at i = 1 and i = 4.
        for (size_t i = 0; i <= selectors.size(); ++i) {
            if (i < selectors.size() && selectors[i] != ',') continue;
            const std::string_view piece = SvgTrim(selectors.substr(start, i - start));
            start = i + 1;
            if (piece.empty()) continue;
            CssRule rule;
            if (!TryParseSelector(piece, notes, rule.Compounds, rule.Specificity)) continue;
            // A block with both kinds of declaration yields two rules per selector, since they
            // sort to different places. The maps are shared between the selectors of the list, not
            // copied.
            for (const auto& declarations : {normal, important}) {
                if (declarations->Empty()) continue;
                rule.Declarations = declarations;
                rule.Important = declarations == important;
                rule.Order = static_cast<int32_t>(rules.size());
                rules.push_back(rule);
            }
        }
    }
}

void Apply(RawSvgElement& root, SvgLosses& diagnostics) {
    std::vector<CssRule> rules;
    std::vector<std::string> notes;
    CollectRules(root, rules, notes);
    // Notes are passed on before the early return, so a sheet made up only of skipped constructs
    // is still reported.
    for (auto& n : notes) diagnostics.push_back({"style", std::move(n)});
    if (rules.empty()) return;
    // Important rules go behind all normal ones, then higher specificity behind lower, then later
    // behind earlier. A .a rule (100) thus follows a rect rule (1) wherever they stand in the
    // sheet.
    std::stable_sort(rules.begin(), rules.end(), [](const CssRule& a, const CssRule& b) {
        if (a.Important != b.Important) return b.Important;
        return a.Specificity != b.Specificity ? a.Specificity < b.Specificity : a.Order < b.Order;
    });
    // Matching costs elements x rules; a crafted file with very many of
    // both would take minutes, so the work is bounded and what is left
    // stays unstyled, with a note.
    constexpr int64_t kBudget = 50'000'000;
    // Each rule tried adds its number of compounds, matched or not. 1,000 elements against 50,000
    // single-compound rules reach the budget exactly; the next rule tried exceeds it.
    int64_t work = 0;
    bool exhausted = false;
    // Iterative walk with an explicit ancestor list.
    struct Frame {
        RawSvgElement* e;
        // Index of the child to visit next.
        size_t next;
    };
    // Grows and shrinks together with stack. An element is added only after it was matched, so
    // during matching the list ends with its parent.
    std::vector<const RawSvgElement*> ancestors;
    std::vector<Frame> stack;
    auto visit = [&](RawSvgElement& e) {
        AttributeMap normal, important;
        bool any = false;
        for (const auto& rule : rules) {
            work += static_cast<int64_t>(rule.Compounds.size());
            if (work > kBudget) {
                exhausted = true;
                break;
            }
            if (Matches(e, ancestors, rule.Compounds)) {
                any = true;
                for (const auto& [n, v] : *rule.Declarations) (rule.Important ? important : normal).Set(n, v);
            }
        }
        // An element during which the budget ran out is left alone: the strongest rules come last,
        // so a partial match could give it the weaker values.
        if (any && !exhausted) MergeIntoInlineStyle(e, normal, important);
        ancestors.push_back(&e);
        stack.push_back({&e, 0});
    };
    visit(root);
    while (!stack.empty() && !exhausted) {
        Frame& f = stack.back();
        if (f.next < f.e->Children.size()) {
            // The visit may reallocate stack and leave f dangling. The index is therefore advanced
            // before the call, and f is fetched anew on the next round.
            visit(*f.e->Children[f.next++]);
            continue;
        }
        stack.pop_back();
        ancestors.pop_back();
    }
    if (exhausted)
        diagnostics.push_back(
            {"style", "The style sheet is too large to apply to every element; the rest were left unstyled"});
}

}  // namespace zamo::svg::SvgCssStylesheet
