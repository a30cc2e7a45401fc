/*
 * Evaluates short arithmetic typed into a numeric field, optionally relative to the field's
 * current value. TryEvaluate normalises and decodes the text, picks one of three readings from its
 * first character, and runs the parser, which computes values as it descends instead of building a
 * tree. Failure travels up as false, and text left over after the expression also fails the whole
 * input. TryEvaluatePixelDimension adds rounding and a range check for whole pixel counts.
 */
#include "shell/widgets/SimpleMathEvaluator.h"

#include <cmath>
#include <optional>
#include <string>

#include "core/Unicode.h"

namespace zamo::SimpleMathEvaluator {
namespace {

// A recursive-descent parser over the text (commas already points). Unary
// signs are folded in a loop, so only parentheses recurse, and those are
// bounded by MaxDepth.
class Parser {
public:
    explicit Parser(std::u32string text) : s_(std::move(text)) {}

    void SkipSpaces() {
        while (pos_ < s_.size() && IsWhiteSpace(s_[pos_])) ++pos_;
    }
    bool AtEnd() const { return pos_ >= s_.size(); }
    // Returns 0 past the end, so callers can compare against an operator or bracket without a
    // bounds check.
    char32_t Peek() const { return pos_ < s_.size() ? s_[pos_] : 0; }
    void Advance() { ++pos_; }

    // The seed stands in for the first operand only. Folding in a loop makes operators
    // left-associative: 10-4-3 is 3. An unknown character ends the loop successfully and is left
    // for the caller to judge.
    bool ParseExpression(std::optional<double> seed, int depth, double& value) {
        if (!ParseTerm(seed, depth, value)) return false;
        for (;;) {
            SkipSpaces();
            const char32_t op = Peek();
            if (op != '+' && op != '-') return true;
            Advance();
            double rhs = 0;
            if (!ParseTerm(std::nullopt, depth, rhs)) return false;
            value = op == '+' ? value + rhs : value - rhs;
        }
    }

private:
    bool ParseTerm(std::optional<double> seed, int depth, double& value) {
        if (!ParseFactor(seed, depth, value)) return false;
        for (;;) {
            SkipSpaces();
            const char32_t op = Peek();
            if (op != '*' && op != '/') return true;
            Advance();
            double rhs = 0;
            if (!ParseFactor(std::nullopt, depth, rhs)) return false;
            if (op == '/') {
                // Refused here, since a later division could hide the infinity: 1/(1/0) would end
                // as a finite 0.
                if (rhs == 0) return false;
                value /= rhs;
            } else {
                value *= rhs;
            }
        }
    }

    bool ParseFactor(std::optional<double> seed, int depth, double& value) {
        // Consumes no text, so the operator is still there for ParseTerm or ParseExpression. With
        // a current value of 100, "*2+5" gives 205 and "+10*2" gives 120.
        if (seed) {
            value = *seed;
            return true;
        }
        bool negative = false;
        for (;;) {
            SkipSpaces();
            if (AtEnd()) return false;
            const char32_t c = Peek();
            if (c != '+' && c != '-') break;
            if (c == '-') negative = !negative;
            Advance();
        }
        double inner = 0;
        if (Peek() == '(') {
            // Depth starts at 0, so exactly MaxDepth nested brackets are accepted and one more
            // fails.
            if (depth >= MaxDepth) return false;
            Advance();
            if (!ParseExpression(std::nullopt, depth + 1, inner)) return false;
            SkipSpaces();
            if (Peek() != ')') return false;
            Advance();
        } else if (!ParseNumber(inner)) {
            return false;
        }
        value = negative ? -inner : inner;
        return true;
    }

    bool ParseNumber(double& value) {
        const size_t start = pos_;
        double result = 0;
        size_t digits = 0;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
            result = result * 10 + (s_[pos_] - '0');
            ++pos_;
            ++digits;
        }
        if (Peek() == '.') {
            ++pos_;
            double place = 0.1;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
                result += (s_[pos_] - '0') * place;
                place *= 0.1;
                ++pos_;
                ++digits;
            }
        }
        // At least one digit is needed on either side of the point: "5." and ".5" pass, "." alone
        // fails and the position is restored.
        if (digits == 0) {
            pos_ = start;
            return false;
        }
        value = result;
        return true;
    }

    std::u32string s_;
    size_t pos_ = 0;
};

}  // namespace

bool TryEvaluate(std::string_view input, double currentValue, double& result) {
    result = 0;
    if (IsNullOrWhiteSpace(input) || input.size() > MaxInputLength) return false;
    std::string text(input);
    // Commas are decimal points, not group separators: "1,5" is 1.5, while "1,234.5" fails on its
    // second point.
    for (char& c : text)
        if (c == ',') c = '.';
    std::u32string units;
    for (size_t i = 0; i < text.size();) units.push_back(DecodeUtf8(text, i));
    Parser parser(std::move(units));
    parser.SkipSpaces();
    if (parser.AtEnd()) return false;
    double value = 0;
    const char32_t first = parser.Peek();
    bool percent = false;
    // The percentage covers the whole expression after the sign: with a current value of 200,
    // "%50+10" is 60 percent, or 120.
    if (first == '%') {
        parser.Advance();
        percent = true;
        if (!parser.ParseExpression(std::nullopt, 0, value)) return false;
    } else {
        // A leading sign continues from the current value, so "-5" on 100 gives 95; "(-5)" enters
        // a negative number.
        const bool continues = first == '+' || first == '-' || first == '*' || first == '/';
        if (!parser.ParseExpression(continues ? std::optional<double>(currentValue) : std::nullopt, 0, value))
            return false;
    }
    parser.SkipSpaces();
    if (!parser.AtEnd()) return false;
    if (percent) value = currentValue * value / 100;
    // A long run of digits or repeated multiplication can overflow a double without any parse
    // error.
    if (!std::isfinite(value)) return false;
    result = value;
    return true;
}

bool TryEvaluatePixelDimension(std::string_view input, double currentValue, uint32_t& pixels) {
    pixels = 0;
    double value = 0;
    if (!TryEvaluate(input, currentValue, value)) return false;
    const double rounded = std::round(value);
    // Checked before the cast, because converting an out-of-range double to uint32_t is undefined.
    // Rounding comes first, so 0.5 becomes 1 and passes, while 0.4 becomes 0 and fails.
    if (rounded < 1 || rounded > 4294967295.0) return false;
    pixels = static_cast<uint32_t>(rounded);
    return true;
}

}  // namespace zamo::SimpleMathEvaluator
