/*
 * Converts numbers to text and back without using the locale. Most formatters reduce the value to
 * its shortest round-trip digits plus a decimal scale, and one shared routine then picks plain or
 * exponent notation by a digit limit that each caller chooses. The formatters with a set number of
 * decimals instead build a long decimal text and round it as a string, so no binary arithmetic
 * disturbs the last digit. The parsers return nothing unless the whole trimmed text is a number.
 */
#include "core/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <system_error>

#include "core/Unicode.h"

namespace zamo {
namespace {

// A decimal number as digits d1 d2 ... dn and a scale: value = 0.d1d2...dn x 10^scale.
struct Decimal {
    bool negative = false;
    std::string digits;  // no leading or trailing zeros; empty for zero
    // May be negative or larger than the digit count: 123.45 is "12345" with scale 3, and 0.05 is
    // "5" with scale -1.
    int scale = 0;
};

// Float must stay the caller's own type: to_chars without a precision gives the fewest digits that
// read back to the same value of that type. Widening 0.1f to double first would give a long tail
// of digits instead of "1".
template <typename Float>
Decimal ShortestDecimal(Float v) {
    Decimal d;
    d.negative = std::signbit(v);
    // Zero leaves with empty digits but keeps its sign, so negative zero is formatted as "-0".
    if (v == 0) return d;
    std::array<char, 64> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::abs(v), std::chars_format::scientific);
    std::string_view text(buf.data(), static_cast<size_t>(res.ptr - buf.data()));
    size_t e = text.find('e');
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.') d.digits += text[i];
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    // Scientific text has one digit before the point while Decimal has none, hence the one extra:
    // 100 is "1e+02", which becomes "1" with scale 3.
    d.scale = exponent + 1;
    return d;
}

// The general form of a digit buffer: plain notation, or exponent form when
// the scale exceeds maxDigits or is below -3 (so 1E+15 and 1E-05, never a
// run of zeros).
std::string FormatGeneral(const Decimal& d, int maxDigits) {
    std::string out;
    if (d.negative) out += '-';
    if (d.digits.empty()) {
        out += '0';
        return out;
    }
    const int n = static_cast<int>(d.digits.size());
    int scale = d.scale;
    // The lower bound keeps 0.0001 (scale -3) plain and sends 0.00001 (scale -4) to "1E-05".
    if (scale > maxDigits || scale < -3) {
        out += d.digits[0];
        if (n > 1) {
            out += '.';
            out.append(d.digits, 1, std::string::npos);
        }
        int exp = scale - 1;
        out += 'E';
        out += exp < 0 ? '-' : '+';
        int mag = std::abs(exp);
        // The exponent has at least two digits, so 9 is written as "09" and 120 stays as it is.
        if (mag < 10) out += '0';
        out += std::to_string(mag);
        return out;
    }
    if (scale > 0) {
        // With digits "12", scale 4 pads to "1200"; with "12345", scale 3 falls inside the digits
        // and gives "123.45".
        if (n <= scale) {
            out += d.digits;
            out.append(static_cast<size_t>(scale - n), '0');
        } else {
            out.append(d.digits, 0, static_cast<size_t>(scale));
            out += '.';
            out.append(d.digits, static_cast<size_t>(scale), std::string::npos);
        }
    } else {
        out += "0.";
        out.append(static_cast<size_t>(-scale), '0');
        out += d.digits;
    }
    return out;
}

template <typename Float>
std::string NonFinite(Float v) {
    if (std::isnan(v)) return "NaN";
    return v > 0 ? "Infinity" : "-Infinity";
}

// The exact decimal expansion of a double in fixed notation, e.g. "2.67499999...".
std::string ExactFixed(double v) {
    // 1074 fractional digits and 309 integral digits cover every double exactly.
    std::string buf(1500, '\0');
    // The longest result has 309 integral digits, the point and 1074 decimals, 1384 characters, so
    // it fits the buffer.
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::abs(v), std::chars_format::fixed, 1074);
    buf.resize(static_cast<size_t>(res.ptr - buf.data()));
    return buf;
}

