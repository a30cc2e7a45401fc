/*
 * Turns the text of one arithmetic expression into a finite float. EvalExpr calls Evaluate, which
 * removes white space and tries two short cuts, a plain number and a lone variable reference,
 * before the text is cut into tokens and given to a recursive-descent parser that computes the
 * value as it reads. Variables are only read, and no state outlives a call. Failures leave as
 * ScriptParseException without a position; the line parser adds it.
 */
#include <cmath>
#include <string>
#include <vector>

#include "core/Unicode.h"
#include "script/ScriptLimits.h"
#include "script/ScriptParseException.h"
#include "script/ScriptParser.h"
#include "script/ScriptText.h"

namespace zamo::ScriptParser {

namespace {

enum class TokenKind { Num = 0, Var = 1, Plus = 2, Minus = 3, Mul = 4, Div = 5, LParen = 6, RParen = 7 };

const char* KindName(TokenKind kind) {
    switch (kind) {
        case TokenKind::Num: return "Num";
        case TokenKind::Var: return "Var";
        case TokenKind::Plus: return "Plus";
        case TokenKind::Minus: return "Minus";
        case TokenKind::Mul: return "Mul";
        case TokenKind::Div: return "Div";
        case TokenKind::LParen: return "LParen";
        case TokenKind::RParen: return "RParen";
    }
    return "";
}

// NumValue counts only for Num and Name only for Var, where it keeps the dollar and brackets as
// written until Factor strips them.
struct Token {
    TokenKind Kind = TokenKind::Num;
    float NumValue = 0;
    std::string Name;
};

float LookUp(const Variables& variables, std::string_view name) {
    const auto found = variables.find(name);
    if (found == variables.end()) throw ScriptParseException("undefined variable '" + std::string(name) + "'");
    return found->second;
}

// The end of the run of name characters that starts at pos.
size_t NameRunEnd(std::string_view text, size_t pos) {
    while (pos < text.size()) {
        size_t next = pos;
        // pos takes over next only after the character has passed the test, so the run ends before
        // the first foreign character.
        if (!ScriptText::IsNameChar(DecodeUtf8(text, next))) break;
        pos = next;
    }
    return pos;
}

std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '$') {
            size_t end = i + 1;
            // The brackets belong to the token: in "$[w]+1" the token is "$[w]" and i moves on to
            // the plus.
            if (end < text.size() && text[end] == '[') ++end;
            end = NameRunEnd(text, end);
            if (end < text.size() && text[end] == ']') ++end;
            tokens.push_back({TokenKind::Var, 0, std::string(text.substr(i, end - i))});
            i = end;
        } else if ((c >= '0' && c <= '9') || c == '.') {
            // Digits and dots are taken as one run, so "1.2.3" is judged whole by TryParseFloat
            // and not split in two. Exponents are not part of it: in "2e3+1" the e is an
            // unexpected character.
            size_t end = i;
            while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.')) ++end;
            const std::string_view run = text.substr(i, end - i);
            float value = 0;
            if (!ScriptText::TryParseFloat(run, value))
                throw ScriptParseException("invalid number '" + std::string(run) + "'");
            tokens.push_back({TokenKind::Num, value, {}});
            i = end;
        } else {
            TokenKind kind;
            switch (c) {
                case '+': kind = TokenKind::Plus; break;
                case '-': kind = TokenKind::Minus; break;
                case '*': kind = TokenKind::Mul; break;
                case '/': kind = TokenKind::Div; break;
                case '(': kind = TokenKind::LParen; break;
                case ')': kind = TokenKind::RParen; break;
                default: {
                    // Decoding the character gives its full length, so the message quotes a
                    // multi-byte character whole and not just its first byte.
                    size_t next = i;
                    DecodeUtf8(text, next);
                    throw ScriptParseException("unexpected character '" + std::string(text.substr(i, next - i)) +
                                               "' in expression");
                }
            }
            tokens.push_back({kind, 0, {}});
            ++i;
        }
    }
    return tokens;
}

// Recursive descent; depth counts the nesting of parentheses and unary
// signs, which is what a hostile text can make unbounded.
class ExpressionParser {
public:
    ExpressionParser(const std::vector<Token>& tokens, const Variables& variables)
        : tokens_(tokens), variables_(variables) {}

