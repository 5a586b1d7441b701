// The explanations of the input pages' cells: by page and column, by row on the intersection-point
// page, and by the row's type on the structure and side-slope step pages.

#include "views/ondrava_pc_view.h"

#include "document/ondrava_pc_doc.h"
#include "tests/document/document_fixture.h"

#include <QColor>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CellHints, ByPageRowColumnAndType) {
    // Rows and columns are grid numbers, with row 0 as the header. The type matters where one
    // column changes its meaning: column 5 of a structure is a width for 盖板涵 but a sideways offset
    // for 八字墙. An empty hint means that the cell has nothing to explain.
    const struct {
        int page, row, col;
        const char* type;
        const char* hint;
    } cases[] = {
        {DK_CONTROL_POINTS, 1, 2, "", "输入控制点的X坐标值"},
        {DK_CONTROL_POINTS, 3, 5, "", "1~12个字符"},
        {DK_CONTROL_POINTS, 1, 6, "", ""},
        {DK_BREAK_CHAINS, 2, 3, "", "自动计算出来的断链值"},
        // The start point (row 1) has no curve to explain.
        {DK_JD_LINE, 1, 1, "", "1~12个字符交点的名称"},
        {DK_JD_LINE, 1, 5, "", ""},
        {DK_JD_LINE, 1, 10, "", ""},
        {DK_JD_LINE, 2, 5, "", "输入该交点所控制曲线的圆曲线半径，-1为与上一交点构成虚交曲线"},
        {DK_JD_LINE, 7, 10, "",
         "输入该交点所控制曲线的第二切线长，当转角接近180度时，使用这个参数可以减少误差"},
        {DK_JD_LINE, 2, 11, "", ""},
        {DK_ELEMENT_LINE, 1, 3, "", "输入线元起点与上一段的偏移值， 左-右+， 相交为0"},
        {DK_PROFILE, 4, 1, "", "输入竖曲线变坡点的桩号，实数输入，如在长链中前面加“+”"},
        {DK_TRANSECT, 1, 6, "",
         "本板块在路基施工时是否作为主板块进行横坡控制，多选时使用第一个主路基板块，没有选择时使用最后一个板"
         "块"},
        {DK_PLATE_WIDTH, 2, 9, "", "该板块在变化点的宽度"},
        {DK_PLATE_SLOPE, 2, 1, "", "坡度变化点的桩号，实数输入，如在长链的重复桩号中前面加“+”"},
        {DK_TUNNEL_PRIMARY, 1, 1, "", "本段拱元终点相对于起点的水平距离，左 (-) 右 (+) "},
        {DK_TUNNEL_LINING, 1, 4, "", "圆弧拱元的圆心角，不输或0为根据平距和高差进行计算"},
        {DK_TUNNEL_EXCAVATION, 1, 3, "", "圆弧拱元的半径"},
        {DK_TUNNEL_TEMPLATE_FOLDER, 1, 3, "", ""},
        {DK_TUNNEL_POINTS, 1, 3, "", "与隧道中心线的水平偏移值，左 (-) 右 (+) "},
        {DK_TUNNEL_TEMPLATES_FIXED, 1, 2, "", "请选择对应坡度的隧道模板 "},
        {DK_TUNNEL_TEMPLATES_FIXED, 1, 4, "", "请选择对应坡度的隧道模板"},
        {DK_TUNNEL_TEMPLATES, 1, 8, "", "设计高到下台阶施工平台的高差"},
        {DK_TUNNEL_OFFSET, 1, 3, "",
         "隧道中心线与道路平面设计线的水平偏移值(m), 隧道中心线在道路平面设计线左边为-， 右边为+"},
        {DK_SLOPE_PARAMS, 1, 7, "", "选择对应的边坡模板"},
        {DK_PIER_LAYOUT, 1, 6, "", "选择墩台偏移的的计算方式"},
        {DK_PIER_TEMPLATES, 1, 5, "桩柱点", "桩的直径"},
        {DK_NET_AZIMUTHS, 1, 3, "", "方位角观测值"},
        // Structures by type.
        {DK_CONSTRUCTS, 1, 1, "盖板涵", "输入结构物所在的桩号，实数输入，如在长链中前面加“+”"},
        {DK_CONSTRUCTS, 1, 5, "盖板涵", "输入结构物前向（大桩号）的宽度"},
        {DK_CONSTRUCTS, 1, 5, "正向左幅锥坡", "输入横轴方向偏移的长度"},
        {DK_CONSTRUCTS, 1, 5, "八字墙", "输入横轴方向偏移的长度， 左-右+"},
        {DK_CONSTRUCTS, 1, 6, "逆向右幅锥坡", "输入纵向偏移的长度，此长度为与横轴的垂距，小桩号-大桩号+"},
        {DK_CONSTRUCTS, 1, 7, "八字墙", "输入八字墙身的长度"},
        {DK_CONSTRUCTS, 1, 8, "正向右幅锥坡", "输入锥坡的纵轴长度（路线方向）"},
        {DK_CONSTRUCTS, 1, 8, "天桥", "输入结构物在道路中线右侧的长度"},
        {DK_CONSTRUCTS, 1, 9, "八字墙", "输入基准高程"},
        {DK_CONSTRUCTS, 1, 10, "圆管涵", "输入结构物轴线从左到右的坡度"},
        {DK_CONSTRUCTS, 1, 10, "逆向左幅锥坡", "输入锥坡计算时，锥坡线对应内角的等分数"},
        {DK_CONSTRUCTS, 1, 11, "盖板涵", ""},
        // Side-slope steps by type.
        {DK_SLOPE_TEMPLATE, 1, 1, "平台", "输入边坡的类型"},
        {DK_SLOPE_TEMPLATE, 1, 3, "平台", "输入平台的坡度(%), 路基侧高为-, 低为+"},
        {DK_SLOPE_TEMPLATE, 1, 4, "平台", ""},
        {DK_SLOPE_TEMPLATE, 2, 4, "矩形边沟", "输入矩形边沟靠路外侧边的高度"},
        {DK_SLOPE_TEMPLATE, 1, 6, "梯形边沟", "输入梯形边沟靠路外侧边的宽度"},
        {DK_SLOPE_TEMPLATE, 1, 3, "定高放坡", "输入本段定高放坡的坡度(n)"},
        {DK_SLOPE_TEMPLATE, 1, 2, "自由放坡", "输入自由放坡的坡度(n)"},
        {DK_SLOPE_TEMPLATE, 1, 3, "自由放坡", ""},
        {DK_SLOPE_TEMPLATE, 1, 3, "河堤边坡", "输入河堤边坡结束点的高程"},
        {DK_SLOPE_TEMPLATE, 1, 1, "其他", ""},
        // Pages without hints, and the header row.
        {DK_CURVE_TABLE, 1, 1, "", ""},
        {DK_FORWARD, 1, 1, "", ""},
        {DK_CONTROL_POINTS, 0, 2, "", ""},
    };
    // CellHintText is called on the class, without a view or a document, so these cases test the
    // lookup alone. Both conversions use UTF-8, which lets the literals be compared as plain
    // strings.
    for (const auto& c : cases)
        EXPECT_EQ(COndravaPcView::CellHintText(c.page, c.row, c.col, QString::fromUtf8(c.type)).toStdString(),
                  c.hint)
            << c.page << " row " << c.row << " col " << c.col << " " << c.type;
}