// Rounds a non-negative decimal text "iii.fff" to `decimals` fractional
// digits, ties away from zero. Returns digits with the point re-inserted.
std::string RoundDecimalText(const std::string& text, int decimals) {
    size_t point = text.find('.');
    std::string intPart = point == std::string::npos ? text : text.substr(0, point);
    std::string frac = point == std::string::npos ? std::string() : text.substr(point + 1);
    // Pads so that the digit deciding the rounding exists even when the text has fewer decimals or
    // no point.
    if (static_cast<int>(frac.size()) < decimals + 1) frac.append(static_cast<size_t>(decimals + 1) - frac.size(), '0');
    bool up = frac[static_cast<size_t>(decimals)] >= '5';
    std::string digits = intPart + frac.substr(0, static_cast<size_t>(decimals));
    if (up) {
        // Carries through trailing nines. Rounding "9.96" to one decimal starts from "99", turns
        // it into "00" and puts a 1 in front, giving "100" and then "10.0".
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[static_cast<size_t>(i)];
    }
    // Measured from the right and after the carry, because the carry may have made the integral
    // part one digit longer.
    size_t intLen = digits.size() - static_cast<size_t>(decimals);
    std::string out = digits.substr(0, intLen);
    // Drop leading zeros of the integral part but keep one.
    size_t nz = out.find_first_not_of('0');
    out = nz == std::string::npos ? "0" : out.substr(nz);
    if (decimals > 0) {
        out += '.';
        out += digits.substr(intLen);
    }
    return out;
}

}  // namespace

std::string FormatFloat(float v) {
    if (!std::isfinite(v)) return NonFinite(v);
    // Scales up to 9 stay plain, so 1e8 is "100000000" and 1e9 becomes "1E+09".
    return FormatGeneral(ShortestDecimal(v), 9);
}

std::string FormatDouble(double v) {
    if (!std::isfinite(v)) return NonFinite(v);
    return FormatGeneral(ShortestDecimal(v), 17);
}

// Gives whole numbers below the limit a ".0" ending and at most seven significant digits; other
// finite values take the form of FormatFloat. Non-finite input becomes "0.0", unlike in the other
// formatters.
std::string FormatCompactFloat(float v) {
    if (!std::isfinite(v)) return "0.0";
    // The single-precision value nearest to 1e15.
    constexpr float limit = 999999986991104.0f;
    if (v == std::trunc(v) && std::abs(v) < limit) {
        auto magnitude = static_cast<uint64_t>(std::abs(static_cast<double>(v)));
        // Round to 7 significant digits, ties to even.
        uint64_t divisor = 1;
        // Finds the power of ten that leaves seven digits. For 16777216 the divisor is 10, the
        // quotient 1677721 and the remainder 6, so it rounds up to "16777220.0".
        for (uint64_t m = magnitude; m >= 10000000; m /= 10) divisor *= 10;
        if (divisor > 1) {
            uint64_t q = magnitude / divisor, r = magnitude % divisor, half = divisor / 2;
            if (r > half || (r == half && (q & 1))) ++q;
            magnitude = q * divisor;
        }
        std::string out = v < 0 ? "-" : "";
        out += std::to_string(magnitude);
        out += ".0";
        return out;
    }
    return FormatFloat(v);
}

std::string FormatDisplay(double v) {
    if (!std::isfinite(v)) return NonFinite(v);
    Decimal d = ShortestDecimal(v);
    // The limit grows with the digit count, so a value that uses all its digits stays plain:
    // 1234567890123456 is written out, while 1e15, with a single digit, becomes "1E+15".
    return FormatGeneral(d, std::max(static_cast<int>(d.digits.size()), 15));
}

std::string FormatDisplay(float v) {
    if (!std::isfinite(v)) return NonFinite(v);
    Decimal d = ShortestDecimal(v);
    return FormatGeneral(d, std::max(static_cast<int>(d.digits.size()), 7));
}

