#include "model/chainage.h"

#include "model/geometry.h"
#include "model/route.h"
#include "model/scramble.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"
#include "tests/model/record_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

void AddElement(CRoute& route, double start, double length) {
    ROAD_ELEMENT element{};
    element.Mile = start;
    element.Length = length;
    ASSERT_GE(route.AddRecord(RK_SECTIONS, element), 0);
}

void AddChain(CRoute& route, double front, double back) {
    ASSERT_GE(route.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{front, back}), 0);
}

// A route whose line elements run from 0 to 3000, with the broken chains given.
void MakeLine(CRoute& route, std::initializer_list<BREAK_CHAIN> chains) {
    AddElement(route, 0, 1000);
    AddElement(route, 1000, 2000);
    for (const BREAK_CHAIN& chain : chains)
        AddChain(route, chain.FrontMile, chain.BackMile);
}

std::vector<BREAK_CHAIN> ChainsOf(const CRoute& route) {
    std::vector<BREAK_CHAIN> chains(route.GetRecordCount(RK_BREAK_PILES));
    for (int i = 0; i < static_cast<int>(chains.size()); ++i)
        EXPECT_EQ(route.GetBreakChain(&chains[i], i), 1);
    return chains;
}

// ---- Station text ----------------------------------------------------------------------------------

TEST(ChainageText, ShowsStationsAcrossGapsAndOverlaps) {
    CRoute plain(nullptr), gap(nullptr), overlap(nullptr), bare(nullptr);
    MakeLine(plain, {});
    MakeLine(gap, {{1000, 1100}});
    MakeLine(overlap, {{1100, 1000}});
    const struct {
        const CRoute* route;
        double chainage;
        const char* withPrefix;
        const char* withoutPrefix;
    } cases[] = {
        {&plain, 1234.5, "  K1+234.500", "  1234.500"},
        {&plain, 12.3456, "  K0+012.346", "   12.346"},
        {&plain, 1999.9996, "  K2+000.000", "  2000.000"}, // carried into the next kilometre
        {&plain, 0, "  K0+000.000", "    0.000"},
        {&gap, 1050, "  K1+150.000", "  1150.000"},
        {&gap, 950, "  K0+950.000", "  950.000"},
        {&overlap, 1050, "  K1+050.000", "  1050.000"}, // first pass
        {&overlap, 1150, " +K1+050.000", " +1050.000"}, // repeated zone
        {&overlap, 1250, "  K1+150.000", "  1150.000"}, // past it
        {&plain, -5, "*-K0+005.000", "*-  5.000"},      // before the start
        {&plain, 3000.0009, "  K3+000.001", "  3000.001"}, // within 0.001 of the end
        {&plain, 3000.002, "* K3+000.002", "* 3000.002"},
        {&bare, -2e9, " -K2000000+000.000", " -2000000000.000"}, // no elements: never outside
        {&plain, 1e9, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.route->FormatChainage(c.chainage, 24, true), c.withPrefix) << c.chainage;
        EXPECT_EQ(c.route->FormatChainage(c.chainage, 24, false), c.withoutPrefix) << c.chainage;
    }
}

TEST(ChainageText, ReadsAtMostTwoBytesOfThePrefixOnAWholeCharacter) {
    const std::string duan = Utf8ToGbk("段"); // two bytes
    const struct {
        const char* label;
        char prefix[3];
        std::string shown;
    } cases[] = {
        {"three letters, unterminated", {'A', 'B', 'C'}, "AB"},
        {"one Chinese character", {duan[0], duan[1], 0}, duan},
        {"a character across byte 2", {'A', duan[0], duan[1]}, "A"},
        {"empty", {0, 0, 0}, ""},
    };
    for (const auto& c : cases) {
        CRoute route(nullptr);
        MakeLine(route, {});
        std::memcpy(route.prefix, c.prefix, 3);
        EXPECT_EQ(route.FormatChainage(1234.5, 24, true), "  " + c.shown + "1+234.500") << c.label;
        EXPECT_EQ(std::memcmp(route.prefix, c.prefix, 3), 0) << c.label; // the route is left as it was
    }

    CRoute route(nullptr);
    MakeLine(route, {});
    EXPECT_EQ(route.FormatChainage(1234.5, 5, true), "  K1+");
    EXPECT_EQ(route.FormatChainage(1234.5, 0, true), "");
    EXPECT_EQ(route.FormatChainage(1234.5, -3, false), "");
    std::memcpy(route.prefix, duan.data(), 2);
    EXPECT_EQ(route.FormatChainage(1234.5, 3, true), "  "); // never half a character
}

