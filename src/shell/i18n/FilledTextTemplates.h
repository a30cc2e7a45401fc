#pragma once

#include <cstdint>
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
//
// A counted template ("Finished with {0} error(s).") may have its
// translation in two forms, for one thing and for several: the number that
// fills the placeholder nearest before the counted word ("error(s)") picks
// the form, as the language words it.
class FilledTextTemplates {
public:
    static constexpr size_t MinFixedCharacters = 8;

    // The forms of a counted translation.
    struct CountedForms {
        std::string One;
        std::string Other;
    };

    void Clear() { templates_.clear(); }
    // An English template and its translation (both with {0}, {1}…).
    void Add(std::string_view english, std::string localized);
    // A counted English template and the forms of its translation.
    void AddCounted(std::string_view english, CountedForms forms);
    // Sorts the templates; called once after the last Add.
    void Seal();
    // The filled translation of text, or none when no template matches.
    // `single` tells whether the language words a count as one thing.
    std::optional<std::string> Translate(std::string_view text, bool (*single)(int64_t) = nullptr) const;

    // The index of the placeholder that counts in a counted template: the
    // last one before the first word ending in "(s)" or "(es)", else the
    // first placeholder.
    static size_t CountIndex(std::string_view english);

private:
    struct Template {
        // Fixed parts around the placeholders: Fixed.size() == Indices.size() + 1.
        std::vector<std::string> Fixed;
        std::vector<size_t> Indices;
        size_t FixedCharacters = 0;
        std::string Localized;
        // The form for one thing, for a counted template.
        std::optional<std::string> LocalizedOne;
        size_t CountIndex = 0;
    };
    static std::optional<Template> Parse(std::string_view english);
    static std::optional<std::vector<std::string>> Match(const Template& candidate, std::string_view text);

    std::vector<Template> templates_;
};

}  // namespace zamo
