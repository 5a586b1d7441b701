// The road data query dialog on the hand route, offscreen: the forward point and its inverse through
// the boxes with the shown offset sign and angle, the skew point outside its window, the '*' of the
// chainage box, 上一个/下一个 within the route, 复制, the failed inverse, the modes' boxes and the
// Enter rule.

#include "tools/ui/query_route_dlg.h"

#include "model/route.h"
#include "platform/number_text.h"
#include "platform/ui/clipboard.h"
#include "tests/support/memory_clipboard.h"
#include "tests/support/message_recorder.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/hand_route_fixture.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

// A dialog on screen (offscreen) over the hand route.
struct Dialog {
    // The dialog is built on s.project, so the project has to be declared first. Members are
    // destroyed in reverse, which also lets the dialog go before the project it refers to.
    HandRouteProject s;
    CQueryRouteDlg dialog{s.project};
    MessageRecorder messages;
    ScopedMemoryClipboard clipboard;

    // OnInitDialog is called by hand because the dialog is shown without DoModal. The wait for
    // activation matters: QApplication::focusWidget() reports a box of this dialog only while its
    // window is active.
    Dialog() {
        dialog.OnInitDialog();
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    QLineEdit* Box(int id) const { return dialog.Edit(id); }
    QString Text(int id) const { return Box(id)->text(); }
    void Type(int id, const char* text) { Box(id)->setText(QString::fromUtf8(text)); }
    // Fills the three input boxes and presses the compute button, so a query runs through the same
    // handler as a user's click. The texts go in raw; any padding seen afterwards was written by
    // the dialog.
    void Forward(const char* chainage, const char* offset, const char* angle) {
        Type(CQueryRouteDlg::kChainageEditId, chainage);
        Type(CQueryRouteDlg::kOffsetEditId, offset);
        Type(CQueryRouteDlg::kAngleEditId, angle);
        dialog.ComputeButton()->click();
    }
    // Reads the box back through the route's own parser, since after a step or an inverse it holds
    // station text that a plain number conversion might not take.
    double ShownChainage() const {
        return s.route->ParseChainage(Text(CQueryRouteDlg::kChainageEditId).toStdString());
    }
    QString Station(double chainage) const {
        return QString::fromStdString(s.route->FormatChainage(chainage, 24, false));
    }
};

TEST(QueryRouteDlg, ForwardPointAndItsInverseThroughTheBoxes) {
    Dialog d;
    EXPECT_EQ(d.dialog.windowTitle(), QStringLiteral(" 数据查询"));
    EXPECT_TRUE(d.dialog.ForwardRadio()->isChecked());
    EXPECT_EQ(d.Text(CQueryRouteDlg::kOffsetEditId), "   0.000");
    EXPECT_EQ(d.Text(CQueryRouteDlg::kAngleEditId), "90.00000");

    // The azimuth at 1000 is 15.376°, so the centre line point is (998.3785, 18.7298). An offset
    // of -5 at 90° lies to the left: X gains 5·sin 15.376° = 1.3258 and Y loses 5·cos 15.376° =
    // 4.8210, which gives 999.7043 and 13.9088.
    d.Forward("1000", "-5", "90");
    EXPECT_EQ(d.Text(CQueryRouteDlg::kChainageEditId), "1000");
    EXPECT_EQ(d.Text(CQueryRouteDlg::kOffsetEditId), "  -5.000");
    EXPECT_EQ(d.Text(CQueryRouteDlg::kAngleEditId), "90.00000");
    EXPECT_EQ(d.Text(CQueryRouteDlg::kXEditId), "999.7043");
    EXPECT_EQ(d.Text(CQueryRouteDlg::kYEditId), " 13.9088");
    // The direction of the route at the stake, not of the line out to the point.
    EXPECT_EQ(d.Text(CQueryRouteDlg::kAzimuthEditId), QStringLiteral("15°22′33.7″"));
    for (int id : CQueryRouteDlg::kBreakEditIds)
        EXPECT_EQ(d.Text(id), "   ------") << id;
    // After a query the chainage box has the focus with its text selected, so typing the next
    // stake replaces the old one.
    EXPECT_EQ(QApplication::focusWidget(), d.Box(CQueryRouteDlg::kChainageEditId));
    EXPECT_TRUE(d.Box(CQueryRouteDlg::kChainageEditId)->hasSelectedText());

    // Inverse of the point as shown: 1000 and -5, the chainage in the route's station text.
    d.dialog.InverseRadio()->click();
    // Chainage and angle are no inputs of the inverse, so their boxes are locked, while X and Y
    // take over as the place to type.
    EXPECT_FALSE(d.Box(CQueryRouteDlg::kChainageEditId)->isEnabled());
    EXPECT_FALSE(d.Box(CQueryRouteDlg::kAngleEditId)->isEnabled());
    EXPECT_TRUE(d.Box(CQueryRouteDlg::kZEditId)->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), d.Box(CQueryRouteDlg::kXEditId));
    EXPECT_EQ(d.Box(CQueryRouteDlg::kXEditId)->selectedText(), "999.7043");
    d.dialog.ComputeButton()->click();
    // The forward query left "1000" as typed, whereas the inverse writes the box itself. The text
    // is therefore compared with the station text, and the next check reads it back to within half
    // a millimetre, as X and Y were taken from boxes with four decimals.
    EXPECT_EQ(d.Text(CQueryRouteDlg::kChainageEditId), d.Station(1000));
    EXPECT_NEAR(d.ShownChainage(), 1000, 5e-4);
    EXPECT_EQ(d.Text(CQueryRouteDlg::kOffsetEditId), "  -5.000");
    EXPECT_EQ(d.Text(CQueryRouteDlg::kAngleEditId), "90.00000");
    // The azimuth of the forward query must not linger beside the inverse result.
    EXPECT_EQ(d.Text(CQueryRouteDlg::kAzimuthEditId), "");
    EXPECT_TRUE(d.messages.Texts().empty());

