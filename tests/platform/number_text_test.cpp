/*
 * Checks that numbers are read and written the same way whatever the desktop's locale.
 * ParseDoubleC and ParseIntC take the number at the start of a text and give 0 when there is none,
 * while ParseWholeNumberC takes a text only if nothing but blanks surrounds the number. FormatC is
 * held to printf's text, and FormatShownC to FormatC's, except that a value rounding to zero loses
 * its minus sign. Expected values come from tables, from strtod_l in a C locale and from FormatC
 * itself.
 */
#include "platform/number_text.h"

#include <bit>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <locale.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ondrava;

// Some rows part from the C library's atof: inf, nan and an overflowing 1e999 give 0, and 0x1p3 is
// not read as hexadecimal. An exponent letter without digits is dropped, so 1e is 1.
TEST(NumberText, ParseDoubleHasAtofSemantics) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"  12.5abc", 12.5}, {"-.5", -0.5},   {"+3.e2", 300.0}, {"1e", 1.0},
        {"2E-3x", 0.002},    {"\t\n 7", 7.0}, {"", 0.0},        {"abc", 0.0},
        {".", 0.0},          {"-", 0.0},      {"inf", 0.0},     {"nan", 0.0},
        {"1e999", 0.0},      {"0x1p3", 0.0},  {"1,5", 1.0},     {"123456.789012", 123456.789012},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDoubleC(c.text), c.value) << c.text;
}

// The reader must give strtod's double, bit for bit, for every decimal text: random mantissas of 1
// to 25 digits with the point anywhere, exponents reaching past both ends of the double range (to
// infinities, subnormals and zero), signs, and rounding ties.
TEST(NumberText, ReadsEveryNumberAsStrtodDoes) {
    // A C locale of its own for strtod_l keeps the expected values independent of the process
    // locale.
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    ASSERT_NE(c, static_cast<locale_t>(0));
    std::mt19937_64 random(48);
    auto digits = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += static_cast<char>('0' + random() % 10);
        return text;
    };
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the even one,
    // 9007199254740992. 1.7976931348623158e308 still rounds to the largest double, while
    // 1.7976931348623159e308 overflows.
    std::vector<std::string> texts = {"9007199254740993",
                                      "0.1",
                                      "2.5e-324",
                                      "2.4703282292062328e-324",
                                      "1.7976931348623158e308",
                                      "1.7976931348623159e308",
                                      "4.9e-324",
                                      "2.2250738585072011e-308",
                                      "+0",
                                      "-0.0",
                                      "-.0e5",
                                      "123456789012345678901234567890"};
    for (int i = 0; i < 200000; ++i) {
        std::string text = random() % 3 == 0 ? "-" : random() % 5 == 0 ? "+" : "";
        const int count = 1 + static_cast<int>(random() % 25);
        std::string mantissa = digits(count);
        // The position runs from 0 to size + 1, and the last value leaves the point out: for 123,
        // 0 gives .123, 3 gives 123. and 4 gives plain 123.
        const std::size_t point = random() % (mantissa.size() + 2);
        if (point <= mantissa.size()) mantissa.insert(point, ".");
        text += mantissa;
        if (random() % 2 == 0) {
            const int exponent = static_cast<int>(random() % 700) - 350;
            text += (random() % 2 == 0 ? "e" : "E") + std::to_string(exponent);
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        const double expected = strtod_l(text.c_str(), nullptr, c);
        const std::optional<double> whole = ParseWholeNumberC(text);
        // Only overflow lands here; underflow to a subnormal or to zero is finite and goes on to
        // the bit comparison.
        if (!std::isfinite(expected)) {
            EXPECT_FALSE(whole.has_value()) << text;
            EXPECT_EQ(ParseDoubleC(text + "x"), 0.0) << text;
            continue;
        }
        ASSERT_TRUE(whole.has_value()) << text;
        // Bits are compared because == would let -0.0 pass for 0.0.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*whole), std::bit_cast<std::uint64_t>(expected)) << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(ParseDoubleC(" " + text + "x")),
                  std::bit_cast<std::uint64_t>(expected))
            << text;
    }
    freelocale(c);
}

