#pragma once

#include <memory>
#include <string>
#include <vector>

#include "svg/RawSvg.h"
#include "svg/SvgScene.h"

// Flattens the rules of the style elements into the style attributes of
// the raw tree: type, class, id, attribute and universal selectors,
// compounds, lists, descendant and child combinators, and !important.
// Everything else is reported and skipped.
namespace zamo::svg::SvgCssStylesheet {

// [name], or [name op value] with op one of = ~= |= ^= $= *=.
struct AttributeSelector {
    std::string Name;
    char Operator = 0;  // 0 for presence, '=' for equality, else the character before '='
    std::string Value;
};

struct CompoundSelector {
    std::optional<std::string> Type;  // empty for '*'
    std::vector<std::string> Classes;
    std::vector<std::string> Ids;
    std::vector<AttributeSelector> Attributes;
    int32_t Specificity = 0;
    bool ChildCombinator = false;
};

struct CssRule {
    std::vector<CompoundSelector> Compounds;
    std::shared_ptr<const AttributeMap> Declarations;
    // Important declarations win over normal ones and over the style
    // attribute, whatever the specificity.
    bool Important = false;
    int32_t Specificity = 0;
    int32_t Order = 0;
};

void Apply(RawSvgElement& root, SvgLosses& diagnostics);

// The rules of one style text, appended to `rules` (Order continues from
// the count already there).
void ParseSheet(std::string_view css, std::vector<CssRule>& rules, std::vector<std::string>& notes);

}  // namespace zamo::svg::SvgCssStylesheet
