// The control network's pages: the observation rows written and shown again in every observation
// type, the observed azimuths, the closure tables against their limits, the result tables of small
// networks whose results are known exactly, and pages of networks in any state.

#include "adjust/plane_network.h"
#include "document/command_ids.h"
#include "document/data_kind.h"
#include "model/geometry.h"
#include "platform/docview/framework_commands.h"
#include "platform/ui/text_utilities_qt.h"
#include "views/grid_text.h"
#include "views/pages/network_result_pages.h"

#include "tests/support/message_recorder.h"
#include "tests/views/page_fixture.h"

#include <QColor>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// An empty literal gives an empty QString, and Qt's == treats empty and null strings as equal, so
// "" matches a blank cell however the grid holds it.
std::vector<QString> Texts(std::initializer_list<const char*> cells) {
    std::vector<QString> texts;
    for (const char* cell : cells)
        texts.push_back(U(cell));
    return texts;
}

// Angles here are decimal degrees, while the pages take and show them as degrees.minutes-seconds.
// A direction or distance of -1 is what an empty cell is stored as, so tests pass -1 for a sight
// without that measurement; the height of the target defaults to -1 in the same way.
NET_OBSERVATION Obs(const char* target, double direction, double distance, double third = 0.0,
                    double fourth = -1.0) {
    NET_OBSERVATION obs{};
    SetName(obs.Target, target);
    obs.Direction = direction;
    obs.Distance = distance;
    obs.VerticalOrHeight = third;
    obs.TargetHeight = fourth;
    return obs;
}

COORDINATE Known(const char* name, double x, double y, double z = 0.0) {
    COORDINATE point{};
    SetName(point.Name, name);
    point.X = x;
    point.Y = y;
    point.Z = z;
    return point;
}

// X runs north and Y east, so atan2(dy, dx) gives the angle clockwise from north, and a negative
// result is moved up by a full turn. From (1000, 1500) to (1400, 1250) it yields -32.005, returned
// as 327.995.
double AzimuthDegrees(double x0, double y0, double x1, double y1) {
    const double a = std::atan2(y1 - y0, x1 - x0) * 180.0 / 3.141592653589793;
    return a < 0.0 ? a + 360.0 : a;
}

class SurveyPageTest : public PageTest {
protected:
    CPlaneNetwork& Net() { return doc.m_planeNet; }

    // The index from AddStation ties the sights to their station. Their order matters to the
    // tests: the first sight becomes grid row 1 and observation 0, and in a traverse it is the
    // orientation.
    int Station(const char* name, const std::vector<NET_OBSERVATION>& observations) {
        NET_STATION station{};
        SetName(station.Name, name);
        const int index = Net().AddStation(station);
        for (const NET_OBSERVATION& obs : observations)
            Net().AddObservation(obs, index);
        return index;
    }
    // The triangle A, B, C (A and B known) with its three angles observed, the one at C `excess`
    // seconds too large.
    void ObserveTriangle(double excess) {
        // A and B lie 500 m apart along Y with C halfway between them and 400 m further along X.
        // The true interior angles are therefore 57.995 degrees at A and at B and 64.011 degrees
        // at C.
        const double ax = 1000, ay = 1000, bx = 1000, by = 1500, cx = 1400, cy = 1250;
        Net().AddRecord(Known("A", ax, ay), -1);
        Net().AddRecord(Known("B", bx, by), -1);
        // The difference of two azimuths lies between -360 and 360, and fmod keeps the sign of its
        // dividend. Adding 360 first keeps the result from being negative: 32.005 - 90 + 360 gives
        // 302.005, the reading of C at A.
        auto angle = [](double from, double to) { return std::fmod(to - from + 360.0, 360.0); };
        Station("A", {Obs("B", 0.0, -1.0),
                      Obs("C", angle(AzimuthDegrees(ax, ay, bx, by), AzimuthDegrees(ax, ay, cx, cy)), -1.0)});
        Station("B", {Obs("C", 0.0, -1.0),
                      Obs("A", angle(AzimuthDegrees(bx, by, cx, cy), AzimuthDegrees(bx, by, ax, ay)), -1.0)});
        // The reading of B from A is 295.989 here, so the interior angle is what it lacks to 360.
        // Taking `excess` off the reading therefore makes the angle larger, and the sum of the
        // three becomes 180 degrees plus `excess` seconds.
        Station("C", {Obs("A", 0.0, -1.0),
                      Obs("B",
                          angle(AzimuthDegrees(cx, cy, ax, ay), AzimuthDegrees(cx, cy, bx, by)) - excess / 3600.0,
                          -1.0)});
    }
    // Row texts from column `from`, without the blanks of the number formats.
    std::vector<QString> Trimmed(int row, int from) {
        std::vector<QString> texts = RowTexts(Grid(), row, from);
        for (QString& text : texts)
            text = text.trimmed();
        return texts;
    }
    // Column 0 is the row header, so the texts start at column 1. The whole row is filled before
    // the single WriteRowBack, which lets the page see the cells together, for instance a prism
    // height beside an empty height difference.
    void Type(int row, const std::vector<QString>& cells) {
        int col = 1;
        for (const QString& text : cells)
            Grid().SetItemText(row, col++, text);
        view.WriteRowBack(row);
    }
    // K1 back-sight, K2 start, P1, P2, K3 end station with K4 its closing sight; 3 x 400 m due north,
    // K3 placed (dx, dy) off where the observations carry the traverse, the closing angle `seconds`
    // off.
    void NorthTraverse(double dx, double dy, double seconds) {
        // The closure tests call this once per case on the same network, so the previous points
        // and stations have to go before K1 to K4 are added again. The flags are cleared first so
        // that Close meets an unmodified network.
        Net().SetModifiedFlags(0);
        Net().Close();
        Net().AddRecord(Known("K1", -500.0, 0.0), -1);
        Net().AddRecord(Known("K2", 0.0, 0.0), -1);
        // The sights carry the line to exactly (1200, 0). Moving the known K3 instead of the
        // sights makes the closing error equal to the offset: dx = -0.0144 shows as -14.40 mm.
        Net().AddRecord(Known("K3", 1200.0 + dx, dy), -1);
        Net().AddRecord(Known("K4", 1700.0, 0.0), -1);
        // Type 3 reads the distance as a horizontal one, so the three legs add up to 1200.00 m
        // without any reduction.
        Net().Settings().observationType = 3;
        // K1 lies due south of K2, so a turn of 180 degrees from it heads north, and the same turn
        // at P1 and P2 keeps the line straight. Distances are given on the forward sights alone,
        // once per leg.
        Station("K2", {Obs("K1", 0.0, -1.0), Obs("P1", 180.0, 400.0)});
        Station("P1", {Obs("K2", 0.0, -1.0), Obs("P2", 180.0, 400.0)});
        Station("P2", {Obs("P1", 0.0, -1.0), Obs("K3", 180.0, 400.0)});
        // The extra seconds go into the last angle, after the final leg has been measured, so they
        // upset the closing azimuth towards K4 without moving the carried position of K3.
        Station("K3", {Obs("P2", 0.0, -1.0), Obs("K4", 180.0 + seconds / 3600.0, -1.0)});
    }
    // Preparation has to come first, and the && skips the adjustment when it fails. Both calls
    // report success as 1. The limits are not needed here, since the closure tests change them
    // between page displays without adjusting again.
    bool Adjusted() { return Net().PrepareAdjustment() == 1 && Net().PlaneEngine().Adjust() == 1; }
};

