/*
 * Recognises English texts whose placeholders were already filled in, and rebuilds them from a
 * translated template. Add and AddCounted cut each template into fixed parts and indices, and Seal
 * then orders them for Translate, which takes the first template that both matches and can be
 * filled. Match recovers the values, and FormatComposite puts them into the translation.
 */
#include "shell/i18n/FilledTextTemplates.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "shell/i18n/CompositeFormat.h"

namespace zamo {

// "Finished with {0} error(s)." gives the fixed parts "Finished with " and " error(s).", the index
// 0 and 24 fixed characters.
std::optional<FilledTextTemplates::Template> FilledTextTemplates::Parse(std::string_view english) {
    Template parsed;
    std::string fixed;
    size_t i = 0;
    while (i < english.size()) {
        if (english[i] != '{') {
            fixed += english[i++];
            continue;
        }
        size_t end = i + 1;
        while (end < english.size() && std::isdigit(static_cast<unsigned char>(english[end]))) ++end;
        // "{{", "{0:N2}", "{x}": not a plain placeholder.
        if (end == i + 1 || end >= english.size() || english[end] != '}') return std::nullopt;
        // With no text between two placeholders nothing would tell where one value ends. An empty
        // part before the first placeholder is fine.
        if (!parsed.Indices.empty() && fixed.empty()) return std::nullopt;
        parsed.Indices.push_back(std::stoul(std::string(english.substr(i + 1, end - i - 1))));
        parsed.FixedCharacters += fixed.size();
        parsed.Fixed.push_back(std::move(fixed));
        // A moved-from string has an unspecified value, so it is cleared before the next part is
        // collected.
        fixed.clear();
        i = end + 1;
    }
    if (parsed.Indices.empty()) return std::nullopt;
    parsed.FixedCharacters += fixed.size();
    parsed.Fixed.push_back(std::move(fixed));
    if (parsed.FixedCharacters < MinFixedCharacters) return std::nullopt;
    return parsed;
}

// A template that Parse refuses is dropped silently; texts made from it then find no match here.
void FilledTextTemplates::Add(std::string_view english, std::string localized) {
    auto parsed = Parse(english);
    if (!parsed) return;
    parsed->Localized = std::move(localized);
    templates_.push_back(std::move(*parsed));
}

void FilledTextTemplates::AddCounted(std::string_view english, CountedForms forms) {
    auto parsed = Parse(english);
    if (!parsed) return;
    parsed->Localized = std::move(forms.Other);
    parsed->LocalizedOne = std::move(forms.One);
    parsed->CountIndex = CountIndex(english);
    templates_.push_back(std::move(*parsed));
}

size_t FilledTextTemplates::CountIndex(std::string_view english) {
    size_t counted = std::string_view::npos;
    for (const std::string_view mark : {"(s)", "(es)"}) {
        for (size_t at = english.find(mark); at != std::string_view::npos; at = english.find(mark, at + 1)) {
            // The mark must follow a letter, so a "(s)" standing alone does not count. The break
            // ends only the search for this mark, and min keeps the earlier of the two marks.
            if (at > 0 && std::isalpha(static_cast<unsigned char>(english[at - 1]))) {
                counted = std::min(counted, at);
                break;
            }
        }
    }
    // Searches backwards from the mark: "{0} of {1} file(s)" gives 1. Without a mark the first
    // placeholder is used below.
    const size_t open = english.rfind('{', counted == std::string_view::npos ? 0 : counted);
    if (counted == std::string_view::npos || open == std::string_view::npos) {
        const size_t first = english.find('{');
        return first == std::string_view::npos ? 0 : std::strtoul(english.data() + first + 1, nullptr, 10);
    }
    return std::strtoul(english.data() + open + 1, nullptr, 10);
}

void FilledTextTemplates::Seal() {
    // The stable sort keeps templates with equally many fixed characters in the order they were
    // added.
    std::stable_sort(templates_.begin(), templates_.end(),
                     [](const Template& a, const Template& b) { return a.FixedCharacters > b.FixedCharacters; });
}

// Cuts the values out of the text. For "Copied {0} of {1} files." and "Copied 3 of 10 files.", "
// of " is found at 8 and the tail begins at 14, giving "3" and "10".
std::optional<std::vector<std::string>> FilledTextTemplates::Match(const Template& candidate, std::string_view text) {
    const std::vector<std::string>& fixed = candidate.Fixed;
    if (!text.starts_with(fixed.front()) || !text.ends_with(fixed.back())) return std::nullopt;
    // Keeps the first and last parts from overlapping: "aba" starts with "ab" and ends with "ba"
    // but is too short for both.
    if (text.size() < fixed.front().size() + fixed.back().size()) return std::nullopt;
    const size_t tail = text.size() - fixed.back().size();
    std::vector<std::string> values;
    size_t at = fixed.front().size();
    for (size_t part = 1; part < fixed.size(); ++part) {
        const bool last = part + 1 == fixed.size();
        // Inner parts are taken at their first occurrence, with no second try further on; the last
        // part is pinned to the end of the text.
        const size_t next = last ? tail : text.find(fixed[part], at);
        // A value must have at least one character, and an inner part may not reach into the tail.
        if (next == std::string_view::npos || next <= at || next + (last ? 0 : fixed[part].size()) > tail)
            return std::nullopt;
        values.emplace_back(text.substr(at, next - at));
        at = next + fixed[part].size();
    }
    return values;
}

std::optional<std::string> FilledTextTemplates::Translate(std::string_view text, bool (*single)(int64_t)) const {
    for (const Template& candidate : templates_) {
        const auto values = Match(candidate, text);
        if (!values) continue;
        // Sized by the highest index, not by the number of placeholders, as a template may skip an
        // index; the skipped slot stays empty.
        const size_t count = *std::max_element(candidate.Indices.begin(), candidate.Indices.end()) + 1;
        std::vector<std::string> arguments(count);
        // Values come in the order of the English text and are stored by index, so the translation
        // may reorder them.
        for (size_t i = 0; i < values->size(); ++i) arguments[candidate.Indices[i]] = (*values)[i];
        const std::string* localized = &candidate.Localized;
        if (candidate.LocalizedOne && candidate.CountIndex < count) {
            const std::string& number = arguments[candidate.CountIndex];
            int64_t things = 0;
            const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), things);
            // The number must fill the whole value: "1.5" or "1 of 2" is not a count and keeps the
            // form for several.
            const bool whole = error == std::errc() && end == number.data() + number.size();
            if (whole && (single ? single(things) : things == 1)) localized = &*candidate.LocalizedOne;
        }
        // A translation that cannot be filled does not end the search; the next matching template
        // gets its turn.
        if (auto filled = FormatComposite(*localized, arguments)) return filled;
    }
    return std::nullopt;
}

}  // namespace zamo
