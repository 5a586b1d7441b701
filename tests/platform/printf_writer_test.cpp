// The text written without the C library against the C library's own: snprintf in the C locale is
// the oracle, byte for byte, for every format the program uses, halves and ties at each precision,
// the extremes of double, nan and inf under every flag, and seeded random values and formats.

#include "platform/number_text.h"
#include "platform/printf_writer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale.h>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ondrava;

// The writer's text; "<left to the C library>" when it takes no part. It appends to what the string
// already holds, and leaves it as it was when it takes no part.
std::string Written(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Written(const char* format, ...) {
    const std::string before = "held|";
    va_list args;
    va_start(args, format);
    std::string out = before;
    const bool written = AppendPrintf(out, format, args);
    va_end(args);
    if (out.compare(0, before.size(), before) != 0) return "<held text changed>: " + out;
    if (!written) return out == before ? "<left to the C library>" : "<left, but wrote>: " + out;
    return out.substr(before.size());
}

// vsnprintf's text in the C locale.
std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printed(const char* format, ...) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const locale_t previous = uselocale(c);
    va_list args;
    va_start(args, format);
    std::vector<char> text(1024);
    const int n = std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    uselocale(previous);
    return n < 0 ? "<error>" : std::string(text.data(), static_cast<std::size_t>(n));
}

// The floating-point formats in the program's sources, and every flag.
const char* const kFloatFormats[] = {
    "%8.3f",     "%8.4f",      "%7.3f",     "%6.2f",   "%5.3f",          "%7.4f",     "%9.4f",     "%6.3f",
    "%.4f",      "%8.2f",      "%.3f",      "%3.1f",   "%8.5f",          "%5.5f",     "%.10f",     "%4.3f",
    "%8.2f    ", "%7.2f",      "%6.1f",     "%5.2f",   "%10.6f",         "%10.4f",    "%f",        "%6.4f",
    "%6.3f%%",   "%5.1f",      "%4.2f",     "%.1f",    "%9.7f",          "%9.5lf",    "%7.3lf",    "%12.9f",
    "%.5f",      "%7.5f",      "%.0f",      "%.2f",    "%.9f",           "%-8.1f|",   "%.12f",     "%14.6lf ",
    "%10.9f",    "%12.3lf  ",  "(+%5.3f)",  "%9.5f",   "A=%8.4f, B=",    "%.f",       "%+8.3f",    "% 8.3f",
    "%08.3f",    "%-08.3f|",   "%+08.3f",   "% -8.3f|", "%+ 9.2f",       "%0+-12.4f|", "%1.0f",     "%.17f",
    "%99.99f",   "桩号%8.3f米", "%3.1f%%",   "K%07.3f",
};

// Ties at each precision (exact in binary: their digits end in a 5), values just off a tie, and
// the extremes.
const double kFloatValues[] = {
    0.0,    -0.0,      0.5,        1.5,         2.5,     -2.5,     0.25,     0.75,      0.125,   0.375,
    0.0625, 0.1875,    0.03125,    0.09375,     0.015625, 0.0078125, 1.0005,  1.00005,   0.00005, 0.0005,
    0.005,  -0.00001,  -0.0004,    -0.00005,    0.045,   2.675,    1e15,     -1e15,     1e16,    123456789.12345678,
    1e300,  -1e300,    DBL_MAX,    -DBL_MAX,    DBL_MIN, 4.9e-324, 9.99995,  99.99995,  0.99995, 999999.99995,
    1e-7,   5e-324,    1234.5678,  -1234.5678,  std::nextafter(0.125, 1.0),  std::nextafter(0.125, 0.0),
    std::numeric_limits<double>::quiet_NaN(),   -std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),    -std::numeric_limits<double>::infinity(),
};

TEST(PrintfWriter, FloatFormatsOfTheProgramMatchPrintf) {
    for (const char* format : kFloatFormats)
        for (double value : kFloatValues)
            EXPECT_EQ(Written(format, value), Printed(format, value)) << format << " of " << value;
}

