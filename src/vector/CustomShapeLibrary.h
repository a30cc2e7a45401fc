#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace zamo::vector {

// A ready-made shape offered to the user: markup and the box it was taken
// from. Built-ins have no source and the box 0, 0, 1, 1.
struct CustomShapeTemplate {
    std::string Kind;
    std::string Label;
    std::string Svg;
    std::optional<std::string> SourceId;
    int32_t Top = 0;
    int32_t Left = 0;
    int32_t Bottom = 1;
    int32_t Right = 1;

    friend bool operator==(const CustomShapeTemplate&, const CustomShapeTemplate&) = default;
    // "CustomShapeTemplate { Kind = …, Label = …, … }".
    std::string ToString() const;
};

// The built-in templates followed by the user's own, each kind once (kinds
// compare exactly, case included).
class CustomShapeLibrary {
public:
    CustomShapeLibrary();

    const std::vector<CustomShapeTemplate>& Templates() const { return templates_; }
    const std::vector<CustomShapeTemplate>& CustomTemplates() const { return custom_; }
    const CustomShapeTemplate* Find(const std::string& kind) const;

    // Adds every template or, when one is refused (ZamoException with the
    // reason), none. A blank label becomes the kind.
    void AddRange(std::span<const CustomShapeTemplate> templates);

private:
    std::vector<CustomShapeTemplate> templates_;
    std::vector<CustomShapeTemplate> custom_;
    std::unordered_map<std::string, size_t> index_;
};

}  // namespace zamo::vector
