// The route text folder: the lines written, checked against texts worked by hand; texts read back
// into records and line elements checked against hand geometry; round trips of intersection-point
// and element routes; names that hold the separators; a decimal-comma locale.

#include "model/geometry.h"
#include "model/route.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tests/model/alignment_fixture.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

using Texts = CRoute::TextFolder;

COORDINATE ControlPoint(const char* name, const char* text, double x, double y, double z) {
    COORDINATE point{};
    std::strncpy(point.Name, name, sizeof point.Name - 1);
    std::strncpy(point.Text, text, sizeof point.Text - 1);
    point.X = x;
    point.Y = y;
    point.Z = z;
    return point;
}

TRANSECT_PLATE Plate(std::int16_t side, const char* name, float wide, float slope, float curb, bool main) {
    TRANSECT_PLATE plate{};
    plate.Direction = side;
    plate.Main = main ? 1 : 0;
    std::strncpy(plate.Name, name, sizeof plate.Name - 1);
    plate.Wide = wide;
    plate.Slope = slope;
    plate.Thick = 0.3f;
    plate.Curb = curb;
    return plate;
}

template <std::size_t N> std::string Name(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// One straight of 100 m due north from the origin with its azimuth entered, control point P1, a
// broken chain beyond the end, three grade points, a plate a side with change points of every mode.
void MakeFixture(CRoute& route) {
    route.alignmentMethod = 1;
    ROAD_ELEMENT straight = Element(100, 0, 0);
    straight.AzimuthEntered = 1;
    route.AddRecord(RK_SECTIONS, straight);
    route.RecomputeElementStarts(0, 0);
    route.AddRecord(RK_CONTROL_POINTS, ControlPoint("P1", "", 1, 2, 3));
    route.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{1000, 1100});
    route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{0, 100, 0});
    route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{50, 101.25, 2000});
    route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{100, 100.5, 0});
    route.AddRecord(RK_TRANSECTS, Plate(SS_LEFT, "lane", 3.75f, -2, 0.2f, true));
    route.AddRecord(RK_TRANSECTS, Plate(SS_RIGHT, "verge", 0.75f, -4, 0, false));
    // Listed out of plate order: the writer puts each point under its plate.
    route.AddRecord(RK_SUPER_ELE_POINTS, PLATE_CHANGE_POINT{70, 1, 0, -3});
    route.AddRecord(RK_SUPER_ELE_POINTS, PLATE_CHANGE_POINT{50, 0, 1, -4});
    route.AddRecord(RK_WIDE_PLUS_POINTS, PLATE_CHANGE_POINT{60, 0, 2, 4.5f});
}

const char kFixturePlates[] = "0,lane,3.750,-2.000,0.200,0\n"
                              "0,50.000,-4.000,3\n"
                              "1,60.000,4.500,4\n"
                              "1,verge,0.750,-4.000,0.000,1\n"
                              "0,70.000,-3.000,1\n";

TEST(TextFolderWrite, LinesOfEveryFile) {
    CRoute route(nullptr);
    MakeFixture(route);
    const Texts texts = route.WriteTextFolder(false, true);
    ASSERT_TRUE(texts[0] && texts[1] && texts[2] && texts[3] && texts[4] && texts[5]);
    EXPECT_EQ(*texts[0], "K,1,0,0.000\n");
    EXPECT_EQ(*texts[1], "0,P1,,1.00000,2.00000,3.00000,\n");
    EXPECT_EQ(*texts[2], "1000.00000,1100.00000\n");
    EXPECT_EQ(*texts[3], "  0.000,100.0000,0.00000,0.00000,0.000000,0.00000,0.00000,0\n");
    EXPECT_EQ(*texts[4], "  0.000,100.00000\n 50.000,101.25000,2000.00000\n100.000,100.50000\n");
    EXPECT_EQ(*texts[5], kFixturePlates);

    // Without plates the sixth file is not written.
    EXPECT_FALSE(route.WriteTextFolder(false, false)[5].has_value());
}

