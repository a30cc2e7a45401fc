#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zamo {

struct ParamDef {
    std::string Default;
    std::string Desc;
    friend bool operator==(const ParamDef&, const ParamDef&) = default;
};

struct ComponentDef {
    std::string Type;
    std::vector<std::pair<std::string, std::string>> Pts;
    std::string Cx, Cy, Rx, Ry, R;
    std::string Fill;
    int32_t N = 0;
    bool Closed = false;
};

struct ShapeTemplateDef {
    std::string Name;
    std::string Description;
    uint32_t SizeMm = 0;
    // In first-insertion order; a repeated name replaced the value.
    std::vector<std::pair<std::string, ParamDef>> Parameters;
    std::vector<ComponentDef> Components;
};

struct TemplateComponent {
    std::vector<std::array<float, 2>> Pts;
    bool Closed = false;
    bool Fill = false;
    std::string FillColor;
    friend bool operator==(const TemplateComponent&, const TemplateComponent&) = default;
};

// The read-only catalogue of parametric shapes the assistant draws by name.
class TemplatesDb {
public:
    using Catalogue = std::vector<std::shared_ptr<const ShapeTemplateDef>>;

    explicit TemplatesDb(Catalogue templates) : templates_(std::move(templates)) {}

    // templates_db.json beside the executable, read once for the process by
    // the first caller (others wait); a missing or malformed file gives an
    // empty catalogue.
    static const TemplatesDb& Shared();
    // Strict and all-or-nothing: any fault gives an empty catalogue.
    static Catalogue LoadTemplates(const std::filesystem::path& file);

    const Catalogue& Templates() const { return templates_; }
    std::shared_ptr<const ShapeTemplateDef> GetTemplateDef(std::string_view name) const;
    // Name or description containing the query, both lower-cased.
    Catalogue SearchTemplates(std::string_view query) const;

    // The drawable components in template units (0.5 is the centre).
    static std::vector<TemplateComponent> EvalTemplate(const ShapeTemplateDef& def,
                                                       const std::map<std::string, std::string>* arguments);
    // One expression against numeric parameters; 0 when it does not parse.
    static float Eval(std::string_view text, const std::vector<std::pair<std::string, float>>& numbers);
    // The same, none when it does not parse (so also for the empty text).
    static std::optional<float> TryEval(std::string_view text,
                                        const std::vector<std::pair<std::string, float>>& numbers);

private:
    Catalogue templates_;
};

}  // namespace zamo
