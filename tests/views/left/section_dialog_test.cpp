// The add-section dialog on a route from 0 to 2000 with tunnels from 100 to 300 and 500 to 700, a
// measured cross section at 500 and a tunnel section at 600: what OK accepts and refuses on the
// cross-section and the tunnel pages, the enabling the caller's members call for, and Enter.

#include "views/left/section_dialog.h"

#include "document/data_kind.h"
#include "document/ondrava_pc_doc.h"
#include "files/section_file.h"
#include "model/route.h"
#include "tests/document/document_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// The document is built in the constructor, and each TEST_F gets its own fixture object. A test
// may therefore change the page or the current route without affecting the next one.
class SectionDialogTest : public DocumentTestBase {
protected:
    SectionDialogTest() {
        route = AddRoute(doc.m_project, "R", 1);
        doc.m_project.currentRoute = 0;
        // Zero-initialised, with just the length set. This one element gives the range OK is
        // tested against: 0 and 2000 are accepted, -0.01 and 2000.01 refused.
        ROAD_ELEMENT straight{};
        straight.Length = 2000.0;
        route->AddRecord(RK_SECTIONS, straight);
        // A tunnel reaches from Mile to Mile + Length, so these are 100 to 300 and 500 to 700, and
        // 400 lies on the route but in neither.
        for (double start : {100.0, 500.0}) {
            TUNNEL tunnel{};
            std::strcpy(tunnel.Name, start < 300 ? "T1" : "T2");
            tunnel.Mile = start;
            tunnel.Length = 200.0;
            route->AddRecord(RK_TUNNELS, tunnel);
        }
        // The two sections sit at different chainages inside the second tunnel, so a mix-up of the
        // files shows: 500 is taken on the cross-section pages but free on the tunnel pages, and
        // 600 the other way round.
        MEASURED_SECTION cross;
        cross.chainage = 500.0;
        doc.m_sectionFile.AddSection(cross);
        TUNNEL_MEASURED_SECTION tunnel;
        tunnel.chainage = 600.0;
        doc.m_tunnelSectionFile.AddSection(tunnel);
    }

    COndravaPcDoc doc;
    CRoute* route = nullptr;
};

constexpr const char* kSilent = "";

// One press of OK. For a refused row the chainage column is not compared; the loop checks instead
// that the dialog's member kept its starting value.
struct OkCase {
    const char* name;
    int page;
    const char* typed;
    // Also the m_nLayer expected after an accepted OK, so a cross-section row with -1 must still
    // have -1 afterwards.
    int layer;             // checked before OK; -1 none
    const char* message;   // the refusal; kSilent when none is shown
    bool accepted;
    double chainage;       // when accepted
};

