// The Gauss conversion dialog: tables converted to the other side and back return what was typed
// within the printed precision, a plane point at projection height 0 is the plain projection plus
// the Y constant, rows that cannot be converted are marked and named with their names kept and
// empty cells, number cells take only numbers, the tables keep one empty row at their end, and each
// kind enables the settings it uses.

#include "tools/ui/gauss_dlg.h"

#include "model/geometry.h"
#include "platform/number_text.h"
#include "platform/ui/grid_ctrl.h"
#include "tests/support/message_recorder.h"
#include "tools/coordinate_conversion.h"
#include "tools/geodesy.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace ondrava;
using ondrava::test::MessageRecorder;

constexpr int kCgcs2000 = 3;
constexpr double kRadian = kPi / 180.0;

struct Point {
    const char* name;
    double c1, c2, c3; // B, L (d.mmss), H; or x, y
};

// A dialog on screen (offscreen) with its settings shown.
struct Dialog {
    CGaussDlg dialog;
    Dialog() {
        dialog.m_nEllipsoid = kCgcs2000;
        dialog.OnInitDialog();
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    const CGaussDlg::Side& Left() const { return dialog.Source(); }
    const CGaussDlg::Side& Right() const { return dialog.Target(); }
};

// Writes the points into a side's table as the user's edits do (each raises the end of the edit).
void Fill(const CGaussDlg::Side& side, const std::vector<Point>& points, bool withHeight) {
    CGridCtrl* grid = side.grid;
    for (const Point& p : points) {
        const int row = grid->GetRowCount() - 1;
        ASSERT_TRUE(grid->SetItemTextValidated(row, 1, QString::fromUtf8(p.name)));
        grid->SetItemTextValidated(row, 2, QString::fromStdString(FormatC("%.10f", p.c1)));
        grid->SetItemTextValidated(row, 3, QString::fromStdString(FormatC("%.10f", p.c2)));
        if (withHeight) grid->SetItemTextValidated(row, 4, QString::fromStdString(FormatC("%.4f", p.c3)));
    }
}

double Number(const CGridCtrl* grid, int row, int col) {
    return ParseDoubleC(grid->GetItemText(row, col).toStdString());
}

// Seconds of arc between two packed angles.
double SecondsApart(double packedA, double packedB) {
    return std::fabs(DmsToDegrees(packedA) - DmsToDegrees(packedB)) * 3600.0;
}

const std::vector<Point> kGeodetic = {
    {"北京", 39.3, 117.3, 50.0},
    {"south", -33.52123456, 118.2030, 1200.0},
    {"equator", 0.0, 116.0, 0.0},
    {"edge", 60.0101, 114.0, 8000.0},
    {"far north", 84.59595, 119.5959, -100.0},
};

// Settings of the right-hand side for the round trips: a plane about 117°, at projection height 0
// and at 400 m with each way of changing the ellipsoid.
struct PlaneSettings {
    const char* name;
    int method;
    const char* height;
    const char* baseLatitude;
};
const PlaneSettings kPlanes[] = {
    {"height 0", 0, "0", "0"},
    {"inflation 1, base latitude of each point", 0, "400", "0"},
    {"inflation 2", 1, "400", "35"},
    {"inflation 3", 2, "400", "35"},
    {"deformation", 4, "400", "35.3"},
};

void SetPlane(Dialog& d, const PlaneSettings& s) {
    d.dialog.MethodCombo()->setCurrentIndex(s.method);
    d.Right().kind->setCurrentIndex(kGaussPlaneCoordinates);
    d.Right().meridian->setText(QStringLiteral("117"));
    d.Right().height->setText(QString::fromUtf8(s.height));
    d.Right().baseLatitude->setText(QString::fromUtf8(s.baseLatitude));
}

TEST(GaussDlg, GeodeticToGaussAndBackWithinTheFifthDecimalOfASecond) {
    for (const PlaneSettings& plane : kPlanes) {
        SCOPED_TRACE(plane.name);
        Dialog d;
        SetPlane(d, plane);
        Fill(d.Left(), kGeodetic, true);
        d.dialog.ToTargetButton()->click();
        ASSERT_EQ(d.Right().grid->GetRowCount(), static_cast<int>(kGeodetic.size()) + 2);
        d.dialog.ToSourceButton()->click();
        const CGridCtrl* left = d.Left().grid;
        ASSERT_EQ(left->GetRowCount(), static_cast<int>(kGeodetic.size()) + 2);
        for (std::size_t i = 0; i < kGeodetic.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            SCOPED_TRACE(kGeodetic[i].name);
            EXPECT_EQ(left->GetItemText(row, 0), QString::number(row));
            EXPECT_EQ(left->GetItemText(row, 1), QString::fromUtf8(kGeodetic[i].name));
            EXPECT_LE(SecondsApart(Number(left, row, 2), kGeodetic[i].c1), 1e-5);
            EXPECT_LE(SecondsApart(Number(left, row, 3), kGeodetic[i].c2), 1e-5);
            // A plane point brings no height.
            EXPECT_TRUE(left->GetItemText(row, 4).isEmpty());
        }
        EXPECT_TRUE(left->GetItemText(left->GetRowCount() - 1, 1).isEmpty());
    }
}

TEST(GaussDlg, GaussToGeodeticAndBackWithinAFifthOfAMillimetre) {
    const std::vector<Point> plane = {
        {"P1", 4374133.4769, 543006.8150, 0.0},
        {"P2", -3712345.6789, 612345.4321, 0.0},
        {"P3", 5000.0, 500000.0, 0.0},
        {"P4", 6650000.125, 360000.5, 0.0},
    };
    for (const PlaneSettings& settings : kPlanes) {
        SCOPED_TRACE(settings.name);
        Dialog d;
        SetPlane(d, settings);
        // The plane on the left this time, the geodetic table on the right.
        d.Left().kind->setCurrentIndex(kGaussPlaneCoordinates);
        d.Left().meridian->setText(QStringLiteral("117"));
        d.Left().height->setText(QString::fromUtf8(settings.height));
        d.Left().baseLatitude->setText(QString::fromUtf8(settings.baseLatitude));
        d.Right().kind->setCurrentIndex(kGeodeticCoordinates);
        d.Right().height->setText(QStringLiteral("0"));
        Fill(d.Left(), plane, false);
        d.dialog.ToTargetButton()->click();
        // Back through the printed B and L.
        d.dialog.ToSourceButton()->click();
        const CGridCtrl* left = d.Left().grid;
        ASSERT_EQ(left->GetRowCount(), static_cast<int>(plane.size()) + 2);
        for (std::size_t i = 0; i < plane.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            SCOPED_TRACE(plane[i].name);
            EXPECT_NEAR(Number(left, row, 2), plane[i].c1, 2e-4);
            EXPECT_NEAR(Number(left, row, 3), plane[i].c2, 2e-4);
        }
    }
}

// At projection height 0 the plane point is GaussForward's, with the Y constant added; checked
// against the worked value as well.
TEST(GaussDlg, ProjectionHeightZeroGivesThePlainProjectionPlusTheYConstant) {
    Dialog d;
    SetPlane(d, kPlanes[0]);
    Fill(d.Left(), {{"hand", 39.30, 117.30, 0.0}}, true);
    // Enter in the convert button converts.
    d.dialog.ToTargetButton()->setFocus();
    QTest::keyClick(d.dialog.ToTargetButton(), Qt::Key_Return);
    const CGridCtrl* right = d.Right().grid;
    const ReferenceEllipsoid& e = kReferenceEllipsoids[kCgcs2000];
    double x = 0.0;
    double y = 0.0;
    GaussForward(117.0 * kRadian, e.a, e.f, 39.5 * kRadian, 117.5 * kRadian, x, y);
    EXPECT_EQ(right->GetItemText(1, 1), QStringLiteral("hand"));
    EXPECT_EQ(right->GetItemText(1, 2).toStdString(), FormatC("%5.5f", x));
    EXPECT_EQ(right->GetItemText(1, 3).toStdString(), FormatC("%5.5f", y + 500000.0));
    EXPECT_NEAR(Number(right, 1, 2), 4374133.4769, 1e-4);
    EXPECT_NEAR(Number(right, 1, 3), 543006.8150, 1e-4);
    EXPECT_EQ(right->GetColumnCount(), 4); // X, Y: no height column
}

// One row converted from the left into the right: each case is converted, or its row is marked and
// one message names it while its name stays with empty cells. The longitude is held to 9 degrees
// from the meridian of a projection (the series are not meant beyond); 114°10'48" about meridian 0
// gave Y = 39981526.04 without a word.
TEST(GaussDlg, ATableOfRowsConvertedOrMarkedAndNamed) {
    struct Case {
        const char* name;
        int from, to;
        const char* meridian; // both sides
        QStringList cells;    // name and coordinates as typed
        const char* why;      // the reason named, or null: converted
    };
    const Case cases[] = {
        {"114°10'48\" about meridian 0", kGeodeticCoordinates, kGaussPlaneCoordinates, "0",
         {"P1", "30.3", "114.1048", ""}, "经度距中央子午线超过9°"},
        {"114°10'48\" about meridian 114", kGeodeticCoordinates, kGaussPlaneCoordinates, "114",
         {"P1", "30.3", "114.1048", ""}, nullptr},
        {"9 degrees from the meridian", kGeodeticCoordinates, kGaussPlaneCoordinates, "105",
         {"P1", "30.3", "114", "0"}, nullptr},
        {"no projection, no zone", kGeodeticCoordinates, kGeocentricCoordinates, "0",
         {"P1", "30.3", "114.1048", "12"}, nullptr},
        {"latitude 95", kGeodeticCoordinates, kGaussPlaneCoordinates, "117", {"B95", "95", "117", "0"},
         "纬度超出±90°"},
        {"latitude 370 (not read as 10)", kGeodeticCoordinates, kGaussPlaneCoordinates, "117",
         {"B370", "370", "117", "0"}, "纬度超出±90°"},
        {"latitude -91 to geocentric", kGeodeticCoordinates, kGeocentricCoordinates, "117",
         {"B-91", "-91", "117", "0"}, "纬度超出±90°"},
        {"latitude without longitude", kGeodeticCoordinates, kGaussPlaneCoordinates, "117",
         {"half", "39.3", "", ""}, "缺少坐标"},
        {"a name alone", kGeodeticCoordinates, kGaussPlaneCoordinates, "117", {"name", "", "", ""}, "缺少坐标"},
        {"geocentric without Z", kGeocentricCoordinates, kGaussPlaneCoordinates, "117",
         {"G", "-2175000", "4395000", ""}, "缺少坐标"},
        {"plane 1000 km from the meridian", kGaussPlaneCoordinates, kGeodeticCoordinates, "117",
         {"far", "4374133.4769", "1500000"}, "经度距中央子午线超过9°"},
        {"y with its zone number", kGaussPlaneCoordinates, kGeodeticCoordinates, "117",
         {"zone", "4374133.4769", "38543006.815"}, "坐标不能转换"},
        {"out of range", kGeocentricCoordinates, kGaussPlaneCoordinates, "117", {"huge", "1e308", "1e308", "1e308"},
         "坐标不能转换"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder messages;
        Dialog d;
        d.Left().kind->setCurrentIndex(c.from);
        d.Right().kind->setCurrentIndex(c.to);
        d.Left().meridian->setText(QString::fromUtf8(c.meridian));
        d.Right().meridian->setText(QString::fromUtf8(c.meridian));
        CGridCtrl* left = d.Left().grid;
        for (int col = 1; col <= c.cells.size(); ++col) ASSERT_TRUE(left->SetItemTextValidated(1, col, c.cells[col - 1]));
        d.dialog.ToTargetButton()->click();
        const CGridCtrl* right = d.Right().grid;
        ASSERT_EQ(right->GetRowCount(), 3);
        EXPECT_EQ(right->GetItemText(1, 1), c.cells[0]);
        const bool converted = c.why == nullptr;
        EXPECT_EQ(!right->GetItemText(1, 2).isEmpty(), converted);
        EXPECT_EQ(left->GetItemBkColour(1, 2).isValid(), !converted) << "the row is marked";
        if (converted) {
            EXPECT_TRUE(messages.Texts().empty());
        } else {
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{"下列各行不能计算:\n第1行 " +
                                                                 c.cells[0].toStdString() + ": " + c.why});
            // A new conversion starts unmarked; an edit of the row takes its mark off.
            ASSERT_TRUE(left->SetItemTextValidated(1, 1, QStringLiteral("edited")));
            EXPECT_FALSE(left->GetItemBkColour(1, 2).isValid());
        }
    }
    // 114°10'48" about meridian 114: the point 17.28 km east of it (N cos B l by hand: 17279.8 m).
    MessageRecorder messages;
    Dialog d;
    d.Right().kind->setCurrentIndex(kGaussPlaneCoordinates);
    d.Right().meridian->setText(QStringLiteral("114"));
    d.Right().yConstant->setText(QStringLiteral("500"));
    Fill(d.Left(), {{"P1", 30.3, 114.1048, 0.0}}, true);
    d.dialog.ToTargetButton()->click();
    const ReferenceEllipsoid& e = kReferenceEllipsoids[kCgcs2000];
    double x = 0.0;
    double y = 0.0;
    GaussForward(114.0 * kRadian, e.a, e.f, 30.5 * kRadian, 114.18 * kRadian, x, y);
    EXPECT_EQ(d.Right().grid->GetItemText(1, 3).toStdString(), FormatC("%5.5f", y + 500000.0));
    EXPECT_NEAR(y, 17279.8, 0.1);
    // Across the 0/360 seam: 359°30' about meridian 3 is 3°30' west of it.
    d.Right().meridian->setText(QStringLiteral("3"));
    d.Left().grid->SetItemText(1, 3, QStringLiteral("359.3"));
    d.dialog.ToTargetButton()->click();
    GaussForward(3.0 * kRadian, e.a, e.f, 30.5 * kRadian, -0.5 * kRadian, x, y);
    EXPECT_EQ(d.Right().grid->GetItemText(1, 3).toStdString(), FormatC("%5.5f", y + 500000.0));
    EXPECT_TRUE(messages.Texts().empty());
}

// The number cells read as the data grid's do: a text that is not one whole number is refused with
// "请输入数字" and the cell keeps what it held; names take any text.
TEST(GaussDlg, NumberCellsTakeOnlyNumbers) {
    const struct {
        const char* text;
        bool taken;
    } cases[] = {
        {"abc", false}, {"12abc", false}, {"1,5", false}, {"inf", false},   {"nan", false}, {"0x10", false},
        {"39.3", true}, {" -33.5 ", true}, {"1e3", true},  {"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MessageRecorder messages;
        Dialog d;
        CGridCtrl* grid = d.Left().grid;
        ASSERT_TRUE(grid->SetItemTextValidated(1, 1, QStringLiteral("P")));
        ASSERT_TRUE(grid->SetItemTextValidated(1, 2, QStringLiteral("30")));
        grid->SetItemTextValidated(1, 2, QString::fromUtf8(c.text));
        EXPECT_EQ(grid->GetItemText(1, 2), c.taken ? QString::fromUtf8(c.text) : QStringLiteral("30"));
        EXPECT_EQ(messages.Texts(), c.taken ? std::vector<std::string>{} : std::vector<std::string>{"请输入数字"});
        ASSERT_TRUE(grid->SetItemTextValidated(1, 1, QString::fromUtf8(c.text)));
        EXPECT_EQ(grid->GetItemText(1, 1), QString::fromUtf8(c.text));
    }
    // Typed as the user types: "abc", Enter; the latitude cell keeps its 30.
    MessageRecorder messages;
    Dialog d;
    CGridCtrl* grid = d.Left().grid;
    ASSERT_TRUE(grid->SetItemTextValidated(1, 2, QStringLiteral("30")));
    grid->SetFocusCell(1, 2);
    grid->setFocus();
    QTest::keyClicks(grid, QStringLiteral("abc"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(grid->GetItemText(1, 2), QStringLiteral("30"));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"请输入数字"});
}

TEST(GaussDlg, TableKeepsOneEmptyRowAtItsEnd) {
    Dialog d;
    CGridCtrl* grid = d.Left().grid;
    ASSERT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(grid->GetItemText(1, 0), QStringLiteral("1"));
    // Typed as the user types: the name, then Enter.
    grid->SetFocusCell(1, 1);
    grid->setFocus();
    QTest::keyClicks(grid, QStringLiteral("A"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(grid->GetItemText(1, 1), QStringLiteral("A"));
    EXPECT_EQ(grid->GetItemText(2, 0), QStringLiteral("2"));
    EXPECT_TRUE(grid->GetItemText(2, 1).isEmpty());
    ASSERT_TRUE(grid->SetItemTextValidated(2, 2, QStringLiteral("39.3")));
    ASSERT_TRUE(grid->SetItemTextValidated(3, 1, QStringLiteral("C")));
    ASSERT_EQ(grid->GetRowCount(), 5);
    // A row emptied in every cell goes, and the rest are numbered again.
    ASSERT_TRUE(grid->SetItemTextValidated(1, 1, QString()));
    ASSERT_EQ(grid->GetRowCount(), 4);
    EXPECT_EQ(grid->GetItemText(1, 2), QStringLiteral("39.3"));
    EXPECT_EQ(grid->GetItemText(2, 1), QStringLiteral("C"));
    for (int r = 1; r < 4; ++r) EXPECT_EQ(grid->GetItemText(r, 0), QString::number(r));
    // Emptying the last row itself changes nothing.
    ASSERT_TRUE(grid->SetItemTextValidated(3, 1, QStringLiteral("x")));
    ASSERT_TRUE(grid->SetItemTextValidated(3, 1, QString()));
    EXPECT_EQ(grid->GetRowCount(), 4);
}

TEST(GaussDlg, EachKindShowsItsColumnsAndEnablesTheSettingsItUses) {
    Dialog d;
    // As the dialog starts.
    EXPECT_EQ(d.dialog.MethodCombo()->currentIndex(), 0);
    EXPECT_EQ(d.dialog.EllipsoidCombo()->count(), 4);
    EXPECT_EQ(d.dialog.EllipsoidCombo()->itemText(1), QStringLiteral("北京1954"));
    EXPECT_EQ(d.Left().yConstant->text(), QStringLiteral("500"));
    EXPECT_EQ(d.Right().yConstant->text(), QStringLiteral("500"));
    EXPECT_EQ(d.Left().grid->GetTextBkColor(), QColor(255, 255, 224));
    struct Case {
        int kind;
        QStringList titles;
        bool planeSettings, surface;
    };
    const Case cases[] = {
        {kGeodeticCoordinates, {"点名", "纬度B", "经度L", "大地高H"}, false, true},
        {kGaussPlaneCoordinates, {"点名", "X", "Y"}, true, true},
        {kGeocentricCoordinates, {"点名", "X", "Y", "Z"}, false, false},
    };
    for (const Case& c : cases) {
        for (const CGaussDlg::Side* side : {&d.Left(), &d.Right()}) {
            SCOPED_TRACE(c.kind);
            side->kind->setCurrentIndex(c.kind);
            EXPECT_EQ(side->grid->GetColumnCount(), c.titles.size() + 1);
            for (int col = 1; col <= c.titles.size(); ++col)
                EXPECT_EQ(side->grid->GetItemText(0, col), c.titles[col - 1]);
            EXPECT_EQ(side->meridian->isEnabled(), c.planeSettings);
            EXPECT_EQ(side->yConstant->isEnabled(), c.planeSettings);
            EXPECT_EQ(side->height->isEnabled(), c.surface);
            EXPECT_EQ(side->baseLatitude->isEnabled(), c.surface);
            for (int method = 0; method < kEllipsoidChangeMethodCount; ++method) {
                d.dialog.MethodCombo()->setCurrentIndex(method);
                EXPECT_EQ(side->baseLongitude->isEnabled(), method == kEllipsoidTranslation && c.surface);
            }
        }
    }
}

} // namespace

// The settings read as the number cells do: a setting that is no number is refused with
// "请输入数字", takes the focus and nothing is converted; an empty one counts as 0 (here a meridian
// too far from the point: the row is converted and marked); one that the kind leaves unused
// (disabled) is not read.
TEST(GaussDlg, SettingsTakeOnlyNumbers) {
    const struct {
        const char* meridian;
        int kind; // the right side's kind: a plane uses the meridian
        bool refused;
    } cases[] = {
        {"abc", kGaussPlaneCoordinates, true},    {"117abc", kGaussPlaneCoordinates, true},
        {"1,17", kGaussPlaneCoordinates, true},   {"117", kGaussPlaneCoordinates, false},
        {" 117 ", kGaussPlaneCoordinates, false}, {"", kGaussPlaneCoordinates, false},
        {"abc", kGeocentricCoordinates, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meridian);
        MessageRecorder messages;
        Dialog d;
        d.Right().kind->setCurrentIndex(c.kind);
        d.Right().meridian->setText(QString::fromUtf8(c.meridian));
        d.Right().height->setText(QStringLiteral("0"));
        Fill(d.Left(), {{"P", 39.3, 117.3, 0.0}}, true);
        d.dialog.ToTargetButton()->click();
        const CGridCtrl* right = d.Right().grid;
        const std::vector<std::string> texts = messages.Texts();
        if (c.refused) {
            EXPECT_EQ(texts, std::vector<std::string>{"请输入数字"});
            EXPECT_EQ(right->GetRowCount(), 2);
            EXPECT_TRUE(right->GetItemText(1, 1).isEmpty());
            EXPECT_EQ(d.dialog.focusWidget(), d.Right().meridian);
        } else {
            EXPECT_EQ(std::count(texts.begin(), texts.end(), "请输入数字"), 0);
            EXPECT_EQ(right->GetItemText(1, 1), QStringLiteral("P"));
        }
    }
}

// A surveyor types a table with the keyboard: Tab from the table's last cell and Shift+Tab from its
// first go on to the dialog's other controls, and so does Ctrl+Tab from any cell; Escape in an edit
// gives the cell back its text and leaves the dialog open; Escape outside an edit asks before typed
// rows go with the dialog, and closes an empty one at once.
TEST(GaussDlg, KeyboardLeavesTheTablesAndEscapeKeepsTypedRows) {
    Dialog d;
    CGridCtrl* grid = d.Left().grid;
    grid->SetFocusCell(1, 1);
    grid->setFocus();
    // Keys to whatever holds the focus, as the user types: the first opens the cell's editor.
    auto type = [](const QString& text) {
        for (const QChar ch : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(ch));
    };
    // A row typed with Tabs; its last Tab goes on into the row the table added.
    for (const char* text : {"A", "39.3", "117.3", "50"}) {
        type(QString::fromUtf8(text));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(grid->GetItemText(1, 4), QStringLiteral("50"));
    EXPECT_EQ(grid->GetFocusCell(), (CCellID{2, 1}));
    EXPECT_EQ(QApplication::focusWidget(), grid);
    // Out of the empty row's last cell with Tab, and back in with Shift+Tab.
    grid->SetFocusCell(2, 4);
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), d.dialog.ToTargetButton());
    QTest::keyClick(d.dialog.ToTargetButton(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    // Shift+Tab from the first cell, and Ctrl+Tab from an open edit in the middle (stored first).
    grid->SetFocusCell(1, 1);
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), grid);
    EXPECT_FALSE(grid->isAncestorOf(QApplication::focusWidget()));
    grid->setFocus();
    grid->SetFocusCell(1, 2);
    type(QStringLiteral("40"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(grid->GetItemText(1, 2), QStringLiteral("40"));
    EXPECT_EQ(QApplication::focusWidget(), d.dialog.ToTargetButton());

    MessageRecorder messages;
    // Escape in an edit cancels the edit only.
    grid->setFocus();
    grid->SetFocusCell(1, 3);
    type(QStringLiteral("9"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(grid->GetItemText(1, 3), QStringLiteral("117.3"));
    EXPECT_TRUE(d.dialog.isVisible());
    EXPECT_TRUE(messages.Texts().empty());
    // Escape outside an edit: asked, "No" keeps the dialog and its rows, "Yes" closes it.
    const std::string asked = "表格中已输入的数据将丢失，确定关闭吗?";
    messages.Answer(IDNO);
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{asked});
    // "No" is the default: Enter pressed once too often keeps the rows.
    EXPECT_EQ(messages.Messages()[0].type & MB_DEFMASK, MB_DEFBUTTON2);
    EXPECT_TRUE(d.dialog.isVisible());
    EXPECT_EQ(grid->GetItemText(1, 1), QStringLiteral("A"));
    messages.Answer(IDYES);
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(d.dialog.isVisible());
    EXPECT_EQ(d.dialog.result(), QDialog::Rejected);

    Dialog empty;
    QTest::keyClick(empty.Left().grid, Qt::Key_Escape);
    EXPECT_FALSE(empty.dialog.isVisible());
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{asked, asked}));
}
