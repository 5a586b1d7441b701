// The expression evaluator: values worked by hand, every error with its position, signs before
// parentheses, nesting deeper than any fixed stack, and the single GBK bytes that stand for * and /.

#include "tools/expression.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

using namespace ondrava;

// A marker, not a real index: Check swaps it for c.text.size(), so the row "(2+3" expects position
// 4 without spelling it out.
constexpr std::size_t kEnd = std::string::npos; // the error position is the text's length

// One table row, filled by position, so the field order matters. Success rows put 0 in position
// and error rows put 0 in value; Check reads neither of these fillers.
struct Case {
    const char* name;
    std::string text;
    // 0 means success; an error row holds one of the kExpression... codes.
    int code;
    double value;         // on success
    std::size_t position; // on failure: the byte index of the fault
};

void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    // Both start values are ones no row expects, so a result written on failure, or a position
    // left unwritten on success, shows up as a mismatch.
    double value = -12345.0;
    std::size_t position = 777;
    EXPECT_EQ(EvaluateExpression(c.text, &value, &position), c.code) << c.text;
    // Branches on the expected code, not the returned one, so a wrong return is also checked
    // against the outputs its row asks for.
    if (c.code == 0) {
        // Exact equality, with no tolerance: 1.75 and -4.5 are exact in binary, and the 1e48 row
        // needs the digits to convert to the same double as the literal.
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(position, 0u);
    } else {
        EXPECT_EQ(value, -12345.0) << "an error leaves the result alone";
        EXPECT_EQ(position, c.position == kEnd ? c.text.size() : c.position) << c.text;
    }
}

// "1+(1+(...1...))", `depth` levels.
std::string NestedSum(int depth) {
    // Each level adds 1 to the innermost 1, so the value is depth + 1. The length is 4 * depth +
    // 1: 63 levels give 253 characters and the value 64.
    std::string text;
    for (int i = 0; i < depth; ++i) text += "1+(";
    return text + "1" + std::string(depth, ')');
}

// "-(-(...1...))", `depth` signs each before a group.
std::string NestedNegation(int depth) {
    // The innermost 1 changes sign once per level, so an odd depth such as 1001 gives -1 and an
    // even one gives 1.
    std::string text;
    for (int i = 0; i < depth; ++i) text += "-(";
    return text + "1" + std::string(depth, ')');
}

TEST(EvaluateExpression, ValuesWorkedByHand) {
    // The byte rows split their literals because a hex escape takes in every hex digit after it:
    // "\x892" would be one escape, not a byte and a 2. Their values are 6*2*3 = 36 and 36/2/3 = 6.
    const Case cases[] = {
        {"parentheses first", "2*(3+4)", 0, 14, 0},
        {"a group on the left", "(2+3)*4", 0, 20, 0},
        {"division left to right", "8/2/2", 0, 2, 0},
        {"subtraction left to right", "1-2-3", 0, -4, 0},
        {"* before +", "1+2*3", 0, 7, 0},
        {"mixed levels", "1-2*3+4/8", 0, -4.5, 0},
        {"minus signs fold into the numbers", "-3*-2", 0, 6, 0},
        {"two signs cancel", "--3", 0, 3, 0},
        {"a plus sign is no sign", "+3-+2", 0, 1, 0},
        {"a sign after a minus", "2--3", 0, 5, 0},
        {"a minus straight inside a group", "(-3)", 0, -3, 0},
        {"a plus straight inside a group", "(+3)*2", 0, 6, 0},
        {"decimals as atof reads them", ".5+1.+0.25", 0, 1.75, 0},
        {"a lone point is 0", "1+.", 0, 1, 0},
        {"the empty text is 0", "", 0, 0, 0},
        {"49 characters", "1" + std::string(48, '0'), 0, 1e48, 0},
        {"63 levels deep, 253 characters", NestedSum(63), 0, 64, 0},
        {"2000 levels deep", NestedSum(2000), 0, 2001, 0},
        {"the GBK bytes for *", "6\x89" "2\xA9" "3", 0, 36, 0},
        {"the GBK bytes for /", "36\x99" "2\xB9" "3", 0, 6, 0},
    };
    for (const Case& c : cases) Check(c);
}