// A run of passed-over points is written as its last point, which the curve runs to; the points of
// the run get no line. A route in the intersection-point method asked for elements writes elements
// and says so.
TEST(TextFolderWrite, IntersectionPointsWithAVirtualRun) {
    CRoute route(nullptr);
    route.AddRecord(RK_JDS, Jd(0, 0));
    JD_POINT jd1 = Jd(1000, 0, 500);
    std::strcpy(jd1.Name, "JD1");
    route.AddRecord(RK_JDS, jd1);
    route.AddRecord(RK_JDS, Jd(1000, 300, -1));
    route.AddRecord(RK_JDS, Jd(1000, 500, -0.5));
    route.AddRecord(RK_JDS, Jd(1000, 1000));
    ASSERT_EQ(route.JdToElements(0, 0, -1), 1);
    const Texts texts = route.WriteTextFolder(false, false);
    EXPECT_EQ(*texts[0], "K,0,0,0.000\n");
    EXPECT_EQ(*texts[3],
              "0.00000,0.00000,0.00000\n"
              "JD1,1000.00000,0.00000,1000.00000,500.00000,0.00000,0.00000,0.00000,0.00000,500.00000,-1\n"
              "1000.00000,1000.00000\n");

    const Texts asElements = route.WriteTextFolder(true, false);
    EXPECT_EQ(*asElements[0], "K,1,0,0.000\n");
    EXPECT_EQ(std::count(asElements[3]->begin(), asElements[3]->end(), '\n'),
              route.GetRecordCount(RK_SECTIONS));
}

// The plan of the test above as the reader rebuilds it: the start "QD", the end "ZD" from a line of
// two fields, and the eleven-field line as a point and a virtual point "JD1_" at the run's end. The
// curve of 500 m turns 90 degrees: tangents of 500 m, an arc of 250π.
TEST(TextFolderRead, IntersectionPointsStartEndAndVirtualPoint) {
    Texts texts;
    texts[0] = "K,0,0,0.000\n";
    texts[3] = "100.00000,0.00000,0.00000\n"
               "JD1,1000.00000,0.00000,1000.00000,500.00000,0,0,0,0,500.00000,-1\n"
               "1000.00000,1000.00000\n";
    CRoute route(nullptr);
    ASSERT_EQ(route.ReadTextFolder(texts, false), 1);
    ASSERT_EQ(route.GetRecordCount(RK_JDS), 4);
    const struct {
        const char* name;
        double n, e, radius, mile;
    } points[] = {
        {"QD", 0, 0, 0, 100},
        {"JD1", 1000, 0, 500, 1100},
        {"JD1_", 1000, 500, -1, 1600},
        {"ZD", 1000, 1000, 0, 100 + 1000 + 250 * kPi},
    };
    for (int i = 0; i < 4; ++i) {
        JD_POINT p;
        ASSERT_TRUE(route.GetJd(&p, i, false));
        EXPECT_EQ(NameOf(p.Name), points[i].name);
        EXPECT_EQ(double{p.N}, points[i].n) << points[i].name;
        EXPECT_EQ(double{p.E}, points[i].e) << points[i].name;
        EXPECT_EQ(double{p.Radius}, points[i].radius) << points[i].name;
        EXPECT_NEAR(double{p.Mile}, points[i].mile, 1e-6) << points[i].name;
    }
    const std::vector<ROAD_ELEMENT> elements = ElementsOf(route);
    ASSERT_EQ(elements.size(), 3u);
    const double lengths[] = {500, 250 * kPi, 500};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(double{elements[i].Length}, lengths[i], 1e-6) << i;
    EXPECT_NEAR(route.GetEndChainage(), 100 + 1000 + 250 * kPi, 1e-6);

    // A name of 12 bytes has no room for the mark; a longer one is cut first.
    for (const char* name : {"ABCDEFGHIJKL", "ABCDEFGHIJKLMN"}) {
        Texts twelve;
        twelve[3] = std::string("0,0,0\n") + name + ",1000,0,1000,500,0,0,0,0,500,-1\n1000,1000\n";
        CRoute cut(nullptr);
        ASSERT_EQ(cut.ReadTextFolder(twelve, false), 1);
        JD_POINT real, virtualPoint;
        ASSERT_TRUE(cut.GetJd(&real, 1, false) && cut.GetJd(&virtualPoint, 2, false));
        EXPECT_EQ(NameOf(real.Name), "ABCDEFGHIJKL");
        EXPECT_EQ(NameOf(virtualPoint.Name), "ABCDEFGHIJKL");
    }
}