TEST_F(SectionDialogTest, OkAcceptsOnlyANewChainageOnTheRouteAndOnTunnelPagesInATunnelWithALayer) {
    // Some rows fix the tolerance or the order of the checks. 499.9991 is 0.0009 from the section
    // at 500 and counts as the same, while 499.9989 is 0.0011 away and counts as new. On a tunnel
    // page 2000.01 is outside the route and outside both tunnels, and the route's message is the
    // one expected. K1+234.5 reads as 1 * 1000 + 234.5 = 1234.5.
    const OkCase cases[] = {
        {"0.0009 before a section", DK_CROSS_SECTIONS, "499.9991", -1, "断面桩号已存在.", false, 0},
        {"0.0009 after a section", DK_SECTION_MEASURED, "500.0009", -1, "断面桩号已存在.", false, 0},
        {"0.0011 before a section", DK_CROSS_SECTIONS, "499.9989", -1, kSilent, true, 499.9989},
        {"the route's start", DK_CROSS_SECTIONS, "0", -1, kSilent, true, 0.0},
        {"the route's end", DK_CROSS_SECTIONS, "2000", -1, kSilent, true, 2000.0},
        {"a station text", DK_CROSS_SECTIONS, "K1+234.5", -1, kSilent, true, 1234.5},
        {"past the end", DK_CROSS_SECTIONS, "2000.01", -1, "断面桩号超出路线的范围.", false, 0},
        {"before the start", DK_CROSS_SECTIONS, "-0.01", -1, "断面桩号超出路线的范围.", false, 0},
        {"between tunnels on a cross-section page", DK_CROSS_SECTIONS, "400", -1, kSilent, true, 400.0},
        {"the tunnel file's section on a cross-section page", DK_CROSS_SECTIONS, "600", -1, kSilent, true, 600.0},
        {"empty", DK_CROSS_SECTIONS, "", -1, kSilent, false, 0},
        {"blanks", DK_TUNNEL_SECTIONS, "   ", 1, kSilent, false, 0},
        {"between tunnels", DK_TUNNEL_SECTIONS, "400", 1, "断面桩号未在隧道的范围.", false, 0},
        {"past the end on a tunnel page", DK_TUNNEL_MEASURED, "2000.01", 1, "断面桩号超出路线的范围.", false, 0},
        {"in the first tunnel", DK_TUNNEL_SECTIONS, "150", 1, kSilent, true, 150.0},
        {"the tunnel file's section", DK_TUNNEL_MEASURED, "600.0009", 2, "断面桩号已存在.", false, 0},
        {"the cross-section file's section on a tunnel page", DK_TUNNEL_SECTIONS, "500", 0, kSilent, true, 500.0},
        {"a tunnel section without a layer", DK_TUNNEL_SECTIONS, "150", -1, "请选择结构层.", false, 0},
        // A text that is no station would read as its leading number, or as 0: a section put where
        // nobody measured it.
        {"a decimal comma", DK_CROSS_SECTIONS, "1,5", -1, "请输入桩号或数字(如K1+234.5)", false, 0},
        {"letters", DK_CROSS_SECTIONS, "abc", -1, "请输入桩号或数字(如K1+234.5)", false, 0},
        {"another route's prefix", DK_CROSS_SECTIONS, "DK1+234.5", -1, "请输入桩号或数字(如K1+234.5)", false, 0},
        {"a letter for a digit", DK_TUNNEL_SECTIONS, "15O", 1, "请输入桩号或数字(如K1+234.5)", false, 0},
        {"blanks around a station", DK_CROSS_SECTIONS, " K0+800 ", -1, kSilent, true, 800.0},
    };
    for (const OkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog is handed the document and no page, so the page has to be set there first.
        doc.m_nDataKind = c.page;
        CSectionDlg dialog(&doc);
        dialog.m_bDisableLayer = c.page == DK_CROSS_SECTIONS || c.page == DK_SECTION_MEASURED;
        // A value off the route that no row expects: finding it unchanged after a refusal proves
        // that OK wrote nothing back.
        dialog.m_dChainage = -7.0;
        dialog.OnInitDialog();
        // Comes after OnInitDialog, which sets the buttons from m_nLayer. Layer -1 has no button,
        // so nothing is checked for it.
        if (QRadioButton* button = dialog.LayerButton(c.layer)) button->setChecked(true);
        dialog.ChainageEdit()->setText(QString::fromUtf8(c.typed));
        // The recorder keeps its texts from row to row; the count taken here separates this row's
        // messages from the earlier ones.
        const std::size_t before = messages.Texts().size();
        dialog.OkButton()->click();

        const std::vector<std::string> texts = messages.Texts();
        const std::vector<std::string> shown(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end());
        // The whole list is compared, so a second message after the right one fails too.
        EXPECT_EQ(shown, std::strlen(c.message) == 0 ? std::vector<std::string>{}
                                                       : std::vector<std::string>{c.message});
        // QDialog's result starts as Rejected, so a dialog that OK left open also reads as not
        // accepted.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        if (c.accepted) {
            EXPECT_DOUBLE_EQ(dialog.m_dChainage, c.chainage);
            EXPECT_EQ(dialog.m_nLayer, c.layer);
        } else {
            EXPECT_EQ(dialog.m_dChainage, -7.0);
        }
        // A refused chainage is selected for retyping.
        if (std::strlen(c.message) > 0 && std::string(c.message) != "请选择结构层.") {
            // The missing-layer refusal is excluded because the typed chainage is not at fault
            // there.
            EXPECT_EQ(dialog.ChainageEdit()->selectedText(), QString::fromUtf8(c.typed));
        }
    }
}

// 2500 lies past the fixture's route, so a range check against that route would show a message;
// the silence expected here means none was made.
TEST_F(SectionDialogTest, NothingHappensWithoutARouteOrADocument) {
    doc.m_nDataKind = DK_CROSS_SECTIONS;
    doc.m_project.currentRoute = -1;
    CSectionDlg dialog(&doc);
    dialog.OnInitDialog();
    dialog.ChainageEdit()->setText("2500");
    dialog.OkButton()->click();
    CSectionDlg orphan(nullptr);
    orphan.OnInitDialog();
    orphan.ChainageEdit()->setText("2500");
    orphan.OkButton()->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_NE(orphan.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.Texts().empty());
}