    // Back to forward: the boxes as they were left.
    d.dialog.ForwardRadio()->click();
    EXPECT_TRUE(d.Box(CQueryRouteDlg::kChainageEditId)->isEnabled());
    EXPECT_FALSE(d.Box(CQueryRouteDlg::kXEditId)->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), d.Box(CQueryRouteDlg::kChainageEditId));
}

// The square foot of the point lies outside 1000 ± 10: chainage, offset and angle stay as typed.
TEST(QueryRouteDlg, SkewPointOutsideItsWindowKeepsTheEnteredValues) {
    Dialog d;
    // At 60° the offset of 20 goes 10 ahead along the tangent and 17.32 to the right. The route
    // bends right with R 500 here, so the square foot is about 500·atan(10 / 482.68) = 10.36
    // further on, just past the window.
    d.Forward("1000", "20", "60");
    EXPECT_EQ(d.Text(CQueryRouteDlg::kChainageEditId), "1000");
    EXPECT_EQ(d.Text(CQueryRouteDlg::kOffsetEditId), "  20.000");
    EXPECT_EQ(d.Text(CQueryRouteDlg::kAngleEditId), "60.00000");
    EXPECT_EQ(d.Text(CQueryRouteDlg::kXEditId), "1003.4280");
    EXPECT_EQ(d.Text(CQueryRouteDlg::kYEditId), " 38.0819");
}

