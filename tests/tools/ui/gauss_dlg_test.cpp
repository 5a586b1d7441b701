// The Gauss conversion dialog: tables converted to the other side and back return what was typed
// within the printed precision, a plane point at projection height 0 is the plain projection plus
// the Y constant, rows that cannot be converted keep their names with empty cells, the tables keep
// one empty row at their end, and each kind enables the settings it uses.

#include "tools/ui/gauss_dlg.h"

#include "model/geometry.h"
#include "platform/number_text.h"
#include "platform/ui/grid_ctrl.h"
#include "tools/coordinate_conversion.h"
#include "tools/geodesy.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace ondrava;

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

// Rows that cannot be converted keep their names, with empty cells, at once.
TEST(GaussDlg, RowsThatCannotBeConvertedKeepTheirNamesWithEmptyCells) {
    struct Case {
        const char* name;
        int from;
        int to;
        Point point;
    };
    const Case cases[] = {
        {"latitude beyond 90", kGeodeticCoordinates, kGaussPlaneCoordinates, {"B95", 95.0, 117.0, 0.0}},
        {"south of -90", kGeodeticCoordinates, kGeocentricCoordinates, {"B-91", -91.0, 117.0, 0.0}},
        // The zone number typed in y: the inverse projection does not reach it.
        {"y with its zone", kGaussPlaneCoordinates, kGeodeticCoordinates, {"zone", 4374133.4769, 38543006.815, 0.0}},
        {"out of range", kGeocentricCoordinates, kGaussPlaneCoordinates, {"huge", 1e308, 1e308, 1e308}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog d;
        d.Left().kind->setCurrentIndex(c.from);
        d.Right().kind->setCurrentIndex(c.to);
        d.Left().meridian->setText(QStringLiteral("117"));
        d.Right().meridian->setText(QStringLiteral("117"));
        Fill(d.Left(), {c.point, {"good", 4374133.4769, 543006.815, 10.0}}, c.from != kGaussPlaneCoordinates);
        if (c.from == kGeodeticCoordinates) {
            d.Left().grid->SetItemText(2, 2, QStringLiteral("39.3"));
            d.Left().grid->SetItemText(2, 3, QStringLiteral("117.3"));
        }
        if (c.from == kGeocentricCoordinates) {
            d.Left().grid->SetItemText(2, 2, QStringLiteral("-2175000"));
            d.Left().grid->SetItemText(2, 3, QStringLiteral("4395000"));
            d.Left().grid->SetItemText(2, 4, QStringLiteral("4034000"));
        }
        d.dialog.ToTargetButton()->click();
        const CGridCtrl* right = d.Right().grid;
        ASSERT_EQ(right->GetRowCount(), 4);
        EXPECT_EQ(right->GetItemText(1, 1), QString::fromUtf8(c.point.name));
        for (int col = 2; col < right->GetColumnCount(); ++col) {
            EXPECT_TRUE(right->GetItemText(1, col).isEmpty()) << col;
            // (A plane point brings no height.)
            if (col < 4 || c.from != kGaussPlaneCoordinates) {
                EXPECT_FALSE(right->GetItemText(2, col).isEmpty()) << col;
            }
        }
    }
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
