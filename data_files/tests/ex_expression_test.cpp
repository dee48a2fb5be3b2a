/*
 * Checks how expression text becomes a number. The text is split into tokens, the builder reorders
 * them into postfix form, and the evaluator reduces that to a numeral with a kind and both an int
 * and a float value. A table of expressions covers the whole path, a separate test looks at the
 * postfix order and at which step refuses bad input, and the last one checks the rules for reading
 * numeral text.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data_files/ex/numeral.h"
#include "data_files/ex/numeral_text.h"
#include "data_files/ex/reverse_polish_notation.h"
#include "data_files/ex/token_list.h"

namespace {

using exfile::CNumeral;

// Accepted cases check both values whatever the kind: 7 / 2.0 is a float of 3.5 whose int value is
// 3. Refused cases leave the remaining fields at their defaults, which are not compared.
struct ExprCase {
    const char* source;
    bool ok;
    int kind = 0;  // 1 int, 2 float
    int intValue = 0;
    float floatValue = 0.0f;
};

// Builds and evaluates the tokens of the text (without the closing "#EOF").
bool Evaluate(const std::string& source, CNumeral& result, bool* built = nullptr) {
    exfile::CTokenList list(nullptr);
    list.Tokenize(source);
    // Tokenize closes even an empty text with "#EOF", so there is a last token to leave out.
    std::vector<exfile::CToken> tokens(list.Tokens().begin(), list.Tokens().end() - 1);
    exfile::CReversePolishNotation rpn;
    const bool ok = rpn.Build(tokens);
    if (built)
        *built = ok;
    return ok && rpn.Evaluate(result);
}

class ExExpression : public testing::TestWithParam<ExprCase> {};

TEST_P(ExExpression, Evaluates) {
    const ExprCase& c = GetParam();
    CNumeral result;
    ASSERT_EQ(Evaluate(c.source, result), c.ok) << c.source;
    if (!c.ok)
        return;
    EXPECT_EQ(result.Kind(), c.kind) << c.source;
    EXPECT_EQ(result.IntValue(), c.intValue) << c.source;
    EXPECT_FLOAT_EQ(result.FloatValue(), c.floatValue) << c.source;
}

// Several rows fix precedence and conversion. 6 & 3 ^ 1 is (6 & 3) ^ 1 = 2 ^ 1 = 3; grouping the
// other way would give 2. 1 << 33 gives 2, the same as a shift by 33 - 32 = 1. 1.5 * 2 | 4 first
// makes the float 3.0, which the bitwise operator takes as 3, so the result is the int 7. -7 % 3
// keeps the sign of its left side.
INSTANTIATE_TEST_SUITE_P(
    ExExpressionCases, ExExpression,
    testing::Values(ExprCase{"( 1 + 2 * - 3 )", true, 1, -5, -5.0f}, ExprCase{"( 7 / 2 )", true, 1, 3, 3.0f},
                    ExprCase{"( 7 / 2.0 )", true, 2, 3, 3.5f}, ExprCase{"( 1 << 4 | 1 )", true, 1, 17, 17.0f},
                    ExprCase{"( 2 - 3 - 4 )", true, 1, -5, -5.0f},
                    ExprCase{"( - ( 2 ) )", true, 1, -2, -2.0f}, ExprCase{"( + 2 )", true, 1, 2, 2.0f},
                    ExprCase{"( ~ 0 )", true, 1, -1, -1.0f}, ExprCase{"( int 2.7 )", true, 1, 2, 2.0f},
                    ExprCase{"( float 3 )", true, 2, 3, 3.0f}, ExprCase{"( int - 2.7 )", true, 1, -2, -2.0f},
                    ExprCase{"( 5 / 0.5 )", true, 2, 10, 10.0f}, ExprCase{"( 1 << 33 )", true, 1, 2, 2.0f},
                    ExprCase{"( -8 >> 1 )", true, 1, -4, -4.0f}, ExprCase{"( 6 & 3 ^ 1 )", true, 1, 3, 3.0f},
                    ExprCase{"( -7 % 3 )", true, 1, -1, -1.0f}, ExprCase{"( 1.5 * 2 | 4 )", true, 1, 7, 7.0f},
                    ExprCase{"( 2.5 - 0.5 )", true, 2, 2, 2.0f},
                    ExprCase{"( ( 1 + 2 ) * ( 3 + 4 ) )", true, 1, 21, 21.0f},
                    // Int arithmetic wraps; the smallest int divided by -1 wraps to itself.
                    ExprCase{"( 2147483647 + 1 )", true, 1, INT_MIN, static_cast<float>(INT_MIN)},
                    ExprCase{"( -2147483648 / -1 )", true, 1, INT_MIN, static_cast<float>(INT_MIN)},
                    ExprCase{"( -2147483648 % -1 )", true, 1, 0, 0.0f},
                    // A float beyond the int range truncates to the smallest int.
                    ExprCase{"( int 3000000000.0 )", true, 1, INT_MIN, static_cast<float>(INT_MIN)},
                    ExprCase{"( )", false}, ExprCase{"( 5 < 3 )", false}, ExprCase{"( 5 % 0.5 )", false},
                    ExprCase{"( 5 / 0 )", false}, ExprCase{"( 5 % 0 )", false}, ExprCase{"( a + 1 )", false},
                    ExprCase{"( 1 2 )", false}, ExprCase{"( * 2 )", false}));

// Read from the left, the expected order negates 3, multiplies by 2 to get -6 and adds 1 to get
// -5. The "m" tells a sign from a subtraction, which has the same text.
TEST(ExExpressionBuild, PostfixOrderAndRefusal) {
    exfile::CTokenList list(nullptr);
    list.Tokenize("( 1 + 2 * - 3 )");
    exfile::CReversePolishNotation rpn;
    ASSERT_TRUE(rpn.Build(std::vector<exfile::CToken>(list.Tokens().begin(), list.Tokens().end() - 1)));
    std::string order;
    for (const exfile::CToken& token : rpn.Output())
        order += token.Text() + (token.Is(exfile::TOKEN_MONADIC) ? "m " : " ");
    EXPECT_EQ(order, "1 2 3 -m * + ");

    CNumeral result;
    // Starts as true, so the check below proves that the builder itself refused. An unknown name
    // such as a in "( a + 1 )" gets through the builder and fails only in evaluation.
    bool built = true;
    EXPECT_FALSE(Evaluate("( x.y + 1 )", result, &built));
    EXPECT_FALSE(built);  // only a TOKEN_NONE is refused by the builder
}

// Having the form of a number and converting to one are separate questions. "" and "+" pass as
// integer text and "+." as float text, yet none of them converts. 4294967297 is 2^32 + 1 and wraps
// to 1.
TEST(ExNumeralText, FormsAndConversions) {
    struct Row {
        const char* text;
        bool isInt, isFloat, toInt;
        int intValue;
        bool toFloat;
        float floatValue;
    };
    const Row rows[] = {
        {"", true, false, false, 0, false, 0},          {"+", true, false, false, 0, false, 0},
        {"12", true, false, true, 12, false, 0},        {"-12", true, false, true, -12, false, 0},
        {"1.5", false, true, false, 0, true, 1.5f},     {".5", false, true, false, 0, true, 0.5f},
        {"-5.", false, true, false, 0, true, -5.0f},    {"1.2.3", false, false, false, 0, false, 0},
        {"0x10", false, false, false, 0, false, 0},     {"1e5", false, false, false, 0, false, 0},
        {"4294967297", true, false, true, 1, false, 0}, {"+.", false, true, false, 0, false, 0},
    };
    for (const Row& r : rows) {
        int i = 0;
        float f = 0.0f;
        EXPECT_EQ(exfile::IsIntegerText(r.text), r.isInt) << r.text;
        EXPECT_EQ(exfile::IsFloatText(r.text), r.isFloat) << r.text;
        EXPECT_EQ(exfile::ToInt(r.text, i), r.toInt) << r.text;
        if (r.toInt) {
            EXPECT_EQ(i, r.intValue) << r.text;
        }
        EXPECT_EQ(exfile::ToFloat(r.text, f), r.toFloat) << r.text;
        if (r.toFloat) {
            EXPECT_FLOAT_EQ(f, r.floatValue) << r.text;
        }
    }
    // Text of neither form gives kind 0, and the int value of a float text is cut towards zero.
    EXPECT_EQ(CNumeral::FromText("x").Kind(), 0);
    EXPECT_EQ(CNumeral::FromText("2.9").IntValue(), 2);
}

}  // namespace