// A typed number is taken only whole: what a cell shows is what is stored.
TEST(NumberText, WholeNumberTakesNothingElse) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"  12.5 ", 12.5},       {"-.5", -0.5},
        {"+3e2", 300.0},         {"7.", 7.0},
        {"1e300", 1e300},        {"\t-0\n", 0.0},
        {"2E-3", 0.002},         {"", std::nullopt},
        {"   ", std::nullopt},   {"abc", std::nullopt},
        {"1,5", std::nullopt},   {"12abc", std::nullopt},
        {"nan", std::nullopt},   {"inf", std::nullopt},
        {"1e999", std::nullopt}, {"0x10", std::nullopt},
        {"1e", std::nullopt},    {"-", std::nullopt},
        {".", std::nullopt},     {"1 2", std::nullopt},
        {"--1", std::nullopt},   {"\xA3\xB1", std::nullopt}, // a full-width digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseWholeNumberC(c.text), c.value) << "[" << c.text << "]";
}

// A number that shows as zero reads as printf writes +0; every other value as printf writes it.
TEST(NumberText, ZeroShowsWithoutASign) {
    const struct {
        const char* format;
        double value;
    } zeros[] = {
        {"%8.4f", -0.0},      {"%7.3f", -0.0004}, {"%.2f", -0.004},   {"A=%8.4f", -0.0},
        {"%6.3f%%", -0.0001}, {"%e", -0.0},       {"%-8.1f|", -0.01}, {"%g", -0.0},
    };
    for (const auto& c : zeros) {
        // For example, -0.0004 under %7.3f would print as -0.000 and must come out as 0.000,
        // padded to the same width.
        EXPECT_EQ(FormatShownC(c.format, c.value), FormatC(c.format, 0.0)) << c.format;
        EXPECT_EQ(FormatShownC(c.format, static_cast<float>(c.value)), FormatC(c.format, 0.0)) << c.format;
    }
    // Other values, and zeros among other arguments.
    EXPECT_EQ(FormatShownC("%8.4f", -0.0001), FormatC("%8.4f", -0.0001));
    // %g keeps significant digits, so -1e-300 does not round to zero and its sign stays.
    EXPECT_EQ(FormatShownC("%g", -1e-300), FormatC("%g", -1e-300));
    EXPECT_EQ(FormatShownC("%.0f", -0.6), "-1");
    // Only -0.001 at two places and -0.04 at one show as zero; the integer -1 and -2.5e-7 under %e
    // keep their signs.
    EXPECT_EQ(FormatShownC("%d%% %6.2f %s %.1f %5.1e", -1, -0.001, "x", -0.04, -2.5e-7),
              FormatC("%d%% %6.2f %s %.1f %5.1e", -1, 0.0, "x", 0.0, -2.5e-7));
    EXPECT_EQ(FormatShownC("%*d|%.3f", 3, 7, -0.0), "  7|0.000"); // '*' takes an argument of its own
    EXPECT_EQ(FormatShownC("%8.3f", std::nan("")), FormatC("%8.3f", std::nan("")));
}

// C leaves atoi undefined for values outside int; here they stop at INT_MAX or INT_MIN.
TEST(NumberText, ParseIntHasAtoiSemantics) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {" 42x", 42},
        {"-7", -7},
        {"+8", 8},
        {"3.9", 3},
        {"x", 0},
        {"", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"-2147483648", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseIntC(c.text), c.value) << c.text;
}

TEST(NumberText, FormatsLikePrintf) {
    EXPECT_EQ(FormatC("%8.3f", 1.5), "   1.500");
    // 345.679 already fills the seven columns, so the 0 flag adds nothing.
    EXPECT_EQ(FormatC("K%d+%07.3f", 12, 345.6786), "K12+345.679");
    EXPECT_EQ(FormatC("%s", std::string(300, 'x').c_str()).size(), 300u); // longer than the small buffer
}

// A desktop with a decimal comma must not change numbers in files or on screen.
TEST(NumberText, IgnoresADecimalCommaLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // A later setlocale call may overwrite the string that previous points to, so it is copied
    // first.
    std::string saved = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is not installed";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << "the locale did not take effect";
    EXPECT_EQ(FormatC("%8.3f", 1.5), "   1.500");
    EXPECT_EQ(FormatC("%8.3f %g", 1.5, 2.5), "   1.500 2.5"); // a format left to the C library
    EXPECT_EQ(ParseDoubleC("1.5"), 1.5);
    EXPECT_EQ(ParseDoubleC("1,5"), 1.0);
    // The locale belongs to the whole process, so later tests would inherit the comma if it
    // stayed. The checks since the switch are EXPECTs, which let the test run on to this line.
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
