// The measured-section pages of the grid, filled through the view's page dispatch: the list of cross
// sections with its average-end-area volumes worked out by hand, the list of tunnel sections, the
// points of one tunnel section and of one cross section, which file fits which page, and the
// earthwork-volume table appended to the grid.

#include "tests/views/page_fixture.h"

#include "files/section_file.h"
#include "platform/text_codec.h"
#include "views/pages/measured_section_pages.h"
#include "views/section_page_rows.h"

#include <QColor>

#include <cstdlib>
#include <string>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// GreyCells compares with this colour exactly, so a different shade on the page counts as not
// grey.
const QColor kGrey(200, 200, 200);

// Gives the file a path (an empty file written there), keeping the sections it holds.
void Bind(CPointFile& file, const std::filesystem::path& path) {
    ASSERT_GT(file.Save(path.c_str(), -1), 0);
    ASSERT_EQ(file.CloseFile(), 1);
}

// The station text is passed separately and not worked out from the chainage, so the two must
// agree by hand. The section gets no points, which is enough for the area list.
MEASURED_SECTION Cross(double chainage, const char* text, double cut, double fill) {
    MEASURED_SECTION section;
    section.chainage = chainage;
    SetName(section.chainageText, text);
    section.cutArea = cut;
    section.fillArea = fill;
    return section;
}

class SectionPages : public PageTest {
protected:
    // The family of the measured-section pages, whose earthwork table follows the page it is on.
    ondrava::MeasuredSectionPages& EarthworkTable() {
        return static_cast<ondrava::MeasuredSectionPages&>(*view.Page(DK_CROSS_SECTIONS));
    }
    // Column 0 is included, so the result has as many entries as the grid has columns and changes
    // length when the grid is widened.
    std::vector<bool> GreyCells(int row) {
        std::vector<bool> grey;
        for (int col = 0; col < Grid().GetColumnCount(); ++col) grey.push_back(Grid().GetItemBkColour(row, col) == kGrey);
        return grey;
    }
    // Reads column 0 from row 1 on, leaving out the heading. The values tell which record a row
    // shows, with negative ones for rows that are not records.
    std::vector<long long> ItemData() {
        std::vector<long long> data;
        for (int row = 1; row < Grid().GetRowCount(); ++row) data.push_back(Grid().GetItemData(row, 0));
        return data;
    }
    // Cross sections at 100 (cut 10, fill 2), 120 (14, 0) and 150 (6, 4) in a file named `name`.
    void ThreeCrossSections(const char* name = "field.SD") {
        // The sections are added out of order on purpose; the tests expect them by rising
        // chainage, with 100 in the first row.
        doc.m_sectionFile.AddSection(Cross(150.0, "K0+150.000", 6.0, 4.0));
        doc.m_sectionFile.AddSection(Cross(100.0, "K0+100.000", 10.0, 2.0));
        doc.m_sectionFile.AddSection(Cross(120.0, "K0+120.000", 14.0, 0.0));
        Bind(doc.m_sectionFile, folder.Path() / name);
    }
};

