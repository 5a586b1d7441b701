// The subgrade design sections: plates, steps, slope arrows and labels of one station against
// coordinates worked by hand, the stacking, the level markers of each marker type, shifted plates, and
// what makes the drawing empty or stop.

#include "drawing/subgrade_section.h"

#include "files/record_file.h"
#include "tests/drawing/drawing_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

constexpr char kRight[] = "\xD3\xD2"; // 右

COORDINATE Record(const char* name, const char* text, double x, double y, double z) {
    COORDINATE record{};
    std::strncpy(record.Name, name, sizeof record.Name - 1);
    std::strncpy(record.Text, text, sizeof record.Text - 1);
    record.X = x;
    record.Y = y;
    record.Z = z;
    return record;
}

struct PlateDef {
    std::string name;
    const char* text; // prefix characters and shift
    double thickness;
};

struct StationPlate {
    double width, slope, start;
};

// A ".ld" file: the header (marker type, D, n, mode 0), the definitions, and the stations, each with
// its chainage and design elevation in its first record.
struct SubgradeFile {
    CPointFile file;
    SubgradeFile(int markerType, double d, const std::vector<PlateDef>& plates) {
        file.SetKind(DFK_SUBGRADE_DESIGN);
        file.AddRecord(Record("", std::to_string(markerType).c_str(), d, static_cast<double>(plates.size()), 0), -1);
        for (const PlateDef& plate : plates)
            file.AddRecord(Record(plate.name.c_str(), plate.text, 0, 0, plate.thickness), -1);
    }
    void AddStation(const char* chainage, const char* elevation, const std::vector<StationPlate>& plates) {
        for (std::size_t i = 0; i < plates.size(); ++i)
            file.AddRecord(Record(i == 0 ? chainage : "", i == 0 ? elevation : "", plates[i].width, plates[i].slope,
                                  plates[i].start),
                           -1);
    }
};

// A drawing of mode 18 from a snapshot of the file.
struct Drawn {
    GraphSnapshot snapshot;
    CGraphData out;
    int result = -99;
    explicit Drawn(const CPointFile& file, CancelToken token = CancelToken()) {
        snapshot.mode = DM_SUBGRADE;
        EXPECT_TRUE(CopyRecordFile(file, &snapshot.records));
        GraphBuild build{snapshot, out, token};
        result = DrawSubgradeSections(build);
    }
    std::vector<const CGraphData::CGraphLine*> Lines(int layer) const {
        std::vector<const CGraphData::CGraphLine*> found;
        for (const auto& line : out.lines)
            if (line->layer == layer) found.push_back(line.get());
        return found;
    }
};

bool Near(double a, double b) {
    return std::fabs(a - b) < 1e-9;
}

struct Segment {
    double x1, y1, x2, y2;
};

void ExpectLines(const std::vector<const CGraphData::CGraphLine*>& lines, const std::vector<Segment>& expected,
                 const std::string& what) {
    ASSERT_EQ(lines.size(), expected.size()) << what;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& l = *lines[i];
        const Segment& e = expected[i];
        EXPECT_TRUE(Near(l.x1, e.x1) && Near(l.y1, e.y1) && Near(l.x2, e.x2) && Near(l.y2, e.y2))
            << what << " " << i << ": (" << l.x1 << ", " << l.y1 << ")-(" << l.x2 << ", " << l.y2 << ")";
    }
}

// One left plate 3 wide at +2 % starting 0.5 up, thickness 0.3; the first right plate 4 wide at -3 %,
// thickness 0.2; a right plate 2 wide at 0 % restarting at 1; one 1 wide at +4 % whose outer end lies
// at 2. The last definition's text "K" is the one-character prefix.
const std::vector<PlateDef> kFourDefinitions = {
    {"L1", "AB", 0.3}, {std::string(kRight) + "1", "AB", 0.2}, {"R2", "AB", 0}, {"R3", "K", 0}};