// Ties go to the even digit, as in glibc; values a hair off a tie go their own way.
TEST(PrintfWriter, HalvesRoundToEven) {
    const struct {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"%.0f", 0.5, "0"},        {"%.0f", 1.5, "2"},          {"%.0f", 2.5, "2"},           {"%.0f", -3.5, "-4"},
        {"%.1f", 0.25, "0.2"},     {"%.1f", 0.75, "0.8"},       {"%.2f", 0.125, "0.12"},      {"%.2f", 0.375, "0.38"},
        {"%.3f", 0.0625, "0.062"}, {"%.3f", 0.1875, "0.188"},   {"%.4f", 0.03125, "0.0312"},  {"%.4f", 0.09375, "0.0938"},
        {"%.5f", 0.015625, "0.01562"},                          {"%.6f", 0.0078125, "0.007812"},
        {"%.3f", 1.0005, "1.000"},  // 1.000499999999999989...
        {"%.4f", 0.00005, "0.0001"}, // 0.0000500000000000000024...
        {"%.2f", 2.675, "2.67"},     // 2.67499999999999982...
        {"%.2f", std::nextafter(0.125, 1.0), "0.13"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Written(c.format, c.value), c.text) << c.format << " of " << c.value;
        EXPECT_EQ(Printed(c.format, c.value), c.text) << c.format << " of " << c.value;
    }
}

TEST(PrintfWriter, IntegerFormatsMatchPrintf) {
    const char* const formats[] = {"%d",  "%12d",  "%10d", "%02d", "%+d",   "% d",   "%-5d|", "%05d",
                                   "%+05d", "%-+6d|", "% 03d", "%i", "%1d",  "n=%d;", "%d%%",  "%0-4d|"};
    const int values[] = {0, 1, -1, 7, -42, 99999, INT_MAX, INT_MIN};
    for (const char* format : formats)
        for (int value : values)
            EXPECT_EQ(Written(format, value), Printed(format, value)) << format << " of " << value;
    const long long longs[] = {0, -5, LLONG_MAX, LLONG_MIN, 1234567890123LL};
    for (const char* format : {"%lld", "%2lld", "%03lld", "%+lld", "%ld", "%-21ld|"})
        for (long long value : longs)
            EXPECT_EQ(Written(format, value), Printed(format, value)) << format << " of " << value;
    // Unsigned: '+' and ' ' have no effect; short and char lengths cut the argument.
    for (unsigned value : {0u, 1u, 4294967295u})
        for (const char* format : {"%u", "%+u", "% 8u", "%08u"})
            EXPECT_EQ(Written(format, value), Printed(format, value)) << format << " of " << value;
    EXPECT_EQ(Written("%llu", ULLONG_MAX), Printed("%llu", ULLONG_MAX));
    EXPECT_EQ(Written("%lu", ULONG_MAX), Printed("%lu", ULONG_MAX));
    for (int value : {65537, -65537, 200, -200, 32768})
        EXPECT_EQ(Written("%hd|%hhd|%hu|%hhu", value, value, value, value),
                  Printed("%hd|%hhd|%hu|%hhu", value, value, value, value))
            << value;
}

TEST(PrintfWriter, MixedConversionsAndLiteralText) {
    EXPECT_EQ(Written("K%d+%07.3f", 12, 345.6786), "K12+345.679");
    EXPECT_EQ(Written("%lld+%03lld.%03lld", 12LL, 5LL, 60LL), Printed("%lld+%03lld.%03lld", 12LL, 5LL, 60LL));
    EXPECT_EQ(Written("%d,%5.3f,%5.3f,%d\n", 3, -0.0005, 1.25, -9), Printed("%d,%5.3f,%5.3f,%d\n", 3, -0.0005, 1.25, -9));
    EXPECT_EQ(Written("%d\xA1\xE3%02d\xA1\xE4", 30, 5), "30\xA1\xE3" "05\xA1\xE4"); // GBK text around
    EXPECT_EQ(Written("100%% done"), "100% done");
    EXPECT_EQ(Written("%%%d%%%%", 5), "%5%%");
}

// Texts: padded on either side, cut by a precision (also inside a GBK character, as printf cuts),
// empty, and beside numbers as the drawings label slopes.
TEST(PrintfWriter, TextFormatsMatchPrintf) {
    const char* const formats[] = {"%s", "%10s", "%-10s|", "%.3s", "%5.2s", "%-6.0s|", "%2s", "%.99s", "%99s"};
    const char* const texts[] = {"", "x", "K12+345.678", "ÁÙÊ±", "a much longer text than any width here"};
    for (const char* format : formats)
        for (const char* text : texts)
            EXPECT_EQ(Written(format, text), Printed(format, text)) << format << " of " << text;
    for (double slope : {2.0, -1.5, 0.0, -0.004})
        EXPECT_EQ(Written("%s%4.2f%%", slope > 0 ? "+" : slope < 0 ? "-" : "", std::fabs(slope)),
                  Printed("%s%4.2f%%", slope > 0 ? "+" : slope < 0 ? "-" : "", std::fabs(slope)))
            << slope;
}