TEST_F(SectionPages, CrossSectionsGiveTheirVolumesByTheAverageEndAreaMethod) {
    ThreeCrossSections();
    Show(DK_CROSS_SECTIONS);
    // A heading, three sections and the total.
    ASSERT_EQ(Grid().GetRowCount(), 5);
    EXPECT_EQ(Row(0, 0), (std::vector<QString>{"断面桩号", "挖方断面面积", "填方断面面积", "断面间距", "挖方量", "填方量"}));
    // Spacings 20 and 30; cut (10 + 14) × 20 / 2 and (14 + 6) × 30 / 2; fill (2 + 0) × 20 / 2 and
    // (0 + 4) × 30 / 2.
    EXPECT_EQ(Row(1, 0), (std::vector<QString>{"K0+100.000", "  10.000", "   2.000", "", "", ""}));
    EXPECT_EQ(Row(2, 0), (std::vector<QString>{"K0+120.000", "  14.000", "   0.000", "20.000", "240.000", " 20.000"}));
    EXPECT_EQ(Row(3, 0), (std::vector<QString>{"K0+150.000", "   6.000", "   4.000", "30.000", "300.000", " 60.000"}));
    // The total sums spacings and volumes: 20 + 30 = 50, 240 + 300 = 540 and 20 + 60 = 80. The
    // areas are not summed, so their cells stay empty.
    EXPECT_EQ(Row(4, 0), (std::vector<QString>{"合计", "", "", "50.000", " 540.000", "  80.000"}));
    // The first section has none before it, so it has no spacing or volumes and nothing grey. From
    // the second row on the three computed cells are grey, and in the total row all six.
    EXPECT_EQ(GreyCells(1), (std::vector<bool>{false, false, false, false, false, false}));
    EXPECT_EQ(GreyCells(2), (std::vector<bool>{false, false, false, true, true, true}));
    EXPECT_EQ(GreyCells(4), std::vector<bool>(6, true));
    // The item data follow the chainage order, not the order of adding. The total row has -1
    // because no section stands behind it.
    EXPECT_EQ(ItemData(), (std::vector<long long>{0, 1, 2, -1}));
    // The cut volume is derived from the areas and the spacing, so it can't be typed over.
    EXPECT_TRUE(Grid().GetItemState(2, 4) & GridState::kReadOnly);
}

