// Every input page filled from the model and each of its rows written back unchanged leaves every
// record as it was: the writers read exactly what the fillers show. The routes hold values that are
// exact in the shown formats and zero where a page shows nothing.

#include "tests/views/page_fixture.h"
#include "views/cell_input.h"

#include "model/records.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ondrava::test {
namespace {

// A record image and the doubles in it that are recomputed rather than typed (positions,
// azimuths, chainages derived from the alignment): those compare within 1e-9.
struct Image {
    std::string bytes;
    std::vector<std::size_t> computed;
};

// Copies the eight bytes out instead of casting the pointer, because the offsets in use, such as
// 28 and 52, are not multiples of eight. Nothing checks the range: offset plus eight must stay
// within the image.
double DoubleAt(const std::string& bytes, std::size_t offset) {
    double value = 0.0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// One record list to compare before and after. The kind and sub select it just as they do in
// GetRecordCount, and computed holds byte offsets into each record's image. With computed left
// empty, the whole image must match bit for bit.
struct Watched {
    RouteKind kind;
    int sub = -1;
    std::vector<std::size_t> computed = {};
};

// One page and the state it is tested on. build runs before the page is shown; watched and
// documentLists say what must survive. A case whose data lives in the document leaves watched
// empty and relies on documentLists alone.
struct RoundTripCase {
    const char* name;
    int page;
    std::function<void(COndravaPcDoc&, CRoute&)> build;
    std::vector<Watched> watched;
    // Lists the document keeps for the page, as bytes.
    std::function<std::string(COndravaPcDoc&)> documentLists = nullptr;
};

// GoogleTest prints the parameter through this operator, so a failure shows the case name rather
// than a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& out, const RoundTripCase& c) {
    return out << c.name;
}

// Returns one image per record, in index order, so two calls can be compared position by position.
std::vector<std::string> Records(const CRoute& route, const Watched& w) {
    std::vector<std::string> images;
    const int size = RouteRecordSize(w.kind);
    for (int i = 0, n = route.GetRecordCount(w.kind, w.sub); i < n; ++i) {
        // Starts zero-filled, so any byte that the call below does not write is the same in both
        // snapshots.
        std::string image(static_cast<std::size_t>(size), '\0');
        route.GetPlainRecord(w.kind, image.data(), image.size(), i, w.sub);
        images.push_back(image);
    }
    return images;
}

// Takes the elements' memory as it stands, so it suits only plain values without pointers or
// padding. The length follows the element count, so a lost or added entry also changes the result.
template <typename T> std::string BytesOf(const std::vector<T>& list) {
    return std::string(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(T));
}

std::string PointFileBytes(const CPointFile& file) {
    std::string bytes;
    for (int i = 0; i < file.GetRecordCount(); ++i) {
        // Declared inside the loop, so each record starts from zeroed members and nothing carries
        // over from the previous point.
        COORDINATE point{};
        file.GetRecord(&point, i);
        bytes.append(reinterpret_cast<const char*>(&point), sizeof point);
    }
    return bytes;
}

// ---- What the round trip adds to the shared fixture's routes ----

// The fixture's tunnel with its lists, and a right arc over the larger side of its chord: its angle
// is stored negative and shown as "-1".
void AddTunnelWithLargerArc(CRoute& route) {
    AddTunnel(route);
    AddTunnelLists(route);
    // Filed under sub-index 0, the one the template item cases watch, so the larger arc is among
    // the records compared.
    route.AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{2.0, 3.0, 5.0, -1.0}, 0);
}

// The fixture's structures and a cone, whose cells mean other things.
void AddConstructsWithCone(CRoute& route) {
    AddConstructs(route);
    route.AddRecord(RK_CONSTRUCTS, CONSTRUCT{7, 0, 250.0, 90.0, 3.0f, 4.0f, 5.0f, 6.0f, 8.0f, 12.0f});
}

// Serves both the widening and the crossfall case. Each of them also watches the plates added
// here, so a row written back into a plate by mistake would show up. The widths and slopes, such
// as 4.25 and -2.5, are exact in binary and survive the trip through text.
void AddChangePoints(CRoute& route) {
    AddPlates(route);
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(100.0, 0, 1, 4.25f));
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(100.0, 2, 1, 4.5f));
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(250.0, 1, 0, 1.0f));
    route.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(100.0, 0, 0, -2.5f));
    route.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(300.0, 2, 1, 3.0f));
    route.SortWidePlusPoints();
    route.SortSuperElePoints();
}