// Plate lines have six fields and point lines four; other lines, points before the first plate and
// point lines of another kind are skipped. Mode codes 3 and 4 give the transition modes 1 and 2.
TEST(TextFolderRead, PlatesAndTheirChangePoints) {
    Texts texts;
    texts[5] = "0,10.000,-1.000,3\n"              // no plate yet
               "0,lane,3.750,-2.000,0.200,0\n"    // left, main
               "0,10.000,-4.000,3\n"              // superelevation, mode 1
               "1,20.000,4.500,4\n"               // widening, mode 2
               "0,30.000,-3.000,1\n"              // superelevation, mode 0
               "0,40.000,-3.000,7\n"              // an unknown code is mode 0
               "2,35.000,1.000,1\n"               // no such kind
               "0,45.000,-3.000\n"                // three fields
               "1,verge,0.750,-4.000,0.000\n"     // five fields
               "1,verge,0.750,-4.000,0.000,1,9\n" // seven fields
               "1,verge,0.750,-4.000,0.000,1\n"   // right, not main
               "1,5.000,1.250,4\n";
    CRoute route(nullptr);
    // Without plates the text is not read, and nothing else was given.
    EXPECT_EQ(route.ReadTextFolder(texts, false), 0);
    ASSERT_EQ(route.ReadTextFolder(texts, true), 1);

    ASSERT_EQ(route.GetRecordCount(RK_TRANSECTS), 2);
    TRANSECT_PLATE lane, verge;
    ASSERT_TRUE(route.GetTransect(&lane, 0) && route.GetTransect(&verge, 1));
    EXPECT_EQ(lane.Direction, SS_LEFT);
    EXPECT_EQ(lane.Main, 1);
    EXPECT_EQ(Name(lane.Name), "lane");
    EXPECT_EQ(lane.Wide, 3.75f);
    EXPECT_EQ(lane.Slope, -2.0f);
    EXPECT_EQ(lane.Curb, 0.2f);
    EXPECT_EQ(lane.Thick, 0.0f);
    EXPECT_EQ(verge.Direction, SS_RIGHT);
    EXPECT_EQ(verge.Main, 0);
    EXPECT_EQ(Name(verge.Name), "verge");

    // The sorts put each plate's points together, in chainage order.
    const struct {
        RouteKind kind;
        int index;
        double mile;
        int plate, mode;
        float value;
    } expected[] = {
        {RK_SUPER_ELE_POINTS, 0, 10, 0, 1, -4},   {RK_SUPER_ELE_POINTS, 1, 30, 0, 0, -3},
        {RK_SUPER_ELE_POINTS, 2, 40, 0, 0, -3},   {RK_WIDE_PLUS_POINTS, 0, 20, 0, 2, 4.5f},
        {RK_WIDE_PLUS_POINTS, 1, 5, 1, 2, 1.25f},
    };
    EXPECT_EQ(route.GetRecordCount(RK_SUPER_ELE_POINTS), 3);
    EXPECT_EQ(route.GetRecordCount(RK_WIDE_PLUS_POINTS), 2);
    for (const auto& e : expected) {
        PLATE_CHANGE_POINT p;
        ASSERT_TRUE(route.GetRecord(e.kind, &p, e.index));
        EXPECT_EQ(double{p.Mile}, e.mile) << e.mile;
        EXPECT_EQ(p.nSection, e.plate) << e.mile;
        EXPECT_EQ(p.Gradient, e.mode) << e.mile;
        EXPECT_EQ(p.value, e.value) << e.mile;
    }
    // The plates' runs are rebuilt.
    EXPECT_EQ(lane.FirstSuperElePoint, 0);
    EXPECT_EQ(lane.LastSuperElePoint, 2);
    EXPECT_EQ(lane.FirstWidePlusPoint, 0);
    EXPECT_EQ(verge.FirstSuperElePoint, -1);
    EXPECT_EQ(verge.FirstWidePlusPoint, 1);
}

