#include "platform/number_text.h"

#include <climits>
#include <clocale>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace ondrava;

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
    EXPECT_EQ(FormatC("K%d+%07.3f", 12, 345.6786), "K12+345.679");
    EXPECT_EQ(FormatC("%s", std::string(300, 'x').c_str()).size(), 300u); // longer than the small buffer
}

// A desktop with a decimal comma must not change numbers in files or on screen.
TEST(NumberText, IgnoresADecimalCommaLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    std::string saved = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is not installed";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << "the locale did not take effect";
    EXPECT_EQ(FormatC("%8.3f", 1.5), "   1.500");
    EXPECT_EQ(ParseDoubleC("1.5"), 1.5);
    EXPECT_EQ(ParseDoubleC("1,5"), 1.0);
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