// ROAD_ELEMENT: N, E, Z, chainage and azimuth follow from the start; JD_POINT: chainage.
const std::vector<std::size_t> kElementComputed = {28, 36, 44, 56, 64, 72};
// The offset counts bytes from the start of the record image, so 52 covers bytes 52 to 59. A
// change to the record's layout must be followed here, or the tolerance falls on the wrong field.
const std::vector<std::size_t> kJdComputed = {52};

void StartElementAt(COndravaPcDoc& doc, double n, double e) {
    doc.m_startElement = COORDINATE{};
    doc.m_startElement.X = n;
    doc.m_startElement.Y = e;
    doc.m_dStartChainage = 0.0;
    doc.m_nStartIndex = 0;
}

std::vector<RoundTripCase> Cases() {
    return {
        {"control points",
         DK_CONTROL_POINTS,
         [](COndravaPcDoc& doc, CRoute&) { AddControlPoints(doc); },
         {},
         [](COndravaPcDoc& doc) {
             // The points are copied into the string, so the reference does not change when the
             // set is written later.
             std::string bytes;
             for (int i = 0; i < doc.m_controlPointSet.GetPointCount(); ++i)
                 bytes.append(reinterpret_cast<const char*>(doc.m_controlPointSet.GetPoint(i)),
                              sizeof(COORDINATE));
             return bytes;
         }},
        {"levelling known points",
         DK_LEVEL_KNOWN_POINTS,
         [](COndravaPcDoc& doc, CRoute&) {
             doc.m_levelNet.AddRecord(Point("BM1", 10.5, 20.25, 101.125, "A"), -1);
             doc.m_levelNet.AddRecord(Point("BM2", 0, 0, 99.5), -1);
         },
         {},
         [](COndravaPcDoc& doc) { return PointFileBytes(doc.m_levelNet); }},
        {"control known points",
         DK_NET_KNOWN_POINTS,
         [](COndravaPcDoc& doc, CRoute&) {
             doc.m_planeNet.AddRecord(Point("K1", 1000.5, 2000.25, 0), -1);
             doc.m_planeNet.AddRecord(Point("K2", 1100.5, 2000.25, 0), -1);
         },
         {},
         [](COndravaPcDoc& doc) { return PointFileBytes(doc.m_planeNet); }},
        {"broken chains",
         DK_BREAK_CHAINS,
         [](COndravaPcDoc&, CRoute& r) { AddBreakChains(r); },
         {{RK_BREAK_PILES}}},
        {"intersection points",
         DK_JD_LINE,
         [](COndravaPcDoc&, CRoute& r) {
             // This case watches the elements as well as the intersection points. If a write-back
             // derives the elements anew, the listed fields must land within the tolerance and all
             // other bytes must be identical.
             r.alignmentMethod = 0;
             AddJdLine(r);
         },
         {{RK_JDS, -1, kJdComputed}, {RK_SECTIONS, -1, kElementComputed}}},
        {"elements, lengths typed",
         DK_ELEMENT_LINE,
         [](COndravaPcDoc& doc, CRoute& r) {
             AddElementLine(r);
             StartElementAt(doc, 1000.0, 500.0);
             // The value 1 here and 0 in the next case run the same element line through both ways
             // of typing an element.
             doc.m_bElementPageOption = 1;
         },
         {{RK_SECTIONS, -1, kElementComputed}}},
        {"elements, end stations typed, one in a repeated zone",
         DK_ELEMENT_LINE,
         [](COndravaPcDoc& doc, CRoute& r) {
             // The station runs to 150 and then continues from 100, so a number such as 120 names
             // two places on the route. An end station read back from its text must still find the
             // right one.
             r.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{150.0, 100.0});
             AddElementLine(r);
             StartElementAt(doc, 1000.0, 500.0);
             doc.m_bElementPageOption = 0;
         },
         {{RK_SECTIONS, -1, kElementComputed}}},
        {"grade points",
         DK_PROFILE,
         [](COndravaPcDoc&, CRoute& r) {
             r.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{0.0, 100.0, 0.0});
             r.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{500.0, 110.0, 3000.0});
             r.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{1000.0, 105.0, 0.0});
         },
         {{RK_PROFILE_DATAS}}},
        {"plates, left",
         DK_TRANSECT,
         [](COndravaPcDoc& doc, CRoute& r) {
             AddPlates(r);
             doc.m_nSide = 1;
         },
         {{RK_TRANSECTS}}},
        {"plates, right",
         DK_TRANSECT,
         [](COndravaPcDoc& doc, CRoute& r) {
             AddPlates(r);
             doc.m_nSide = 2;
         },
         {{RK_TRANSECTS}}},
        {"widening",
         DK_PLATE_WIDTH,
         [](COndravaPcDoc&, CRoute& r) { AddChangePoints(r); },
         {{RK_WIDE_PLUS_POINTS}, {RK_TRANSECTS}}},
        {"crossfall",
         DK_PLATE_SLOPE,
         [](COndravaPcDoc&, CRoute& r) { AddChangePoints(r); },
         {{RK_SUPER_ELE_POINTS}, {RK_TRANSECTS}}},
        {"tunnel template items, left",
         DK_TUNNEL_EXCAVATION,
         [](COndravaPcDoc& doc, CRoute& r) {
             AddTunnelWithLargerArc(r);
             // Must agree with the sub-index watched below, here 0.
             doc.m_nCurrentRecord = 0;
             doc.m_nSide = 1;
         },
         {{RK_MODEL_ITEMS, 0}}},
        {"tunnel template items, right",
         DK_TUNNEL_EXCAVATION,
         [](COndravaPcDoc& doc, CRoute& r) {
             AddTunnelWithLargerArc(r);
             doc.m_nCurrentRecord = 0;
             doc.m_nSide = 2;
         },
         {{RK_MODEL_ITEMS, 0}}},
        {"tunnel feature points",
         DK_TUNNEL_POINTS,
         [](COndravaPcDoc&, CRoute& r) { AddTunnelWithLargerArc(r); },
         {{RK_TUNNEL_POINTS, 0}}},
        {"tunnel section designs",
         DK_TUNNEL_TEMPLATES_FIXED,
         [](COndravaPcDoc&, CRoute& r) { AddTunnelWithLargerArc(r); },
         {{RK_TUNNEL_SECTIONS, 0}}},
        {"tunnel template changes",
         DK_TUNNEL_TEMPLATES,
         [](COndravaPcDoc&, CRoute& r) { AddTunnelWithLargerArc(r); },
         {{RK_TUNNEL_MILES, 0}}},
        {"tunnel centre-line offsets",
         DK_TUNNEL_OFFSET,
         [](COndravaPcDoc&, CRoute& r) { AddTunnelWithLargerArc(r); },
         {{RK_TUNNEL_OFFSETS, 0}}},
        {"side-slope assignments",
         DK_SLOPE_PARAMS,
         [](COndravaPcDoc& doc, CRoute& r) {
             AddSideSlopes(r);
             doc.m_nSide = 1;
         },
         {{RK_SLOPE_DATAS, 1}}},
        {"fill template steps",
         DK_SLOPE_TEMPLATE,
         [](COndravaPcDoc& doc, CRoute& r) {
             AddSideSlopes(r);
             // The current record picks the template shown, and the watched sub-index must be the
             // same number: 0 here, 1 in the next case. If they differed, the test would compare a
             // template the page never wrote and pass without testing anything.
             doc.m_nCurrentRecord = 0;
         },
         {{RK_SLOPE_FACTORS, 0}}},
        {"cut template steps",
         DK_SLOPE_TEMPLATE,
         [](COndravaPcDoc& doc, CRoute& r) {
             AddSideSlopes(r);
             doc.m_nCurrentRecord = 1;
         },
         {{RK_SLOPE_FACTORS, 1}}},
        {"pier layout",
         DK_PIER_LAYOUT,
         [](COndravaPcDoc&, CRoute& r) { AddBridge(r); },
         {{RK_BRIDGE_ITEMS, 0}}},
        {"pier template",
         DK_PIER_TEMPLATES,
         [](COndravaPcDoc& doc, CRoute& r) {
             AddBridge(r);
             doc.m_nCurrentRecord = 0;
         },
         {{RK_BRIDGE_AXES, 0}}},
        {"structures", DK_CONSTRUCTS, [](COndravaPcDoc&, CRoute& r) { AddConstructsWithCone(r); }, {{RK_CONSTRUCTS}}},
        {"section query",
         DK_SECTION_QUERY,
         [](COndravaPcDoc& doc, CRoute& r) {
             AddTunnelWithLargerArc(r);
             doc.m_sectionStations = {100.0, 250.5};
         },
         {},
         [](COndravaPcDoc& doc) { return BytesOf(doc.m_sectionStations); }},
    };
}

