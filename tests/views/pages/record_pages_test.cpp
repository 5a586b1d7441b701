// The record-file pages filled through the view's page dispatch from files written to disk and
// opened as the record view opens them: which file fits which page, the stations and positions the
// calculator's records give, the row limit, and the subgrade design page with its three header rows.

#include "drawing/graph_request.h"
#include "drawing/subgrade_section.h"
#include "files/record_file.h"
#include "platform/text_codec.h"
#include "tests/support/coordinate_record.h"
#include "tests/views/page_fixture.h"

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

namespace ondrava::test {
namespace {

class RecordPages : public PageTest {
protected:
    // Writes the records as a file of `kind` under `fileName` and opens it as the document's record
    // file.
    void Open(const char* fileName, int kind, const std::vector<COORDINATE>& records) {
        CPointFile file;
        file.SetKind(kind);
        for (const COORDINATE& record : records)
            file.AddRecord(record, -1);
        const std::string path = (folder.Path() / fileName).string();
        ASSERT_GT(file.Save(path.c_str(), -1), 0);
        ASSERT_EQ(file.CloseFile(), 1);
        ASSERT_GT(doc.m_recordFile.Load(path.c_str(), true), 0);
    }
    QString Text(int row, int col) { return Grid().GetItemText(row, col).trimmed(); }
    std::vector<QString> Column(int col) {
        std::vector<QString> texts;
        for (int row = Grid().GetFixedRowCount(); row < Grid().GetRowCount(); ++row)
            texts.push_back(Text(row, col));
        return texts;
    }
    int DataRows() { return Grid().GetRowCount() - Grid().GetFixedRowCount(); }
};

// A subgrade design file of one plate (mode 2) and two stations: any page finds four records.
std::vector<COORDINATE> FourRecords() {
    return {Record("", "0", 0, 1, 2), Record("路面", "K"), Record("5.5", "100", 1), Record("6.5", "100", 2)};
}

TEST_F(RecordPages, EachPageShowsOnlyTheFilesThatFitIt) {
    const struct {
        const char* name;
        int page;
        const char* fileName;
        int kind;
        int rows; // 0: the page stays empty
    } rows[] = {
        {"points", DK_REC_POINTS, "a.pt", DFK_POINTS_XYZ, 4},
        {"points, case-blind", DK_REC_POINTS, "A.PT", DFK_POINTS_CHAINAGE_OFFSET, 4},
        {"a station file on the point page", DK_REC_POINTS, "a.crd", DFK_POINTS_XYZ, 0},
        {"a .ptd on the point page", DK_REC_POINTS, "a.ptd", DFK_POINTS_XYZ, 0},
        {"stations", DK_REC_STATIONS, "s.crd", DFK_STATIONS, 4},
        {"stations with edges", DK_REC_STATIONS, "s.CRD", DFK_STATIONS_WITH_EDGES, 1},
        {"ten columns", DK_REC_STATIONS, "s.crd", DFK_STATIONS_TEN_COLUMNS, 2},
        {"a station kind without the page", DK_REC_STATIONS, "s.crd", DFK_STATIONS_PLAIN, 0},
        {"stations in a point file", DK_REC_STATIONS, "s.pt", DFK_STATIONS, 0},
        {"inverse by its kind", DK_REC_INVERSE, "i.dat", DFK_COORDINATE_INVERSE, 2},
        {"inverse of another kind", DK_REC_INVERSE, "i.ptd", DFK_SLOPE_INVERSE, 0},
        {"slopes", DK_REC_SLOPES, "p.Pts", DFK_SLOPE_INVERSE, 1},
        {"slopes in a tunnel file", DK_REC_SLOPES, "p.ptt", DFK_SLOPE_INVERSE, 0},
        {"tunnel", DK_REC_TUNNEL, "t.ptt", DFK_TUNNEL_INVERSE, 1},
        {"subgrade", DK_SUBGRADE, "d.LD", DFK_SUBGRADE_DESIGN, 2},
        {"subgrade in a station file", DK_SUBGRADE, "d.crd", DFK_SUBGRADE_DESIGN, 0},
    };
    for (const auto& row : rows) {
        Open(row.fileName, row.kind, FourRecords());
        Show(row.page);
        EXPECT_EQ(std::max(DataRows(), 0), row.rows) << row.name;
        if (row.rows == 0) {
            EXPECT_EQ(Grid().GetColumnCount(), 0) << row.name;
        }
    }
}

TEST_F(RecordPages, PointPageHeadersFollowTheKind) {
    const struct {
        int kind;
        const char* columns[5];
    } rows[] = {
        {DFK_POINTS_XYZ, {"点名", "坐标X(m)", "坐标Y(m)", "坐标Z(m)", "属性"}},
        {DFK_POINTS_CHAINAGE_OFFSET, {"点名", "实测桩号", "中偏(左-右+)", "点高程(m)", "属性"}},
        {DFK_POINTS_HEIGHT_DIFFERENCE,
         {"点名", "实测桩号", "中偏(左-右+)", "与中桩高差(m)", "与中桩高差(m)"}},
    };
    for (const auto& row : rows) {
        Open("p.pt", row.kind, {Record("P1", "路中", 10.5, -2.25, 3)});
        Show(DK_REC_POINTS);
        std::vector<QString> expected;
        for (const char* text : row.columns)
            expected.push_back(QString::fromUtf8(text));
        EXPECT_EQ(Row(0, 0), expected) << row.kind;
        EXPECT_EQ(Row(1, 0), (std::vector<QString>{"P1", " 10.5000", " -2.2500", "  3.0000", "路中"}))
            << row.kind;
    }
    EXPECT_EQ(ColumnWidths(Grid(), 0), (std::vector<int>{120, 120, 120, 80, 110}));
}

TEST_F(RecordPages, StationsAndSlopePositionsAsTheCalculatorWroteThem) {
    Open("s.crd", DFK_STATIONS,
         {Record("5.500", "K 45.25", 1, 2, 3), Record("12345.678", "K"), Record("-5.000", "K")});
    Show(DK_REC_STATIONS);
    EXPECT_EQ(Column(0), (std::vector<QString>{"K0+005.500", "K12+345.678", "-K0+005.000"}));
    EXPECT_EQ(Text(1, 4), QStringLiteral("45°15′00.0″"));
    EXPECT_EQ(Text(2, 4), QString()); // no azimuth after the prefix
    EXPECT_EQ(Text(0, 5), QStringLiteral("备注"));

    std::vector<COORDINATE> slopes;
    for (const char* code : {"1000000000", "0", "3", "-2"}) {
        slopes.push_back(Record("P", "", 100, 200, 10.5));
        slopes.push_back(Record("K0+010.000", "", -6, 10, 1.25));
        slopes.push_back(Record("T1", code, 0.1, 6.5, 9.75));
    }
    Open("p.pts", DFK_SLOPE_INVERSE, slopes);
    Show(DK_REC_SLOPES);
    EXPECT_EQ(Column(11), (std::vector<QString>{"水沟", "平台", "第 3级定高", "第 2级自由"}));
    // Fill or cut: the point's height less the stake's, 10.5 - 1.25.
    EXPECT_EQ(Text(1, 9), "9.250");
    EXPECT_EQ(Grid().GetItemData(4, 0), 9);
}

TEST_F(RecordPages, TunnelDeviationsStillAtTheSentinelAreEmpty) {
    Open("t.ptt", DFK_TUNNEL_INVERSE,
         {Record("A1", "开挖", 1, 2, 3), Record("K1+000.000", "", -1.5, 100, 0.3), Record("M1", "M2", 10, 20),
          Record("0.2", "1.5", 1e9, 1e9, 1e9), Record("A2", "开挖", 1, 2, 3),
          Record("K1+005.000", "", 1.5, 100, 0.3), Record("M1", "M2", 10, 20),
          Record("0", "1.5", 0.012, -0.034, 0.056)});
    Show(DK_REC_TUNNEL);
    ASSERT_EQ(DataRows(), 2);
    EXPECT_EQ(Row(1, 9),
              (std::vector<QString>{"", "", "", "开挖", "M1", "M2", "   0.300", "   0.200", "   1.500"}));
    EXPECT_EQ(Row(2, 9), (std::vector<QString>{"   0.056", "   0.012", "  -0.034", "开挖", "M1", "M2",
                                               "   0.300", "   0.000", "   1.500"}));
}

TEST_F(RecordPages, RowsStopAfterRowThousand) {
    std::vector<COORDINATE> points;
    for (int i = 0; i < 1200; ++i)
        points.push_back(Record(("P" + std::to_string(i)).c_str(), "", i, 0, 0));
    Open("many.pt", DFK_POINTS_XYZ, points);
    Show(DK_REC_POINTS);
    ASSERT_EQ(Grid().GetRowCount(), 1001);
    EXPECT_EQ(Text(1000, 0), "P999");
    EXPECT_EQ(Grid().GetItemData(1000, 0), 999);
}

TEST_F(RecordPages, SubgradeDesignPage) {
    // Marker type 5, offset 2.5, three plates, mode 1; the third plate's group (2 + 4) is outside
    // the three; two whole stations and a short third.
    Open("d.ld", DFK_SUBGRADE_DESIGN,
         {Record("", "5", 2.5, 3, 1), Record("土路肩", "K", 0.75, -4, 0.2),
          Record("右行车道", "K", 3.75, -2, 0.5), Record("右路肩", "K 4", 0.75, -4, 0.25),
          Record("12345.678", "105.25", 0.75, -4, -0.03), Record(""), Record(""),
          Record("12365.678", "105.5", 0.5, -4, -0.03), Record("", "", 3.5, -2, 0), Record(""),
          Record("12385.678", "105.75")});
    doc.m_nCurrentRecord = -1;
    Show(DK_SUBGRADE);
    EXPECT_EQ(doc.m_nCurrentRecord, 5);
    EXPECT_EQ(doc.m_dSectionStation, 2.5);
    ASSERT_EQ(Grid().GetFixedRowCount(), 3);
    ASSERT_EQ(Grid().GetColumnCount(), 11);
    ASSERT_EQ(DataRows(), 2);
    EXPECT_EQ(Row(0, 0), (std::vector<QString>{"桩号(m)", "设计高程", "土路肩", "", "", "右行车道", "", "",
                                               "", "", ""}));
    EXPECT_EQ(Row(1, 2), (std::vector<QString>{"距中线(m)", "板块坡度(%)", "设计高程", "距中线(m)",
                                               "板块坡度(%)", "设计高程", "", "", ""}));
    EXPECT_EQ(Row(2, 0), (std::vector<QString>{"标准横断面", "", "   0.750", "  -4.000", "层厚 0.200",
                                               "   3.750", "  -2.000", "层厚 0.500", "", "", ""}));
    EXPECT_EQ(Row(3, 0), (std::vector<QString>{"K12+345.678", "   105.250", "   0.750", "  -4.000",
                                               " 105.220", "   0.000", "   0.000", " 105.250", "", "", ""}));
    EXPECT_EQ(Row(4, 0), (std::vector<QString>{"K12+365.678", "   105.500", "   0.500", "  -4.000",
                                               " 105.470", "   3.500", "  -2.000", " 105.500", "", "", ""}));
    // Each row knows its first record: a deleted row takes its three records.
    EXPECT_EQ(Grid().GetItemData(3, 0), 4);
    EXPECT_EQ(Grid().GetItemData(4, 0), 7);

    // A header that names more plates than the file defines: no page, the document left alone.
    Open("e.ld", DFK_SUBGRADE_DESIGN, {Record("", "4", 1, 5, 1), Record("a", "K")});
    doc.m_nCurrentRecord = -1;
    Show(DK_SUBGRADE);
    EXPECT_EQ(Grid().GetColumnCount(), 0);
    EXPECT_EQ(doc.m_nCurrentRecord, -1);
}

// The page and the drawing show each plate of a station in the same place: two left plates and three
// right ones of different widths, each with its own slope; the plate the page puts at a distance d from
// the centre line is drawn from d less its width to d, on its side, with its slope's label over it.
TEST_F(RecordPages, SubgradePageAndDrawingPutEveryPlateInTheSamePlace) {
    const struct {
        const char* name;
        double width, slope;
        const char* label; // as the drawing labels the slope
    } plates[] = {
        {"左行车道", 3.5, 2, "+2.00%"},   {"左硬路肩", 2.5, 3, "+3.00%"},   {"右行车道", 3.75, -2, "-2.00%"},
        {"右硬路肩", 0.75, -3, "-3.00%"}, {"右土路肩", 0.5, -4, "-4.00%"},
    };
    std::vector<COORDINATE> records{Record("", "0", 0, std::size(plates), 0)};
    for (const auto& plate : plates)
        records.push_back(Record(plate.name, "K", plate.width, plate.slope, 0));
    for (const auto& plate : plates)
        records.push_back(&plate == plates ? Record("100", "50", plate.width, plate.slope, 0)
                                           : Record("", "", plate.width, plate.slope, 0));
    Open("asymmetric.ld", DFK_SUBGRADE_DESIGN, records);
    Show(DK_SUBGRADE);
    ASSERT_EQ(DataRows(), 1);

    GraphSnapshot snapshot;
    snapshot.mode = DM_SUBGRADE;
    ASSERT_TRUE(CopyRecordFile(doc.m_recordFile, &snapshot.records));
    CGraphData drawing;
    GraphBuild build{snapshot, drawing};
    ASSERT_EQ(DrawSubgradeSections(build), 0);

    for (std::size_t i = 0; i < std::size(plates); ++i) {
        const auto& plate = plates[i];
        SCOPED_TRACE(plate.name);
        const int col = 2 + 3 * static_cast<int>(i);
        ASSERT_EQ(Text(0, col), QString::fromUtf8(plate.name));
        ASSERT_EQ(Text(1, col), QStringLiteral("距中线(m)"));
        const double fromCentre = Text(3, col).toDouble();
        const bool right = i >= 2;
        const double outer = right ? fromCentre : -fromCentre;
        const double inner = right ? fromCentre - plate.width : -fromCentre + plate.width;
        const double low = std::min(inner, outer), high = std::max(inner, outer);
        // Its top line (layer 8, not a vertical step) and its label (layer 3).
        int tops = 0;
        for (const auto& line : drawing.lines)
            if (line->layer == 8 && line->x1 != line->x2 && std::fabs(line->x1 - low) < 1e-9 &&
                std::fabs(line->x2 - high) < 1e-9)
                ++tops;
        EXPECT_EQ(tops, 1) << "no top line from " << low << " to " << high;
        int labels = 0;
        for (const auto& text : drawing.texts)
            if (text->layer == 3 && text->text == plate.label && text->x > low && text->x < high) ++labels;
        EXPECT_EQ(labels, 1) << "no label " << plate.label << " between " << low << " and " << high;
    }
}

} // namespace
} // namespace ondrava::test