// Rounds the exact binary value, so 2.675, stored slightly below that, gives "2.67" with two
// decimals. The sign is taken from the input, and a small negative value that rounds to zero keeps
// its minus.
std::string FormatFixed(double v, int decimals) {
    if (!std::isfinite(v)) return NonFinite(v);
    if (decimals < 0) decimals = 0;
    std::string out = std::signbit(v) ? "-" : "";
    out += RoundDecimalText(ExactFixed(v), decimals);
    return out;
}

// Rounds twice, first to 15 significant digits and then to maxDecimals, which hides binary noise:
// 2.675 gives "2.68" here, where FormatFixed gives "2.67".
std::string FormatTrimmed(double v, int maxDecimals) {
    if (!std::isfinite(v)) return NonFinite(v);
    if (maxDecimals < 0) maxDecimals = 0;
    // Take the value to 15 significant digits first.
    std::array<char, 64> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::abs(v), std::chars_format::scientific, 14);
    std::string digits15(std::string_view(buf.data(), static_cast<size_t>(res.ptr - buf.data())));
    // Expand the scientific digits into plain fixed text without going
    // through binary again.
    size_t e = digits15.find('e');
    std::string mant;
    for (size_t i = 0; i < e; ++i)
        if (digits15[i] != '.') mant += digits15[i];
    int exp = std::atoi(digits15.c_str() + e + 1);
    std::string fixed;
    int intDigits = exp + 1;
    // Places the point by the exponent. For 0.05 the exponent is -2, so intDigits is -1 and one
    // zero goes between "0." and the digits.
    if (intDigits <= 0) {
        fixed = "0." + std::string(static_cast<size_t>(-intDigits), '0') + mant;
    } else if (static_cast<int>(mant.size()) <= intDigits) {
        fixed = mant + std::string(static_cast<size_t>(intDigits) - mant.size(), '0');
    } else {
        fixed = mant.substr(0, static_cast<size_t>(intDigits)) + "." + mant.substr(static_cast<size_t>(intDigits));
    }
    std::string text = RoundDecimalText(fixed, maxDecimals);
    // Zeros are trimmed only behind a point; without this test "100" would shrink to "1".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // Tested after rounding, so -0.001 with two decimals gives "0" and not "-0".
    bool isZero = text == "0";
    std::string out = (std::signbit(v) && !isZero) ? "-" : "";
    return out + text;
}

std::string FormatGrouped(int64_t v) {
    // The magnitude as unsigned, so INT64_MIN has one too.
    const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    const std::string digits = std::to_string(magnitude);
    std::string out = v < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits still to come form whole groups of three: in 1234567 six
        // remain at index 1 and three at index 4, giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace zamo

namespace zamo {

// The scan checks the form before from_chars runs, because from_chars would also take words such
// as "inf" and "nan". One digit on either side of the point is enough, so "5." and ".5" pass,
// while "." and "1e" do not.
std::optional<double> ParseFloatInvariant(std::string_view text) {
    const std::string_view s = Trim(text);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const size_t start = i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        const size_t exponentStart = j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
        if (j == exponentStart) return std::nullopt;
        i = j;
    }
    if (i != s.size()) return std::nullopt;
    double value = 0;
    // Starts behind the sign, since from_chars rejects a leading plus; the minus is applied at the
    // end, which also keeps "-0" negative.
    const auto [end, error] = std::from_chars(s.data() + start, s.data() + s.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Tiny magnitudes read as zero; huge ones as infinity.
        bool tiny = false;
        const size_t e = s.find_first_of("eE", start);
        if (e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-') tiny = true;
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (error != std::errc() || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace zamo

namespace zamo {

std::optional<int32_t> ParseInt32Invariant(std::string_view text) {
    std::string_view s = Trim(text);
    // from_chars reads a minus itself but takes no plus, so the plus is dropped first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int32_t value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Text left over, as in "12a" or "1.5", and values outside the 32-bit range all give no
    // result, never a partial or clamped number.
    if (s.empty() || error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

}  // namespace zamo
