// The element insertion dialog, offscreen: rows typed as a user types them, the trace after every
// edit, the entry modes, the cells a type takes, deletion, and the conversion into points.

#include "tools/ui/plane_dlg.h"

#include "platform/docview/modal_dialog.h"
#include "platform/ui/grid_ctrl.h"
#include "tests/support/message_recorder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// One element row as typed: length (or end chainage), type, start and end radius ("" leaves a cell).
struct TypedRow {
    const char* amount;
    const char* type;
    const char* startRadius;
    const char* endRadius;
};

// Straight 100 north from (0, 0), right spiral 0 → 300 of 60 m, right arc 300 of 100 m, right spiral
// 300 → 0 of 60 m, straight 100.
const std::vector<TypedRow> kFiveElements = {{"100", "直线", "", ""},
                                             {"60", "右转缓", "", "300"},
                                             {"100", "右转圆", "300", ""},
                                             {"60", "右转缓", "300", "0"},
                                             {"100", "直线", "", ""}};

class PlaneDlgTest : public ::testing::Test {
protected:
    PlaneDlgTest() : dialog(ElementChainStart{}) {}

    CGridCtrl& Elements() { return *dialog.ElementGrid(); }
    CGridCtrl& Jds() { return *dialog.JdGrid(); }
    std::string Text(CGridCtrl& grid, int row, int col) {
        return grid.GetItemText(row, col).trimmed().toStdString();
    }

    // Types the rows from the first one, adding a row before each further one.
    void Type(const std::vector<TypedRow>& rows) {
        const int column =
            dialog.StationModeButton()->isChecked() ? CPlaneDlg::kStationColumn : CPlaneDlg::kLengthColumn;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const int row = static_cast<int>(k) + 1;
            if (row > 1) dialog.AddButton()->click();
            ASSERT_EQ(Elements().GetRowCount(), row + 1);
            const TypedRow& r = rows[k];
            ASSERT_TRUE(
                Elements().SetItemTextValidated(row, CPlaneDlg::kTypeColumn, QString::fromUtf8(r.type)));
            if (*r.startRadius != '\0') {
                ASSERT_TRUE(
                    Elements().SetItemTextValidated(row, CPlaneDlg::kStartRadiusColumn, r.startRadius));
            }
            if (*r.endRadius != '\0') {
                ASSERT_TRUE(Elements().SetItemTextValidated(row, CPlaneDlg::kEndRadiusColumn, r.endRadius));
            }
            ASSERT_TRUE(Elements().SetItemTextValidated(row, column, r.amount));
        }
    }

    MessageRecorder messages;
    CPlaneDlg dialog;
};

// The five elements traced and converted: one point with both spirals and the radius, then the end.
TEST_F(PlaneDlgTest, FiveElementsTraceAndConvert) {
    Type(kFiveElements);
    const char* stations[] = {"100.000", "160.000", "260.000", "320.000", "420.000"};
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(Text(Elements(), row, CPlaneDlg::kStationColumn), stations[row - 1]);
    EXPECT_EQ(Text(Elements(), 2, CPlaneDlg::kSpiralParameterColumn), "134.164"); // √(300 · 60)
    EXPECT_EQ(Text(Elements(), 3, CPlaneDlg::kSpiralParameterColumn), "");
    // (60 + 100) / 300 rad.
    EXPECT_EQ(Text(Elements(), 5, CPlaneDlg::kAzimuthColumn), "30°33′27.9″");
    EXPECT_EQ(Text(Elements(), 3, CPlaneDlg::kEndRadiusColumn), "300");

    dialog.ComputeButton()->click();
    EXPECT_TRUE(messages.Texts().empty());
    ASSERT_EQ(Jds().GetRowCount(), 3);
    const std::vector<std::vector<std::string>> shown = {
        {"1", "212.0784", "", "60.000", "300.0000", "60.000", "", ""},
        {"2", "394.7027", "107.8220", "", "", "", "", ""}};
    for (int row = 1; row <= 2; ++row)
        for (int col = 0; col < CPlaneDlg::kJdColumns; ++col)
            EXPECT_EQ(Text(Jds(), row, col), shown[row - 1][col]) << row << ", " << col;
    ASSERT_EQ(dialog.Points().size(), 2u);
}

