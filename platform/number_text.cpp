/*
 * Turns numbers into text and back whatever the process locale is. Formatting tries AppendPrintf
 * first and falls back to vsnprintf with the calling thread switched to the C locale. For decimal
 * numbers, NumberEnd finds where the number stops and ReadNumber converts just that slice, so the
 * parsers differ in what they demand around it and in what they return out of range. The integer
 * parsers add up the digits themselves and need no locale.
 */
#include "platform/number_text.h"

#include "platform/printf_writer.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace ondrava {
namespace {

// Created once on first use and never freed, so guards and strtod_l can share it.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// Switches the calling thread to the C locale for the lifetime of the guard.
class CLocaleScope {
public:
    // uselocale changes the calling thread alone; other threads keep their locale while a guard
    // lives.
    CLocaleScope() : previous_(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(previous_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t SkipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i;
}

// The end of the decimal number that starts at `start` (an optional sign, digits with an optional
// fraction, an optional exponent that has digits), and the count of its mantissa digits.
std::size_t NumberEnd(std::string_view text, std::size_t start, std::size_t& digits) {
    std::size_t i = start;
    digits = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    // A lone sign or point is no number: the start comes back and callers test the digit count.
    if (digits == 0) return start;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is looked at with its own index and taken only if a digit follows: "2e+"
        // ends after the 2, "2e+5" takes all four characters.
        std::size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (e < text.size() && IsDigit(text[e])) {
            while (e < text.size() && IsDigit(text[e]))
                ++e;
            i = e;
        }
    }
    return i;
}

// `number` is one whole decimal number as NumberEnd finds it. from_chars rounds it exactly as strtod
// does (to the nearest double, ties to even) at a fraction of the cost, with no copy and no locale;
// strtod stays for the values from_chars calls out of range (beyond the doubles, or so small that
// strtod's own subnormal or zero is wanted) and for whatever else it declines.
double ReadNumber(std::string_view number) {
    std::string_view unsignedPlus = number;
    if (!unsignedPlus.empty() && unsignedPlus.front() == '+')
        unsignedPlus.remove_prefix(1); // strtod takes it
    const char* const end = unsignedPlus.data() + unsignedPlus.size();
    double value = 0;
    const std::from_chars_result read = std::from_chars(unsignedPlus.data(), end, value);
    if (read.ec == std::errc() && read.ptr == end) return value;
    // strtod_l needs a terminating NUL, which a view into a longer text does not have at its end.
    const std::string copy(number);
    return strtod_l(copy.c_str(), nullptr, CLocale());
}

} // namespace

namespace {

std::string FormatCv(const char* format, va_list args) {
    std::string out;
    if (AppendPrintf(out, format, args)) return out;
    CLocaleScope scope;
    va_list again;
    // The first vsnprintf uses up args, so the second pass needs a copy taken beforehand.
    va_copy(again, args);
    char small[128];
    int n = std::vsnprintf(small, sizeof small, format, args);
    if (n < 0) {
        out.clear();
    } else if (static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, n);
    } else {
        // The count n leaves out the terminator, which needs a byte of its own: a text of 128
        // characters does not fit in small, so out grows to 129 and is then cut back to 128.
        out.resize(n + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(n);
    }
    va_end(again);
    return out;
}

} // namespace

std::string FormatC(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = FormatCv(format, args);
    va_end(args);
    return out;
}

namespace detail {

bool AppendShownC(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const bool written = AppendPrintf(out, format, args, true);
    va_end(args);
    return written;
}

} // namespace detail

std::optional<double> ParseDoubleInRangeC(std::string_view text) {
    const std::size_t start = SkipBlanks(text);
    std::size_t digits = 0;
    const std::size_t end = NumberEnd(text, start, digits);
    // Text without a number gives 0.0; none is kept for a number too large to hold.
    if (digits == 0) return 0.0;
    const double value = ReadNumber(text.substr(start, end - start));
    // "1e999" reads as infinity and gives none, while "1e-999" is merely too small and passes as
    // 0.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

double ParseDoubleC(std::string_view text) {
    return ParseDoubleInRangeC(text).value_or(0.0);
}

std::string_view TrimBlanksC(std::string_view text) {
    text.remove_prefix(SkipBlanks(text));
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<double> ParseWholeNumberC(std::string_view text) {
    text = TrimBlanksC(text);
    std::size_t digits = 0;
    // An empty text meets the first test with 0 == 0, so the digit count has to refuse it. "1,5"
    // fails the first, ending at 1 of 3.
    if (NumberEnd(text, 0, digits) != text.size() || digits == 0) return std::nullopt;
    const double value = ReadNumber(text);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::vector<std::string> ConversionSpecs(std::string_view format) {
    std::vector<std::string> specs;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        const std::size_t start = i++;
        // i stands on the second '%' here and the loop steps past it, so it does not start a
        // conversion.
        if (i < format.size() && format[i] == '%') continue;
        auto skip = [&](std::string_view set) {
            while (i < format.size() && set.find(format[i]) != std::string_view::npos)
                ++i;
        };
        skip("-+ #0'");
        // The star goes in before its conversion because printf takes the width argument first:
        // "%*.3f" gives "*", then "%*.3f".
        if (i < format.size() && format[i] == '*') specs.emplace_back("*"), ++i;
        skip("0123456789");
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (i < format.size() && format[i] == '*') specs.emplace_back("*"), ++i;
            skip("0123456789");
        }
        skip("hlLqjzt");
        if (i >= format.size()) break;
        specs.emplace_back(format.substr(start, i - start + 1));
    }
    return specs;
}

bool ShowsAsZero(const std::string& spec, double value) {
    // Just one value is passed to snprintf below, so a spec whose '*' would take another argument
    // must be turned away.
    if (spec.empty() || std::string_view("fFeEgG").find(spec.back()) == std::string_view::npos ||
        spec.find('*') != std::string::npos)
        return false;
    char text[512];
    {
        CLocaleScope scope;
        const int n = std::snprintf(text, sizeof text, spec.c_str(), value);
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof text) return false;
    }
    // A value of -0.00001 under "%8.4f" prints " -0.0000": no digit from 1 to 9, at least one 0,
    // so true. "inf" and "nan" hold no digit and give false.
    bool digit = false;
    for (const char* c = text; *c != 0 && *c != 'e' && *c != 'E'; ++c) {
        if (*c >= '1' && *c <= '9') return false;
        digit = digit || *c == '0';
    }
    return digit;
}

std::optional<int> ParseIntInRangeC(std::string_view text) {
    std::size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    // INT_MIN lies one further from zero than INT_MAX, so the limit is 2147483648 after a minus
    // sign and 2147483647 otherwise. It is widened before negating because -INT_MIN does not fit
    // an int.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Tested after each digit, so value cannot overflow long long however long the text is.
        if (value > limit) return std::nullopt;
    }
    return static_cast<int>(negative ? -value : value);
}

int ParseIntC(std::string_view text) {
    std::size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // One past INT_MAX serves both signs: "-9999999999" stops at 2147483648 and negates to
        // INT_MIN, while without the minus the last line cuts it to INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
            break;
        }
    }
    if (negative) return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

} // namespace ondrava