const std::vector<StationPlate> kFourPlates = {{3, 2, 0.5}, {4, -3, 0}, {2, 0, 1}, {1, 4, 2}};

TEST(SubgradeSections, OneStationAsWorkedByHand) {
    SubgradeFile f(0, 2.5, kFourDefinitions);
    f.AddStation("12345.678", "100.5", kFourPlates);
    Drawn d(f.file);
    EXPECT_EQ(d.result, 0);

    // Top lines and steps, in drawing order: the left plate falls 3 × 2 % toward the centre, the first
    // right one goes on from there, the others restart (steps at 4 and 6).
    ExpectLines(d.Lines(8),
                {{-3, 0.5, 0, 0.44}, {0, 0.44, 4, 0.32}, {4, 1, 6, 1}, {4, 0.32, 4, 1}, {6, 1.96, 7, 2}, {6, 1, 6, 1.96}},
                "pavement");
    for (const auto* line : d.Lines(8)) {
        EXPECT_EQ(line->colour, 0x0000FF);
        EXPECT_EQ(line->penWidth, 2);
    }
    // Layer bottoms: down at the end, back along the bottom, up at the start.
    ExpectLines(d.Lines(7),
                {{0, 0.44, 0, 0.14}, {0, 0.14, -3, 0.2}, {-3, 0.2, -3, 0.5}, {4, 0.32, 4, 0.12}, {4, 0.12, 0, 0.24},
                 {0, 0.24, 0, 0.44}},
                "subgrade");
    // Arrows (L = min(w, 2.5), midpoint raised 0.2), the head at the shaft's lower end; none at 0 %.
    ExpectLines(d.Lines(3),
                {{-2.75, 0.695, -0.25, 0.645}, {-0.25, 0.645, -0.35, 0.695}, {0.75, 0.6175, 3.25, 0.5425},
                 {3.25, 0.5425, 3.15, 0.5925}, {6, 2.16, 7, 2.2}, {6, 2.16, 6.1, 2.21}},
                "arrows");
    ExpectLines(d.Lines(15), {{0, 1, 0, -1}}, "centre line");
    for (const auto* line : d.Lines(7))
        EXPECT_TRUE(line->colour == 0x00FF00 && line->penWidth == 1 && line->penStyle == 0);
    for (const auto* line : d.Lines(3))
        EXPECT_TRUE(line->colour == 0 && line->penWidth == 1 && line->penStyle == 0);
    EXPECT_TRUE(d.Lines(15)[0]->colour == 0 && d.Lines(15)[0]->penStyle == 3);

    const struct {
        const char* text;
        double x, y;
        int layer;
    } texts[] = {
        {"+2.00%", -2.5, 0.77, 3}, // the stored slope, not the reversed one drawn
        {"-3.00%", 1, 0.68, 3},
        {"+4.00%", 6.1, 2.28, 3},
        {" K12+345.678", -2.4, -2, 22},
        {"H=100.500", -1.8, -3, 22},
    };
    ASSERT_EQ(d.out.texts.size(), std::size(texts));
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        const auto& t = *d.out.texts[i];
        EXPECT_EQ(t.text, texts[i].text);
        EXPECT_TRUE(Near(t.x, texts[i].x) && Near(t.y, texts[i].y)) << t.text << " at " << t.x << ", " << t.y;
        EXPECT_EQ(t.layer, texts[i].layer) << t.text;
        EXPECT_EQ(t.colour, 0) << t.text;
        EXPECT_EQ(t.height, t.layer == 3 ? 0.6f : 0.8f) << t.text;
        EXPECT_EQ(t.charWidth, t.layer == 3 ? 0.3f : 0.4f) << t.text;
    }
}