// A minus before "(" negates the group's value, however the group goes on and whatever stands
// around it.
TEST(EvaluateExpression, AMinusBeforeAGroupNegatesItsValue) {
    // The sign must bind to the group alone: "8/-(2)*3" is 8/-2*3 = -12, whereas negating the rest
    // of the term would give 8/-(2*3). Likewise "-(2+3)+10" is 5, not -15.
    const Case cases[] = {
        {"alone", "-(2+3)", 0, -5, 0},
        {"after *", "2*-(3+1)", 0, -8, 0},
        {"after /", "8/-(2)", 0, -4, 0},
        {"then *", "-(2+3)*4", 0, -20, 0},
        {"between / and *", "8/-(2)*3", 0, -12, 0},
        {"then +", "-(2+3)+10", 0, 5, 0},
        {"inside a group", "1-(2*-(3-5))", 0, -3, 0},
        {"a plus sign changes nothing", "2*+(3+1)", 0, 8, 0},
        {"two signs", "--(2+3)", 0, 5, 0},
        {"minus inside minus", "-(-(3))", 0, 3, 0},
        {"1001 levels", NestedNegation(1001), 0, -1, 0},
    };
    for (const Case& c : cases) Check(c);
}

TEST(EvaluateExpression, ErrorsAndTheirPositions) {
    // Positions follow the kind of fault. Division by zero and unknown characters report 0
    // wherever they stand, while "2(3)" reports the byte before the bracket. An unclosed group
    // outranks a division by zero, as "(1/0" shows. A number may have 49 characters, so the 50th
    // is at fault: index 49 for 50 digits or for a folded minus and 49 digits, but 51 after "(-",
    // where the minus is not counted.
    const Case cases[] = {
        {"( after a number", "2(3)", kExpressionBracketError, 0, 0},
        {"( after )", "(2+3)(4)", kExpressionBracketError, 0, 4},
        {"()", "()", kExpressionBracketError, 0, 0},
        {"() after an operator", "2*()", kExpressionBracketError, 0, 2},
        {"a number after )", "(2+3)4", kExpressionBracketError, 0, 4},
        {"a point after )", "(2).5", kExpressionBracketError, 0, 2},
        {"left open", "(2+3", kExpressionBracketError, 0, kEnd},
        {"left open after (", "2*(", kExpressionBracketError, 0, kEnd},
        {"left open before a division by 0", "(1/0", kExpressionBracketError, 0, kEnd},
        {") without (", "3)", kExpressionNoOpeningBracket, 0, 1},
        {") first", ")", kExpressionNoOpeningBracket, 0, 0},
        {"one ) too many", "(2))", kExpressionNoOpeningBracket, 0, 3},
        {"division by 0", "1/0", kExpressionDivisionByZero, 0, 0},
        {"division by a group of 0", "1/(2-2)", kExpressionDivisionByZero, 0, 0},
        {"division by 0 before the end", "1/0*5", kExpressionDivisionByZero, 0, 0},
        {"* first", "*3", kExpressionSyntaxError, 0, 0},
        {"/ after an operator", "2*/3", kExpressionSyntaxError, 0, 2},
        {"* straight inside a group", "(*3)", kExpressionSyntaxError, 0, 1},
        {"a second point", "1.2.3", kExpressionSyntaxError, 0, 3},
        {"a blank", "1 + 2", kExpressionSyntaxError, 0, 0},
        {"a letter late in the text", "1+2+x", kExpressionSyntaxError, 0, 0},
        {"a GBK character", "2\xA1\xC1" "3", kExpressionSyntaxError, 0, 0},
        {"an operator last", "2+", kExpressionSyntaxError, 0, 1},
        {"a sign last", "2*-", kExpressionSyntaxError, 0, 2},
        {"an operator before )", "(2+)", kExpressionSyntaxError, 0, 2},
        {"a sign alone", "-", kExpressionSyntaxError, 0, 0},
        {"a GBK byte for * doubled", "3\xA9\xA9", kExpressionSyntaxError, 0, 2},
        {"50 digits", std::string(50, '1'), kExpressionTooManyDigits, 0, 49},
        {"a folded sign counts", "-" + std::string(49, '1'), kExpressionTooManyDigits, 0, 49},
        {"a subtracted number has no folded sign", "(-" + std::string(50, '1'), kExpressionTooManyDigits, 0, 51},
    };
    for (const Case& c : cases) Check(c);
}

TEST(EvaluateExpression, NeedsNoResultOrPosition) {
    // The success path, where a non-null call would get both outputs written.
    EXPECT_EQ(EvaluateExpression("1+1", nullptr, nullptr), 0);
    // The failure path, where the position would be written but the result left alone.
    EXPECT_EQ(EvaluateExpression("1/0", nullptr, nullptr), kExpressionDivisionByZero);
}

} // namespace