class RoundTrip : public PageTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, RowsWrittenBackUnchangedKeepTheRecords) {
    const RoundTripCase& c = GetParam();
    c.build(doc, *route);
    Show(c.page);
    // Stops here if the page did not open, since the rows below would otherwise be read as those
    // of another page.
    ASSERT_EQ(doc.m_nDataKind, c.page);
    // What the page shows after its own preparations (the sorts a fill makes) is the reference.
    std::vector<std::vector<std::string>> before;
    // Keeps the snapshots in the order of c.watched; the comparison below pairs them by index.
    for (const Watched& w : c.watched)
        before.push_back(Records(*route, w));
    const std::string listsBefore = c.documentLists ? c.documentLists(doc) : std::string();

    // The widening and crossfall pages have their first record in row 2, the others in row 1.
    const int firstRow = c.page == DK_PLATE_WIDTH || c.page == DK_PLATE_SLOPE ? 2 : 1;
    const int rows = Grid().GetRowCount();
    // The last row is the blank input row and is not written back. With four rows and firstRow 1,
    // rows 1 and 2 are written; with two rows the loop would write none and the test would pass on
    // nothing.
    ASSERT_GT(rows - 1, firstRow) << "the page shows no record";
    // What a page shows, typed again, is taken: no filler writes a text its cell refuses.
    for (int row = Grid().GetFixedRowCount(); row < rows; ++row)
        for (int col = Grid().GetFixedColumnCount(); col < Grid().GetColumnCount(); ++col)
            // The blank input row shows nothing to take.
            if (Grid().IsCellEditable(row, col) && Grid().GetItemData(row, 0) >= 0) {
                // An empty refusal means the text is accepted. The check runs before any row is
                // written, so it sees the texts exactly as the page filled them.
                EXPECT_EQ(CellTextRefusal(route, c.page, col, Grid().GetItemText(row, col)), QString())
                    << "row " << row << " col " << col << " [" << Grid().GetItemText(row, col).toStdString() << "]";
            }
    for (int row = firstRow; row < rows - 1; ++row) {
        // A record row carries a non-negative number in column 0; a negative one marks the blank
        // input row, which has no record to write to.
        ASSERT_GE(Grid().GetItemData(row, 0), 0) << "row " << row;
        // Records are compared only after the last row is written, so a row that disturbs another
        // row's record is caught too.
        view.WriteRowBack(row);
    }

