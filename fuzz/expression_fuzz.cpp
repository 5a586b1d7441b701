// Any bytes go through the expression evaluator and give one of its codes, never a crash; an error's
// position lies within the text (at its end only for parentheses left open). The evaluator also
// agrees with a recursive-descent reading of the same grammar: a text is evaluated exactly when that
// reading accepts it, and then to the same bits (the same operations in the same order).

#include "platform/number_text.h"
#include "tools/expression.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

using ondrava::kExpressionNumberLength;

// The grammar by recursive descent: expression = term {(+|-) term}; term = factor {(*|/) factor};
// factor = {+|-} (number | "(" group ")"), where a group may start with + or - taking 0 on its left.
class Reference {
public:
    explicit Reference(std::string_view text) : text_(text) {}

    // Whether the text nests deeper than this reading goes on the stack; Evaluate says nothing then.
    bool TooDeep() const { return tooDeep_; }

    std::optional<double> Evaluate() {
        if (text_.empty()) return 0.0;
        std::optional<double> value = Expression(false);
        if (!value || pos_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    char Peek() const {
        if (pos_ >= text_.size()) return 0;
        switch (static_cast<unsigned char>(text_[pos_])) {
        case 0x89:
        case 0xA9:
            return '*';
        case 0x99:
        case 0xB9:
            return '/';
        default:
            return text_[pos_];
        }
    }

    std::optional<double> Expression(bool group) {
        std::optional<double> left;
        if (group && (Peek() == '+' || Peek() == '-'))
            left = 0.0;
        else
            left = Term();
        while (left && (Peek() == '+' || Peek() == '-')) {
            const char op = Peek();
            ++pos_;
            const std::optional<double> right = Term();
            if (!right) return std::nullopt;
            left = op == '+' ? *left + *right : *left - *right;
        }
        return left;
    }

    std::optional<double> Term() {
        std::optional<double> left = Factor();
        while (left && (Peek() == '*' || Peek() == '/')) {
            const char op = Peek();
            ++pos_;
            const std::optional<double> right = Factor();
            if (!right || (op == '/' && *right == 0)) return std::nullopt;
            left = op == '*' ? *left * *right : *left / *right;
        }
        return left;
    }

    std::optional<double> Factor() {
        bool negative = false;
        for (; Peek() == '+' || Peek() == '-'; ++pos_)
            if (Peek() == '-') negative = !negative;
        if (Peek() == '(') {
            if (++depth_ > kDepth) {
                tooDeep_ = true;
                return std::nullopt;
            }
            ++pos_;
            std::optional<double> value = Expression(true);
            --depth_;
            if (!value || Peek() != ')') return std::nullopt;
            ++pos_;
            return negative ? -*value : *value;
        }
        std::string number = negative ? "-" : "";
        bool point = false;
        for (; (Peek() >= '0' && Peek() <= '9') || Peek() == '.'; ++pos_) {
            if (Peek() == '.' && point) return std::nullopt;
            point = point || Peek() == '.';
            number += Peek();
        }
        if (number.empty() || number == "-" || number.size() > kExpressionNumberLength) return std::nullopt;
        return ondrava::ParseDoubleC(number);
    }

    static constexpr int kDepth = 2000;

    std::string_view text_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    bool tooDeep_ = false;
};

bool SameBits(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    double value = 0.0;
    std::size_t position = 0;
    const int code = ondrava::EvaluateExpression(text, &value, &position);
    if (code > 0 || code < ondrava::kExpressionTooManyDigits) std::abort();
    if (code != 0 && *ondrava::ExpressionMessage(code) == '\0') std::abort();
    if (position > size || (position == size && size > 0 && code != ondrava::kExpressionBracketError)) std::abort();

    Reference reference(text);
    const std::optional<double> expected = reference.Evaluate();
    if (reference.TooDeep()) return 0;
    if (expected.has_value() != (code == 0)) std::abort();
    if (expected && !SameBits(*expected, value)) std::abort();
    return 0;
}