// The focused row adapts the page to its type: headers (on the step page only with the flag), the
// cells the type does not use emptied and grey, and the hint of the focused column.
class RowAdaptation : public ondrava::test::DocumentTestBase {
protected:
    // The members are built before this body runs, so the view is already there when the document
    // is set up.
    RowAdaptation() { doc.OnNewDocument(); }

    // A page of one header row and one data row, columns 0 to 10, every cell holding "x".
    void Page(int dataKind) {
        // The data kind is set directly and the page is not filled from a route, so each text in
        // the grid comes from this helper or from ShowCellHint.
        doc.m_nDataKind = dataKind;
        CGridCtrl& grid = *view.Grid();
        // Page is called many times in one test, so the old cells go first, along with the texts
        // and grey backgrounds that the last type left on them.
        grid.DeleteAllItems();
        // Row 0 is the header and rows 1 and 2 can both hold data. The second data row is needed
        // for the intersection-point check, where row 1 is the start point and row 2 has a curve.
        grid.SetRowCount(3);
        grid.SetColumnCount(11);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(1);
        for (int row = 0; row < 3; ++row)
            for (int col = 1; col < 11; ++col)
                grid.SetItemText(row, col, QStringLiteral("x"));
    }
    std::string Text(int row, int col) { return view.Grid()->GetItemText(row, col).toStdString(); }
    // Compares with the exact grey that marks a cell the row's type does not use; a cell without a
    // background colour gives false.
    bool Grey(int row, int col) { return view.Grid()->GetItemBkColour(row, col) == QColor(150, 150, 150); }

    // Declared before the view, which holds its address: members are built in this order and
    // destroyed in reverse, so the document outlives the view.
    COndravaPcDoc doc;
    COndravaPcView view{&doc};
};