// The same records whatever the line ends, and blank lines are no records.
TEST(TextFolderRead, LineEnds) {
    // Lines joined by `end`, with `between` after each line end inside the text, and the text
    // closed by `end` and `tail` (no end at all when tail is null).
    const struct {
        const char* name;
        const char* end;
        const char* between;
        const char* tail;
    } rows[] = {
        {"LF", "\n", "", ""},
        {"CR LF", "\r\n", "", ""},
        {"CR", "\r", "", ""},
        {"LF CR", "\n\r", "", ""},
        {"no end on the last line", "\n", "", nullptr},
        {"trailing blank lines", "\n", "", "\n  \n\t\n\r\n"},
        {"blank lines between", "\r\n", "\r\n \r\n", ""},
    };
    for (const auto& row : rows) {
        auto make = [&](std::initializer_list<const char*> lines) {
            std::string text;
            for (const char* line : lines) {
                if (!text.empty()) text += std::string(row.end) + row.between;
                text += line;
            }
            if (row.tail != nullptr) text += std::string(row.end) + row.tail;
            return text;
        };
        Texts texts;
        texts[0] = make({"K,0,0,0.000"});
        texts[1] = make({"0,A,,1.5,2.5,3.5,t", "0,B,,4,5,6,"});
        texts[2] = make({"1000,1100"});
        texts[4] = make({"0,100", "50,101,2000", "100,102"});
        texts[5] = make({"0,lane,3.75,-2,0,0", "0,10,-4,3"});
        CRoute route(nullptr);
        ASSERT_EQ(route.ReadTextFolder(texts, true), 1) << row.name;
        EXPECT_EQ(std::string(route.prefix), "K") << row.name;
        ASSERT_EQ(route.GetRecordCount(RK_CONTROL_POINTS), 2) << row.name;
        COORDINATE a, b;
        route.GetRecord(RK_CONTROL_POINTS, &a, 0);
        route.GetRecord(RK_CONTROL_POINTS, &b, 1);
        EXPECT_EQ(NameOf(a.Name), "A") << row.name;
        EXPECT_EQ(NameOf(a.Text), "t") << row.name;
        EXPECT_EQ(double{a.X}, 1.5) << row.name;
        EXPECT_EQ(double{a.Z}, 3.5) << row.name;
        EXPECT_EQ(NameOf(b.Name), "B") << row.name;
        EXPECT_EQ(NameOf(b.Text), "") << row.name;
        EXPECT_EQ(double{b.Z}, 6) << row.name;
        EXPECT_EQ(route.GetRecordCount(RK_BREAK_PILES), 1) << row.name;
        ASSERT_EQ(route.GetRecordCount(RK_PROFILE_DATAS), 3) << row.name;
        GRADE_POINT last;
        route.GetGradePoint(&last, 2);
        EXPECT_EQ(double{last.Elevation}, 102) << row.name;
        EXPECT_EQ(double{last.Radius}, 0) << row.name;
        EXPECT_EQ(route.GetRecordCount(RK_TRANSECTS), 1) << row.name;
        EXPECT_EQ(route.GetRecordCount(RK_SUPER_ELE_POINTS), 1) << row.name;
    }
}

// The stations of the files are displayed stations: across a gap they read back at the same
// chainage; a grade point in the repeated zone of an overlap reads back at the first pass not
// before the point ahead of it, as the format has no mark for the second pass.
TEST(TextFolderRead, StationsAcrossBrokenChains) {
    CRoute route(nullptr);
    route.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{300, 350}); // a gap of 50
    route.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{500, 450}); // an overlap of 50
    // Chainage 400 shows 450; 480 shows 480 in the repeated zone (stations 450 to 500 come twice; the
    // first pass is at chainage 430); 600 shows 600.
    for (double mile : {400.0, 480.0, 600.0})
        route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{mile, 10, 0});
    const Texts texts = route.WriteTextFolder(false, false);
    EXPECT_EQ(*texts[4], "450.000,10.00000\n480.000,10.00000,0.00000\n600.000,10.00000\n");
    CRoute back(nullptr);
    ASSERT_EQ(back.ReadTextFolder(texts, false), 1);
    const double expected[] = {400, 430, 600};
    for (int i = 0; i < 3; ++i) {
        GRADE_POINT p;
        ASSERT_TRUE(back.GetGradePoint(&p, i));
        EXPECT_NEAR(double{p.Mile}, expected[i], 1e-9) << i;
    }
}