// ---- Observations of a station ----

TEST_F(SurveyPageTest, StationRowsAreStoredAndShownAgainInEveryType) {
    // `typed` is what goes into the row from column 1, the four numbers are the fields expected in
    // the record, and `shown` is the row after the page is built again. The first digit of `what`
    // repeats the observation type.
    struct Case {
        const char* what;
        int type;
        std::vector<QString> typed;
        double direction, distance, third, fourth;
        std::vector<QString> shown;
    };
    // In type 2 the second cell is a height difference, yet its text is stored twice: as 1.2345 in
    // VerticalOrHeight and, read as 1 degree 23 minutes 45 seconds, as 1.3958 in Direction.
    const double dms1_2345 = 1.0 + 23.0 / 60.0 + 45.0 / 3600.0;
    // Angles convert from the typed form, so 90.3000 is stored as 90.5 and -3.3 as -3.5. A prism
    // height loses its sign, -1.6 becoming 1.6, and a prism height typed without its height or
    // vertical angle is dropped: 0 and -1 are stored and both cells show blank. A direction of -90
    // is brought into the circle as 270.
    const Case cases[] = {
        {"0 typed", 0, Texts({"B", "90.3000", "100.5"}), 90.5, 100.5, 0, 0,
         Texts({"B", "90.300000", "100.5000"})},
        {"0 empty", 0, Texts({"B", "", ""}), -1, -1, 0, 0, Texts({"B", "", ""})},
        {"1 vertical angle", 1, Texts({"B", "45", "200", "2.3"}), 45, 200, 2.5, 0,
         Texts({"B", "45.000000", "200.0000", "2.300000"})},
        {"2 height difference", 2, Texts({"B", "1.2345", "150", "1.5"}), dms1_2345, 150, 1.2345, 1.5,
         Texts({"B", "1.2345", "150.0000", "1.5000"})},
        {"3 height and prism", 3, Texts({"B", "10.15", "50", "-0.25", "-1.6"}), 10.25, 50, -0.25, 1.6,
         Texts({"B", "10.150000", "50.0000", "-0.2500", "1.6000"})},
        {"3 no height", 3, Texts({"B", "10.15", "50", "", "1.6"}), 10.25, 50, 0, -1,
         Texts({"B", "10.150000", "50.0000", "", ""})},
        {"4 vertical angle and prism", 4, Texts({"B", "10.15", "50", "-3.3", "1.6"}), 10.25, 50, -3.5, 1.6,
         Texts({"B", "10.150000", "50.0000", "-3.300000", "1.6000"})},
        {"4 no vertical angle", 4, Texts({"B", "10.15", "50", "", "1.6"}), 10.25, 50, 0, -1,
         Texts({"B", "10.150000", "50.0000", "", ""})},
        {"5 typed negative direction", 5, Texts({"C", "-90", "80", "0.5"}), 270, 80, 0.5, 0,
         Texts({"C", "270.000000", "80.0000", "0.5000"})},
        {"5 empty direction stays unobserved", 5, Texts({"C", "", "80", ""}), -1, 80, 0, -1,
         Texts({"C", "", "80.0000", ""})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Deleting index 0 until the list is empty keeps S at index 0 in each case, which the
        // current station and the reads below depend on.
        while (!Net().Stations().empty())
            Net().DeleteStation(0);
        // X starts with 1 in all four fields, a value that differs from what the cases expect in
        // the fields their type does not offer. Type 0, for example, must bring the third and
        // fourth back to 0, so a field left untouched by the write is noticed.
        Station("S", {Obs("A", 0.0, 10.0, 0.7, 0.0), Obs("X", 1.0, 1.0, 1.0, 1.0)});
        Net().SetCurrentStation(0);
        // The type decides which columns the page has and how their texts are read, so it is set
        // before the page is shown.
        Net().Settings().observationType = c.type;
        Show(DK_NET_STATIONS);
        ASSERT_EQ(Grid().GetRowCount(), 4); // two observations and the blank row
        // Row 2 is observation 1. Row 1 cannot serve for all types, because in type 5 the first
        // sight is closed to editing.
        Type(2, c.typed);
        NET_OBSERVATION stored{};
        ASSERT_EQ(Net().GetObservation(&stored, 0, 1), 1);
        EXPECT_EQ(AnsiFieldToQString(stored.Target), c.typed[0]);
        EXPECT_NEAR(stored.Direction, c.direction, 1e-9);
        EXPECT_NEAR(stored.Distance, c.distance, 1e-12);
        EXPECT_NEAR(stored.VerticalOrHeight, c.third, 1e-9);
        EXPECT_NEAR(stored.TargetHeight, c.fourth, 1e-12);
        // Building the page again makes the texts come from the stored record instead of from what
        // was typed, so 2.3 returns as 2.300000.
        Show(DK_NET_STATIONS);
        EXPECT_EQ(Trimmed(2, 1), c.shown);
        // The first sight of a traverse station is its orientation: shown, read-only, no height.
        if (c.type == 5) {
            // The sight to A was stored with a height value of 0.7, so the blank last cell shows
            // that the page hides it for the orientation sight, not that there was nothing to
            // show.
            EXPECT_EQ(Trimmed(1, 1), Texts({"A", "0.000000", "10.0000", ""}));
            for (int col = 1; col <= 4; ++col)
                EXPECT_FALSE(Grid().IsCellEditable(1, col)) << col;
        }
    }
}

TEST_F(SurveyPageTest, StationPageHeadersAndAStoreWithoutStation) {
    // Type 2 has no angle column at all, and types 1 and 4 name the distance as a slope distance
    // where 0, 3 and 5 have a horizontal one. Widths are compared too, since they differ between
    // types that share a heading.
    const struct {
        int type;
        std::vector<QString> header;
        std::vector<int> widths;
    } cases[] = {
        {0, Texts({"照准点名", "水平角(度.分秒)", "水平距离(m)"}), {100, 120, 120}},
        {1, Texts({"照准点名", "水平角(度.分秒)", "倾斜距离(m)", "垂直角(度.分秒)"}), {100, 140, 100, 120}},
        {2, Texts({"照准点名", "高差(m)", "高差测段长(m)", "棱镜高(m)"}), {100, 100, 120, 120}},
        {3,
         Texts({"照准点名", "水平角(度.分秒)", "水平距离(m)", "高差(m)", "棱镜高(m)"}),
         {80, 120, 100, 100, 80}},
        {4,
         Texts({"照准点名", "水平角(度.分秒)", "倾斜距离(m)", "垂直角(度.分秒)", "棱镜高(m)"}),
         {100, 120, 120, 120, 80}},
        {5, Texts({"照准点名", "水平角(度.分秒)", "水平距离(m)", "高差(m)"}), {100, 120, 120, 100}},
    };
    for (const auto& c : cases) {
        Net().Settings().observationType = c.type;
        Show(DK_NET_STATIONS);
        EXPECT_EQ(Header(), c.header) << c.type;
        EXPECT_EQ(ColumnWidths(Grid()), c.widths) << c.type;
        // Without a current station there is nothing to attach a new sight to, so even the blank
        // row is absent; with one, as below, it follows the last sight.
        EXPECT_EQ(Grid().GetRowCount(), 1) << c.type; // no current station
    }
    // The pages need no route; a current station past the list shows the header alone.
    Station("S", {Obs("A", 0.0, 10.0)});
    Net().SetCurrentStation(3);
    doc.m_project.currentRoute = -1;
    Show(DK_NET_STATIONS);
    EXPECT_EQ(Grid().GetRowCount(), 1);
    Net().SetCurrentStation(0);
    Show(DK_NET_STATIONS);
    ASSERT_EQ(Grid().GetRowCount(), 3);
    // The type is still 5 from the loop, so row 1 is the orientation sight, whose cells are closed
    // to editing. Type writes through SetItemText and WriteRowBack, and the distance reaches
    // observation 0 all the same.
    Type(1, Texts({"B", "", "12"}));
    NET_OBSERVATION stored{};
    ASSERT_EQ(Net().GetObservation(&stored, 0, 0), 1);
    EXPECT_EQ(stored.Distance, 12.0);
}

// A new network's input pages open on a blank row, as the route pages do: typing into it makes the
// record, and a new blank row follows.
TEST_F(SurveyPageTest, NetworkInputPagesStartWithABlankRowThatTakesANewRecord) {
    // The observations page needs a current station before it offers a row, so an empty one is
    // made for it; the other three pages do not depend on it.
    Station("S", {});
    Net().SetCurrentStation(0);
    // `records` is a function because the count is read anew before and after the typing; it looks
    // into the live document each time.
    struct Case {
        const char* name;
        int page;
        std::function<int()> records;
    };
    const Case cases[] = {
        {"levelling known points", DK_LEVEL_KNOWN_POINTS, [&] { return doc.m_levelNet.GetRecordCount(); }},
        {"control known points", DK_NET_KNOWN_POINTS, [&] { return Net().GetRecordCount(); }},
        {"observations", DK_NET_STATIONS, [&] { return Net().GetObservationCount(0); }},
        {"azimuths", DK_NET_AZIMUTHS, [&] { return static_cast<int>(Net().AzimuthList().size()); }},
    };
    // The azimuths' cells offer the names the station observes.
    doc.m_pointNames = QStringList{U("K7")};
    for (const Case& c : cases) {
        Show(c.page);
        ASSERT_EQ(Grid().GetRowCount(), 2) << c.name;
        // Column 0 carries the index of the record behind the row, and -1 marks the row that has
        // none yet. After the first name is typed the same row carries 0.
        EXPECT_EQ(Grid().GetItemData(1, 0), -1) << c.name;
        EXPECT_TRUE(Grid().IsCellEditable(1, 1)) << c.name;
        EXPECT_EQ(c.records(), 0) << c.name;

        // SetItemTextValidated takes the path of a user's edit, so the record appears without a
        // call of WriteRowBack.
        ASSERT_TRUE(Grid().SetItemTextValidated(1, 1, U("K7"))) << c.name;
        EXPECT_EQ(c.records(), 1) << c.name;
        ASSERT_EQ(Grid().GetRowCount(), 3) << c.name;
        EXPECT_EQ(Grid().GetItemData(1, 0), 0) << c.name;
        EXPECT_EQ(Grid().GetItemText(2, 1), QString()) << c.name;
        // The second display checks that the row count comes from the stored records too, not just
        // from rows added to the grid during editing.
        Show(c.page);
        EXPECT_EQ(Grid().GetRowCount(), 3) << c.name;
        EXPECT_EQ(Grid().GetItemText(1, 1).trimmed(), U("K7")) << c.name;
    }
    // The file holds five azimuths: past them no blank row is offered and no record made, since a
    // sixth would be adjusted with and then dropped by the save.
    Show(DK_NET_AZIMUTHS);
    // The loop starts at row 2 because the first azimuth was made above. Before row n is typed the
    // grid holds the header, n - 1 azimuths and the blank row, which is n + 1 rows.
    for (int row = 2; row <= CPlaneNetwork::kAzimuthSlots; ++row) {
        ASSERT_EQ(Grid().GetRowCount(), row + 1);
        ASSERT_TRUE(Grid().SetItemTextValidated(row, 1, U("K7")));
    }
    EXPECT_EQ(Net().AzimuthList().size(), static_cast<std::size_t>(CPlaneNetwork::kAzimuthSlots));
    // With five azimuths the grid has six rows, the same number as before the fifth was typed: its
    // row was the blank one, and no new one follows.
    EXPECT_EQ(Grid().GetRowCount(), CPlaneNetwork::kAzimuthSlots + 1);
    Show(DK_NET_AZIMUTHS);
    EXPECT_EQ(Grid().GetRowCount(), CPlaneNetwork::kAzimuthSlots + 1);
    // The page also refuses when asked directly for a record, and answers with a negative value;
    // the list keeps its size.
    EXPECT_LT(view.AddPageRecord(-1), 0);
    EXPECT_EQ(Net().AzimuthList().size(), static_cast<std::size_t>(CPlaneNetwork::kAzimuthSlots));

    // A read-only document offers no blank row.
    doc.m_bEditable = 0;
    // The two rows are the header and the K7 entered in the loop; when the document was editable
    // the same page had three.
    Show(DK_NET_KNOWN_POINTS);
    EXPECT_EQ(Grid().GetRowCount(), 2);
}

TEST_F(SurveyPageTest, AzimuthRowsAreStoredScrambled) {
    NET_AZIMUTH azimuth{};
    SetName(azimuth.From, "A");
    SetName(azimuth.To, "B");
    azimuth.Azimuth = 45.5;
    // The list holds its records scrambled, so a record put there by hand must be scrambled with
    // the network's version first, or the page would show garbled names and angles.
    ScramblePlaneNetRecord(&azimuth, 2, Net().Version());
    Net().AzimuthList().push_back(azimuth);
    Net().SetModifiedFlags(0);
    Show(DK_NET_AZIMUTHS);
    EXPECT_EQ(Header(), Texts({"测站点", "照准点", "方位角观测值"}));
    ASSERT_EQ(Grid().GetRowCount(), 3);
    EXPECT_EQ(Trimmed(1, 1), Texts({"A", "B", "45.300000"}));

    // 13 letters keep 12.
    Type(1, Texts({"ABCDEFGHIJKLM", "C", "120.1530"}));
    // The record is copied out before it is unscrambled, by a second call of the same function.
    // Working on the list's own record would leave it plain for the display that follows.
    NET_AZIMUTH stored = Net().AzimuthList()[0];
    ScramblePlaneNetRecord(&stored, 2, Net().Version());
    EXPECT_STREQ(stored.From, "ABCDEFGHIJKL");
    EXPECT_STREQ(stored.To, "C");
    EXPECT_NEAR(stored.Azimuth, 120.0 + 15.0 / 60.0 + 30.0 / 3600.0, 1e-9);
    // The flags were cleared before the page was first shown, so this bit was set by what came
    // after.
    EXPECT_EQ(Net().ModifiedFlags() & 2, 2);
    Show(DK_NET_AZIMUTHS);
    EXPECT_EQ(Trimmed(1, 1), Texts({"ABCDEFGHIJKL", "C", "120.153000"}));
}

// ---- Closure tables ----

TEST_F(SurveyPageTest, TriangleClosureAgainstItsLimit) {
    // The three angles of A, B, C measured 2.5" too large in all.
    ObserveTriangle(2.5);
    ASSERT_TRUE(Adjusted());
    ASSERT_EQ(Net().PlaneEngine().Triangles().size(), 1u);
    // The two limits lie on either side of the 2.5 seconds. The limit is applied when the page is
    // shown, so the network is adjusted once and displayed twice.
    for (const double limit : {2.0, 3.0}) {
        Net().Settings().triangleLimit = limit;
        Show(DK_TRIANGLE_CLOSURE);
        EXPECT_EQ(Header(), Texts({"三角形点号", "内角和", "闭合差(秒)", "限差(秒)", "备注"}));
        ASSERT_EQ(Grid().GetRowCount(), 2);
        // Reading starts after the column of point names, so the test does not depend on the order
        // in which the triangle's corners are listed.
        const std::vector<QString> row = Trimmed(1, 2);
        EXPECT_EQ(row[0], U("180°00′02.5″"));
        EXPECT_EQ(row[1], U("+2.50"));
        EXPECT_EQ(row[2], limit == 2.0 ? U("2.0") : U("3.0"));
        EXPECT_EQ(row[3], limit == 2.0 ? U("闭合差超限") : QString());
        // Comparing two truth values checks both directions: the closing error is red above the
        // limit and not red below it.
        EXPECT_EQ(Grid().GetItemBkColour(1, 3) == QColor(250, 0, 0), limit == 2.0) << limit;
        EXPECT_EQ(Grid().GetItemData(1, 0), 0);
    }
}

// A triangle closed to within the rounding of its angles, against a limit of 0 (a new file's).
TEST_F(SurveyPageTest, AClosedTriangleIsNeverOverItsLimit) {
    // ObserveTriangle divides by 3600, so the angle at C is off by 1e-9 degrees, about 0.0000036
    // seconds. That is more than the limit of 0, so a bare comparison would mark the triangle as
    // exceeding it.
    ObserveTriangle(1e-9 * 3600.0);
    ASSERT_TRUE(Adjusted());
    Net().Settings().triangleLimit = 0.0;
    Show(DK_TRIANGLE_CLOSURE);
    ASSERT_EQ(Grid().GetRowCount(), 2);
    const std::vector<QString> row = Trimmed(1, 2);
    EXPECT_EQ(row[1], U("+0.00"));
    EXPECT_EQ(row[3], QString());
    EXPECT_NE(Grid().GetItemBkColour(1, 3), QColor(250, 0, 0));
}

TEST_F(SurveyPageTest, TraverseClosureAndItsRelativePrecision) {
    // Offsets of 14.4 and 19.2 mm give sqrt(14.4² + 19.2²) = 24 mm, and 1200 m / 0.024 m is
    // 1/50000. That passes 1/15000 and fails 1/55000, while a limit of 0 means none and leaves its
    // cell blank. A closing error of 0 or of 0.1 um shows as 1/∞ instead of a huge denominator.
    const struct {
        const char* what;
        double dx, dy, limit;
        std::vector<QString> shown;
    } cases[] = {
        {"24 mm off, 1/15000", -0.0144, -0.0192, 15000,
         Texts({"K1 - K2 - P1 - P2 - K3", "3", "1200.00", "-14.40", "-19.20", "24.00", "1/50000", "1/15000",
                ""})},
        {"24 mm off, 1/55000", -0.0144, -0.0192, 55000,
         Texts({"K1 - K2 - P1 - P2 - K3", "3", "1200.00", "-14.40", "-19.20", "24.00", "1/50000", "1/55000",
                "闭合差超限"})},
        {"24 mm off, no limit", -0.0144, -0.0192, 0,
         Texts({"K1 - K2 - P1 - P2 - K3", "3", "1200.00", "-14.40", "-19.20", "24.00", "1/50000", "", ""})},
        {"closing exactly", 0.0, 0.0, 55000,
         Texts({"K1 - K2 - P1 - P2 - K3", "3", "1200.00", "0.00", "0.00", "0.00", "1/∞", "1/55000", ""})},
        {"closing to 0.1 um", 1e-7, 0.0, 55000,
         Texts({"K1 - K2 - P1 - P2 - K3", "3", "1200.00", "0.00", "0.00", "0.00", "1/∞", "1/55000", ""})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NorthTraverse(c.dx, c.dy, 0.0);
        Net().Settings().traverseLimit = c.limit;
        ASSERT_TRUE(Adjusted());
        Show(DK_TRAVERSE_CLOSURE);
        EXPECT_EQ(Grid().GetItemText(0, 0), U("点号序列")); // no fixed column
        ASSERT_EQ(Grid().GetRowCount(), 2);
        EXPECT_EQ(Trimmed(1, 0), c.shown);
        // The relative precision must be red exactly when the expected row ends in a remark, so
        // the colour and the text cannot drift apart.
        EXPECT_EQ(Grid().GetItemBkColour(1, 6) == QColor(250, 0, 0), !c.shown[8].isEmpty());
    }
}

TEST_F(SurveyPageTest, AzimuthClosureAgainstItsLimit) {
    // Four angles: the limit is a sqrt(4); the route closes 5" off at K3.
    NorthTraverse(0.0, 0.0, 5.0);
    ASSERT_TRUE(Adjusted());
    // The coefficients give limits of 10 x 2 = 20.0 and 2 x 2 = 4.0 seconds, one above and one
    // below the 5 seconds by which the route closes.
    for (const double coefficient : {10.0, 2.0}) {
        Net().Settings().azimuthCoefficient = coefficient;
        Show(DK_AZIMUTH_CLOSURE);
        EXPECT_EQ(Header(), Texts({"方位角点号序列", "内角数", "闭合差(秒)", "限差(秒)", "备注"}));
        ASSERT_EQ(Grid().GetRowCount(), 2);
        const bool exceeded = coefficient == 2.0;
        EXPECT_EQ(Trimmed(1, 1), Texts({"K1 - K2 - P1 - P2 - K3 - K4", "4", "5.00", exceeded ? "4.0" : "20.0",
                                        exceeded ? "闭合差超限" : ""}));
        EXPECT_EQ(Grid().GetItemBkColour(1, 3) == QColor(250, 0, 0), exceeded);
    }
}

// ---- Result tables ----

TEST(SurveyPointError, ErrorEllipseOfThePointsCofactors) {
    // The expected lengths are in millimetres and the azimuth of the major axis in degrees; the q
    // values are the point's cofactors.
    struct Case {
        const char* what;
        double qxx, qyy, qxy;
        double mx, my, m, major, minor, azimuth;
    };
    // With this value an error in metres times 1000 is simply the root of the cofactor: qxx = 4
    // gives mx = 2 mm.
    const double sigma0 = 0.001;
    // K is sqrt((qxx - qyy)² + 4 qxy²). With qxy = 0 the quotient for tan(az) has a zero divisor,
    // so the larger cofactor must settle the azimuth as 0 or 90. An axis has no sense of
    // direction, so the negative correlation gives 180 - 22.5 = 157.5 and not a negative angle.
    const Case cases[] = {
        // K = sqrt(9 + 9); E² = (5 + K) / 2, F² = (5 - K) / 2; tan(az) = (E² - 4) / 1.5 = sqrt(2) - 1.
        {"correlated", 4, 1, 1.5, 2, 1, std::sqrt(5.0), std::sqrt((5 + std::sqrt(18.0)) / 2),
         std::sqrt((5 - std::sqrt(18.0)) / 2), 22.5},
        {"uncorrelated, X larger", 4, 1, 0, 2, 1, std::sqrt(5.0), 2, 1, 0},
        {"uncorrelated, Y larger", 1, 4, 0, 1, 2, std::sqrt(5.0), 2, 1, 90},
        {"negatively correlated", 4, 1, -1.5, 2, 1, std::sqrt(5.0), std::sqrt((5 + std::sqrt(18.0)) / 2),
         std::sqrt((5 - std::sqrt(18.0)) / 2), 157.5},
    };
    for (const Case& c : cases) {
        const PointError e = ComputePointError(c.qxx, c.qyy, c.qxy, sigma0);
        EXPECT_NEAR(e.mx * 1000, c.mx, 1e-12) << c.what;
        EXPECT_NEAR(e.my * 1000, c.my, 1e-12) << c.what;
        EXPECT_NEAR(e.m * 1000, c.m, 1e-12) << c.what;
        EXPECT_NEAR(e.major * 1000, c.major, 1e-12) << c.what;
        EXPECT_NEAR(e.minor * 1000, c.minor, 1e-12) << c.what;
        EXPECT_NEAR(e.azimuth, c.azimuth, 1e-9) << c.what;
        // The squares of the two semi-axes add up to the squared point error whatever the
        // correlation, because turning the axes does not change qxx + qyy. Here that is 5 in each
        // case.
        EXPECT_NEAR(e.major * e.major + e.minor * e.minor, e.m * e.m, 1e-18) << c.what;
    }
    // As shown: 2.00, 1.00, 2.24, 2.15, 0.62, 22°30′.
    const PointError shown = ComputePointError(4, 1, 1.5, sigma0);
    EXPECT_EQ(FormatQ("%6.2f %6.2f %6.2f %6.2f %6.2f", shown.mx * 1000, shown.my * 1000, shown.m * 1000,
                      shown.major * 1000, shown.minor * 1000),
              U("  2.00   1.00   2.24   2.15   0.62"));
    EXPECT_EQ(AnsiToQString(FormatDms(shown.azimuth)), U("22°30′00.0″"));
}

TEST_F(SurveyPageTest, ResultTablesOfAnExactNetwork) {
    // A and B known, P placed from A by a direction of exactly 90 degrees and 100 m: no redundancy,
    // every residual and precision exactly 0.
    Net().AddRecord(Known("A", 1000.0, 1000.0, 5.0), -1);
    Net().AddRecord(Known("B", 1100.0, 1000.0, 6.0), -1);
    // B lies due north of A, so the direction of 90 degrees from it points east and P comes to
    // (1000, 1100).
    Station("A", {Obs("B", 0.0, -1.0), Obs("P", 90.0, 100.0)});
    NET_AZIMUTH azimuth{};
    SetName(azimuth.From, "A");
    SetName(azimuth.To, "P");
    azimuth.Azimuth = 90.0;
    ScramblePlaneNetRecord(&azimuth, 2, Net().Version());
    Net().AzimuthList().push_back(azimuth);
    // Preparation alone already lists P among the points and fills the direction table, which is
    // why the pages can be checked here before Adjust.
    ASSERT_EQ(Net().PrepareAdjustment(), 1);

    // Before the adjustment: the observed values only, no coordinates for P.
    Show(DK_NET_DIRECTION_RESULTS);
    ASSERT_EQ(Grid().GetRowCount(), 3);
    // The station's name stands on its first direction alone, so column 0 is blank on the row of
    // P.
    EXPECT_EQ(Trimmed(2, 0), Texts({"", "P", "90°00′00.0″", "", "", "", ""}));
    Show(DK_NET_POINT_RESULTS);
    ASSERT_EQ(Grid().GetRowCount(), 4);
    EXPECT_EQ(Trimmed(3, 0), Texts({"P", "", "", "", ""}));
    Show(DK_NET_POINT_ERRORS);
    // These two rows are both header: this page has two fixed rows, as checked further down, and
    // no point errors exist before the adjustment.
    EXPECT_EQ(Grid().GetRowCount(), 2);

    ASSERT_EQ(Net().PlaneEngine().Adjust(), 1);
    Show(DK_NET_POINT_RESULTS);
    EXPECT_EQ(Header(), Texts({"坐标X(m)", "坐标Y(m)", "高程(m)", "备注"}));
    ASSERT_EQ(Grid().GetRowCount(), 4);
    EXPECT_EQ(Trimmed(1, 0), Texts({"A", "1000.0000", "1000.0000", "5.0000", "已知点"}));
    // P has no height because none was observed, so that cell stays blank rather than showing 0.
    EXPECT_EQ(Trimmed(3, 0), Texts({"P", "1000.0000", "1100.0000", "", ""}));

    Show(DK_NET_DIRECTION_RESULTS);
    EXPECT_EQ(Grid().GetItemText(0, 3), U("方向改正数\""));
    ASSERT_EQ(Grid().GetRowCount(), 3);
    EXPECT_EQ(Trimmed(1, 0), Texts({"A", "B", "0°00′00.0″", "", "0°00′00.0″", "0°00′00.0″", "0.00"}));
    EXPECT_EQ(Trimmed(2, 1), Texts({"P", "90°00′00.0″", "0.00", "90°00′00.0″", "90°00′00.0″", "0.00"}));

    Show(DK_NET_DISTANCE_RESULTS);
    ASSERT_EQ(Grid().GetRowCount(), 2);
    EXPECT_EQ(Trimmed(1, 0), Texts({"A", "P", "100.0000", "0.00", "100.0000", "0.00", "0", "90°00′00.0″"}));

    Show(DK_NET_AZIMUTH_RESULTS);
    EXPECT_EQ(Grid().GetItemText(0, 5), U("方位角中误差(\")"));
    ASSERT_EQ(Grid().GetRowCount(), 2);
    EXPECT_EQ(Trimmed(1, 0), Texts({"A", "P", "90°00′00.0″", "0.00", "90°00′00.0″", "0.00"}));

    Show(DK_NET_POINT_ERRORS);
    EXPECT_EQ(Grid().GetFixedRowCount(), 2);
    EXPECT_EQ(Trimmed(0, 0)[4], U("误差椭圆"));
    EXPECT_EQ(Trimmed(1, 1),
              Texts({"Mx(mm)", "My(mm)", "M(mm)", "长半轴(mm)", "短半轴(mm)", "长轴方位", "(mm)"}));
    // Two header rows and P: the known points A and B get no row among the errors.
    ASSERT_EQ(Grid().GetRowCount(), 3);
    EXPECT_EQ(Trimmed(2, 0)[0], U("P"));
    EXPECT_EQ(Trimmed(2, 1)[0], U("0.00"));
}

TEST_F(SurveyPageTest, ForwardAndBackSightsOfTheLines) {
    // A - B observed both ways (200 m at +60 degrees, 200.01 m at -60), A - C one way, level.
    Net().Settings().observationType = 4;
    const int a = Station("A", {Obs("B", 0.0, 200.0, 60.0, 1.2), Obs("C", 90.0, 50.0, 0.0, 1.2)});
    const int b = Station("B", {Obs("A", 0.0, 200.01, -60.0, 1.3)});
    // Station fills in nothing but the name, so the instrument heights are set on the stored
    // stations through the returned indices.
    Net().Stations()[static_cast<std::size_t>(a)].station.InstrumentHeight = 1.5;
    Net().Stations()[static_cast<std::size_t>(b)].station.InstrumentHeight = 1.6;

    Show(DK_NET_DISTANCE_PAIRS);
    EXPECT_EQ(Trimmed(0, 0), Texts({"序号", "起点名", "终点名", "观测斜距(m)", "垂直角", "平距(m)",
                                    "较差(mm)", "平均值(m)", "备注"}));
    // Each line takes two rows, forward and back, even when it was observed one way: A - B and A -
    // C make four below the header.
    ASSERT_EQ(Grid().GetRowCount(), 5);
    // Horizontal: 200 cos 60 = 100, 200.01 cos 60 = 100.005.
    EXPECT_EQ(Trimmed(1, 0),
              Texts({"1", "A", "B", "200.0000", "60°00′00.0″", "100.0000", "5.00", "100.0025", ""}));
    EXPECT_EQ(Trimmed(2, 1), Texts({"B", "A", "200.0100", "-60°00′00.0″", "100.0050", "", "", ""}));
    // A line seen from one end has no difference to show, and its single value stands as the mean.
    // Its second row still names C and A, with the rest blank.
    EXPECT_EQ(Trimmed(3, 0), Texts({"2", "A", "C", "50.0000", "0°00′00.0″", "50.0000", "", "50.0000", ""}));
    EXPECT_EQ(Trimmed(4, 1), Texts({"C", "A", "", "", "", "", "", ""}));

    Show(DK_NET_TRIG_HEIGHTS);
    EXPECT_EQ(Trimmed(0, 0), Texts({"序号", "起点名", "终点名", "观测斜距(m)", "垂直角", "高差(m)",
                                    "仪器高(m)", "棱镜高(m)", "较差(mm)", "平均值(m)", "备注"}));
    ASSERT_EQ(Grid().GetRowCount(), 5);
    // 200 sin 60 = 173.20508, 200.01 sin -60 = -173.21374: 8.66 mm apart, mean 173.20941.
    EXPECT_EQ(Trimmed(1, 0), Texts({"1", "A", "B", "200.0000", "60°00′00.0″", "173.2051", "1.5000", "1.2000",
                                    "8.66", "173.20941", ""}));
    EXPECT_EQ(Trimmed(2, 1),
              Texts({"B", "A", "200.0100", "-60°00′00.0″", "-173.2137", "1.6000", "1.3000", "", "", ""}));
    // The mean of a line observed one way has four decimals, that of a line observed both ways
    // five.
    EXPECT_EQ(Trimmed(3, 9), Texts({"0.0000", ""}));

    // Horizontal distances only: no slope columns.
    Net().Settings().observationType = 0;
    // The stored 200 and 200.01 are now taken as horizontal as they stand, so they differ by 10 mm
    // instead of the 5 mm found after reduction by cos 60.
    Show(DK_NET_DISTANCE_PAIRS);
    EXPECT_EQ(Trimmed(1, 0), Texts({"1", "A", "B", "200.0000", "10.00", "200.0050", ""}));
}

// ---- Known points of a new network ----

// A new ".con" holds no known point and the project may have no route: a point is inserted before
// the selected one (else after the last) while one of the ten slots is free, what is typed into it is
// stored and saved, and an unnamed new point takes no untyped observation target as its own.
TEST_F(SurveyPageTest, KnownPointsAreEnteredIntoANewNetwork) {
    doc.m_project.currentRoute = -1;
    const std::string path = (folder.Path() / "new.con").string();
    // Saving the empty network and loading it back starts the test from a network read from a file
    // of its own, as a user's new one would be.
    ASSERT_GT(Net().Save(path.c_str()), 0);
    ASSERT_GE(Net().Load(path.c_str()), 0);
    // The sight has no target name, the same empty name a freshly inserted point has. Naming the
    // point must not carry over to this sight, which is checked once K1 is typed.
    Station("S1", {NET_OBSERVATION{}});
    Net().SetCurrentStation(0);
    // Cleared before the first insertion, so the check near the end covers all the edits made to
    // the network.
    doc.SetModifiedFlag(false);
    Show(DK_NET_KNOWN_POINTS);
    ASSERT_EQ(Grid().GetRowCount(), 2); // the header and the blank row

    // True when the page both answers for the command and leaves it enabled, so a command nobody
    // handles counts as disabled.
    auto insertEnabled = [&] {
        CCmdUI ui(kIdInsertRow);
        return view.OnUpdateCmdUI(ui) && ui.Enabled();
    };
    // Inserts through the command: the focused new row and the slot it shows.
    auto insert = [&] {
        EXPECT_TRUE(insertEnabled());
        const int rows = Grid().GetRowCount();
        view.OnCmdMsg(kIdInsertRow);
        EXPECT_EQ(Grid().GetRowCount(), rows + 1);
        const int row = Grid().GetFocusCell().row;
        // Row and slot are returned together because they differ by one: the point in slot 0
        // stands on row 1 below the header.
        return std::pair{row, Grid().GetItemData(row, 0)};
    };
    // Taking the base type lets the same helper read the live network and the copy loaded from
    // disk.
    auto known = [&](const CPointFile& file, int slot) {
        COORDINATE point{};
        EXPECT_EQ(file.GetRecord(&point, slot), 1) << slot;
        return point;
    };

    EXPECT_EQ(insert(), (std::pair{1, std::int64_t{0}}));
    Type(1, {"K1", "100.5", "200.25", "10", "pillar"});
    EXPECT_STREQ(known(Net(), 0).Name, "K1");
    EXPECT_EQ(double{known(Net(), 0).Y}, 200.25);
    NET_OBSERVATION untyped{};
    ASSERT_EQ(Net().GetObservation(&untyped, 0, 0), 1);
    EXPECT_STREQ(untyped.Target, "");

    // Before the focused K1; a name another point has is refused and the row shows the point's own.
    EXPECT_EQ(insert(), (std::pair{1, std::int64_t{0}}));
    // The new point took slot 0, so K1 has moved up to slot 1.
    EXPECT_EQ(Grid().GetItemData(2, 0), 1);
    Type(1, {"K1", "1", "2", "3", ""});
    EXPECT_EQ(messages.Texts().back(), "点名<K1>已存在。");
    EXPECT_EQ(Grid().GetItemText(1, 1), "");
    Type(1, {"K0", "1", "2", "3", ""});

    // Each before the focused new one, so K1 stays last; every slot taken: nothing more to insert.
    Grid().SetSelectedRange(CCellRange{2, 1, 2, 5});
    Grid().SetFocusCell(2, 1);
    while (Net().GetRecordCount() < CPlaneNetwork::kKnownSlots)
        insert();
    EXPECT_FALSE(insertEnabled());
    EXPECT_EQ(Net().GetRecordCount(), CPlaneNetwork::kKnownSlots);
    EXPECT_FALSE(doc.IsModified()) << "the network is a file of its own";

    ASSERT_GT(Net().Save(path.c_str()), 0);
    // A second network reads the file, so the checks rest on what was saved and not on what the
    // first one still has in memory.
    CPlaneNetwork reread;
    ASSERT_GE(reread.Load(path.c_str()), 0);
    EXPECT_STREQ(known(reread, 0).Name, "K0");
    EXPECT_EQ(double{known(reread, 0).Z}, 3.0);
    const int last = CPlaneNetwork::kKnownSlots - 1;
    EXPECT_STREQ(known(reread, last).Name, "K1");
    EXPECT_EQ(double{known(reread, last).X}, 100.5);
}

TEST_F(SurveyPageTest, PagesTakeANetworkInAnyState) {
    MessageRecorder messages;
    const int pages[] = {DK_NET_STATIONS,          DK_NET_AZIMUTHS,        DK_NET_POINT_RESULTS,
                         DK_NET_DIRECTION_RESULTS, DK_NET_AZIMUTH_RESULTS, DK_NET_DISTANCE_RESULTS,
                         DK_NET_POINT_ERRORS,      DK_NET_DISTANCE_PAIRS,  DK_NET_TRIG_HEIGHTS,
                         DK_TRAVERSE_CLOSURE,      DK_TRIANGLE_CLOSURE,    DK_AZIMUTH_CLOSURE};
    // Empty: the headers alone, and the blank row of the azimuths.
    for (const int page : pages) {
        Show(page);
        // The fixed rows are asked for instead of assumed to be one, because the page of point
        // errors has two.
        EXPECT_EQ(Grid().GetRowCount(), Grid().GetFixedRowCount() + (page == DK_NET_AZIMUTHS ? 1 : 0)) << page;
    }
    // Values that are not finite, typed and adjusted.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Net().AddRecord(Known("A", 0.0, 0.0), -1);
    Net().AddRecord(Known("B", inf, nan), -1);
    // The values mix NaN, both infinities and magnitudes near the ends of the range of double, so
    // sums and squares overflow or vanish too.
    Station("A", {Obs("B", nan, inf, nan, inf), Obs("P", inf, 1e300, -inf, nan)});
    Station("P", {Obs("A", 1e308, nan), Obs("B", -inf, 1e-300)});
    Net().SetCurrentStation(1);
    for (int type = 0; type <= 5; ++type) {
        Net().Settings().observationType = type;
        Net().Settings().traverseLimit = inf;
        Net().Settings().azimuthCoefficient = nan;
        // The results of these calls are deliberately not checked, and Adjust runs even if the
        // preparation fails: the pages have to cope with whatever state that leaves.
        Net().PrepareAdjustment();
        Net().PlaneEngine().Adjust();
        Net().HeightEngine().Adjust();
        for (const int page : pages) {
            Show(page);
            EXPECT_GE(Grid().GetRowCount(), Grid().GetFixedRowCount()) << page;
        }
    }
}

} // namespace
