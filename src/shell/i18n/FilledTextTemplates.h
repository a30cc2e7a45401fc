#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zamo {

// The translation of an English text that a table holds with placeholders
// and the code filled in ("Layer mask on {0} will be applied permanently."
// written as "Layer mask on \"Sky\" will be …"): the text is matched against
// the English template's fixed parts in order, and what stands between them
// fills the translated template. The most specific template (the most fixed
// characters) is tried first; templates with placeholders side by side, with
// a format after the index, or with under MinFixedCharacters fixed
// characters are left out, as they would match texts they were not written
// for.
class FilledTextTemplates {
public:
    static constexpr size_t MinFixedCharacters = 8;

    void Clear() { templates_.clear(); }
    // An English template and its translation (both with {0}, {1}…).
    void Add(std::string_view english, std::string localized);
    // Sorts the templates; called once after the last Add.
    void Seal();
    // The filled translation of text, or none when no template matches.
    std::optional<std::string> Translate(std::string_view text) const;

private:
    struct Template {
        // Fixed parts around the placeholders: Fixed.size() == Indices.size() + 1.
        std::vector<std::string> Fixed;
        std::vector<size_t> Indices;
        size_t FixedCharacters = 0;
        std::string Localized;
    };
    static std::optional<std::vector<std::string>> Match(const Template& candidate, std::string_view text);

    std::vector<Template> templates_;
};

}  // namespace zamo