TEST(QueryRouteDlg, StarsReadAsBlanksAndStepsStayOnTheRoute) {
    Dialog d;
    // Each star turns into one blank instead of being dropped, so "*1000*" comes back as " 1000 "
    // and still reads as 1000. The X of a plain "1000" below confirms that the value is the same.
    d.Forward("*1000*", "0", "90");
    EXPECT_EQ(d.Text(CQueryRouteDlg::kChainageEditId), " 1000 ");
    const QString atThousand = d.Text(CQueryRouteDlg::kXEditId);
    d.Forward("1000", "0", "90");
    EXPECT_EQ(d.Text(CQueryRouteDlg::kXEditId), atThousand);

    // Each row gives a start, a direction and the stake expected. From 1007.5 the next stop is the
    // whole stake 1020, not 1027.5; from 1980 a full step would pass the end, so it stops there;
    // at either end the chainage stays put.
    const struct {
        const char* name;
        double from;
        bool next;
        double to;
    } steps[] = {
        {"back", 1000, false, 980},
        {"on", 1000, true, 1020},
        {"to whole stakes", 1007.5, true, 1020},
        {"to the end", 1980, true, d.s.route->GetEndChainage()},
        {"at the end", d.s.route->GetEndChainage(), true, d.s.route->GetEndChainage()},
        {"at the start", 0, false, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        d.Type(CQueryRouteDlg::kChainageEditId, d.Station(step.from).toUtf8().constData());
        // Emptied so that a filled box after the click proves a new query, even in the rows where
        // the chainage does not move.
        d.Box(CQueryRouteDlg::kXEditId)->clear();
        (step.next ? d.dialog.NextButton() : d.dialog.PreviousButton())->click();
        // The tolerance covers the rounding of the station text, which matters where the end
        // chainage is no whole millimetre.
        EXPECT_NEAR(d.ShownChainage(), step.to, 1e-3);
        EXPECT_FALSE(d.Text(CQueryRouteDlg::kChainageEditId).contains(QLatin1Char('*')));
        EXPECT_FALSE(d.Text(CQueryRouteDlg::kXEditId).isEmpty()); // queried there
    }
}

TEST(QueryRouteDlg, CopyPutsNineFieldsOnTheClipboard) {
    Dialog d;
    // The grade line has to exist before the query, as the copy takes over the elevations that the
    // query has shown.
    d.s.AddGradeLine();
    d.Forward("1000", "-5", "90");
    // Typed after the computation: the copy picks up the box as it stands now, and "101.5" arrives
    // without padding.
    d.Type(CQueryRouteDlg::kZEditId, "101.5");
    d.dialog.CopyButton()->click();
    const std::optional<QString> text = GetClipboardText();
    ASSERT_TRUE(text.has_value());
    const QStringList fields = text->split(QLatin1Char('\t'));
    // The fields keep the exact text of the boxes, leading blanks included, in the order chainage,
    // offset, angle, X, Y, Z and azimuth, followed by two elevations. Comparing the whole list
    // also fixes their number.
    EXPECT_EQ(fields, (QStringList{QStringLiteral("1000"), QStringLiteral("  -5.000"), QStringLiteral("90.00000"),
                                   QStringLiteral("999.7043"), QStringLiteral(" 13.9088"), QStringLiteral("101.5"),
                                   QStringLiteral("15°22′33.7″"), QStringLiteral("110.0000"),
                                   QStringLiteral("110.0000")}));
    EXPECT_EQ(d.messages.Texts(), std::vector<std::string>{"已复制到剪切板"});
}

// A failed inverse says so and leaves no result of the query before.
TEST(QueryRouteDlg, FailedInverseEmptiesTheResults) {
    Dialog d;
    d.s.AddPlates();
    d.Forward("1000", "-5", "90");
    // Guards the test itself: were the box empty already, the checks for emptied results below
    // would prove nothing.
    ASSERT_FALSE(d.Text(CQueryRouteDlg::kLeftXEditId).isEmpty());
    // A route without elements places no point.
    d.s.project.Routes().InsertAt(-1, new CRoute("none", &d.s.project));
    // The hand route is at index 0 and the added one behind it at 1. The X and Y of the forward
    // query are still in their boxes, so the inverse has a point to work on but no element to
    // place it on.
    d.s.project.currentRoute = 1;
    d.dialog.InverseRadio()->click();
    d.dialog.ComputeButton()->click();
    EXPECT_EQ(d.messages.Texts(), std::vector<std::string>{"不能反算桩号."});
    for (int id : {CQueryRouteDlg::kLeftXEditId, CQueryRouteDlg::kRightElevationEditId, CQueryRouteDlg::kAzimuthEditId,
                   CQueryRouteDlg::kBreakEditIds[0]})
        EXPECT_EQ(d.Text(id), "") << id;
    // The chainage box is an input of the last forward query, not a result, and keeps its text.
    EXPECT_EQ(d.Text(CQueryRouteDlg::kChainageEditId), "1000");
}

// Enter moves on from the chainage, offset, X and Y boxes; in the angle box it computes.
TEST(QueryRouteDlg, EnterMovesOnOrComputes) {
    Dialog d;
    d.Type(CQueryRouteDlg::kChainageEditId, "500");
    d.Box(CQueryRouteDlg::kChainageEditId)->setFocus();
    QTest::keyClick(d.Box(CQueryRouteDlg::kChainageEditId), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d.Box(CQueryRouteDlg::kOffsetEditId));
    QTest::keyClick(d.Box(CQueryRouteDlg::kOffsetEditId), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d.Box(CQueryRouteDlg::kAngleEditId));
    // Still empty after two Enters, so moving on has not computed anything.
    EXPECT_EQ(d.Text(CQueryRouteDlg::kAzimuthEditId), "");
    QTest::keyClick(d.Box(CQueryRouteDlg::kAngleEditId), Qt::Key_Return);
    // Chainage 500 lies on the first straight, which runs from the origin along X. With the
    // initial offset 0 and angle 90, X equals the chainage.
    EXPECT_EQ(d.Text(CQueryRouteDlg::kXEditId), "500.0000");
    // Enter would press the default button of a plain QDialog; here it must not close the window.
    EXPECT_TRUE(d.dialog.isVisible());

    d.dialog.InverseRadio()->click();
    QTest::keyClick(d.Box(CQueryRouteDlg::kXEditId), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d.Box(CQueryRouteDlg::kYEditId));
    QTest::keyClick(d.Box(CQueryRouteDlg::kYEditId), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d.Box(CQueryRouteDlg::kZEditId));
}

TEST(QueryRouteDlg, NothingHappensWithoutACurrentRoute) {
    Dialog d;
    // Taken away after the dialog was opened, so the handlers themselves have to check for a
    // current route.
    d.s.project.currentRoute = -1;
    d.Forward("1000", "-5", "90");
    d.dialog.NextButton()->click();
    EXPECT_EQ(d.Text(CQueryRouteDlg::kChainageEditId), "1000");
    // A computation would have rewritten this as "  -5.000"; the raw "-5" shows that the handler
    // left before touching the boxes. X likewise keeps its initial text.
    EXPECT_EQ(d.Text(CQueryRouteDlg::kOffsetEditId), "-5");
    EXPECT_EQ(d.Text(CQueryRouteDlg::kXEditId), "  0.0000");
    EXPECT_TRUE(d.messages.Texts().empty());
}

} // namespace
