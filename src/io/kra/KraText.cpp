/*
 * Parses numbers and splits words in the text of KRA files without consulting the locale. The
 * three number parsers share one template, which accepts a number only when it fills the whole
 * trimmed text. Words returns views into the caller's text, which must outlive them.
 */
#include "io/kra/KraText.h"

#include <charconv>

#include "core/Unicode.h"

namespace zamo::kra::KraText {
namespace {

template <typename T>
std::optional<T> Parse(std::string_view text) {
    text = Trim(text);
    // std::from_chars accepts a minus sign but no plus, so "+12" would be refused without this
    // step.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Leftover characters refuse the text, so "12px" gives none rather than 12, as does a value
    // outside T's range.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<int64_t> ParseInteger(std::string_view text) { return Parse<int64_t>(text); }
std::optional<float> ParseFloat(std::string_view text) { return Parse<float>(text); }
std::optional<double> ParseDouble(std::string_view text) { return Parse<double>(text); }

std::vector<std::string_view> Words(std::string_view text, char separator) {
    // Neighbouring gaps merge, so "1, 2,,3" with a comma as separator gives 1, 2 and 3 and no
    // empty piece.
    const auto gap = [&](char c) {
        return (separator != '\0' && c == separator) || IsWhiteSpace(static_cast<unsigned char>(c));
    };
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && gap(text[i])) ++i;
        const size_t start = i;
        while (i < text.size() && !gap(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

}  // namespace zamo::kra::KraText