    // Operators of equal rank group from the left: "8-3-2" is (8-3)-2 = 3. A long chain runs in
    // this loop at the same depth, so it uses up no nesting.
    float Expression(int depth) {
        float value = Term(depth);
        while (pos_ < tokens_.size() &&
               (tokens_[pos_].Kind == TokenKind::Plus || tokens_[pos_].Kind == TokenKind::Minus)) {
            const bool plus = tokens_[pos_++].Kind == TokenKind::Plus;
            const float right = Term(depth);
            value = plus ? value + right : value - right;
        }
        return value;
    }

private:
    // Products bind tighter because Expression gets its operands from here: "2+3*4" adds 2 and the
    // finished term 12.
    float Term(int depth) {
        float value = Factor(depth);
        while (pos_ < tokens_.size() &&
               (tokens_[pos_].Kind == TokenKind::Mul || tokens_[pos_].Kind == TokenKind::Div)) {
            const bool multiply = tokens_[pos_++].Kind == TokenKind::Mul;
            const float right = Factor(depth);
            if (multiply) {
                value = value * right;
            } else {
                if (std::fabs(right) < 1e-10f) throw ScriptParseException("division by zero");
                value = value / right;
            }
        }
        return value;
    }

    float Factor(int depth) {
        // Recursion always passes through here with depth + 1, so this one test bounds the stack.
        // Depth starts at 0, and MaxExpressionDepth itself is already refused.
        if (depth >= ScriptLimits::MaxExpressionDepth) throw ScriptParseException("expression too deeply nested");
        // A trailing operator, as in "3+", ends here.
        if (pos_ >= tokens_.size()) throw ScriptParseException("unexpected end of expression");
        const Token& token = tokens_[pos_++];
        switch (token.Kind) {
            case TokenKind::Num: return token.NumValue;
            case TokenKind::Var: {
                // The bare name is the form that the var command stores, so "$w" and "$[w]" find
                // the same entry.
                std::string_view name = token.Name;
                while (!name.empty() && name.front() == '$') name.remove_prefix(1);
                while (!name.empty() && name.front() == '[') name.remove_prefix(1);
                while (!name.empty() && name.back() == ']') name.remove_suffix(1);
                return LookUp(variables_, name);
            }
            // The sign covers one factor: "-2*3" is (-2)*3. Plus has no such case, so "2*+3" fails
            // with "unexpected token Plus".
            case TokenKind::Minus: return -Factor(depth + 1);
            case TokenKind::LParen: {
                const float value = Expression(depth + 1);
                if (pos_ >= tokens_.size() || tokens_[pos_].Kind != TokenKind::RParen)
                    throw ScriptParseException("missing closing parenthesis");
                ++pos_;
                return value;
            }
            default: throw ScriptParseException(std::string("unexpected token ") + KindName(token.Kind));
        }
    }

    // Both are borrowed and must outlive the parser; Evaluate holds the tokens in a local for that
    // time.
    const std::vector<Token>& tokens_;
    const Variables& variables_;
    // The read position shared by the three methods; on return it stands on the first token not
    // yet used.
    size_t pos_ = 0;
};

// A lone variable reference, or none when the text is more than that.
std::optional<std::string_view> LoneVariable(std::string_view text) {
    // The text must start with the dollar, as Evaluate has checked; the result is a view into that
    // text.
    const std::string_view rest = text.substr(1);
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        if (close + 1 != rest.size()) return std::nullopt;
        // For "$[w]" rest is "[w]" and close is 2, which gives "w". Text between the brackets is
        // not limited to name characters here, so "$[a-b]" alone names the variable "a-b".
        return rest.substr(1, close - 1);
    }
    if (NameRunEnd(rest, 0) != rest.size()) return std::nullopt;
    return rest;
}

float Evaluate(std::string_view expression, const Variables& variables) {
    // text.front() below needs at least one character, so a blank expression is turned away first.
    if (Trim(expression).empty()) throw ScriptParseException("empty expression");
    const std::string text = ScriptText::RemoveWhiteSpace(expression);
    float number = 0;
    if (ScriptText::TryParseFloat(text, number)) return number;
    if (text.front() == '$') {
        if (const auto name = LoneVariable(text)) return LookUp(variables, *name);
    }
    const std::vector<Token> tokens = Tokenize(text);
    return ExpressionParser(tokens, variables).Expression(0);
}

}  // namespace

float EvalExpr(std::string_view expression, const Variables& variables) {
    const float value = Evaluate(expression, variables);
    // The parser does not test for overflow, so an infinite or NaN result is stopped here; callers
    // can count on a finite value.
    if (!std::isfinite(value)) throw ScriptParseException("number out of range");
    return value;
}

}  // namespace zamo::ScriptParser
