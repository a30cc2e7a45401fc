/*
 * Turns a set of snap flags into display text by walking a fixed table, so the names come out in
 * table order and not in the order the flags were combined.
 */
#include "shell/svg/SvgSnapSettings.h"

#include <string_view>
#include <utility>

namespace zamo {

std::string SvgSnapModeText(SvgSnapMode modes) {
    static constexpr std::pair<SvgSnapMode, std::string_view> names[] = {{SvgSnapMode::Grid, "Grid"},
                                                                         {SvgSnapMode::PathAnchors, "PathAnchors"},
                                                                         {SvgSnapMode::Canvas, "Canvas"},
                                                                         {SvgSnapMode::ObjectEdges, "ObjectEdges"},
                                                                         {SvgSnapMode::Guides, "Guides"}};
    std::string text;
    for (const auto& [flag, name] : names) {
        // Bits without a table entry are passed over, so a value of 32 alone ends as "None".
        if (!HasFlag(modes, flag)) continue;
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text.empty() ? "None" : text;
}

}  // namespace zamo
