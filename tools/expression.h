#pragma once
// The expression calculator's evaluator: decimal numbers, + - * / and parentheses, in one pass over
// the text with a value stack and an operator stack.
//
// Grammar: a number is digits and at most one "." (".5", "1." and "." read as atof reads them), at
// most 49 characters with a minus sign folded into it. * and / bind tighter than + and -, equal ones
// go left to right, parentheses first. A + or - where no operand stands is a sign: signs fold into
// the number that follows and a minus before "(" negates the value in the parentheses. A + or -
// straight after "(" takes 0 as its left operand, which gives the same value. The text is read as
// GBK bytes, one byte at a time; the single bytes 0x89 and 0xA9 also stand for "*", 0x99 and 0xB9
// for "/". An empty text is 0.
//
// Results and messages (the codes are those the calculator dialog shows a message for):
//    0  success, the value in *result
//   -1  "除0错误"        a division by exactly 0
//   -2  "语法错误"       a * or / first or straight after "(" or another operator, an operator or
//                        sign last or before ")", a second "." in a number, or a byte outside the
//                        grammar
//   -3  "括号错误"       "(" right after a number or ")", a number right after ")", "()", or
//                        parentheses left open
//   -4  "没有前括号 "    ")" without its "("
//   -5  "数字位数过多 "  a number of more than 49 characters
// The error position is the byte index of the fault: the operator for an operator out of place, the
// number or ")" before a misplaced "(" or number, the "(" of "()", the ")" without "(", the second
// ".", the 50th character of a long number, and the end of the text (its length) for parentheses
// left open. A byte outside the grammar and a division by zero leave it 0.
//
// Plain function without state; the stacks grow as the text needs.

#include <cstddef>
#include <string_view>

namespace ondrava {

inline constexpr int kExpressionDivisionByZero = -1;
inline constexpr int kExpressionSyntaxError = -2;
inline constexpr int kExpressionBracketError = -3;
inline constexpr int kExpressionNoOpeningBracket = -4;
inline constexpr int kExpressionTooManyDigits = -5;

// The longest number, in characters with its folded sign.
inline constexpr std::size_t kExpressionNumberLength = 49;

// Evaluates `text` (GBK bytes). Returns 0 with the value in *result, or a negative code above with
// *errorPosition set (result untouched). `errorPosition` may be null.
int EvaluateExpression(std::string_view text, double* result, std::size_t* errorPosition);

// The message of a code, UTF-8 with its trailing blank where it has one; empty for 0 and unknown codes.
const char* ExpressionMessage(int code);

} // namespace ondrava