// A grade list that steps back in station can only be in a repeated zone: the point after 480 on
// the first pass showing 460 lies on the second (chainage 510); a list that steps back where no
// station comes twice keeps the route's reading.
TEST(TextFolderRead, AStationBehindTheOneBeforeItIsOnTheNextPass) {
    Texts texts;
    texts[4] = "0.000,10\n480.000,10,0\n460.000,10,0\n300.000,10,0\n600.000,10\n";
    CRoute back(nullptr);
    back.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{500, 450});
    ASSERT_EQ(back.ReadTextFolder(texts, false), 1);
    const double expected[] = {0, 480, 510, 300, 650};
    ASSERT_EQ(back.GetRecordCount(RK_PROFILE_DATAS), 5);
    for (int i = 0; i < 5; ++i) {
        GRADE_POINT p;
        ASSERT_TRUE(back.GetGradePoint(&p, i));
        EXPECT_NEAR(double{p.Mile}, expected[i], 1e-9) << i;
    }
}

// Elements through the repeated zones of overlapping chains: the end stations come twice and the
// files say nothing of the pass. Read in order, each station at or after the one before it and an
// end that comes twice at the pass that meets the next element's start point, the lengths come
// back to the tenth of a millimetre the files hold. (Each station read at its first pass turned
// 400, 120 and 100 m into 400, 70 and 150 m.)
TEST(TextFolderRoundTrip, ElementsThroughRepeatedZones) {
    struct Piece {
        double length, startRadius, endRadius;
    };
    const struct {
        const char* name;
        std::vector<BREAK_CHAIN> chains;
        std::vector<Piece> pieces;
    } cases[] = {
        // Ends at 400, 520 (shows 470 on the second pass) and 620 (570).
        {"500 back to 450", {{500, 450}}, {{400, 0, 0}, {120, 0, 0}, {100, 0, 0}}},
        {"the same on curves", {{500, 450}}, {{400, 0, 0}, {120, 0, -700}, {100, -700, -700}, {60, -700, 0}}},
        // Ends at 300, 550 (shows 500, the first chain's point, on its second pass), 700 (650), 820
        // (770), 1020 (890 on the second pass of the second zone, 940 its first) and 1120 (990).
        {"two repeated zones",
         {{500, 450}, {900, 820}},
         {{300, 0, 0}, {250, 0, -800}, {150, -800, -800}, {120, -800, 0}, {200, 0, 1500}, {100, 1500, 1500}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRoute route(nullptr);
        route.alignmentMethod = 1;
        for (const BREAK_CHAIN& chain : c.chains)
            route.AddRecord(RK_BREAK_PILES, chain);
        for (const Piece& piece : c.pieces)
            route.AddRecord(RK_SECTIONS, Element(piece.length, piece.startRadius, piece.endRadius));
        ROAD_ELEMENT first;
        ASSERT_TRUE(route.GetElement(&first, 0));
        first.N = 3375000.125;
        first.E = 512000.5;
        first.Azimuth = 47.25;
        first.AzimuthEntered = 1;
        route.SetElement(0, -1, first);
        ASSERT_EQ(route.RecomputeElementStarts(0, 0), 1);

        const Texts texts = route.WriteTextFolder(false, false);
        CRoute back(nullptr);
        ASSERT_EQ(back.ReadTextFolder(texts, false), 1);
        const std::vector<ROAD_ELEMENT> a = ElementsOf(route), b = ElementsOf(back);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(double{b[i].Length}, double{a[i].Length}, 1e-4) << i;
            EXPECT_NEAR(double{b[i].Mile}, double{a[i].Mile}, 1e-4) << i;
            EXPECT_NEAR(double{b[i].N}, double{a[i].N}, 1e-4) << i;
            EXPECT_NEAR(double{b[i].E}, double{a[i].E}, 1e-4) << i;
        }
        // Written again, the plan is the same text.
        EXPECT_EQ(*back.WriteTextFolder(false, false)[3], *texts[3]);
    }
}

// A number beyond the range of its field (a double past 1.8e308, a float past 3.4e38, an integer
// past int) refuses the folder: read as 0 it was a wrong number, kept as an infinity it made the
// route one that no JSON export could write.
TEST(TextFolderRead, NumbersOutOfRangeRefuseTheFolder) {
    const struct {
        const char* name;
        int file;
        std::string text;
    } cases[] = {
        {"control point X", 1, "0,P1,,1e309,2,3,\n"},
        {"broken chain", 2, "1000,-2e308\n"},
        {"element end station", 3, "0.000,1e400,0,0,0,0,0,1\n"},
        {"grade point elevation", 4, "0.000,1e999\n"},
        {"plate width, a float", 5, "0,lane,4e38,-2,0,0\n"},
        {"change point value, a float", 5, "0,lane,3.75,-2,0,0\n0,50.000,-4e38,3\n"},
        {"design line offset, a float", 0, "K,1,0,3.5e38\n"},
        {"alignment method, an integer", 0, "K,2147483648,0,0\n"},
        {"change point mode, an integer", 5, "0,lane,3.75,-2,0,0\n0,50.000,-4,-2147483649\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Texts texts;
        texts[0] = "K,1,0,0.000\n";
        texts[c.file] = c.text;
        CRoute route(nullptr);
        EXPECT_EQ(route.ReadTextFolder(texts, true), -4);
    }
    // At the edge of each range the numbers are read.
    Texts edge;
    edge[0] = "K,-2147483648,0,3.4e38\n";
    edge[1] = "0,P1,,1.7e308,-1.7e308,3,\n";
    edge[5] = "0,lane,3.4e38,-2,0,0\n";
    CRoute route(nullptr);
    ASSERT_EQ(route.ReadTextFolder(edge, true), 1);
    EXPECT_EQ(route.designLineOffset, 3.4e38f);
    COORDINATE point;
    ASSERT_TRUE(route.GetRecord(RK_CONTROL_POINTS, &point, 0));
    EXPECT_EQ(double{point.X}, 1.7e308);
}

// Intersection points round trip into the same line elements: spirals from the tangent and a
// partial one (A 300), a virtual point with its own line (radius -5), and a run of two passed-over
// points after a curve.
TEST(TextFolderRoundTrip, IntersectionPointRoutes) {
    CRoute mixed(nullptr);
    AddMixedJdRoute(mixed, 0);
    CRoute run(nullptr);
    JD_POINT start = Jd(0, 0);
    start.Mile = 1000;
    run.AddRecord(RK_JDS, start);
    run.AddRecord(RK_JDS, Jd(800, 100, 600, 120, 100));
    run.AddRecord(RK_JDS, Jd(1000, 300, -1));
    run.AddRecord(RK_JDS, Jd(1100, 420, -0.25));
    run.AddRecord(RK_JDS, Jd(1800, 700, 800, 80, 0, -400, 0));
    run.AddRecord(RK_JDS, Jd(2600, 600));
    ASSERT_EQ(run.JdToElements(0, 0, -1), 1);

    for (CRoute* route : {&mixed, &run}) {
        const Texts texts = route->WriteTextFolder(false, false);
        CRoute back(nullptr);
        ASSERT_EQ(back.ReadTextFolder(texts, false), 1);
        EXPECT_EQ(back.alignmentMethod, 0);
        const std::vector<ROAD_ELEMENT> a = ElementsOf(*route), b = ElementsOf(back);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(NameOf(a[i].Name), NameOf(b[i].Name)) << i;
            EXPECT_NEAR(double{a[i].Mile}, double{b[i].Mile}, 1e-4) << i;
            EXPECT_NEAR(double{a[i].Length}, double{b[i].Length}, 1e-4) << i;
            EXPECT_NEAR(double{a[i].N}, double{b[i].N}, 1e-4) << i;
            EXPECT_NEAR(double{a[i].E}, double{b[i].E}, 1e-4) << i;
            EXPECT_NEAR(AngleGap(a[i].Azimuth, b[i].Azimuth), 0, 1e-6) << i;
            EXPECT_NEAR(double{a[i].StartRadius}, double{b[i].StartRadius}, 1e-4) << i;
            EXPECT_NEAR(double{a[i].EndRadius}, double{b[i].EndRadius}, 1e-4) << i;
        }
        // Written again, the plan is the same text.
        EXPECT_EQ(*back.WriteTextFolder(false, false)[3], *texts[3]);
    }
}

// Elements round trip with their entered azimuths, across a gap in the chainage; the lateral offset
// is not carried by the format.
TEST(TextFolderRoundTrip, ElementRoute) {
    CRoute route(nullptr);
    route.alignmentMethod = 1;
    route.SetPrefix("DK");
    route.sideMode = 2;
    route.designLineOffset = -1.5f;
    route.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{1250, 1300});
    ROAD_ELEMENT first = Element(200, 0, 0);
    first.N = 100;
    first.E = 200;
    first.Azimuth = 30;
    first.Mile = 1000;
    first.AzimuthEntered = 1;
    route.AddRecord(RK_SECTIONS, first);
    route.AddRecord(RK_SECTIONS, Element(100, 0, -500));
    route.AddRecord(RK_SECTIONS, Element(300, -500, -500));
    route.AddRecord(RK_SECTIONS, Element(100, -500, 0));
    ROAD_ELEMENT turned = Element(150, 0, 0);
    turned.Azimuth = 123.5;
    turned.AzimuthEntered = 1;
    route.AddRecord(RK_SECTIONS, turned);
    route.AddRecord(RK_SECTIONS, Element(200, 800, 800));
    ASSERT_EQ(route.RecomputeElementStarts(0, 0), 1);

    const Texts texts = route.WriteTextFolder(false, true);
    EXPECT_EQ(*texts[0], "DK,1,2,-1.500\n");
    CRoute back(nullptr);
    ASSERT_EQ(back.ReadTextFolder(texts, true), 1);
    EXPECT_EQ(std::string(back.prefix), "DK");
    EXPECT_EQ(back.alignmentMethod, 1);
    EXPECT_EQ(back.sideMode, 2);
    EXPECT_EQ(back.designLineOffset, -1.5f);
    const std::vector<ROAD_ELEMENT> a = ElementsOf(route), b = ElementsOf(back);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(NameOf(a[i].Name), NameOf(b[i].Name)) << i;
        EXPECT_EQ(a[i].AzimuthEntered, b[i].AzimuthEntered) << i;
        EXPECT_NEAR(double{a[i].Mile}, double{b[i].Mile}, 1e-9) << i;
        EXPECT_NEAR(double{a[i].Length}, double{b[i].Length}, 1e-9) << i;
        EXPECT_NEAR(double{a[i].N}, double{b[i].N}, 1e-5) << i;
        EXPECT_NEAR(double{a[i].E}, double{b[i].E}, 1e-5) << i;
        EXPECT_NEAR(AngleGap(a[i].Azimuth, b[i].Azimuth), 0, 1e-6) << i;
        EXPECT_EQ(double{a[i].StartRadius}, double{b[i].StartRadius}) << i;
        EXPECT_EQ(double{a[i].EndRadius}, double{b[i].EndRadius}) << i;
    }
    // The element starting at chainage 1300 lies past the gap: station 1350.
    EXPECT_NE(texts[3]->find("\n1350.000,1650.0000,"), std::string::npos) << *texts[3];
}