// Everything else is left to the C library, and FormatC still writes printf's text for it.
TEST(PrintfWriter, LeavesOtherConversionsToTheCLibrary) {
    const std::string left = "<left to the C library>";
    // Formats the compiler would question are made at run time.
    const std::string text = "%s", zeroPadded = "%05s", withSign = "%+s";
    EXPECT_EQ(Written(text.c_str(), static_cast<const char*>(nullptr)), left);
    EXPECT_EQ(Written(zeroPadded.c_str(), "x"), left);
    EXPECT_EQ(Written(withSign.c_str(), "x"), left);
    EXPECT_EQ(Written("%ls", L"x"), left);
    EXPECT_EQ(Written("%g", 1.5), left);
    EXPECT_EQ(Written("%e", 1.5), left);
    EXPECT_EQ(Written("%F", 1.5), left);
    EXPECT_EQ(Written("%02X", 10u), left);
    EXPECT_EQ(Written("%*d", 3, 7), left);
    EXPECT_EQ(Written("%.3d", 7), left); // a precision on an integer
    EXPECT_EQ(Written("%#.0f", 2.0), left);
    EXPECT_EQ(Written("%Lf", 1.5L), left);
    EXPECT_EQ(Written("%zu", std::size_t{3}), left);
    EXPECT_EQ(Written("%100.1f", 1.5), left);
    EXPECT_EQ(Written("%.100f", 1.5), left);
    EXPECT_EQ(Written("%8.3f and %g", 1.5, 2.5), left); // one foreign conversion leaves all of it
    const std::string unfinished = "%d %5";
    EXPECT_EQ(Written(unfinished.c_str(), 1), left);

    EXPECT_EQ(FormatC("%s|%g|%02X|%*d|%.3d|%#.0f", "x", 1.5, 10u, 3, 7, 7, 2.0), "x|1.5|0A|  7|007|2.");
    EXPECT_EQ(FormatC("%.100f", 0.1), Printed("%.100f", 0.1));
}

// Seeded random formats and values: finite values over all magnitudes, exact ties at the format's
// precision, and random bit patterns (denormals, nan payloads, infinities).
TEST(PrintfWriter, RandomFormatsAndValuesMatchPrintf) {
    std::mt19937_64 random(20261213);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* const flagSets[] = {"", "", "-", "+", " ", "0", "-0", "+0", " 0", "+ ", "-+"};
    const char* const literals[] = {"", "", "x=", " | ", "K", "米"};
    for (int trial = 0; trial < 20000; ++trial) {
        const int precision = pick(22);
        std::string format = literals[pick(6)];
        format += "%";
        format += flagSets[pick(11)];
        if (pick(3) > 0) format += std::to_string(pick(25));
        format += "." + std::to_string(precision) + (pick(4) == 0 ? "lf" : "f");
        format += literals[pick(6)];
        double value;
        switch (pick(3)) {
        case 0: value = std::ldexp(static_cast<double>(random() >> 11), pick(120) - 100); break;
        case 1: value = static_cast<double>(2 * (random() % 1000000) + 1) / std::ldexp(1.0, precision + 1); break;
        default: {
            const std::uint64_t bits = random();
            std::memcpy(&value, &bits, sizeof value);
        }
        }
        if (pick(2) == 0) value = -value;
        ASSERT_EQ(Written(format.c_str(), value), Printed(format.c_str(), value)) << format << " of " << value;
        // A negative value that shows as zero reads as +0, as FormatShownC's general rule has it.
        const bool zero = std::signbit(value) && ShowsAsZero(ConversionSpecs(format).front(), value);
        ASSERT_EQ(FormatShownC(format.c_str(), value), Printed(format.c_str(), zero ? 0.0 : value))
            << format << " of " << value;
    }
    for (int trial = 0; trial < 5000; ++trial) {
        const long long value = static_cast<long long>(random()) >> pick(64);
        const std::string format = std::string("%") + flagSets[pick(11)] + std::to_string(pick(25)) + "lld";
        ASSERT_EQ(Written(format.c_str(), value), Printed(format.c_str(), value)) << format << " of " << value;
    }
}

} // namespace