TEST_F(RowAdaptation, StepTypesOfSideSlopeTemplates) {
    const struct {
        const char* type;
        const char* headers[5]; // columns 2 to 6 with the flag
        // A value of 7 lies past the last column checked, so the trapezoidal ditch has no grey
        // cell. For 平台 it is 4, which leaves columns 2 and 3 in use and greys 4 to 6.
        int greyFrom;           // columns from here to 6 emptied and grey
        const char* hint3;
    } cases[] = {
        {"平台", {"宽度(m)", "坡度(%)", "", "", ""}, 4, "输入平台的坡度(%), 路基侧高为-, 低为+"},
        {"矩形边沟", {"内边高度(m)", "底面宽度(m)", "外边高度(m)", "", ""}, 5, "输入矩形边沟底面的宽度"},
        {"梯形边沟",
         {"内边高度(m)", "内边宽度(m)", "底面宽度(m)", "外边高度(m)", "外边宽度(m)"},
         7,
         "输入梯形边沟靠路侧边的宽度"},
        {"定高放坡", {"坡高(m)", "坡度(1:n)", "", "", ""}, 4, "输入本段定高放坡的坡度(n)"},
        {"自由放坡", {"坡度(1:n)", "", "", "", ""}, 3, ""},
        {"河堤边坡", {"宽度(m)", "结束点高程(m)", "", "", ""}, 4, "输入河堤边坡结束点的高程"},
    };
    for (const auto& c : cases) {
        for (bool flag : {false, true}) {
            // Set up afresh for each flag value, so that the x marks are back and the second pass
            // does not merely find what the first one left.
            Page(DK_SLOPE_TEMPLATE);
            view.Grid()->SetItemText(1, 1, QString::fromUtf8(c.type));
            view.ShowCellHint(1, 3, flag);
            EXPECT_EQ(view.HintText().toStdString(), c.hint3) << c.type;
            // Column 2 is left to the check after the loop, because it behaves differently without
            // the flag: its header keeps the x, while the headers of columns 3 to 6 are emptied.
            // With the flag, column 3 shows headers[1], as the list begins at column 2.
            for (int col = 3; col <= 6; ++col) {
                EXPECT_EQ(Text(0, col), flag ? c.headers[col - 2] : "") << c.type << " header " << col;
                // The data cells do not depend on the flag; both passes expect the same cells to
                // be emptied and grey.
                EXPECT_EQ(Text(1, col), col >= c.greyFrom ? "" : "x") << c.type << " cell " << col;
                EXPECT_EQ(Grey(1, col), col >= c.greyFrom) << c.type << " cell " << col;
            }
            EXPECT_EQ(Text(0, 2), flag ? c.headers[0] : "x") << c.type;
        }
    }
}

TEST_F(RowAdaptation, StructureTypesAndPileDiameters) {
    Page(DK_CONSTRUCTS);
    // On this page and on the pier page the type is read from column 2, while the side-slope steps
    // have it in column 1.
    view.Grid()->SetItemText(1, 2, QStringLiteral("八字墙"));
    view.ShowCellHint(1, 8, false);
    // The headers follow the type here even though the flag is false; the flag matters to the step
    // page alone.
    EXPECT_EQ(Text(0, 7), "墙身长度(m)");
    EXPECT_EQ(Text(0, 8), "转角(度.分秒)");
    EXPECT_EQ(view.HintText().toStdString(), "输入八字墙的转角");
    // The same row changes its type without a new page, so the headers written for 八字墙 have to be
    // replaced and not just filled in where they are empty.
    view.Grid()->SetItemText(1, 2, QStringLiteral("逆向左幅锥坡"));
    view.ShowCellHint(1, 7, false);
    EXPECT_EQ(Text(0, 7), "横轴长度(m)");
    EXPECT_EQ(Text(0, 10), "分段数");
    EXPECT_EQ(view.HintText().toStdString(), "输入锥坡的横轴长度（水流方向）");

    Page(DK_PIER_TEMPLATES);
    view.Grid()->SetItemText(1, 2, QStringLiteral("承台角点"));
    view.ShowCellHint(1, 5, false);
    EXPECT_FALSE(view.Grid()->IsCellEditable(1, 5));
    EXPECT_TRUE(Grey(1, 5));
    // Going back to a pile has to undo both the lock and the grey from the call before, as the
    // grid is not set up again in between.
    view.Grid()->SetItemText(1, 2, QStringLiteral("桩柱点"));
    view.ShowCellHint(1, 5, false);
    EXPECT_TRUE(view.Grid()->IsCellEditable(1, 5));
    EXPECT_FALSE(Grey(1, 5));
    EXPECT_EQ(view.HintText().toStdString(), "桩的直径");

    // The start point of the intersection-point page has no curve hints; a row without column 2
    // leaves the hint as it was.
    Page(DK_JD_LINE);
    view.ShowCellHint(1, 5, false);
    EXPECT_EQ(view.HintText().toStdString(), "");
    view.ShowCellHint(2, 5, false);
    EXPECT_EQ(view.HintText().toStdString(), "输入该交点所控制曲线的圆曲线半径，-1为与上一交点构成虚交曲线");
    // Leaves columns 0 and 1, so there is no column 2 to read a type from. The hint of the last
    // call has to stay, which is why the same text is expected again.
    view.Grid()->SetColumnCount(2);
    view.ShowCellHint(1, 1, false);
    EXPECT_EQ(view.HintText().toStdString(), "输入该交点所控制曲线的圆曲线半径，-1为与上一交点构成虚交曲线");
}

} // namespace
