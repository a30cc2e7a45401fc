/*
 * Feeds expression texts to EvalExpr and compares the outcome with either a float or the exact
 * text of a ScriptParseException. The tests hold tables of cases, and Check runs a case against a
 * set of variables. One table covers numbers and operators, one covers variable names, and one
 * covers nesting depth and float range. The messages are matched whole, so changing a wording in
 * the parser means changing it here too.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "script/ScriptParseException.h"
#include "script/ScriptParser.h"

namespace zamo {
namespace {

using ScriptParser::EvalExpr;

// A value, or the exact message of the failure.
struct ExprCase {
    std::string Text;
    std::variant<float, std::string> Expected;
};

// The type held in Expected chooses the branch. When a number is expected, a thrown exception is
// not caught here, so it leaves the function and googletest fails the test.
void Check(const ExprCase& c, const ScriptParser::Variables& variables) {
    // The text is cut to 40 characters because some cases are 200,000 characters long and would
    // flood the failure output.
    SCOPED_TRACE("expression: " + c.Text.substr(0, 40));
    if (const auto* value = std::get_if<float>(&c.Expected)) {
        EXPECT_FLOAT_EQ(EvalExpr(c.Text, variables), *value);
    } else {
        try {
            EvalExpr(c.Text, variables);
            ADD_FAILURE() << "no failure";
        } catch (const ScriptParseException& e) {
            EXPECT_EQ(e.Message(), std::get<std::string>(c.Expected));
        }
    }
}

TEST(ScriptExpressionsTest, EvaluatesNumbersOperatorsAndReportsEachFailure) {
    // Blanks vanish before numbers are read, so "1 2" is 12. A closing bracket without a partner
    // ends the evaluation, so "2)5" is 2. Subtraction groups from the left: 10-2-3 is 5, not 11. A
    // tiny divisor such as 0.00000000001 counts as zero, while 0.001 still divides. An exponent is
    // accepted when the number is the whole text, but not inside a longer expression.
    const ExprCase cases[] = {
        {"   ", std::string("empty expression")},
        {"1 2", 12.0f},
        {"-5", -5.0f},
        {"+5", 5.0f},
        {"2*-3", -6.0f},
        {"--5", 5.0f},
        {"2*+5", std::string("unexpected token Plus")},
        {"*2", std::string("unexpected token Mul")},
        {")", std::string("unexpected token RParen")},
        {"1e3", 1000.0f},
        {"1e3+1", std::string("unexpected character 'e' in expression")},
        {"(1+2))", 3.0f},
        {"2)5", 2.0f},
        {"7/0", std::string("division by zero")},
        {"7/0.00000000001", std::string("division by zero")},
        {"7/0.001", 7000.0f},
        {"(2+3", std::string("missing closing parenthesis")},
        {"2+", std::string("unexpected end of expression")},
        {".", std::string("invalid number '.'")},
        {"1.2.3", std::string("invalid number '1.2.3'")},
        {".5", 0.5f},
        {"1+2*3-4/2", 5.0f},
        {"0.1+0.2", 0.1f + 0.2f},
        {"10-2-3", 5.0f},
        {"abc", std::string("unexpected character 'a' in expression")},
        {"2\xC3\xA9", std::string("unexpected character '\xC3\xA9' in expression")},
    };
    for (const ExprCase& c : cases) Check(c, {});
}

TEST(ScriptExpressionsTest, ReadsVariablesByExactName) {
    // The name "a-b" needs the bracket form, since a bare minus is an operator. Blanks are dropped
    // inside brackets too, so "$[a b]" looks for "ab".
    const ScriptParser::Variables variables{{"x", 4.0f}, {"a-b", 1.0f}, {"\xC3\xA9t\xC3\xA9", 2.0f}};
    const ExprCase cases[] = {
        {"$x", 4.0f},
        {"$[x]", 4.0f},
        {"$x*2+1", 9.0f},
        {"($x+1)/2", 2.5f},
        {"-$x", -4.0f},
        {"$[a-b]", 1.0f},
        {"$[a b]", std::string("undefined variable 'ab'")},
        {"$\xC3\xA9t\xC3\xA9*2", 4.0f},
        {"$X", std::string("undefined variable 'X'")},
        {"$y+1", std::string("undefined variable 'y'")},
        {"$", std::string("undefined variable ''")},
    };
    for (const ExprCase& c : cases) Check(c, variables);
    // The table holds only "X", so these lookups of "x" must fail whichever form is used: names
    // are case-sensitive.
    for (const std::string text : {"$x", "$[x]", "$x*2+1", "($x+1)/2"}) {
        Check({text, std::string("undefined variable 'x'")}, {{"X", 1.0f}});
    }
}

TEST(ScriptExpressionsTest, RefusesDeepNestingAndNumbersBeyondFloat) {
    const std::string depthMessage = "expression too deeply nested";
    // 255 nested brackets must still work, while 200,000 must end in an exception. The largest
    // float is about 3.4e38, so 3 followed by 38 zeros fits by itself but overflows once
    // multiplied by 10. Underflow is no failure: 1e-50 becomes 0.
    const ExprCase cases[] = {
        {std::string(200'000, '('), depthMessage},
        {std::string(200'000, '-') + "5", depthMessage},
        {std::string(255, '(') + "1" + std::string(255, ')'), 1.0f},
        {"1e39", std::string("number out of range")},
        {"-1e39", std::string("number out of range")},
        {"1" + std::string(39, '0') + "-1", std::string("number out of range")},
        {"3" + std::string(38, '0') + "*10", std::string("number out of range")},
        {"1e39-1e39", std::string("unexpected character 'e' in expression")},
        {"1e-50", 0.0f},
    };
    for (const ExprCase& c : cases) Check(c, {});
}

}  // namespace
}  // namespace zamo