TEST_F(SectionPages, APageShowsOnlyAFileWithItsExtension) {
    // The names test the whole extension: case doesn't matter, "asd" ends in the right letters but
    // has no dot, and "b.sdx" merely begins with them.
    const struct {
        const char* name;
        int page;
        const char* file; // nullptr: no file opened
        bool shown;
    } cases[] = {
        {"cross sections, .sd", DK_CROSS_SECTIONS, "a.sd", true},
        {"cross sections, upper case", DK_CROSS_SECTIONS, "a.Sd", true},
        {"cross sections, a tunnel file's name", DK_CROSS_SECTIONS, "a.td", false},
        {"cross sections, no dot", DK_CROSS_SECTIONS, "asd", false},
        {"cross sections, never opened", DK_CROSS_SECTIONS, nullptr, false},
        {"one cross section, .SD", DK_SECTION_MEASURED, "b.SD", true},
        {"one cross section, .sdx", DK_SECTION_MEASURED, "b.sdx", false},
        {"tunnel sections, .TD", DK_TUNNEL_SECTIONS, "c.TD", true},
        {"tunnel sections, .sd", DK_TUNNEL_SECTIONS, "c.sd", false},
        {"one tunnel section, .td", DK_TUNNEL_MEASURED, "d.td", true},
        {"one tunnel section, .pt", DK_TUNNEL_MEASURED, "d.pt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are emptied and lose their paths before each case. Otherwise the case without
        // a file would still find the name bound by the one before it.
        doc.m_sectionFile.Close();
        doc.m_sectionFile.ClearSections();
        doc.m_tunnelSectionFile.Close();
        doc.m_tunnelSectionFile.ClearSections();
        // Both files hold a section in every case, so an empty grid can be due to the file name
        // alone and not to missing data.
        doc.m_sectionFile.AddSection(Cross(100.0, "K0+100.000", 1.0, 1.0));
        TUNNEL_MEASURED_SECTION tunnel;
        tunnel.chainage = 100.0;
        doc.m_tunnelSectionFile.AddSection(tunnel);
        doc.m_nCurrentRecord = 0;
        const bool tunnelPage = c.page == DK_TUNNEL_SECTIONS || c.page == DK_TUNNEL_MEASURED;
        if (c.file != nullptr) {
            // Just the file that belongs to the page is given a path. The cast gives both branches
            // of the conditional the common base type that Bind takes.
            CPointFile& file = tunnelPage ? static_cast<CPointFile&>(doc.m_tunnelSectionFile) : doc.m_sectionFile;
            Bind(file, folder.Path() / c.file);
        }
        Show(c.page);
        // One row or none means that at most a heading is there; a shown page has at least one row
        // below it.
        EXPECT_EQ(Grid().GetRowCount() > 1, c.shown);
    }
}

TEST_F(SectionPages, TunnelSectionsShowMagnitudesUnderBreakNegativeAndUnfoundMaximaAsZero) {
    TUNNEL_MEASURED_SECTION first;
    first.chainage = 150.0;
    SetName(first.chainageText, "K0+150.000");
    first.designArea = 50.1234;
    first.measuredArea = -48.5; // wound the other way
    first.overBreakArea = 1.5;
    // Over-break is stored negative and shown as a magnitude, so -0.25 reads 0.250. Under-break is
    // stored positive and shown negative, so 0.2 reads -0.200.
    first.maxOverBreak = -0.25;
    first.meanOverBreak = -0.125;
    first.underBreakArea = 0.75;
    first.maxUnderBreak = 0.2;
    first.meanUnderBreak = 0.1;
    first.layerThickness = 0.35;
    TUNNEL_MEASURED_SECTION unfound;
    unfound.chainage = 160.0;
    SetName(unfound.chainageText, "K0+160.000");
    // -1e9 and 1e9 are the marks for a maximum that was not found. The list shows them as 0.000
    // and not as huge numbers.
    unfound.maxOverBreak = -1e9;
    unfound.maxUnderBreak = 1e9;
    // A negative zero printed as it is would read "-0.000"; the row must show 0.000 without a
    // sign.
    unfound.meanUnderBreak = -0.0;
    doc.m_tunnelSectionFile.AddSection(first);
    doc.m_tunnelSectionFile.AddSection(unfound);
    Bind(doc.m_tunnelSectionFile, folder.Path() / "t.td");
    Show(DK_TUNNEL_SECTIONS);
    ASSERT_EQ(Grid().GetRowCount(), 3);
    EXPECT_EQ(Row(0, 0), (std::vector<QString>{"断面名称", "设计断面面积", "实测断面面积", "超挖面积", "最大超挖",
                                                "平均超挖", "欠挖面积", "最大欠挖", "平均欠挖", "结构层厚"}));
    EXPECT_EQ(ColumnWidths(Grid(), 0), (std::vector<int>{100, 120, 120, 100, 90, 90, 90, 90, 90, 90}));
    EXPECT_EQ(Row(1, 0), (std::vector<QString>{"K0+150.000", "50.123", "48.500", "1.500", "0.250", "0.125", "0.750",
                                                "-0.200", "-0.100", "0.350"}));
    EXPECT_EQ(Row(2, 0), (std::vector<QString>{"K0+160.000", "0.000", "0.000", "0.000", "0.000", "0.000", "0.000",
                                                "0.000", "0.000", "0.000"}));
    EXPECT_EQ(ItemData(), (std::vector<long long>{0, 1}));
}

TEST_F(SectionPages, OneTunnelSectionShowsItsLayerAndPointsWithUnfoundDeviationsEmpty) {
    // This section takes index 0, so the test shows that the page follows m_nCurrentRecord and
    // doesn't simply take the first one.
    TUNNEL_MEASURED_SECTION other;
    other.chainage = 120.0;
    TUNNEL_MEASURED_SECTION section;
    section.chainage = 150.0;
    SetName(section.chainageText, "K0+150.000");
    section.layer = TL_PRIMARY_SUPPORT;
    section.layerThickness = 0.25;
    SetName(section.startTemplate, "KW");
    SetName(section.endTemplate, "CZ");
    section.designLineOffset = 1.5;
    section.archHeight = 2.25;
    TUNNEL_MEASURED_POINT found;
    SetName(found.name, "P1");
    found.sectionHeight = 6.5;
    found.sectionOffset = -4.25;
    found.X = 1000.125;
    found.Y = 500.5;
    found.Z = 106.75;
    found.offset = -2.75;
    found.chainageDifference = 0.05;
    found.radialBreak = -0.1; // outside: over-break, shown positive
    found.horizontalBreak = 0.05;
    found.verticalBreak = -0.2;
    TUNNEL_MEASURED_POINT unfound = found;
    SetName(unfound.name, "P2");
    // The copy differs from the first point in its name and in these marks. Both signs of 1e9 must
    // give an empty cell here, unlike the section list, which shows zero.
    unfound.radialBreak = unfound.horizontalBreak = 1e9;
    unfound.verticalBreak = -1e9;
    section.points = {found, unfound};
    doc.m_tunnelSectionFile.AddSection(other);
    doc.m_tunnelSectionFile.AddSection(section);
    Bind(doc.m_tunnelSectionFile, folder.Path() / "t.td");
    doc.m_nCurrentRecord = 1;
    Show(DK_TUNNEL_MEASURED);
    // The heading, one row about the section itself, and two points.
    ASSERT_EQ(Grid().GetRowCount(), 4);
    EXPECT_EQ(Row(0, 0), (std::vector<QString>{"点名", "隧道x", "隧道y", "坐标X", "坐标Y", "坐标Z", "偏距", "桩号差",
                                                "径向(超+欠-)", "水平(左-右+)", "垂直(下-上+)"}));
    EXPECT_EQ(Row(1, 0), (std::vector<QString>{"初支(+0.250)", "断面桩号", "K0+150.000", "开始模板名", "KW",
                                                "结束模板名", "CZ", "隧中偏移", "   1.500", "拱高", "   2.250"}));
    EXPECT_EQ(GreyCells(1), std::vector<bool>(11, true));
    // Of the three deviations the radial one changes sign for display, -0.1 to 0.100; the
    // horizontal 0.05 and the vertical -0.2 are shown as stored.
    EXPECT_EQ(Row(2, 0), (std::vector<QString>{"P1", "   6.500", "  -4.250", "1000.125", " 500.500", " 106.750",
                                                "  -2.750", "0.050", "   0.100", "   0.050", "  -0.200"}));
    EXPECT_EQ(Row(3, 8), (std::vector<QString>{"", "", ""}));
    // The section's own row has -1, so the point in grid row r has index r - 2.
    EXPECT_EQ(ItemData(), (std::vector<long long>{-1, 0, 1}));

    // The thickness is added in brackets with its sign, and left out when it is zero, a negative
    // zero included. An unknown layer number such as 255 gets the excavation text.
    const struct {
        int layer;
        double thickness;
        const char* text;
    } layers[] = {
        {TL_EXCAVATION, -0.1, "开挖(-0.100)"}, {TL_SECONDARY_LINING, 0.0, "二衬"},
        {255, 0.5, "开挖(+0.500)"},           {TL_PRIMARY_SUPPORT, -0.0, "初支"},
    };
    // The function returns GBK text, so it is converted before it is compared with the UTF-8
    // literal. The text is also streamed, to name the entry that failed.
    for (const auto& l : layers) EXPECT_EQ(GbkToUtf8(TunnelLayerText(l.layer, l.thickness)), l.text) << l.text;
}

TEST_F(SectionPages, OneCrossSectionShowsItsPointsInOrderOfOffset) {
    MEASURED_SECTION section = Cross(100.0, "K0+100.000", 0.0, 0.0);
    section.centerGroundElevation = 100.5;
    auto point = [](const char* name, double offset, double z, double design) {
        MEASURED_POINT p;
        SetName(p.name, name);
        p.offset = offset;
        p.Z = z;
        p.X = 2000.25;
        p.Y = 3000.75;
        p.chainageDifference = -0.5;
        p.designElevation = design;
        return p;
    };
    // The points are given as R, L, C, with offsets 3.5, -2 and 0, so the page has to reorder
    // them.
    section.points = {point("R", 3.5, 99.25, 101.0), point("L", -2.0, 101.75, 101.0), point("C", 0.0, 100.5, 101.5)};
    MEASURED_SECTION unknownCentre = Cross(130.0, "K0+130.000", 0.0, 0.0);
    unknownCentre.centerGroundElevation = 1e9;
    unknownCentre.points = {point("P", 1.0, 99.25, 101.0)};
    doc.m_sectionFile.AddSection(section);
    doc.m_sectionFile.AddSection(unknownCentre);
    Bind(doc.m_sectionFile, folder.Path() / "s.sd");
    doc.m_nCurrentRecord = 0;
    Show(DK_SECTION_MEASURED);
    ASSERT_EQ(Grid().GetRowCount(), 5);
    EXPECT_EQ(Row(0, 0), (std::vector<QString>{"点名", "偏距", "坐标Z", "坐标X", "坐标Y", "桩号差", "与中桩地面高差",
                                                "测点设计高程", "填+挖-"}));
    EXPECT_EQ(Row(1, 0), (std::vector<QString>{"路线名", "R", "断面桩号", "K0+100.000", "中桩地面高程", "100.500", "",
                                                "", ""}));
    EXPECT_EQ(GreyCells(1), std::vector<bool>(9, true));
    // Height to the centre ground is 101.75 - 100.5 = 1.25. The last column is design less
    // measured, 101 - 101.75 = -0.75, where negative means cut.
    EXPECT_EQ(Row(2, 0), (std::vector<QString>{"L", "  -2.000", " 101.750", "2000.250", "3000.750", "  -0.500",
                                                "   1.250", " 101.000", "  -0.750"}));
    EXPECT_EQ(Row(3, 0)[0], "C");
    EXPECT_EQ(Row(3, 6), (std::vector<QString>{"   0.000", " 101.500", "   1.000"}));
    EXPECT_EQ(Row(4, 0)[0], "R");
    // The same sums with the opposite signs: 99.25 - 100.5 = -1.25 and 101 - 99.25 = 1.75, a fill.
    EXPECT_EQ(Row(4, 6), (std::vector<QString>{"  -1.250", " 101.000", "   1.750"}));
    // The points themselves now lie in that order, as the rows' item data say.
    const auto& points = doc.m_sectionFile.GetSection(0)->points;
    // Row indices refer to positions in this list, so the list itself must be in row order;
    // otherwise an edit of a row would reach a different point.
    EXPECT_EQ(std::string(points[0].name) + points[1].name + points[2].name, "LCR");
    EXPECT_EQ(ItemData(), (std::vector<long long>{-1, 0, 1, 2}));
    // A row written back as it was filled changes nothing.
    view.WriteRowBack(3);
    // The flags are still 0 although the page has also reordered the points, so neither the
    // sorting nor the unchanged row counts as an edit.
    EXPECT_EQ(doc.m_sectionFile.ModifiedFlags(), 0);

    doc.m_nCurrentRecord = 1;
    Show(DK_SECTION_MEASURED);
    // The unknown centre elevation, 1e9, is shown as zero in the section's row, while the height
    // difference that depends on it is left empty.
    EXPECT_EQ(Row(1, 5)[0], "  0.000");
    // Without a centre ground elevation the height difference to it is left empty, not Z - 1e9.
    ASSERT_EQ(Grid().GetRowCount(), 3);
    EXPECT_EQ(Row(2, 5), (std::vector<QString>{"  -0.500", "", " 101.000", "   1.750"}));
    // There are two sections, so index 2 is past the end. The page must then show no data rows.
    doc.m_nCurrentRecord = 2;
    Show(DK_SECTION_MEASURED);
    EXPECT_LE(Grid().GetRowCount(), 1);
}

// The record is a block from malloc, zeroed before its fields are set. The tests hand the pointer
// to doc.m_earthworkSections and do not free it themselves. The name must fit its field together
// with the closing zero.
EARTHWORK_SECTION* Earthwork(const char* name, double chainage, double cut, double fill) {
    auto* section = static_cast<EARTHWORK_SECTION*>(std::malloc(sizeof(EARTHWORK_SECTION)));
    std::memset(section, 0, sizeof *section);
    std::strcpy(section->name, name);
    section->chainage = chainage;
    section->cutArea = cut;
    section->fillArea = fill;
    return section;
}

TEST_F(SectionPages, TheEarthworkTableIsAppendedOnceAfterThePage) {
    ThreeCrossSections();
    for (EARTHWORK_SECTION* s : {Earthwork("S1", 100.0, 10.0, 2.0), Earthwork("S2", 120.0, 14.0, 0.0),
                                 Earthwork("S3", 150.0, 6.0, 4.0)})
        doc.m_earthworkSections.InsertAt(-1, s);
    Show(DK_CROSS_SECTIONS);
    // The second call must replace the table and not add another. The row count below would be 15
    // with two tables.
    EarthworkTable().FillEarthworkVolumes();
    EarthworkTable().FillEarthworkVolumes();
    // The page's five rows, then one table: header, three sections, total; widened to seven columns.
    ASSERT_EQ(Grid().GetRowCount(), 10);
    // The table leaves column 0 empty and needs six columns after it. The page had six in all, so
    // the grid grows by one.
    EXPECT_EQ(Grid().GetColumnCount(), 7);
    // The table's rows carry -2, which sets them apart from the section indices and from the -1 of
    // the page's own total.
    EXPECT_EQ(ItemData(), (std::vector<long long>{0, 1, 2, -1, -2, -2, -2, -2, -2}));
    EXPECT_EQ(Row(4, 0)[0], "合计");
    EXPECT_EQ(Row(5), (std::vector<QString>{"桩号", "挖方断面面积", "填方断面面积", "间距", "挖方量", "填方量"}));
    EXPECT_EQ(Row(6), (std::vector<QString>{"S1", "  10.000", "   2.000", "", "", ""}));
    EXPECT_EQ(Row(7), (std::vector<QString>{"S2", "  14.000", "   0.000", "  20.000", " 240.000", "  20.000"}));
    EXPECT_EQ(Row(8), (std::vector<QString>{"S3", "   6.000", "   4.000", "  30.000", " 300.000", "  60.000"}));
    EXPECT_EQ(Row(9), (std::vector<QString>{"合计", "", "", "  50.000", " 540.000", "  80.000"}));
    // Column 0 lies outside the table, so it stays without grey in the heading and in the total.
    EXPECT_EQ(GreyCells(5), (std::vector<bool>{false, true, true, true, true, true, true}));
    // Unlike the page's own list, the table does not shade the spacing of a section row.
    EXPECT_EQ(GreyCells(7)[4], false);
    EXPECT_EQ(GreyCells(9), (std::vector<bool>{false, true, true, true, true, true, true}));
}

TEST_F(SectionPages, EarthworkVolumesWaitForASpacing) {
    // Two sections at the same chainage, then one 20 further, on the page of one cross section.
    ThreeCrossSections();
    // The list keeps the order of adding: C at 80 stays last and is not moved in front of the
    // sections at 100.
    for (EARTHWORK_SECTION* s : {Earthwork("A", 100.0, 10.0, 2.0), Earthwork("B", 100.0, 12.0, 1.0),
                                 Earthwork("C", 80.0, 8.0, 3.0)})
        doc.m_earthworkSections.InsertAt(-1, s);
    doc.m_nCurrentRecord = 0;
    Show(DK_SECTION_MEASURED);
    // The count is taken before the table is appended, so it is also the row of the table's
    // heading. A, B, C and the total follow at +1 to +4.
    const int pageRows = Grid().GetRowCount();
    EarthworkTable().FillEarthworkVolumes();
    // The page is already wider than the seven columns the table needs, so its width stays. The
    // rows therefore end in two empty cells.
    EXPECT_EQ(Grid().GetColumnCount(), 9);
    // B lies at the same chainage as A. Its spacing is shown as 0.000, but the volume cells stay
    // empty and are not filled with zeros.
    EXPECT_EQ(Row(pageRows + 2), (std::vector<QString>{"B", "  12.000", "   1.000", "   0.000", "", "", "", ""}));
    // |80 - 100| = 20: cut (12 + 8) × 10, fill (1 + 3) × 10.
    EXPECT_EQ(Row(pageRows + 3), (std::vector<QString>{"C", "   8.000", "   3.000", "  20.000", " 200.000", "  40.000",
                                                        "", ""}));
    // B adds nothing to the sums, so the total equals the row of C.
    EXPECT_EQ(Row(pageRows + 4), (std::vector<QString>{"合计", "", "", "  20.000", " 200.000", "  40.000", "", ""}));
    EXPECT_TRUE(Grid().GetItemState(pageRows + 3, 2) & GridState::kReadOnly);
}

} // namespace