TEST(ChainageText, MillimetresAreRoundedOnceWhateverTheForm) {
    const struct {
        bool repeated, outside;
        double station;
        const char* prefix;
        const char* text;
    } cases[] = {
        {true, false, 1999.9992, "K", " +K1+999.999"},
        {false, false, -999.9996, "K", " -K1+000.000"},
        {false, false, -1999.9996, "K", " -K2+000.000"},
        {false, false, -1000.0003, "K", " -K1+000.000"},
        {false, false, -1000.0003, nullptr, " -1000.000"},
        {true, false, 999.9996, nullptr, " +1000.000"},
        {true, false, -5.5, nullptr, " -  5.500"}, // the minus wins, once
        {true, true, 50, "K", "*+K0+050.000"},
        {false, false, 123456.7891, "", "  123+456.789"},
        {false, false, 999999999999.9, "K", "  K999999999+999.900"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatChainageText(c.repeated, c.outside, c.station, c.prefix), c.text) << c.station;
}

// The number a station text shows, in whole millimetres, read from the text alone: kilometres and
// metres, or the plain number; negative when column 2 is '-'. False when the text breaks the layout.
bool ReadShownMillimetres(const std::string& text, const char* prefix, long long& shown) {
    auto digitsOf = [](std::string_view digits, long long& value) {
        value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        return !digits.empty();
    };
    if (text.size() < 9 || (text[0] != ' ' && text[0] != '*') ||
        (text[1] != ' ' && text[1] != '+' && text[1] != '-'))
        return false;
    std::string_view body(text);
    body.remove_prefix(2);
    long long whole = 0, metres = 0, fraction = 0;
    if (prefix != nullptr) {
        if (!body.starts_with(prefix)) return false;
        body.remove_prefix(std::strlen(prefix));
        const std::size_t plus = body.find('+');
        if (plus == std::string_view::npos || body.size() != plus + 8 || body[plus + 4] != '.' ||
            !digitsOf(body.substr(0, plus), whole) || !digitsOf(body.substr(plus + 1, 3), metres) ||
            !digitsOf(body.substr(plus + 5), fraction))
            return false;
        whole = whole * 1000 + metres;
    } else {
        const std::size_t first = body.find_first_not_of(' ');
        const std::size_t point = body.find('.');
        if (body.size() < 7 || first == std::string_view::npos || point == std::string_view::npos ||
            body.size() != point + 4 || !digitsOf(body.substr(first, point - first), whole) ||
            !digitsOf(body.substr(point + 1), fraction))
            return false;
    }
    shown = whole * 1000 + fraction;
    if (text[1] == '-') shown = -shown;
    return true;
}

TEST(ChainageText, ShowsTheValueWithinHalfAMillimetre) {
    std::vector<double> values;
    for (int k = -3; k <= 3; ++k)
        for (double delta : {-0.0012, -0.001, -0.0006, -0.0005, -0.0004, -0.0001, 0.0, 0.0001, 0.0004,
                             0.0005, 0.0006, 0.001})
            values.push_back(k * 1000 + delta);
    std::mt19937 random(104);
    std::uniform_real_distribution<double> near(-5000, 5000), far(-1e11, 1e11);
    for (int i = 0; i < 2000; ++i) {
        values.push_back(near(random));
        values.push_back(far(random));
    }
    for (double x : values) {
        for (bool repeated : {false, true}) {
            for (const char* prefix : {static_cast<const char*>(nullptr), "K", "AB", ""}) {
                const bool outside = repeated && x > 0;
                const std::string text = FormatChainageText(repeated, outside, x, prefix);
                long long shown = 0;
                ASSERT_TRUE(ReadShownMillimetres(text, prefix, shown)) << "[" << text << "]";
                // In millimetres, with x × 1000 exact enough in long double for values up to 1e11.
                const long double gap = std::fabs(static_cast<long double>(shown) - static_cast<long double>(x) * 1000);
                EXPECT_LE(gap, 0.5 + 1e-6) << x << " [" << text << "]";
                EXPECT_EQ(text[0], outside ? '*' : ' ');
                // A station that shows as 0 has no sign.
                EXPECT_EQ(text[1], shown < 0 ? '-' : repeated ? '+' : ' ') << "[" << text << "]";
            }
        }
    }
}

TEST(ChainageText, IsBoundedForEveryDouble) {
    CRoute route(nullptr);
    MakeLine(route, {{1000, 1100}, {2000, 1900}});
    const double huge[] = {kNaN, kInf, -kInf, 1e12, -1e12, 1e20, -1e300, std::numeric_limits<double>::max()};
    for (double x : huge) {
        EXPECT_EQ(FormatChainageText(false, false, x, "K"), "") << x;
        EXPECT_EQ(FormatChainageText(true, true, x, nullptr), "") << x;
        EXPECT_EQ(route.FormatChainage(x, 24, true), "") << x;
    }
    // Just below 1e12 the kilometres take ten digits and stay within the 24 bytes.
    const double largest = std::nextafter(1e12, 0);
    EXPECT_EQ(FormatChainageText(false, false, largest, "K"), "  K1000000000+000.000");
    EXPECT_EQ(FormatChainageText(false, false, -largest, nullptr), " -1000000000000.000");
    EXPECT_EQ(route.FormatChainage(std::numeric_limits<double>::denorm_min(), 24, false), "    0.000");

    const struct {
        const char* text;
        const char* shown;
    } reformat[] = {
        {"1234.5abc", "  1334.500"}, // a continuous chainage, past the gap
        {" 1950", " +1950.000"},     // past the gap, in the repeated zone
        {"-5", "*-  5.000"},
        {"1e20", ""},
        {"99999999999999999999", ""},
        {"nan", "    0.000"},
        {"", "    0.000"},
    };
    for (const auto& c : reformat)
        EXPECT_EQ(route.ReformatChainage(c.text), c.shown) << c.text;
}

// ---- Parsing and the round trip --------------------------------------------------------------------

TEST(ParseChainage, ReadsStationsAcrossGapsAndOverlaps) {
    CRoute plain(nullptr), gap(nullptr), overlap(nullptr);
    MakeLine(plain, {});
    MakeLine(gap, {{1000, 1100}});
    MakeLine(overlap, {{1100, 1000}});
    const std::string gbk = Utf8ToGbk("桩号");
    const struct {
        const CRoute* route;
        std::string text;
        double chainage;
    } cases[] = {
        {&plain, "1234.5", 1234.5},
        {&plain, " -  5.000", -5},
        {&plain, "* 3000.002", 3000.002},
        {&gap, "1150", 1050},
        {&gap, "1050", 1000}, // inside the gap: the chain's point
        {&gap, "1100", 1000},
        {&gap, "1000", 1000},
        {&gap, "950", 950},
        {&overlap, "+1050", 1150},
        {&overlap, "1050", 1050},
        {&overlap, " +1100.000", 1200},
        {&overlap, "+1000", 1100},
        {&overlap, "+950", 950}, // before the repeated stations, nothing repeats
        {&overlap, "1150", 1250},
        // The kilometre form names its station, with or without the prefix.
        {&plain, "K1+000", 1000},
        {&plain, "1+000", 1000},
        {&plain, "*-K0+005.000", -5},
        {&gap, "  K1+234.500", 1134.5},
        {&gap, "K1+050", 1000},
        {&overlap, " +K1+050.000", 1150},
        {&overlap, "1+050", 1050},
        // Any other text reads as the stored files have always been read: the marks taken out, atof
        // of the rest (a letter first: 0), through the chains.
        {&plain, "1050+", 1050},
        {&plain, "AB1+000", 0},
        {&plain, "1e+3", 1},
        {&gap, "", 0},
        {&gap, "nan", 0},
        {&gap, "inf", 0},
        {&gap, "1e400", 0},
        {&gap, gbk, 0},
        {&gap, gbk + "12", 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.route->ParseChainage(c.text), c.chainage, 1e-9) << "[" << c.text << "]";
}

TEST(ToDisplayChainage, DecidesTheChainOnTheStationAsShown) {
    CRoute gap(nullptr), overlap(nullptr);
    MakeLine(gap, {{1000, 1100}});
    MakeLine(overlap, {{1100, 1000}});
    const struct {
        const CRoute* route;
        double chainage;
        double station;
        bool repeated;
    } cases[] = {
        {&gap, 1000.0008, 1000, false},      // still at the chain: not a station inside the gap
        {&gap, 1000.0011, 1100.0011, false},
        {&overlap, 1100.0008, 1100, false},  // not a station past the front on the first pass
        {&overlap, 1150, 1050, true},
        {&overlap, 1200 + 1e-7, 1100 + 1e-7, true}, // shows "+1100.000", the end of the zone
        {&overlap, 1200.0006, 1100.0006, false},
    };
    for (const auto& c : cases) {
        double station = c.chainage;
        EXPECT_EQ(c.route->ToDisplayChainage(station), c.repeated) << c.chainage;
        EXPECT_NEAR(station, c.station, 1e-9) << c.chainage;
    }
}

// A typed station is taken only in the forms the program shows: the kilometre form with the route's
// prefix or none, or a plain number, each after an optional '*' and an optional '+' or '-'.
TEST(ReadStation, TakesOnlyStations) {
    CRoute route(nullptr), plain(nullptr), prefixed(nullptr);
    MakeLine(route, {{1000, 1100}, {2000, 1900}});
    MakeLine(plain, {});
    MakeLine(prefixed, {});
    prefixed.SetPrefix("DK");
    const std::string gbk = Utf8ToGbk("桩号");
    const struct {
        const CRoute* route;
        std::string text;
        std::optional<double> chainage;
    } cases[] = {
        {&plain, "  12.5 ", 12.5},
        {&plain, "1e3", 1000},
        {&plain, "-5", -5},
        {&plain, "* -  5.000", -5},
        {&plain, "K1+5", 1005},
        {&plain, "K001+000.000", 1000},
        {&plain, "1+234.5", 1234.5},
        {&prefixed, "DK12+345.678", 12345.678},
        {&prefixed, "12+345.678", 12345.678},
        {&route, "K1+050", 1000}, // inside the gap: the chain's point
        {&route, "K1+150", 1050},
        {&route, "+1950", 1950}, // the repeated zone
        {&route, "1950", 1850},
        {&route, " +K1+950.000", 1950},
        {&route, "", std::nullopt},
        {&route, "   ", std::nullopt},
        {&route, "abc", std::nullopt},
        {&route, "1,5", std::nullopt},
        {&route, "nan", std::nullopt},
        {&route, "inf", std::nullopt},
        {&route, "1e400", std::nullopt},
        {&route, "12abc", std::nullopt},
        {&route, "K1+", std::nullopt},
        {&route, "K+100", std::nullopt},
        {&route, "K1+1000", std::nullopt}, // metres within the kilometre only
        {&route, "K1+-5", std::nullopt},
        {&route, "K1+5e2", std::nullopt},
        {&route, "K 1+000", std::nullopt},
        {&route, "1+2+3", std::nullopt},
        {&route, "+-5", std::nullopt},
        {&route, "--5", std::nullopt},
        {&route, "1050+", std::nullopt},
        {&prefixed, "K12+345", std::nullopt}, // another route's prefix
        {&route, gbk + "12", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> read = c.route->ReadStation(c.text);
        ASSERT_EQ(read.has_value(), c.chainage.has_value()) << "[" << c.text << "]";
        if (!read) continue;
        EXPECT_NEAR(*read, *c.chainage, 1e-9) << "[" << c.text << "]";
        // ParseChainage reads every taken text the same (no exponent with a sign among these).
        EXPECT_NEAR(c.route->ParseChainage(c.text), *c.chainage, 1e-9) << "[" << c.text << "]";
    }
}

TEST(ParseChainage, ReadsBackWhatFormatChainageShows) {
    CRoute route(nullptr);
    MakeLine(route, {{1000, 1100}, {2000, 1900}}); // a gap, then an overlap over continuous 1900-2000
    std::vector<double> sweep;
    for (double c = -50; c < 3050; c += 0.0731)
        sweep.push_back(c);
    // Closely around the chains' points and the end of the repeated zone.
    for (double point : {1000.0, 1900.0, 2000.0}) {
        for (int k = -300; k <= 300; ++k)
            sweep.push_back(point + k * 1e-5);
        for (double hair : {-1e-9, 1e-9, kLengthTolerance, -kLengthTolerance})
            sweep.push_back(point + hair);
    }
    // With and without the prefix; the prefixes the route may hold, a Chinese one and none among them.
    const std::string duan = Utf8ToGbk("段");
    for (const std::string& prefix : {std::string("K"), std::string("DK"), duan, std::string()}) {
        route.SetPrefix(prefix);
        for (bool withPrefix : {false, true}) {
            for (double c : sweep) {
                const std::string text = route.FormatChainage(c, 24, withPrefix);
                EXPECT_NEAR(route.ParseChainage(text), c, 1e-3 + 1e-9) << c << " [" << text << "]";
                const std::optional<double> typed = route.ReadStation(text);
                ASSERT_TRUE(typed.has_value()) << c << " [" << text << "]";
                EXPECT_NEAR(*typed, c, 1e-3 + 1e-9) << c << " [" << text << "]";
                if (HasFailure()) return;
            }
        }
    }
}

// ---- The route's ends and stake stepping -----------------------------------------------------------

TEST(RouteEnds, ComeFromTheFirstAndLastElement) {
    CRoute route(nullptr);
    EXPECT_EQ(route.GetStartChainage(), -1e9);
    EXPECT_EQ(route.GetEndChainage(), 1e9);
    AddElement(route, 100, 250);
    AddElement(route, 350, 400);
    EXPECT_EQ(route.GetStartChainage(), 100);
    EXPECT_EQ(route.GetEndChainage(), 750);

    // The ends follow every change, after the station texts have read them (and built what they
    // keep of the elements): an element moved, one added, one deleted, and a copy of the route.
    EXPECT_EQ(route.FormatChainage(500, 24, false), "  500.000");
    ROAD_ELEMENT first;
    ASSERT_EQ(route.GetElement(&first, 0), 1);
    first.Mile = 90;
    first.Length = 260;
    route.SetElement(0, route.Version(), first);
    EXPECT_EQ(route.GetStartChainage(), 90);
    AddElement(route, 750, 0.125);
    EXPECT_EQ(route.GetEndChainage(), 750.125);
    EXPECT_EQ(route.FormatChainage(750.1, 24, false), "  750.100");
    route.DeleteRecord(RK_SECTIONS, 2);
    EXPECT_EQ(route.GetEndChainage(), 750);
    EXPECT_EQ(route.FormatChainage(750.1, 24, false), "* 750.100"); // past the end
    CRoute copy(nullptr);
    copy.CopyFrom(route);
    EXPECT_EQ(copy.GetStartChainage(), 90);
    EXPECT_EQ(copy.GetEndChainage(), 750);
}

TEST(StakeStepping, SnapsStopsAndClamps) {
    // Elements start at 0, 1000, 1180 and 1217 and end at 3000; a gap from station 2500 to 2600.
    CRoute route(nullptr);
    AddElement(route, 0, 1000);
    AddElement(route, 1000, 180);
    AddElement(route, 1180, 37);
    AddElement(route, 1217, 1783);
    AddChain(route, 2500, 2600);
    // Stations from -100 to 200, for stakes on negative stations.
    CRoute early(nullptr);
    AddElement(early, -100, 300);

    const struct {
        const CRoute* route;
        bool stopAtBreaks, snap;
        double interval, from, next;
    } cases[] = {
        {&route, false, true, 20, 1214.5, 1220},
        {&route, false, true, 20, 1220, 1240},
        {&route, false, true, -20, 1225, 1220},
        {&route, false, false, 20, 1214.5, 1234.5},
        {&route, true, true, 20, 1214.5, 1217},   // an element start on the way
        {&route, true, false, 20, 2490, 2500},    // the chain's point
        {&route, true, false, -100, 1250, 1217},  // backwards: the nearest point, not the first listed
        {&route, false, true, 20, 2490, 2500},    // station 2510 does not exist; 2500 is whole
        {&route, false, true, 20, 2500, 2520},    // station 2620
        {&route, false, true, 20, 2990, 3000},    // the last step gives the end
        {&route, false, true, 20, 3000, 3000},    // and then stays there
        {&route, false, true, -20, 10, 0},
        {&route, false, true, -20, 0, 0},
        {&route, false, true, 0.0005, 1234.5, 1234.5},
        {&early, false, true, 20, -35.5, -20},
        {&early, false, true, 20, -20, 0},
        {&early, false, true, -20, 4.5, 0},
        {&early, false, true, -20, 0, -20},
        {&route, true, false, -20, 0.0005, 0},    // within a millimetre of the start: the start
        {&route, true, true, -20, 0.0005, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.route->GetNextStakeChainage(c.stopAtBreaks, c.snap, c.interval, c.from), c.next, 1e-9)
            << c.from << " by " << c.interval << (c.stopAtBreaks ? " stopping" : "");
        EXPECT_NEAR(c.route->StepChainage(c.from, c.interval, c.stopAtBreaks, c.snap), c.next, 1e-9);
    }
    EXPECT_EQ(route.FormatChainage(2520, 24, false), "  2620.000");

    // A whole backward walk with an interval that divides nothing ends exactly at the start.
    double at = 3000, previous = kInf;
    int steps = 0;
    while (at != previous && steps < 1000) {
        previous = at;
        at = route.GetNextStakeChainage(true, false, -7.3, at);
        ASSERT_GE(at, 0.0) << "after " << steps << " steps";
        ++steps;
    }
    EXPECT_EQ(at, 0.0);

    EXPECT_TRUE(std::isnan(route.GetNextStakeChainage(true, true, 20, kNaN)));
    EXPECT_EQ(route.GetNextStakeChainage(true, true, 20, kInf), kInf);
    EXPECT_EQ(route.GetNextStakeChainage(true, true, kNaN, 1234.5), 1234.5);
    EXPECT_EQ(route.GetNextStakeChainage(true, true, -kInf, 1234.5), 1234.5);
}

// The stake step as it was first written: the shown station read back from its text, every broken
// chain and every element walked. The step now searches and rounds without texts; it must answer
// exactly as this does.
double WalkedStakeStep(const CRoute& route, bool stopAtBreaks, bool snap, double interval, double chainage) {
    const double a = chainage;
    const double d = interval;
    if (!std::isfinite(a) || !std::isfinite(d) || std::fabs(d) < kLengthTolerance) return a;
    const double step = a + d;
    double next = step;
    auto shown = [&](double c) {
        const std::string text = route.FormatChainage(c, 24, false);
        if (text.size() <= 2) return 0.0;
        const double number = ParseDoubleC(std::string_view(text).substr(2));
        return text[1] == '-' ? -number : number;
    };
    if (snap) {
        const double spacing = std::fabs(d);
        for (int pass = 0; pass < 7; ++pass) {
            const double s = shown(next);
            const double v = std::floor(s / spacing) * spacing - s;
            if (std::fabs(v) < kLengthTolerance) break;
            const double snapped = d < 0.0 ? next + v + spacing : next + v;
            if (std::fabs(snapped - a) < 0.01) break;
            next = snapped;
        }
    }
    if (stopAtBreaks) {
        auto between = [&](double x) { return (next - x) * (a - x) < 0.0; };
        for (int i = 0, n = route.GetRecordCount(RK_BREAK_PILES); i < n; ++i) {
            BREAK_CHAIN chain;
            if (!route.GetBreakChain(&chain, i)) continue;
            const double point = route.ParseChainage(FormatC("%8.4f", static_cast<double>(chain.FrontMile)));
            if (between(point)) next = point;
        }
        for (int i = 0, n = route.GetRecordCount(RK_SECTIONS); i < n; ++i) {
            ROAD_ELEMENT element;
            if (!route.GetElement(&element, i)) continue;
            const double start = element.Mile;
            const double end = start + element.Length;
            if (between(start)) {
                next = start;
            } else if (between(end)) {
                next = end;
            }
        }
    }
    const double first = route.GetStartChainage();
    const double last = route.GetEndChainage();
    if (first > next) return first;
    if (last <= next) return last;
    auto clamp = [&](double c) { return c < first ? first : (c > last ? last : c); };
    if (std::fabs(next - a) < kLengthTolerance) return clamp(next + d);
    if ((next - a) * d < 0.0) return clamp(step);
    return next;
}

TEST(StakeStepping, AnswersAsTheWalkOverTextsDidOnRandomRoutes) {
    std::mt19937_64 random(20261213);
    auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    auto chance = [&](double p) { return std::bernoulli_distribution(p)(random); };
    for (int r = 0; r < 60; ++r) {
        // Contiguous elements, or with gaps and overlaps; now and then one out of order or of negative
        // length (the table is then not ordered and every element is walked).
        CRoute route(nullptr);
        double at = chance(0.3) ? uniform(-500, 500) : 0.0;
        const int elements = 1 + static_cast<int>(random() % 40);
        for (int i = 0; i < elements; ++i) {
            const double length = chance(0.1) ? 0.0 : (chance(0.5) ? uniform(0.0005, 5) : uniform(5, 400));
            AddElement(route, at, chance(0.02) ? -length : length);
            at += length;
            if (chance(0.2)) at += uniform(-30, 30);
            if (chance(0.02)) at -= 500;
        }
        const double start = route.GetStartChainage();
        const double end = route.GetEndChainage();
        for (int k = 0, chains = static_cast<int>(random() % 4); k < chains; ++k) {
            const double front = uniform(start, end);
            AddChain(route, front, front + uniform(-80, 80));
        }
        route.SortBreakChains();
        for (int s = 0; s < 400; ++s) {
            const bool stopAtBreaks = chance(0.7);
            const bool snap = chance(0.7);
            double interval = chance(0.8) ? std::round(uniform(0.5, 50)) : uniform(0.001, 100);
            if (chance(0.4)) interval = -interval;
            double from = uniform(start - 50, end + 50);
            if (chance(0.3)) from = std::round(from); // whole stations, where snapping ties
            const double expected = WalkedStakeStep(route, stopAtBreaks, snap, interval, from);
            const double got = route.GetNextStakeChainage(stopAtBreaks, snap, interval, from);
            ASSERT_EQ(std::memcmp(&expected, &got, sizeof got), 0)
                << "route " << r << ": from " << FormatC("%.17g", from) << " by " << interval
                << (stopAtBreaks ? " stopping" : "") << (snap ? " snapping" : "") << ": "
                << FormatC("%.17g", expected) << " walked, " << FormatC("%.17g", got) << " now";
        }
        // Walked to its end, stake by stake, as a stake table walks it.
        double c = start;
        for (int steps = 0; steps < 2000; ++steps) {
            const double next = route.GetNextStakeChainage(true, true, 20, c);
            ASSERT_EQ(next, WalkedStakeStep(route, true, true, 20, c)) << "route " << r << " at " << c;
            if (!(next > c)) break;
            c = next;
        }
    }
}

// ---- Changing broken chains ------------------------------------------------------------------------

TEST(SetBreakChain, KeepsTheDisplayedStationsOfLaterRecords) {
    const struct {
        const char* label;
        std::vector<BREAK_CHAIN> chains;
        int index;
        BREAK_CHAIN edited;
        std::vector<double> stations;   // of the grade points, as typed
        std::vector<double> chainages;  // continuous, after the edit, worked by hand
    } cases[] = {
        {"only the back moves", {{1000, 1100}}, 0, {1000, 1120}, {950, 1600}, {950, 1480}},
        {"the chain moves on", {{1000, 1100}}, 0, {2000, 2100}, {950, 1500, 1950, 2500}, {950, 1500, 1950, 2400}},
        {"a later chain moves", {{500, 600}, {2000, 2100}}, 1, {3000, 3100}, {450, 1500, 2950, 3500},
         {450, 1400, 2850, 3300}},
        {"an overlap shortens", {{1100, 1000}}, 0, {1100, 1050}, {1050, 1200}, {1050, 1250}},
    };
    for (const auto& c : cases) {
        CRoute route(nullptr);
        AddElement(route, 0, 5000);
        for (const BREAK_CHAIN& chain : c.chains)
            AddChain(route, chain.FrontMile, chain.BackMile);
        std::vector<std::string> shown;
        for (double station : c.stations) {
            GRADE_POINT point{route.ParseChainage(FormatC("%.3f", station)), 0, 0};
            route.AddRecord(RK_PROFILE_DATAS, point);
            shown.push_back(route.FormatChainage(point.Mile, 24, true));
        }

        ASSERT_EQ(route.SetBreakChain(c.index, -1, c.edited), 1) << c.label;
        BREAK_CHAIN stored{};
        route.GetBreakChain(&stored, c.index);
        EXPECT_EQ(BytesOf(stored), BytesOf(c.edited)) << c.label;
        for (std::size_t i = 0; i < c.stations.size(); ++i) {
            GRADE_POINT point{};
            route.GetGradePoint(&point, static_cast<int>(i));
            const double mile = point.Mile;
            EXPECT_NEAR(mile, c.chainages[i], 1e-9) << c.label << ", station " << c.stations[i];
            EXPECT_EQ(route.FormatChainage(mile, 24, true), shown[i]) << c.label;
        }
    }
}

TEST(SetBreakChain, RefusesBadIndexesAndChainsThatAreNotNumbers) {
    CRoute route(nullptr);
    MakeLine(route, {{1000, 1100}});
    route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{1500, 0, 0});
    const std::uint64_t before = route.ChangeCount();
    EXPECT_EQ(route.SetBreakChain(1, -1, BREAK_CHAIN{2000, 2100}), 0);
    EXPECT_EQ(route.SetBreakChain(-1, -1, BREAK_CHAIN{2000, 2100}), 0);
    EXPECT_EQ(route.SetBreakChain(0, -1, BREAK_CHAIN{kNaN, 2100}), 0);
    EXPECT_EQ(route.SetBreakChain(0, -1, BREAK_CHAIN{2000, kInf}), 0);
    EXPECT_EQ(route.ChangeCount(), before);
}

template <typename Record> void AddAt(CRoute& route, RouteKind kind, int sub, double mile) {
    Record record{};
    record.Mile = mile;
    ASSERT_GE(route.AddRecord(kind, record, sub), 0);
}

template <typename Record> double MileAt(const CRoute& route, RouteKind kind, int sub, int index) {
    Record record{};
    EXPECT_EQ(route.GetRecord(kind, &record, index, sub), 1);
    return record.Mile;
}

TEST(ShiftChainagesAfter, MovesEveryChainageKeyedRecordPastTheStation) {
    const struct {
        RouteKind kind;
        int sub;
        void (*add)(CRoute&, RouteKind, int, double);
        double (*mile)(const CRoute&, RouteKind, int, int);
        bool moves;
    } kinds[] = {
        {RK_PROFILE_DATAS, -1, AddAt<GRADE_POINT>, MileAt<GRADE_POINT>, true},
        {RK_WIDE_PLUS_POINTS, -1, AddAt<PLATE_CHANGE_POINT>, MileAt<PLATE_CHANGE_POINT>, true},
        {RK_SUPER_ELE_POINTS, -1, AddAt<PLATE_CHANGE_POINT>, MileAt<PLATE_CHANGE_POINT>, true},
        {RK_SLOPE_DATAS, 1, AddAt<SLOPE_DATA>, MileAt<SLOPE_DATA>, true},
        {RK_SLOPE_DATAS, 2, AddAt<SLOPE_DATA>, MileAt<SLOPE_DATA>, true},
        {RK_CONSTRUCTS, -1, AddAt<CONSTRUCT>, MileAt<CONSTRUCT>, true},
        {RK_BRIDGES, -1, AddAt<BRIDGE>, MileAt<BRIDGE>, true},
        {RK_TUNNELS, -1, AddAt<TUNNEL>, MileAt<TUNNEL>, true},
        // Every bridge's items and every tunnel's change and offset points, not only the current one's.
        {RK_BRIDGE_ITEMS, 0, AddAt<BRIDGE_ITEM>, MileAt<BRIDGE_ITEM>, true},
        {RK_BRIDGE_ITEMS, 1, AddAt<BRIDGE_ITEM>, MileAt<BRIDGE_ITEM>, true},
        {RK_TUNNEL_MILES, 0, AddAt<TUNNEL_MILE>, MileAt<TUNNEL_MILE>, true},
        {RK_TUNNEL_MILES, 1, AddAt<TUNNEL_MILE>, MileAt<TUNNEL_MILE>, true},
        {RK_TUNNEL_OFFSETS, 0, AddAt<TUNNEL_OFFSET>, MileAt<TUNNEL_OFFSET>, true},
        {RK_TUNNEL_OFFSETS, 1, AddAt<TUNNEL_OFFSET>, MileAt<TUNNEL_OFFSET>, true},
        // Geometry is continuous chainage already.
        {RK_JDS, -1, AddAt<JD_POINT>, MileAt<JD_POINT>, false},
        {RK_SECTIONS, -1, AddAt<ROAD_ELEMENT>, MileAt<ROAD_ELEMENT>, false},
    };
    // With a gap of 100 before it, station 1000 is continuous 900: records at 880 (station 980) and
    // at exactly 900 stay, the one at 950 (station 1050) moves.
    const double miles[] = {880, 900, 950};
    CRoute route(nullptr);
    route.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{500, 600});
    for (const auto& k : kinds) {
        // Owners first, so that each sub-list exists; their own records sort after them.
        if (k.kind == RK_BRIDGE_ITEMS && route.GetRecordCount(RK_BRIDGES) < 2) {
            AddAt<BRIDGE>(route, RK_BRIDGES, -1, 0);
            AddAt<BRIDGE>(route, RK_BRIDGES, -1, 0);
        }
        if ((k.kind == RK_TUNNEL_MILES || k.kind == RK_TUNNEL_OFFSETS) && route.GetRecordCount(RK_TUNNELS) < 2) {
            AddAt<TUNNEL>(route, RK_TUNNELS, -1, 0);
            AddAt<TUNNEL>(route, RK_TUNNELS, -1, 0);
        }
    }
    for (const auto& k : kinds)
        for (double mile : miles)
            k.add(route, k.kind, k.sub, mile);
    const int firstOwn = 2; // bridges and tunnels: the two owners at 0 come first

    const std::uint64_t before = route.ChangeCount();
    route.ShiftChainagesAfter(1000, 0.001); // too small to move anything
    route.ShiftChainagesAfter(kNaN, 50);
    route.ShiftChainagesAfter(1000, kInf);
    EXPECT_EQ(route.ChangeCount(), before);

    route.ShiftChainagesAfter(1000, 25);
    for (const auto& k : kinds) {
        const int offset = (k.kind == RK_BRIDGES || k.kind == RK_TUNNELS) ? firstOwn : 0;
        for (int i = 0; i < 3; ++i) {
            const double expected = miles[i] + (k.moves && i == 2 ? 25 : 0);
            EXPECT_EQ(k.mile(route, k.kind, k.sub, offset + i), expected) << k.kind << "/" << k.sub << " #" << i;
        }
    }
    BREAK_CHAIN chain{};
    route.GetBreakChain(&chain, 0);
    EXPECT_EQ(BytesOf(chain), BytesOf(BREAK_CHAIN{500, 600}));
}

TEST(SortBreakChains, OrdersByFrontInEitherContainerMode) {
    CRoute route(nullptr);
    for (BREAK_CHAIN chain : {BREAK_CHAIN{3000, 3100}, BREAK_CHAIN{1000, 1100}, BREAK_CHAIN{2000, 1900}})
        route.AddRecord(RK_BREAK_PILES, chain);
    std::uint64_t before = route.ChangeCount();
    EXPECT_EQ(route.SortBreakChains(), 1);
    EXPECT_GT(route.ChangeCount(), before);
    const std::vector<BREAK_CHAIN> sorted = ChainsOf(route);
    const BREAK_CHAIN expected[] = {{1000, 1100}, {2000, 1900}, {3000, 3100}};
    ASSERT_EQ(sorted.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(BytesOf(sorted[i]), BytesOf(expected[i])) << i;
    before = route.ChangeCount();
    EXPECT_EQ(route.SortBreakChains(), 1);
    EXPECT_EQ(route.ChangeCount(), before); // nothing to move

    // A container viewing a block of images held elsewhere.
    CRoute viewer(nullptr);
    Bytes block;
    for (BREAK_CHAIN chain : {BREAK_CHAIN{2000, 1900}, BREAK_CHAIN{1000, 1100}}) {
        viewer.ScrambleRecord(reinterpret_cast<char*>(&chain), RK_BREAK_PILES, -1);
        const Bytes image = BytesOf(chain);
        block.insert(block.end(), image.begin(), image.end());
    }
    ViewAsBlock(*viewer.GetContainer(RK_BREAK_PILES), block, 2);
    EXPECT_EQ(viewer.SortBreakChains(), 1);
    const std::vector<BREAK_CHAIN> fromBlock = ChainsOf(viewer);
    ASSERT_EQ(fromBlock.size(), 2u);
    EXPECT_EQ(BytesOf(fromBlock[0]), BytesOf(BREAK_CHAIN{1000, 1100}));
    EXPECT_EQ(BytesOf(fromBlock[1]), BytesOf(BREAK_CHAIN{2000, 1900}));

    // An unreadable chain stops the sort where it is.
    CRoute broken(nullptr);
    broken.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{3000, 3100});
    broken.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{1000, 1100});
    broken.GetContainer(RK_BREAK_PILES)->InsertAt(-1, nullptr);
    EXPECT_EQ(broken.SortBreakChains(), -3);
    BREAK_CHAIN first{};
    broken.GetBreakChain(&first, 0);
    EXPECT_EQ(BytesOf(first), BytesOf(BREAK_CHAIN{1000, 1100}));
}

} // namespace