// End chainages from 0: 100, 150, 140 give lengths 100, 50 and 0, the refused end showing "0".
TEST_F(PlaneDlgTest, EndChainageModeComputesTheLengths) {
    dialog.StationModeButton()->click();
    EXPECT_FALSE(Elements().IsCellEditable(1, CPlaneDlg::kLengthColumn));
    EXPECT_TRUE(Elements().IsCellEditable(1, CPlaneDlg::kStationColumn));
    Type({{"100", "直线", "", ""}, {"150", "直线", "", ""}, {"140", "直线", "", ""}});
    const char* lengths[] = {"100.000", "50.000", "0.000"};
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(Text(Elements(), row, CPlaneDlg::kLengthColumn), lengths[row - 1]);
    EXPECT_EQ(Text(Elements(), 3, CPlaneDlg::kStationColumn), "0");
    EXPECT_EQ(Elements().GetItemBkColour(3, CPlaneDlg::kLengthColumn), QColor(150, 150, 150));
    // Back to lengths: every row's length takes edits again, the end chainages are computed.
    dialog.LengthModeButton()->click();
    for (int row = 1; row <= 3; ++row) {
        EXPECT_TRUE(Elements().IsCellEditable(row, CPlaneDlg::kLengthColumn));
        EXPECT_FALSE(Elements().IsCellEditable(row, CPlaneDlg::kStationColumn));
    }
}

// The type decides the radius cells: an arc's end radius follows its start, a straight has none.
TEST_F(PlaneDlgTest, TypeDecidesTheRadiusCells) {
    EXPECT_FALSE(Elements().IsCellEditable(1, CPlaneDlg::kStartRadiusColumn));
    Type({{"100", "左转圆", "300", ""}});
    EXPECT_TRUE(Elements().IsCellEditable(1, CPlaneDlg::kStartRadiusColumn));
    EXPECT_FALSE(Elements().IsCellEditable(1, CPlaneDlg::kEndRadiusColumn));
    EXPECT_EQ(Text(Elements(), 1, CPlaneDlg::kEndRadiusColumn), "300");
    EXPECT_EQ(Text(Elements(), 1, CPlaneDlg::kAzimuthColumn), "340°54′05.1″"); // 1/3 rad to the left

    ASSERT_TRUE(Elements().SetItemTextValidated(1, CPlaneDlg::kTypeColumn, QStringLiteral("直线")));
    for (int col : {CPlaneDlg::kStartRadiusColumn, CPlaneDlg::kEndRadiusColumn}) {
        EXPECT_EQ(Text(Elements(), 1, col), "");
        EXPECT_FALSE(Elements().IsCellEditable(1, col));
        EXPECT_EQ(Elements().GetItemBkColour(1, col), QColor(150, 150, 150));
    }
    EXPECT_EQ(Text(Elements(), 1, CPlaneDlg::kAzimuthColumn), "0°00′00.0″");

    ASSERT_TRUE(Elements().SetItemTextValidated(1, CPlaneDlg::kTypeColumn, QStringLiteral("右转缓")));
    EXPECT_TRUE(Elements().IsCellEditable(1, CPlaneDlg::kStartRadiusColumn));
    EXPECT_TRUE(Elements().IsCellEditable(1, CPlaneDlg::kEndRadiusColumn));
    EXPECT_FALSE(Elements().SetItemTextValidated(1, CPlaneDlg::kTypeColumn, QStringLiteral("圆")));
}

// A deleted row leaves the rest traced from the start; the last row deleted leaves a fresh one.
TEST_F(PlaneDlgTest, DeletingRetracesTheRest) {
    Type(kFiveElements);
    Elements().SetFocusCell(1, CPlaneDlg::kLengthColumn);
    dialog.DeleteButton()->click();
    ASSERT_EQ(Elements().GetRowCount(), 5);
    const char* stations[] = {"60.000", "160.000", "220.000", "320.000"};
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(Text(Elements(), row, 0), std::to_string(row));
        EXPECT_EQ(Text(Elements(), row, CPlaneDlg::kStationColumn), stations[row - 1]);
    }
    EXPECT_EQ(Text(Elements(), 4, CPlaneDlg::kAzimuthColumn), "30°33′27.9″");
    // Without the first straight the curve starts at the start point: its tangent length is
    // 212.0784 - 100 from there.
    dialog.ComputeButton()->click();
    ASSERT_GE(Jds().GetRowCount(), 2);
    EXPECT_EQ(Text(Jds(), 1, 1), "112.0784");

    // Inserted before the first row, a straight moves the rest on.
    Elements().SetFocusCell(1, CPlaneDlg::kLengthColumn);
    dialog.InsertButton()->click();
    ASSERT_EQ(Elements().GetRowCount(), 6);
    ASSERT_TRUE(Elements().SetItemTextValidated(1, CPlaneDlg::kLengthColumn, QStringLiteral("100")));
    EXPECT_EQ(Text(Elements(), 5, CPlaneDlg::kStationColumn), "420.000");

    for (int k = 0; k < 5; ++k) {
        Elements().SetFocusCell(1, CPlaneDlg::kLengthColumn);
        dialog.DeleteButton()->click();
    }
    ASSERT_EQ(Elements().GetRowCount(), 2);
    EXPECT_EQ(Text(Elements(), 1, CPlaneDlg::kTypeColumn), "直线");
    EXPECT_EQ(Text(Elements(), 1, CPlaneDlg::kLengthColumn), "0.000");
}