// An intersection-point route written as elements: the lengths are not whole millimetres, yet the
// start stations are written to the millimetre only. Each element after the first begins at the end
// station of the one before it, which is written to a tenth of a millimetre, so the lengths come back
// to that.
TEST(TextFolderRoundTrip, ElementsOfAnIntersectionPointRoute) {
    CRoute route(nullptr);
    AddMixedJdRoute(route, 0);
    const Texts texts = route.WriteTextFolder(true, false);
    CRoute back(nullptr);
    ASSERT_EQ(back.ReadTextFolder(texts, false), 1);
    EXPECT_EQ(back.alignmentMethod, 1);
    const std::vector<ROAD_ELEMENT> a = ElementsOf(route), b = ElementsOf(back);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(double{a[i].Mile}, double{b[i].Mile}, 1e-4) << i;
        EXPECT_NEAR(double{a[i].Length}, double{b[i].Length}, 1e-4) << i;
        // A length to a tenth of a millimetre turns a curve by up to 1e-4 / R: a few tenths of a
        // millimetre over the kilometres after it.
        EXPECT_NEAR(double{a[i].N}, double{b[i].N}, 5e-4) << i;
        EXPECT_NEAR(double{a[i].E}, double{b[i].E}, 5e-4) << i;
    }
}

// Names, texts and the prefix holding ',' or a line end keep their fields: ';' stands for ',' and a
// blank for CR and LF.
TEST(TextFolderRoundTrip, SeparatorsInNames) {
    CRoute route(nullptr);
    route.SetPrefix("K,");
    route.AddRecord(RK_CONTROL_POINTS, ControlPoint("A,B", "x,\r\ny", 1.25, -2.5, 3.75));
    route.AddRecord(RK_TRANSECTS, Plate(SS_RIGHT, "L,1\n", 3.5f, 2, 0, true));
    route.AddRecord(RK_SUPER_ELE_POINTS, PLATE_CHANGE_POINT{10, 0, 1, 2.5f});
    route.AddRecord(RK_JDS, Jd(0, 0));
    JD_POINT curve = Jd(500, 0, 300);
    std::strcpy(curve.Name, "J,1");
    route.AddRecord(RK_JDS, curve);
    route.AddRecord(RK_JDS, Jd(500, 500));
    ASSERT_EQ(route.JdToElements(0, 0, -1), 1);

    const Texts texts = route.WriteTextFolder(false, true);
    EXPECT_EQ(*texts[1], "0,A;B,,1.25000,-2.50000,3.75000,x;  y\n");
    CRoute back(nullptr);
    ASSERT_EQ(back.ReadTextFolder(texts, true), 1);
    EXPECT_EQ(std::string(back.prefix), "K;");
    COORDINATE point;
    ASSERT_TRUE(back.GetRecord(RK_CONTROL_POINTS, &point, 0));
    EXPECT_EQ(NameOf(point.Name), "A;B");
    EXPECT_EQ(NameOf(point.Text), "x;  y");
    EXPECT_EQ(double{point.X}, 1.25);
    EXPECT_EQ(double{point.Y}, -2.5);
    EXPECT_EQ(double{point.Z}, 3.75);
    TRANSECT_PLATE plate;
    ASSERT_TRUE(back.GetTransect(&plate, 0));
    EXPECT_EQ(Name(plate.Name), "L;1 ");
    EXPECT_EQ(plate.Wide, 3.5f);
    EXPECT_EQ(plate.Slope, 2.0f);
    EXPECT_EQ(plate.Main, 1);
    EXPECT_EQ(back.GetRecordCount(RK_SUPER_ELE_POINTS), 1);
    JD_POINT jd;
    ASSERT_TRUE(back.GetJd(&jd, 1, false));
    EXPECT_EQ(NameOf(jd.Name), "J;1");
    EXPECT_EQ(double{jd.N}, 500);
    EXPECT_EQ(double{jd.Radius}, 300);
}

