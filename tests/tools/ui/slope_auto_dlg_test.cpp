// The automatic superelevation dialog on the hand route (JD1 (1000, 0), R 500, spirals 100 and 100,
// a right turn of 30°; tests/tools/superelevation_test.cpp works its change points by hand): what it
// shows of the curve and the plates, the table a computation leaves, the questions and refusals with
// the focus they leave, and what OK hands back.

#include "tools/ui/slope_auto_dlg.h"

#include "model/records.h"
#include "model/route.h"
#include "platform/message_sink.h"
#include "platform/text_codec.h"
#include "platform/ui/grid_ctrl.h"
#include "tests/support/message_recorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace ondrava;
using Rows = std::vector<std::array<QString, 3>>;

constexpr double kDeg = 3.14159265358979323846 / 180.0;

JD_POINT Jd(const char* name, double n, double e, double radius = 0, double spiral = 0) {
    JD_POINT point{};
    CopyName(point.Name, sizeof point.Name, name);
    point.N = n;
    point.E = e;
    point.Radius = radius;
    point.SpiralInLength = point.SpiralOutLength = spiral;
    return point;
}

TRANSECT_PLATE Plate(std::int16_t side, const char* utf8Name, float slope, bool main) {
    TRANSECT_PLATE plate{};
    plate.Direction = side;
    plate.Main = main ? 1 : 0;
    CopyName(plate.Name, sizeof plate.Name, Utf8ToGbk(utf8Name));
    plate.Wide = 3.75f;
    plate.Slope = slope;
    plate.FirstWidePlusPoint = plate.LastWidePlusPoint = -1;
    plate.FirstSuperElePoint = plate.LastSuperElePoint = -1;
    return plate;
}

// The hand route turning right (side +1) or, mirrored, left; with a shoulder and the main
// carriageway on each side unless told otherwise.
std::unique_ptr<CRoute> HandRoute(double side = 1, bool plates = true) {
    auto route = std::make_unique<CRoute>(nullptr);
    route->alignmentMethod = 0;
    route->AddRecord(RK_JDS, Jd("JD0", 0, 0));
    route->AddRecord(RK_JDS, Jd("JD1", 1000, 0, 500, 100));
    route->AddRecord(RK_JDS, Jd("JD2", 1000 + 1000 * std::cos(30 * kDeg), side * 500));
    EXPECT_EQ(route->JdToElements(0.001, 0, -1), 1);
    if (plates) {
        route->AddRecord(RK_TRANSECTS, Plate(1, "行车道", -2.0f, true));
        route->AddRecord(RK_TRANSECTS, Plate(1, "土路肩", -4.0f, false));
        route->AddRecord(RK_TRANSECTS, Plate(2, "行车道", -2.0f, true));
        route->AddRecord(RK_TRANSECTS, Plate(2, "土路肩", -4.0f, false));
    }
    return route;
}

