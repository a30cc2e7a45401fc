/*
 * Reads decimal numbers and angles from text and writes floats as short decimals without an
 * exponent. TryParse lets IsDecimal check the form before std::from_chars converts, so words that
 * the library would accept, such as "inf" and "nan", are turned down. TryParseAngle and ReadList
 * read through TryParse, and both Format overloads write through AppendFormatted, so a change to
 * either of these two reaches all of them.
 */
#include "svg/SvgNumbers.h"

#include <charconv>
#include <cmath>

namespace zamo::svg::SvgNumbers {

namespace {

bool IsNumberSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text is a decimal number: sign, digits with at most one point (one
// side may be empty), optional exponent with digits.
bool IsDecimal(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "-" fail.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++expDigits;
        // An exponent mark needs digits after it, so "1e" and "1em" are no numbers.
        if (expDigits == 0) return false;
    }
    return i == s.size();
}

}  // namespace

bool TryParse(std::string_view text, float& value) {
    value = 0;
    size_t b = 0, e = text.size();
    while (b < e && IsNumberSpace(text[b])) ++b;
    while (e > b && IsNumberSpace(text[e - 1])) --e;
    std::string_view s = text.substr(b, e - b);
    // An empty slice fails here as well, which is why s[0] can be read below.
    if (!IsDecimal(s)) return false;
    const bool negative = s[0] == '-';
    // std::from_chars takes a minus sign but no plus sign.
    if (s[0] == '+') s.remove_prefix(1);
    float result = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), result);
    // The library reports the same error for too large and too small, so the text is read again as
    // a double: "1e39" then exceeds the float limit and fails, while "1e-50" becomes 0.
    if (ec == std::errc::result_out_of_range) {
        // Overflow fails; underflow reads as a (signed) zero or subnormal.
        double wide = 0;
        auto [p2, ec2] = std::from_chars(s.data(), s.data() + s.size(), wide);
        if (ec2 == std::errc::result_out_of_range) {
            // Beyond double: large when the exponent is positive.
            const size_t ePos = s.find_first_of("eE");
            if (ePos != std::string_view::npos && s[ePos + 1] != '-') return false;
            value = negative ? -0.0f : 0.0f;
            return true;
        }
        if (!std::isfinite(wide) || std::fabs(wide) > 3.4028235e38) return false;
        result = static_cast<float>(wide);
    } else if (ec != std::errc() || ptr != s.data() + s.size()) {
        return false;
    }
    if (!std::isfinite(result)) return false;
    value = result;
    return true;
}

bool TryParseAngle(std::string_view text, float& degrees, bool* bare) {
    degrees = 0;
    size_t b = 0, e = text.size();
    while (b < e && IsNumberSpace(text[b])) ++b;
    while (e > b && IsNumberSpace(text[e - 1])) --e;
    const std::string_view s = text.substr(b, e - b);
    static const std::pair<std::string_view, float> units[] = {
        {"deg", 1.0f}, {"grad", 0.9f}, {"rad", 180.0f / 3.14159265358979f}, {"turn", 360.0f}};
    float factor = 1;
    std::string_view number = s;
    // The text must be longer than the unit, so "deg" alone keeps its letters and fails as a
    // number. "100grad" gives 90 and "0.5turn" gives 180.
    for (const auto& [unit, k] : units)
        if (s.size() > unit.size() && s.ends_with(unit)) {
            // "grad" also ends in "rad"; the longer unit is checked first.
            number = s.substr(0, s.size() - unit.size());
            factor = k;
            break;
        }
    // Written before the number is read, so it means something only when the call returns true.
    if (bare) *bare = number.size() == s.size();
    float v = 0;
    // A finite number can still overflow once it is multiplied, as "3e38turn" does.
    if (!TryParse(number, v) || !std::isfinite(v * factor)) return false;
    degrees = v * factor;
    return true;
}

void AppendFormatted(std::string& out, float value, int decimals) {
    if (!std::isfinite(value)) {
        out.push_back('0');
        return;
    }
    char buf[32];
    // Six digits after the point make seven significant ones. The longest text, such as
    // "-3.402823e+38", fits the buffer easily.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 6);
    std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
    const bool negative = sci[0] == '-' || std::signbit(value);
    if (sci[0] == '-') sci.remove_prefix(1);
    const size_t ePos = sci.find('e');
    std::string digits;
    for (size_t i = 0; i < ePos; ++i)
        if (sci[i] != '.') digits.push_back(sci[i]);
    int exponent = 0;
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
    // Counts the digits before the decimal point: 1234.5 arrives as 1.234500e+03, so the point
    // follows the fourth digit.
    int pointPos = exponent + 1;
    // Small values get leading zeros: 0.0125 has digits 1250000 and position -1, which become
    // 01250000 and position 0. With three decimals the next digit is 5, so the result is "0.013".
    if (pointPos < 0) {
        digits.insert(0, static_cast<size_t>(-pointPos), '0');
        pointPos = 0;
    }
    // Large values get trailing zeros instead: 1e10 needs eleven integer digits and has seven, so
    // four are added.
    if (static_cast<size_t>(pointPos) > digits.size())
        digits.append(static_cast<size_t>(pointPos) - digits.size(), '0');
    // Keep the integer digits and `decimals` fraction digits, rounding the
    // rest half away from zero on the decimal text.
    const size_t keep = static_cast<size_t>(pointPos) + static_cast<size_t>(decimals);
    if (digits.size() > keep) {
        const bool up = digits[keep] >= '5';
        digits.resize(keep);
        if (up) {
            size_t i = keep;
            while (true) {
                if (i == 0) {
                    // The carry ran past the first digit, so the number grows by one place: 9.9996
                    // with three decimals turns 9999 into 10000, the point moves from 1 to 2 and
                    // "10" is written.
                    digits.insert(digits.begin(), '1');
                    ++pointPos;
                    break;
                }
                --i;
                if (digits[i] == '9') {
                    digits[i] = '0';
                } else {
                    ++digits[i];
                    break;
                }
            }
        }
    }
    std::string intPart = digits.substr(0, static_cast<size_t>(pointPos));
    std::string frac = digits.substr(static_cast<size_t>(pointPos));
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    // Stops before the last digit, so that a zero integer part keeps one "0".
    size_t nz = 0;
    while (nz + 1 < intPart.size() && intPart[nz] == '0') ++nz;
    intPart.erase(0, nz);
    if (intPart.empty()) intPart = "0";
    if (negative) out.push_back('-');
    out += intPart;
    if (!frac.empty()) {
        out.push_back('.');
        out += frac;
    }
}

std::string Format(float value, int decimals) {
    std::string out;
    AppendFormatted(out, value, decimals);
    return out;
}

std::string Format(float value) { return Format(value, 3); }

std::vector<float> ReadList(std::string_view text, bool (*isSeparator)(char)) {
    std::vector<float> out;
    size_t start = 0;
    // Runs one step past the end, so that the last piece is read without a separator after it.
    // Dropped pieces leave no gap: with commas as separators, "1,x,3" gives two numbers, and a
    // value's index need not match its place in the text.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isSeparator(text[i])) continue;
        float v = 0;
        if (i > start && TryParse(text.substr(start, i - start), v)) out.push_back(v);
        start = i + 1;
    }
    return out;
}

}  // namespace zamo::svg::SvgNumbers