// Sets a locale for the test's scope.
class LocaleScope {
public:
    explicit LocaleScope(const char* name) {
        const char* previous = std::setlocale(LC_ALL, nullptr);
        saved_ = previous != nullptr ? previous : "C";
        ok_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~LocaleScope() { std::setlocale(LC_ALL, saved_.c_str()); }
    bool Ok() const { return ok_; }

private:
    std::string saved_;
    bool ok_ = false;
};

// A desktop with a decimal comma writes the same bytes and reads the same numbers.
TEST(TextFolderLocale, DecimalCommaChangesNothing) {
    CRoute route(nullptr);
    MakeFixture(route);
    route.designLineOffset = 1.5f;
    route.SetGradePoint(1, -1, GRADE_POINT{50.25, 101.25, 2000});
    const Texts plain = route.WriteTextFolder(false, true);
    LocaleScope comma("de_DE.UTF-8");
    ASSERT_TRUE(comma.Ok()) << "the de_DE.UTF-8 locale is not installed";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the locale did not take effect";

    const Texts texts = route.WriteTextFolder(false, true);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(*texts[i], *plain[i]) << i;
    CRoute back(nullptr);
    ASSERT_EQ(back.ReadTextFolder(plain, true), 1);
    EXPECT_EQ(back.designLineOffset, 1.5f);
    GRADE_POINT grade;
    ASSERT_TRUE(back.GetGradePoint(&grade, 1));
    EXPECT_EQ(double{grade.Mile}, 50.25);
    EXPECT_EQ(double{grade.Elevation}, 101.25);
    TRANSECT_PLATE lane;
    ASSERT_TRUE(back.GetTransect(&lane, 0));
    EXPECT_EQ(lane.Wide, 3.75f);
}

// The reader tells its caller when it was given nothing to read.
TEST(TextFolderRead, NothingGiven) {
    CRoute route(nullptr);
    EXPECT_EQ(route.ReadTextFolder(Texts{}, true), 0);
    Texts onlyPlates;
    onlyPlates[5] = "0,lane,3.75,-2,0,0\n";
    EXPECT_EQ(route.ReadTextFolder(onlyPlates, false), 0);
    EXPECT_EQ(route.GetRecordCount(RK_TRANSECTS), 0);
    // An empty file was read: it holds no records.
    Texts empty;
    empty[2] = "";
    EXPECT_EQ(route.ReadTextFolder(empty, false), 1);
}

} // namespace