TEST(SubgradeSections, EveryLeftPlateRestartsAtItsOwnHeight) {
    // Two left plates, held from the centre line out: the outer one (L2) is drawn first, from -5; the
    // inner one restarts at 0.5 with a step from the outer one's end at 0.28; the right plate goes on
    // from the inner one's end.
    SubgradeFile f(0, 0, {{"L1", "AB", 0}, {"L2", "AB", 0}, {kRight, "K", 0}});
    f.AddStation("0", "0", {{3, 2, 0.5}, {2, 1, 0.3}, {4, -3, 0}});
    Drawn d(f.file);
    ExpectLines(d.Lines(8), {{-5, 0.3, -3, 0.28}, {-3, 0.5, 0, 0.44}, {-3, 0.28, -3, 0.5}, {0, 0.44, 4, 0.32}},
                "pavement");
}

TEST(SubgradeSections, LevelMarkersByType) {
    const struct {
        int type;
        std::vector<double> m;
    } cases[] = {
        {0, {2.5, -2.5}}, // D and, for D > 0, -D
        {1, {-5.5, 6.5}}, // -(left widths 3) - D; D + the first right plate's 4
        {4, {-2.5}},
        {5, {2.5}},
        {7, {}},
    };
    for (const auto& c : cases) {
        SubgradeFile f(c.type, 2.5, kFourDefinitions);
        f.AddStation("100", "0", kFourPlates);
        f.AddStation("120", "0", kFourPlates);
        Drawn d(f.file);
        std::vector<double> found;
        for (const auto& marker : d.out.plines) {
            EXPECT_EQ(marker->layer, 9);
            EXPECT_TRUE(marker->closed);
            if (marker->vertices[1] != 20) continue; // the second station's
            const double m = marker->vertices[0];
            const std::vector<double> expected{m, 20, 0, m + 0.4, 20.4, 0, m - 0.4, 20.4, 0, m, 20, 0};
            ASSERT_EQ(marker->vertices.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_TRUE(Near(marker->vertices[i], expected[i])) << c.type;
            found.push_back(m);
        }
        EXPECT_EQ(found, c.m) << "type " << c.type;
    }
}

TEST(SubgradeSections, StationsStackTwentyApartAndAShortOneEnds) {
    SubgradeFile f(0, 2.5, kFourDefinitions);
    for (const char* chainage : {"100", "120", "140", "160"})
        f.AddStation(chainage, "0", kFourPlates);
    // Three of the next station's four records: not drawn, and nothing past the last is read.
    f.AddStation("180", "0", {kFourPlates[0], kFourPlates[1], kFourPlates[2]});
    Drawn d(f.file);
    EXPECT_EQ(d.result, 0);
    const auto centre = d.Lines(15);
    ASSERT_EQ(centre.size(), 4u);
    ExpectLines({centre[3]}, {{0, 61, 0, 59}}, "the fourth centre line");
    EXPECT_EQ(d.out.texts[d.out.texts.size() - 2]->text, " K0+160.000");
}

TEST(SubgradeSections, ChainagePrefixOfTheLastDefinition) {
    const struct {
        const char* text;
        const char* chainage;
        const char* label;
    } cases[] = {
        {"K", "12345.678", " K12+345.678"},
        {"DK", "12345.678", "DK12+345.678"},
        {"", "5.5", " 0+  5.500"},
        {"AK", "-0.0001", "AK0+  0.000"}, // a negated zero prints unsigned
        {"K", "999.9996", " K1+  0.000"},   // metres that round up to the next kilometre carry
        {"K", "12999.9999", " K13+  0.000"},
    };
    for (const auto& c : cases) {
        SubgradeFile f(0, 0, {{"R", c.text, 0}});
        f.AddStation(c.chainage, "0", {{1, 0, 0}});
        Drawn d(f.file);
        ASSERT_EQ(d.out.texts.size(), 2u) << c.text;
        EXPECT_EQ(d.out.texts[0]->text, c.label);
    }
}

TEST(SubgradeSections, ThePagesColumnShiftsPlayNoPart) {
    // Shifts that move a plate out of the page's groups, or two plates into each other's, change
    // neither the plates drawn nor their order, sides and thicknesses; a plate is right by its name.
    SubgradeFile plain(0, 0, {{"L", "AB", 0.3}, {kRight, "AB", 0.2}});
    plain.AddStation("0", "0", {{3, 2, 0.5}, {4, -3, 1}});
    const Drawn unshifted(plain.file);
    ASSERT_EQ(unshifted.Lines(8).size(), 2u);
    for (const std::vector<PlateDef>& shifted :
         {std::vector<PlateDef>{{"L", "AB5", 0.3}, {kRight, "AB", 0.2}},
          std::vector<PlateDef>{{"L", "AB", 0.3}, {kRight, "AB-1", 0.2}},
          std::vector<PlateDef>{{"L", "AB1", 0.3}, {kRight, "AB-1", 0.2}}}) {
        SCOPED_TRACE(std::string(shifted[0].text) + " " + shifted[1].text);
        SubgradeFile f(0, 0, shifted);
        f.AddStation("0", "0", {{3, 2, 0.5}, {4, -3, 1}});
        ExpectSameLists(unshifted.out, Drawn(f.file).out);
    }
}

TEST(SubgradeSections, NothingForAnotherKindOrABadHeader) {
    auto station = [](SubgradeFile& f) { f.AddStation("0", "0", {{3, 2, 0.5}}); };
    {
        SubgradeFile f(0, 0, {{"L", "K", 0}});
        station(f);
        f.file.SetKind(DFK_STATIONS);
        EXPECT_EQ(Drawn(f.file).out.EntityCount(), 0) << "another kind";
    }
    {
        SubgradeFile f(0, 0, {{"L", "K", 0}});
        station(f);
        COORDINATE header = Record("", "0", 0, 5, 0); // five plates in a file of three records
        f.file.SetRecord(header, 0);
        EXPECT_EQ(Drawn(f.file).out.EntityCount(), 0) << "more plates than records";
    }
    {
        CPointFile empty;
        empty.SetKind(DFK_SUBGRADE_DESIGN);
        EXPECT_EQ(Drawn(empty).out.EntityCount(), 0) << "no records";
    }
    {
        // An empty header slot.
        SubgradeFile f(0, 0, {{"L", "K", 0}});
        station(f);
        COORDINATE header{};
        std::memset(&header, 0xFF, sizeof header);
        f.file.SetRecord(header, 0);
        Drawn d(f.file);
        COORDINATE read;
        EXPECT_EQ(d.snapshot.records.GetRecord(&read, 0), 0);
        EXPECT_EQ(d.out.EntityCount(), 0) << "empty header";
    }
}

TEST(SubgradeSections, CancelledBeforeTheFirstStation) {
    SubgradeFile f(0, 2.5, kFourDefinitions);
    f.AddStation("100", "0", kFourPlates);
    std::atomic<std::uint64_t> latest{2};
    Drawn d(f.file, CancelToken(&latest, 1, nullptr));
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(d.out.EntityCount(), 0);
}

TEST(SubgradeSections, TheBuildReadsOnlyItsSnapshot) {
    auto file = std::make_unique<SubgradeFile>(0, 2.5, kFourDefinitions);
    file->AddStation("100", "0", kFourPlates);
    file->AddStation("120", "0", kFourPlates);
    CRoute route(nullptr);
    BuildStraightRoute(route, 100);
    GraphRequest request;
    request.currentRoute = &route;
    request.recordFile = &file->file;
    std::unique_ptr<GraphSnapshot> snapshot = FreezeGraphRequest(request, DM_SUBGRADE, 1);
    ASSERT_TRUE(snapshot);
    CGraphData before;
    {
        GraphBuild build{*snapshot, before};
        ASSERT_EQ(BuildDrawing(build, GraphBuilders::Standard()), 0);
    }
    ASSERT_GT(before.EntityCount(), 0);
    file->file.ClearRecords();
    file.reset();
    CGraphData after;
    GraphBuild build{*snapshot, after};
    ASSERT_EQ(BuildDrawing(build, GraphBuilders::Standard()), 0);
    ExpectSameLists(before, after);
}

} // namespace