// A refused conversion names its row, selects it and leaves no point.
TEST_F(PlaneDlgTest, RefusalsSelectTheirRow) {
    const struct {
        const char* name;
        std::vector<TypedRow> rows;
        const char* message;
    } cases[] = {
        {"an arc over half a circle",
         {{"100", "直线", "", ""}, {"320", "右转圆", "100", ""}},
         "第 2 行的圆曲线的长度超出了半圆，请拆分为两个线元。"},
        {"a turn too small for a point",
         {{"100", "直线", "", ""}, {"0.00001", "右转圆", "300", ""}, {"100", "直线", "", ""}},
         "第 2 行的线元转角太小，不能计算交点。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPlaneDlg fresh{ElementChainStart{}};
        MessageRecorder recorder;
        // A good conversion first: the refusal empties its table.
        CGridCtrl& grid = *fresh.ElementGrid();
        ASSERT_TRUE(grid.SetItemTextValidated(1, CPlaneDlg::kLengthColumn, QStringLiteral("10")));
        fresh.ComputeButton()->click();
        ASSERT_EQ(fresh.Points().size(), 1u);
        for (std::size_t k = 0; k < c.rows.size(); ++k) {
            const int row = static_cast<int>(k) + 1;
            if (row > 1) fresh.AddButton()->click();
            const TypedRow& r = c.rows[k];
            ASSERT_TRUE(grid.SetItemTextValidated(row, CPlaneDlg::kTypeColumn, QString::fromUtf8(r.type)));
            if (*r.startRadius != '\0') {
                ASSERT_TRUE(grid.SetItemTextValidated(row, CPlaneDlg::kStartRadiusColumn, r.startRadius));
            }
            ASSERT_TRUE(grid.SetItemTextValidated(row, CPlaneDlg::kLengthColumn, r.amount));
        }
        fresh.ComputeButton()->click();
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(grid.GetFocusCell().row, 2);
        EXPECT_EQ(fresh.JdGrid()->GetRowCount(), 1);
        EXPECT_TRUE(fresh.Points().empty());
    }
}

// The start boxes; OK and Cancel through the modal seam.
TEST_F(PlaneDlgTest, StartBoxesAndEnding) {
    ElementChainStart start;
    start.x = 1234.5;
    start.y = 567.25;
    start.chainage = 1050.0;
    start.azimuth = 45.5;
    CPlaneDlg shown(start);
    EXPECT_EQ(shown.StartChainageEdit()->text().trimmed().toStdString(), "1050.0000");
    EXPECT_EQ(shown.StartAzimuthEdit()->text().toStdString(), "45°30′00.0″");
    ModalDialogRunner previous = InstallModalDialogRunner([](QDialog& d) {
        auto& plane = dynamic_cast<CPlaneDlg&>(d);
        plane.ElementGrid()->SetItemTextValidated(1, CPlaneDlg::kLengthColumn, QStringLiteral("100"));
        plane.ComputeButton()->click();
        plane.OkButton()->click();
        return d.result();
    });
    EXPECT_EQ(shown.DoModal(), IDOK);
    ASSERT_EQ(shown.Points().size(), 1u);
    EXPECT_NEAR(+shown.Points()[0].N, 1234.5 + 100 * std::cos(45.5 * kPi / 180), 1e-9);
    InstallModalDialogRunner([](QDialog& d) {
        d.findChild<QPushButton*>(QStringLiteral("2"))->click();
        return d.result();
    });
    EXPECT_EQ(shown.DoModal(), IDCANCEL);
    InstallModalDialogRunner(std::move(previous));
}

} // namespace
