/*
 * Formats and reads numbers through the invariant functions and changes only the decimal separator
 * on the way out or in. DecimalSeparator decides for both directions, so a text formatted for a
 * language reads back in that language.
 */
#include "shell/i18n/CultureNumbers.h"

#include <algorithm>
#include <array>

#include "core/NumberText.h"
#include "core/Unicode.h"

namespace zamo::CultureNumbers {

char DecimalSeparator(std::string_view language) {
    // Without a region part the search gives npos and substr keeps the whole code, so "DE",
    // "de-DE" and "de_AT" all become "de".
    const std::string base = ToLowerInvariant(language.substr(0, language.find_first_of("-_")));
    static constexpr std::array<std::string_view, 5> commaLanguages = {"de", "es", "fr", "it", "tr"};
    return std::find(commaLanguages.begin(), commaLanguages.end(), base) != commaLanguages.end() ? ',' : '.';
}

namespace {

// Replaces every point, which relies on the invariant text using the point only as its decimal
// separator.
std::string InCulture(std::string_view language, std::string text) {
    const char separator = DecimalSeparator(language);
    if (separator != '.') std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

}  // namespace

std::string FormatFixed(std::string_view language, double value, int decimals) {
    // The qualification is needed because the function of the same name in this namespace hides
    // the one in zamo.
    return InCulture(language, ::zamo::FormatFixed(value, decimals));
}

std::string FormatTrimmed(std::string_view language, double value, int maxDecimals) {
    return InCulture(language, ::zamo::FormatTrimmed(value, maxDecimals));
}

std::string FormatDisplay(std::string_view language, double value) {
    return InCulture(language, ::zamo::FormatDisplay(value));
}

std::optional<double> Parse(std::string_view language, std::string_view text) {
    std::string invariant(text);
    const char separator = DecimalSeparator(language);
    if (separator != '.') {
        // Only one separator: "1,5" and "1.5" read alike, "1.000,5" is refused.
        if (std::count(invariant.begin(), invariant.end(), separator) +
                std::count(invariant.begin(), invariant.end(), '.') >
            1)
            return std::nullopt;
        std::replace(invariant.begin(), invariant.end(), separator, '.');
    }
    // In a language with a point the text arrives here unchanged, commas included, and the
    // invariant reading decides.
    return ParseFloatInvariant(invariant);
}

}  // namespace zamo::CultureNumbers
