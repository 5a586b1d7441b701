#pragma once
// Numbers as text, independent of the process locale. Stored files, the grid and reports all write
// and read numbers through here, so a decimal-comma desktop never turns 1.5 into "1,5" or reads
// "1.5" as 1.

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace ondrava {

// printf formatting ("%8.3f", "%d", ...) with C-locale numbers.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// atof: skips leading blanks, reads the longest decimal number there ("12", "-1.5e3", ".5"), stops at
// the first character that does not belong to it. No number, "inf", "nan", hexadecimal text and
// results out of the double range give 0.
double ParseDoubleC(std::string_view text);
// As ParseDoubleC, but a number whose value lies beyond the double range gives none, where
// ParseDoubleC gives 0: for readers that refuse a number they cannot hold rather than change it.
std::optional<double> ParseDoubleInRangeC(std::string_view text);

// The whole text, blanks around it trimmed, as one decimal number of the form ParseDoubleC reads:
// nothing may follow it. None for an empty text, "1,5", "12abc", "inf", "nan", hexadecimal text and
// results out of the double range.
std::optional<double> ParseWholeNumberC(std::string_view text);
// The text without the blanks (as atof skips them: space, tab, newline, vertical tab, form feed,
// carriage return) at its start and end.
std::string_view TrimBlanksC(std::string_view text);

// The conversion specifications of a printf format in argument order ("%8.4f", "%d"); a '*' width
// or precision takes an argument of its own and stands as "*". "%%" takes none.
std::vector<std::string> ConversionSpecs(std::string_view format);
// Whether `value` under one floating-point conversion (`spec`, e.g. "%8.4f", no '*') shows only
// zeros.
bool ShowsAsZero(const std::string& spec, double value);

namespace detail {
// FormatShownC's text for a format without the C library (see AppendPrintf); false, `out` as it
// was, for a format it leaves to the C library.
bool AppendShownC(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
} // namespace detail

// printf formatting for text the user reads: as FormatC, but a floating-point argument that shows
// as zero is written as +0, without a minus sign ("%8.4f" of -0.0 or -0.00001 reads "  0.0000").
template <typename... Args> std::string FormatShownC(const char* format, Args... args) {
    auto negative = []<typename T>(T value) {
        if constexpr (std::is_floating_point_v<T>) return std::signbit(value);
        return false;
    };
    // Only a negative value can show as "-0": the others need no look at the format.
    if (!(negative(args) || ...)) return FormatC(format, args...);
    if (std::string text; detail::AppendShownC(text, format, args...)) return text;
    const std::vector<std::string> specs = ConversionSpecs(format);
    auto unsignedZero = [&]<typename T>(T value, std::size_t index) {
        if constexpr (std::is_floating_point_v<T>) {
            if (std::signbit(value) && index < specs.size() && ShowsAsZero(specs[index], value)) return T(0);
        }
        return value;
    };
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return FormatC(format, unsignedZero(args, I)...);
    }
    (std::index_sequence_for<Args...>{});
}

// atoi: skips leading blanks, reads an optional sign and digits, stops at the first non-digit; no
// number gives 0 and values beyond int saturate at its limits.
int ParseIntC(std::string_view text);
// As ParseIntC, but a number beyond int gives none, where ParseIntC saturates.
std::optional<int> ParseIntInRangeC(std::string_view text);

} // namespace ondrava