    for (std::size_t k = 0; k < c.watched.size(); ++k) {
        const std::vector<std::string> after = Records(*route, c.watched[k]);
        // The loop below indexes both lists together, so a changed count has to end the test here.
        ASSERT_EQ(after.size(), before[k].size()) << "kind " << c.watched[k].kind;
        for (std::size_t i = 0; i < after.size(); ++i) {
            // Works on copies, because the computed fields are blanked in them before the byte
            // comparison.
            std::string a = after[i], b = before[k][i];
            for (std::size_t offset : c.watched[k].computed) {
                EXPECT_NEAR(DoubleAt(a, offset), DoubleAt(b, offset), 1e-9)
                    << "kind " << c.watched[k].kind << " record " << i << " at " << offset;
                // Clears the field in both copies once it has passed the tolerance. A chainage off
                // by 1e-12 would pass the check above but still fail the exact comparison below.
                std::memset(a.data() + offset, 0, sizeof(double));
                std::memset(b.data() + offset, 0, sizeof(double));
            }
            EXPECT_EQ(a, b) << "kind " << c.watched[k].kind << " record " << i;
        }
    }
    if (c.documentLists) {
        EXPECT_EQ(c.documentLists(doc), listsBefore);
    }
    // A row that is refused with a message also leaves its record unchanged, so the comparisons
    // alone would let it pass.
    EXPECT_TRUE(messages.Texts().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryInputPage, RoundTrip, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) {
                             std::string name;
                             // GoogleTest does not accept spaces or commas in test names, so
                             // "plates, left" becomes "platesleft". Case names must stay distinct
                             // after this stripping. The cast is needed because isalnum is
                             // undefined for negative char values.
                             for (const char* p = info.param.name; *p != '\0'; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

} // namespace
} // namespace ondrava::test