// A dialog on screen (offscreen), opened on `route`.
struct Dialog {
    explicit Dialog(const CRoute* route) {
        dialog.m_pRoute = route;
        dialog.OnInitDialog();
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    void Compute(const char* superelevation) {
        dialog.SuperelevationEdit()->setText(QString::fromUtf8(superelevation));
        QTest::mouseClick(dialog.ComputeButton(), Qt::LeftButton);
    }
    QStringList Titles() const {
        const CGridCtrl* t = dialog.Table();
        return {t->GetItemText(0, 1), t->GetItemText(0, 2), t->GetItemText(0, 3)};
    }
    QWidget* Focus() const { return QApplication::focusWidget(); }
    CSlopeAutoDlg dialog;
};

const Rows kRightTurn = {{"  815.819", "-2.00", "-2.00"}, {"  865.819", "+2.00", "-2.00"},
                         {"  915.819", "+6.00", "-6.00"}, {"  1077.618", "+6.00", "-6.00"},
                         {"  1127.618", "+2.00", "-2.00"}, {"  1177.618", "-2.00", "-2.00"}};

TEST(SlopeAutoDlg, OpensOnTheCurveAndTheMainPlates) {
    const auto route = HandRoute();
    Dialog d(route.get());
    CSlopeAutoDlg& dlg = d.dialog;
    EXPECT_EQ(dlg.windowTitle(), "自动超高计算");
    ASSERT_EQ(dlg.JdCombo()->count(), 1); // the ends have no curve
    EXPECT_EQ(dlg.JdCombo()->currentText(), "JD1");
    EXPECT_EQ(dlg.TurnEdit()->text(), "右转R=500.000");
    for (QLineEdit* e : {dlg.SpiralInEdit(), dlg.SpiralOutEdit(), dlg.RunoffInEdit(), dlg.RunoffOutEdit()})
        EXPECT_EQ(e->text(), "100.000") << e->objectName().toStdString();
    EXPECT_EQ(dlg.JdChainageEdit()->text(), route->FormatChainage(1000, 24, true).c_str());
    EXPECT_EQ(d.Focus(), dlg.SuperelevationEdit());

    EXPECT_EQ(dlg.LeftPlateCombo()->count(), 2);
    EXPECT_EQ(dlg.LeftPlateCombo()->currentIndex(), 0);
    EXPECT_EQ(dlg.LeftCrossfallEdit()->text(), "-2.00");
    EXPECT_EQ(dlg.RightCrossfallEdit()->text(), "  -2.00");
    EXPECT_EQ(d.Titles(), (QStringList{"变化点桩号", "左-行车道", "右-行车道"}));

    // Another plate: its crossfall and its title.
    dlg.LeftPlateCombo()->setCurrentIndex(1);
    EXPECT_EQ(dlg.LeftCrossfallEdit()->text(), "-4.00");
    dlg.RightPlateCombo()->setCurrentIndex(1);
    EXPECT_EQ(dlg.RightCrossfallEdit()->text(), "  -4.00");
    EXPECT_EQ(d.Titles(), (QStringList{"变化点桩号", "左-土路肩", "右-土路肩"}));

    // An unchecked side: its combo disabled, nothing after the dash.
    QTest::mouseClick(dlg.LeftCheck(), Qt::LeftButton);
    EXPECT_FALSE(dlg.LeftPlateCombo()->isEnabled());
    EXPECT_EQ(d.Titles()[1], "左-");
    QTest::mouseClick(dlg.LeftCheck(), Qt::LeftButton);
    EXPECT_TRUE(dlg.LeftPlateCombo()->isEnabled());
    EXPECT_EQ(d.Titles()[1], "左-土路肩");
}

TEST(SlopeAutoDlg, PlatesWithoutAMainOne) {
    auto route = HandRoute(1, false);
    route->AddRecord(RK_TRANSECTS, Plate(1, "中分带", 0.0f, false));
    route->AddRecord(RK_TRANSECTS, Plate(1, "行车道", -1.5f, false));
    Dialog d(route.get());
    // The carriageway after the median; the right side has no plate to offer.
    EXPECT_EQ(d.dialog.LeftPlateCombo()->currentIndex(), 1);
    EXPECT_EQ(d.dialog.LeftCrossfallEdit()->text(), "-1.50");
    EXPECT_FALSE(d.dialog.RightCheck()->isChecked());
    EXPECT_FALSE(d.dialog.RightCheck()->isEnabled());
    EXPECT_FALSE(d.dialog.RightPlateCombo()->isEnabled());
    d.Compute("6");
    const Rows rows = d.dialog.TableRows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[2][1], "+6.00");
    EXPECT_EQ(rows[2][2], "");
}