// The thickness follows m_bDisableLayer alone. The layer buttons are also locked when m_nLayer
// names a real layer, as 2 does; -1 and 255 name none, so the choice stays open with no button
// checked.
TEST_F(SectionDialogTest, TheMembersSetTheControlsAndTheirEnabling) {
    const struct {
        const char* name;
        bool disable;
        int layer;
        bool thicknessOn;
        bool layersOn;
    } cases[] = {
        {"measured cross sections", true, -1, false, false},
        {"tunnel, no section yet", false, -1, true, true},
        {"tunnel, the file's layer fixed", false, 2, true, false},
        {"tunnel, a layer the file cannot mean", false, 255, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSectionDlg dialog(&doc);
        dialog.m_bDisableLayer = c.disable;
        dialog.m_nLayer = c.layer;
        dialog.m_dThickness = 0.35;
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.windowTitle(), "增加断面");
        EXPECT_EQ(dialog.ThicknessEdit()->text(), "0.35");
        EXPECT_EQ(dialog.ThicknessEdit()->isEnabled(), c.thicknessOn);
        for (int layer = 0; layer < CSectionDlg::kLayerCount; ++layer) {
            EXPECT_EQ(dialog.LayerButton(layer)->isEnabled(), c.layersOn) << layer;
            EXPECT_EQ(dialog.LayerButton(layer)->isChecked(), layer == c.layer) << layer;
        }
        EXPECT_TRUE(dialog.ChainageEdit()->isEnabled());
    }
    CSectionDlg dialog(&doc);
    // The controls are looked up by object name, which holds the control's number as text.
    // findChild also matches on type and returns null when nothing fits, as expected for 1017.
    EXPECT_EQ(dialog.findChild<QLineEdit*>("1085"), dialog.ChainageEdit());
    EXPECT_EQ(dialog.findChild<QLineEdit*>("1089"), dialog.ThicknessEdit());
    EXPECT_EQ(dialog.findChild<QRadioButton*>("1092")->text(), "初支");
    EXPECT_EQ(dialog.findChild<QPushButton*>("1")->text(), "确定");
    EXPECT_EQ(dialog.findChild<QPushButton*>("2")->text(), "取消");
    EXPECT_EQ(dialog.findChild<QRadioButton*>("1017"), nullptr);
}

TEST_F(SectionDialogTest, TheThicknessIsReadWithoutRegardToTheLocale) {
    // Copies the default locale before it is replaced. German writes a decimal comma, so
    // locale-aware reading or formatting would show up below.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    doc.m_nDataKind = DK_TUNNEL_SECTIONS;
    CSectionDlg dialog(&doc);
    // Negative zero must be displayed without its sign.
    dialog.m_dThickness = -0.0;
    dialog.m_nLayer = 1;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.ThicknessEdit()->text(), "0");
    dialog.ChainageEdit()->setText("150");
    // A thickness that is no number yet keeps the dialog open, silent, on the thickness.
    dialog.ThicknessEdit()->setText("-");
    dialog.OkButton()->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ThicknessEdit()->selectedText(), "-");
    // Letters and a decimal comma cannot be typed.
    dialog.ThicknessEdit()->clear();
    // Sent as key presses because the filtering concerns typing: the comma and the x are dropped
    // and 0, 2, 5 remain.
    QTest::keyClicks(dialog.ThicknessEdit(), "0,x25");
    EXPECT_EQ(dialog.ThicknessEdit()->text(), "025");
    dialog.ThicknessEdit()->setText("0.25");
    dialog.OkButton()->click();
    // Restored before the final checks. An ASSERT added above would return early and leave German
    // set for later tests.
    QLocale::setDefault(previous);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.m_dThickness, 0.25);
    EXPECT_EQ(dialog.m_nLayer, 1);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(SectionDialogTest, EnterMovesOnInsteadOfClosing) {
    doc.m_nDataKind = DK_TUNNEL_SECTIONS;
    CSectionDlg dialog(&doc);
    dialog.m_nLayer = -1;
    // Set before DoModal, which runs it in place of the modal loop; the key presses therefore
    // reach a dialog that is really shown.
    runDialog = [&](QDialog&) {
        dialog.show();
        // QApplication::focusWidget is null until one of the application's windows is active, so
        // the focus checks have to wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_EQ(QApplication::focusWidget(), dialog.ChainageEdit());
        QTest::keyClicks(dialog.ChainageEdit(), "150");
        QTest::keyClick(dialog.ChainageEdit(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), dialog.ThicknessEdit());
        // The keypad's Enter is a different key code from Return, and both have to move the focus
        // on.
        QTest::keyClick(dialog.ThicknessEdit(), Qt::Key_Enter, Qt::KeypadModifier);
        QWidget* layer = QApplication::focusWidget();
        // Any of the three buttons will do, as none is checked yet.
        EXPECT_TRUE(layer == dialog.LayerButton(0) || layer == dialog.LayerButton(1) || layer == dialog.LayerButton(2));
        QTest::keyClick(layer, Qt::Key_Return);
        EXPECT_NE(QApplication::focusWidget(), layer);
        EXPECT_TRUE(dialog.isVisible());
        // Enter on OK presses it, once a layer is chosen.
        dialog.LayerButton(1)->setChecked(true);
        dialog.OkButton()->setFocus();
        QTest::keyClick(dialog.OkButton(), Qt::Key_Return);
        return dialog.result();
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(dialog.m_dChainage, 150.0);
    EXPECT_EQ(dialog.m_nLayer, 1);
    EXPECT_TRUE(messages.Texts().empty());
}

} // namespace
