/*
 * Holds the character and number rules of script text, which do not depend on the user's locale.
 * Numbers pass a grammar check before std::from_chars converts them, so the grammar alone decides
 * which spellings are accepted.
 */
#include "script/ScriptText.h"

#include <unicode/uchar.h>

#include <charconv>
#include <cmath>

#include "core/Numerics.h"
#include "core/Unicode.h"
#include "script/ScriptParseException.h"

namespace zamo::ScriptText {

bool IsNameChar(char32_t cp) {
    if (cp == U'_') return true;
    // Astral letters are two UTF-16 units, neither of them a letter.
    if (cp > 0xFFFF) return false;
    const auto c = static_cast<UChar32>(cp);
    return u_isalpha(c) || u_isdigit(c);
}

// Each character kept is copied as its original bytes, so multi-byte text comes through unchanged.
std::string RemoveWhiteSpace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = pos;
        const char32_t cp = DecodeUtf8(text, pos);
        if (!IsWhiteSpace(cp)) out.append(text.substr(start, pos - start));
    }
    return out;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Sign, digits with an optional fraction (at least one digit), optional
// exponent with at least one digit.
bool MatchesNumberGrammar(std::string_view t) {
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t digits = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    }
    // Digits on both sides of the point are counted together: "5." and ".5" pass, "." does not.
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < t.size() && IsDigit(t[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == t.size();
}

}  // namespace

// The grammar check comes first because from_chars also reads "inf" and "nan"; it also guarantees
// that front() below has a character to look at. When the result is false, value is left
// untouched.
bool TryParseFloat(std::string_view text, float& value) {
    if (!MatchesNumberGrammar(text)) return false;
    std::string_view body = text;
    // from_chars takes no leading plus.
    if (body.front() == '+') body.remove_prefix(1);
    float parsed = 0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), parsed);
    if (error == std::errc::result_out_of_range) {
        // Tiny magnitudes round to zero; large ones are refused.
        double wide = 0;
        // The float error does not tell too small from too large, so the text is read again as a
        // double: 1e-50 becomes 0 and -1e-50 becomes -0, while 1e50 throws.
        const auto [wideEnd, wideError] = std::from_chars(body.data(), body.data() + body.size(), wide);
        if (wideError == std::errc() && std::fabs(wide) < 1.0) {
            value = std::signbit(wide) ? -0.0f : 0.0f;
            return true;
        }
        throw ScriptParseException("number out of range");
    }
    if (error != std::errc() || end != body.data() + body.size()) return false;
    value = parsed;
    return true;
}

int32_t ToInt32(float value) { return SaturatingCast<int32_t>(value); }

}  // namespace zamo::ScriptText
