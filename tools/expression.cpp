#include "tools/expression.h"

#include "platform/number_text.h"

#include <limits>
#include <new>
#include <vector>

namespace ondrava {

namespace {

// What the byte before stood for.
enum class Token { kStart, kNumber, kOperator, kOpen, kClose };

// An operator waiting for its right operand. 'n' negates the value of the parenthesised group that
// follows a minus sign.
struct PendingOperator {
    char symbol;
    std::ptrdiff_t priority;
};

// The operator a byte stands for, 0 for none.
char OperatorOf(unsigned char byte) {
    switch (byte) {
    case '+':
    case '-':
    case '*':
    case '/':
        return static_cast<char>(byte);
    case 0x89:
    case 0xA9:
        return '*';
    case 0x99:
    case 0xB9:
        return '/';
    default:
        return 0;
    }
}

bool IsNumberByte(unsigned char byte) {
    return (byte >= '0' && byte <= '9') || byte == '.';
}

class Evaluator {
public:
    int Run(std::string_view text, double* result);
    std::size_t ErrorPosition() const { return errorPosition_; }

private:
    int Fail(int code, std::size_t position) {
        errorPosition_ = position;
        return code;
    }
    // Moves the number read so far onto the value stack (an empty one is 0).
    void PushNumber();
    // Applies the stacked operators of at least `priority`, top first; false on a division by 0.
    bool Reduce(std::ptrdiff_t priority);
    bool Apply(char symbol);

    std::vector<double> values_;
    std::vector<PendingOperator> operators_;
    char number_[kExpressionNumberLength];
    std::size_t numberLength_ = 0;
    std::size_t errorPosition_ = 0;
};

void Evaluator::PushNumber() {
    values_.push_back(ParseDoubleC(std::string_view(number_, numberLength_)));
    numberLength_ = 0;
}

bool Evaluator::Reduce(std::ptrdiff_t priority) {
    while (!operators_.empty() && operators_.back().priority >= priority) {
        const char symbol = operators_.back().symbol;
        operators_.pop_back();
        if (!Apply(symbol)) return false;
    }
    return true;
}

bool Evaluator::Apply(char symbol) {
    if (symbol == 'n') {
        values_.back() = -values_.back();
        return true;
    }
    const double right = values_.back();
    values_.pop_back();
    double& left = values_.back();
    switch (symbol) {
    case '+':
        left += right;
        break;
    case '-':
        left -= right;
        break;
    case '*':
        left *= right;
        break;
    default:
        if (right == 0) return false;
        left /= right;
        break;
    }
    return true;
}

int Evaluator::Run(std::string_view text, double* result) {
    Token previous = Token::kStart;
    std::ptrdiff_t depth = 0;
    std::ptrdiff_t base = 0; // two priority steps a level of parentheses
    int sign = 1;            // of the operand to come, from the signs before it
    std::size_t operatorPosition = 0;

    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (IsNumberByte(byte)) {
            // The number of the group would otherwise run on with these digits.
            if (previous == Token::kClose) return Fail(kExpressionBracketError, pos - 1);
            if (numberLength_ >= kExpressionNumberLength) return Fail(kExpressionTooManyDigits, pos);
            if (numberLength_ == 0 && sign < 0) {
                number_[numberLength_++] = '-';
                sign = 1;
            }
            if (byte == '.' && std::string_view(number_, numberLength_).find('.') != std::string_view::npos)
                return Fail(kExpressionSyntaxError, pos);
            number_[numberLength_++] = static_cast<char>(byte);
            previous = Token::kNumber;
        } else if (byte == '(') {
            if (previous == Token::kNumber || previous == Token::kClose) return Fail(kExpressionBracketError, pos - 1);
            // A minus before the group negates its value; above the operators around the group and
            // below those inside it, it is applied as soon as the group's value stands.
            if (sign < 0) {
                operators_.push_back({'n', base + 1});
                sign = 1;
            }
            ++depth;
            base += 2;
            previous = Token::kOpen;
        } else if (byte == ')') {
            if (depth == 0) return Fail(kExpressionNoOpeningBracket, pos);
            if (previous == Token::kOpen) return Fail(kExpressionBracketError, pos - 1);
            if (previous == Token::kOperator) return Fail(kExpressionSyntaxError, operatorPosition);
            --depth;
            base -= 2;
            // The group's last number stays read; the next operator or the end takes it.
            previous = Token::kClose;
        } else if (const char symbol = OperatorOf(byte)) {
            const bool additive = symbol == '+' || symbol == '-';
            if (previous == Token::kNumber || previous == Token::kClose || (previous == Token::kOpen && additive)) {
                PushNumber();
                const std::ptrdiff_t priority = base + (additive ? 0 : 1);
                if (!Reduce(priority)) return Fail(kExpressionDivisionByZero, 0);
                operators_.push_back({symbol, priority});
            } else if (symbol == '-') {
                sign = -sign;
            } else if (symbol != '+') {
                return Fail(kExpressionSyntaxError, pos);
            }
            previous = Token::kOperator;
            operatorPosition = pos;
        } else {
            return Fail(kExpressionSyntaxError, 0);
        }
    }

    if (previous == Token::kOperator) return Fail(kExpressionSyntaxError, operatorPosition);
    if (depth > 0) return Fail(kExpressionBracketError, text.size());
    PushNumber();
    if (!Reduce(std::numeric_limits<std::ptrdiff_t>::min())) return Fail(kExpressionDivisionByZero, 0);
    if (result != nullptr) *result = values_.back();
    return 0;
}

} // namespace

int EvaluateExpression(std::string_view text, double* result, std::size_t* errorPosition) {
    Evaluator evaluator;
    int code;
    try {
        code = evaluator.Run(text, result);
    } catch (const std::bad_alloc&) {
        // Only a text far beyond any typed one can need more stack than there is memory.
        code = kExpressionSyntaxError;
    }
    if (errorPosition != nullptr) *errorPosition = code == 0 ? 0 : evaluator.ErrorPosition();
    return code;
}

const char* ExpressionMessage(int code) {
    switch (code) {
    case kExpressionDivisionByZero:
        return "除0错误";
    case kExpressionSyntaxError:
        return "语法错误";
    case kExpressionBracketError:
        return "括号错误";
    case kExpressionNoOpeningBracket:
        return "没有前括号 ";
    case kExpressionTooManyDigits:
        return "数字位数过多 ";
    default:
        return "";
    }
}

} // namespace ondrava