TEST(SlopeAutoDlg, ComputeFillsTheTable) {
    struct Case {
        const char* name;
        double side;
        int method, transition;
        bool leftChecked;
        Rows rows;
    };
    const Case cases[] = {
        {"right turn, outer side first, linear", 1, 0, 0, true, kRightTurn},
        // The cubic parabola is the points' transition law: the change points stay where they are.
        {"cubic parabola", 1, 0, 1, true, kRightTurn},
        {"mirrored route: the left side is inner", -1, 0, 0, true,
         {{"  815.819", "-2.00", "-2.00"}, {"  865.819", "-2.00", "+2.00"}, {"  915.819", "-6.00", "+6.00"},
          {"  1077.618", "-6.00", "+6.00"}, {"  1127.618", "-2.00", "+2.00"}, {"  1177.618", "-2.00", "-2.00"}}},
        {"both sides together", 1, 1, 0, true,
         {{"  815.819", "-2.00", "-2.00"}, {"  915.819", "+6.00", "-6.00"}, {"  1077.618", "+6.00", "-6.00"},
          {"  1177.618", "-2.00", "-2.00"}}},
        {"left side unchecked", 1, 0, 0, false,
         {{"  815.819", "", "-2.00"}, {"  865.819", "", "-2.00"}, {"  915.819", "", "-6.00"},
          {"  1077.618", "", "-6.00"}, {"  1127.618", "", "-2.00"}, {"  1177.618", "", "-2.00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto route = HandRoute(c.side);
        Dialog d(route.get());
        d.dialog.MethodCombo()->setCurrentIndex(c.method);
        d.dialog.TransitionCombo()->setCurrentIndex(c.transition);
        if (!c.leftChecked) QTest::mouseClick(d.dialog.LeftCheck(), Qt::LeftButton);
        d.Compute("6");
        EXPECT_EQ(d.dialog.TableRows(), c.rows);
        for (int row = 1; row <= static_cast<int>(c.rows.size()); ++row)
            EXPECT_EQ(d.dialog.Table()->GetItemText(row, 0), QString::number(row));
        EXPECT_EQ(d.Focus(), d.dialog.SuperelevationEdit());
        EXPECT_TRUE(d.dialog.SuperelevationEdit()->hasSelectedText());
    }
}

// A negative superelevation is taken, and shown, by its size; zero must be confirmed; a crossfall
// setting the outer-side-first rotation cannot meet is refused; the refusals leave the table as it
// was and the focus on the value to mend.
TEST(SlopeAutoDlg, QuestionsAndRefusals) {
    const auto route = HandRoute();
    test::MessageRecorder messages;
    Dialog d(route.get());
    d.Compute("-6");
    EXPECT_EQ(d.dialog.SuperelevationEdit()->text(), "6.000");
    EXPECT_EQ(d.dialog.TableRows(), kRightTurn);
    EXPECT_TRUE(messages.Messages().empty());

    struct Case {
        const char* name;
        int method;
        const char* superelevation;
        const char* leftCrossfall; // outer
        const char* rightCrossfall; // inner
        int answer; // to the zero question; 0: none asked
        const char* message;
        QLineEdit* focus;
        std::size_t rows;
    };
    const char* const kOuterFirst = "横坡设置不能先旋转外侧，请选择内外侧同时旋转。";
    QLineEdit* const superelevation = d.dialog.SuperelevationEdit();
    const Case cases[] = {
        {"zero not confirmed", 0, "0", "-2", "-2", IDNO, nullptr, superelevation, 6},
        // k = (2 + 2)/(0 + 2) = 2: the outer side would meet the inner plane after the curve starts.
        {"zero, outer side first", 0, "0", "-2", "-2", IDYES, kOuterFirst, superelevation, 6},
        // k = 2/0.
        {"zero and a flat outer side", 0, "0", "0", "-2", IDYES, kOuterFirst, superelevation, 6},
        // k = (2 − 3)/(6 − 3) < 0: the outer side starts above the inner plane.
        {"outer side above the inner plane", 0, "6", "3", "-2", 0, kOuterFirst, superelevation, 6},
        {"inner crossfall rising outward", 0, "6", "-2", "1", 0, "内侧横坡不能为+坡.", d.dialog.RightCrossfallEdit(), 6},
        {"zero, both sides together", 1, "0", "-2", "-2", IDYES, nullptr, superelevation, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.dialog.MethodCombo()->setCurrentIndex(c.method);
        d.dialog.LeftCrossfallEdit()->setText(QString::fromUtf8(c.leftCrossfall));
        d.dialog.RightCrossfallEdit()->setText(QString::fromUtf8(c.rightCrossfall));
        const std::size_t before = messages.Messages().size();
        if (c.answer != 0) messages.Answer(c.answer);
        d.Compute(c.superelevation);
        const std::vector<MessageRequest> shown = messages.Messages();
        std::size_t next = before;
        if (c.answer != 0) {
            ASSERT_GT(shown.size(), next);
            EXPECT_EQ(shown[next].text, "超高横坡设置为 0 吗?");
            EXPECT_EQ(shown[next].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
            ++next;
        }
        if (c.message != nullptr) {
            ASSERT_GT(shown.size(), next);
            EXPECT_EQ(shown[next].text, c.message);
            ++next;
        }
        EXPECT_EQ(shown.size(), next);
        EXPECT_EQ(d.Focus(), c.focus);
        ASSERT_EQ(d.dialog.TableRows().size(), c.rows);
        if (c.rows == 6) {
            EXPECT_EQ(d.dialog.TableRows(), kRightTurn);
        }
    }
    // Rotating together with no superelevation: both sides level at the curve.
    EXPECT_EQ(d.dialog.TableRows()[1], (std::array<QString, 3>{"  915.819", "+0.00", "+0.00"}));

    // A runoff that puts the points beyond any station: no rows, and nothing to say.
    const std::size_t before = messages.Messages().size();
    d.dialog.RunoffInEdit()->setText(QStringLiteral("1e300"));
    d.Compute("6");
    EXPECT_TRUE(d.dialog.TableRows().empty());
    EXPECT_EQ(messages.Messages().size(), before);
}

// Enter moves on as Tab does; on the compute button it computes, and it never closes the dialog.
TEST(SlopeAutoDlg, EnterMovesOnAndComputesOnTheButton) {
    const auto route = HandRoute();
    Dialog d(route.get());
    d.dialog.SuperelevationEdit()->setText(QStringLiteral("6"));
    QTest::keyClick(d.dialog.SuperelevationEdit(), Qt::Key_Return);
    EXPECT_NE(d.Focus(), d.dialog.SuperelevationEdit());
    EXPECT_TRUE(d.dialog.TableRows().empty());
    d.dialog.ComputeButton()->setFocus();
    QTest::keyClick(d.dialog.ComputeButton(), Qt::Key_Return);
    EXPECT_EQ(d.dialog.TableRows(), kRightTurn);
    EXPECT_TRUE(d.dialog.isVisible());
}

TEST(SlopeAutoDlg, NoCurveComputesNothing) {
    test::MessageRecorder messages;
    // The element method offers no intersection point; a curve the alignment cannot lay out
    // (spirals longer than the deflection allows) offers one that computes nothing.
    auto elements = HandRoute();
    elements->alignmentMethod = 1;
    auto tooLong = HandRoute();
    JD_POINT jd{};
    tooLong->GetJd(&jd, 1, false);
    jd.SpiralInLength = jd.SpiralOutLength = 400;
    EXPECT_EQ(tooLong->SetJd(jd, 1, tooLong->Version()), 1);
    for (const CRoute* route : std::vector<const CRoute*>{elements.get(), tooLong.get(), nullptr}) {
        Dialog d(route);
        d.Compute("0");
        EXPECT_TRUE(d.dialog.TableRows().empty());
        EXPECT_TRUE(messages.Messages().empty());
    }
    Dialog d(elements.get());
    EXPECT_EQ(d.dialog.JdCombo()->count(), 0);
}

TEST(SlopeAutoDlg, OkHandsBackThePlatesAndTheTransition) {
    const auto route = HandRoute();
    Dialog d(route.get());
    d.Compute("6");
    d.dialog.LeftPlateCombo()->setCurrentIndex(1);
    d.dialog.TransitionCombo()->setCurrentIndex(1);
    QTest::mouseClick(d.dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(d.dialog.m_nLeftPlate, 1);
    EXPECT_EQ(d.dialog.m_nRightPlate, 0);
    EXPECT_EQ(d.dialog.m_nTransition, 1);
    EXPECT_EQ(d.dialog.TableRows(), kRightTurn);
}

} // namespace
