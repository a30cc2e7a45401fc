#include "shell/i18n/FilledTextTemplates.h"

#include <algorithm>
#include <cctype>

#include "shell/i18n/CompositeFormat.h"

namespace zamo {

void FilledTextTemplates::Add(std::string_view english, std::string localized) {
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
        if (end == i + 1 || end >= english.size() || english[end] != '}') return;
        if (!parsed.Indices.empty() && fixed.empty()) return;
        parsed.Indices.push_back(std::stoul(std::string(english.substr(i + 1, end - i - 1))));
        parsed.FixedCharacters += fixed.size();
        parsed.Fixed.push_back(std::move(fixed));
        fixed.clear();
        i = end + 1;
    }
    if (parsed.Indices.empty()) return;
    parsed.FixedCharacters += fixed.size();
    parsed.Fixed.push_back(std::move(fixed));
    if (parsed.FixedCharacters < MinFixedCharacters) return;
    parsed.Localized = std::move(localized);
    templates_.push_back(std::move(parsed));
}

void FilledTextTemplates::Seal() {
    std::stable_sort(templates_.begin(), templates_.end(),
                     [](const Template& a, const Template& b) { return a.FixedCharacters > b.FixedCharacters; });
}

std::optional<std::vector<std::string>> FilledTextTemplates::Match(const Template& candidate, std::string_view text) {
    const std::vector<std::string>& fixed = candidate.Fixed;
    if (!text.starts_with(fixed.front()) || !text.ends_with(fixed.back())) return std::nullopt;
    if (text.size() < fixed.front().size() + fixed.back().size()) return std::nullopt;
    const size_t tail = text.size() - fixed.back().size();
    std::vector<std::string> values;
    size_t at = fixed.front().size();
    for (size_t part = 1; part < fixed.size(); ++part) {
        const bool last = part + 1 == fixed.size();
        const size_t next = last ? tail : text.find(fixed[part], at);
        if (next == std::string_view::npos || next <= at || next + (last ? 0 : fixed[part].size()) > tail)
            return std::nullopt;
        values.emplace_back(text.substr(at, next - at));
        at = next + fixed[part].size();
    }
    return values;
}

std::optional<std::string> FilledTextTemplates::Translate(std::string_view text) const {
    for (const Template& candidate : templates_) {
        const auto values = Match(candidate, text);
        if (!values) continue;
        const size_t count = *std::max_element(candidate.Indices.begin(), candidate.Indices.end()) + 1;
        std::vector<std::string> arguments(count);
        for (size_t i = 0; i < values->size(); ++i) arguments[candidate.Indices[i]] = (*values)[i];
        if (auto filled = FormatComposite(candidate.Localized, arguments)) return filled;
    }
    return std::nullopt;
}

}  // namespace zamo
