/*
 * Keeps an ordered list of shape templates with a hash index from kind to position. The
 * constructor loads the built-ins; AddRange checks a whole batch, then appends it to the full
 * list, the index and the separate list of custom entries. Indexed positions stay valid because
 * templates are only appended, never removed or reordered.
 */
#include "vector/CustomShapeLibrary.h"

#include <unordered_set>

#include "core/Errors.h"
#include "core/Unicode.h"
#include "vector/SvgTemplates.h"

namespace zamo::vector {

std::string CustomShapeTemplate::ToString() const {
    return "CustomShapeTemplate { Kind = " + Kind + ", Label = " + Label + ", Svg = " + Svg +
           ", SourceId = " + SourceId.value_or("") + ", Top = " + std::to_string(Top) +
           ", Left = " + std::to_string(Left) + ", Bottom = " + std::to_string(Bottom) +
           ", Right = " + std::to_string(Right) + " }";
}

CustomShapeLibrary::CustomShapeLibrary() {
    for (auto& [kind, markup] : SvgTemplates::AllTemplates()) {
        index_.emplace(kind, templates_.size());
        templates_.push_back({kind, kind, std::move(markup), std::nullopt, 0, 0, 1, 1});
    }
}

// Null for an unknown kind. The pointer leads into templates_, so use it before the next AddRange,
// which may move the elements.
const CustomShapeTemplate* CustomShapeLibrary::Find(const std::string& kind) const {
    const auto it = index_.find(kind);
    return it == index_.end() ? nullptr : &templates_[it->second];
}

void CustomShapeLibrary::AddRange(std::span<const CustomShapeTemplate> templates) {
    std::vector<CustomShapeTemplate> accepted;
    accepted.reserve(templates.size());
    std::unordered_set<std::string> batch;
    for (const CustomShapeTemplate& t : templates) {
        if (IsNullOrWhiteSpace(t.Kind)) throw ZamoException("A custom shape template needs a non-empty kind.");
        if (IsNullOrWhiteSpace(t.Svg)) throw ZamoException("Custom shape '" + t.Kind + "' needs non-empty SVG markup.");
        // The index catches a kind already in the library, the set one repeated within this batch.
        if (index_.contains(t.Kind) || !batch.insert(t.Kind).second)
            throw ZamoException("Custom shape kind '" + t.Kind + "' already exists in the library.");
        CustomShapeTemplate copy = t;
        if (IsNullOrWhiteSpace(copy.Label)) copy.Label = copy.Kind;
        accepted.push_back(std::move(copy));
    }
    for (CustomShapeTemplate& t : accepted) {
        index_.emplace(t.Kind, templates_.size());
        // Copy first, move last: the move may empty t, whose Kind the index also needs.
        templates_.push_back(t);
        custom_.push_back(std::move(t));
    }
}

}  // namespace zamo::vector
