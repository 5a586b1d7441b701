// The stake-list dialog on the hand route (JD0 (0, 0), JD1 (1000, 0) with R 500 and spirals of 100,
// JD2 (1866.0254, 500); the curve from 815.819 to 1177.618): what 生成 shows and hands over, the
// messages, the route's ends, Enter, and the ".sd" file a list is saved as, which must read back
// as empty sections in chainage order, and which a failed save leaves as it was.

#include "tools/ui/route_mileage_dlg.h"

#include "files/section_file.h"
#include "model/route.h"
#include "model/route_project.h"
#include "platform/atomic_file.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"
#include "platform/ui/grid_ctrl.h"
#include "tests/files/project_fixture.h"
#include "tests/model/section_fixture.h"
#include "tests/support/atomic_file_calls.h"
#include "tests/support/message_recorder.h"
#include "tests/support/scripted_file_dialog.h"
#include "tests/support/temp_folder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// The hand route with 7.5 m of plates on the left (3.75 + 3.75) and 3 m on the right.
struct HandProject {
    CRouteProject project;
    // Points into the project, which holds the route; it is valid as long as the project lives.
    CRoute* route;
    HandProject() {
        route = AddRoute(project, "主线", 0);
        // Names are stored as GBK, while the sources are UTF-8. The save test converts back when
        // it compares the name of a section.
        CopyName(route->name, sizeof route->name, Utf8ToGbk("主线"));
        project.currentRoute = 0;
        // Adds one JD record with spirals of equal length on both sides; the fields not set stay
        // zero.
        auto jd = [&](double n, double e, double radius, double spiral) {
            JD_POINT point{};
            point.N = n;
            point.E = e;
            point.Radius = radius;
            point.SpiralInLength = point.SpiralOutLength = spiral;
            route->AddRecord(RK_JDS, point);
        };
        // The line turns by 30° at JD1, with 1000 m on either side. The tangent is (500 +
        // 100²/(24·500))·tan 15° + 49.983 = 184.181, so the curve starts at 1000 - 184.181 =
        // 815.819. It is 500·π/6 + 100 = 361.799 long and ends at 1177.618.
        jd(0, 0, 0, 0);
        jd(1000, 0, 500, 100);
        jd(1866.0254, 500, 0, 0);
        // The elements are derived from the JD records, so this has to follow them; the stakes and
        // the route's ends depend on it.
        EXPECT_EQ(route->JdToElements(project.tolerance, 0, -1), 1);
        // 3.75 and 3 are exact in binary, so the offsets built from these widths can be compared
        // without a tolerance.
        AddPlate(*route, {.direction = SS_LEFT, .wide = 3.75f, .main = true, .name = "lane"});
        AddPlate(*route, {.direction = SS_LEFT, .wide = 3.75f, .name = "shoulder"});
        AddPlate(*route, {.direction = SS_RIGHT, .wide = 3.0f, .main = true, .name = "lane"});
    }
};

struct Dialog {
    CRouteMileageDlg dialog;
    // Initialised by hand and shown without DoModal; the window must be active before the tests
    // can ask which box has the focus.
    explicit Dialog(CRouteProject* project) : dialog(project) {
        dialog.OnInitDialog();
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // Sends key strokes instead of setting the text, so the box sees the same edits as from a
    // user.
    void Type(QLineEdit* edit, const QString& text) {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    void Generate(const QString& from, const QString& to) {
        Type(dialog.StartEdit(), from);
        Type(dialog.EndEdit(), to);
        QTest::mouseClick(dialog.GenerateButton(), Qt::LeftButton);
    }
    // The texts of one grid column from row 1 on, since row 0 holds the headings. A grid without
    // stakes gives an empty vector.
    std::vector<QString> Column(int col) const {
        std::vector<QString> texts;
        const CGridCtrl* grid = dialog.StakeGrid();
        for (int row = 1; row < grid->GetRowCount(); ++row) texts.push_back(grid->GetItemText(row, col));
        return texts;
    }
};

TEST(RouteMileageDlg, StartsFromTheCallersDefaultsAndListsTheBaselines) {
    HandProject hand;
    // Built without the helper, which initialises in its constructor: m_dInterval has to be set
    // before OnInitDialog copies it into the box.
    CRouteMileageDlg dialog(&hand.project);
    dialog.m_dInterval = 20.0;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral(" 生成桩号列表"));
    EXPECT_EQ(dialog.IntervalEdit()->text(), "20");
    EXPECT_TRUE(dialog.WholeStakesCheck()->isChecked());
    EXPECT_EQ(dialog.OffsetEdit()->text(), "0");
    EXPECT_EQ(dialog.BaselineCombo()->currentIndex(), 0);
    QStringList baselines;
    for (int i = 0; i < dialog.BaselineCombo()->count(); ++i) baselines << dialog.BaselineCombo()->itemText(i);
    // Three fixed baselines come first, then one entry for each plate with its side in front, in
    // the order in which HandProject added them.
    EXPECT_EQ(baselines, (QStringList{"平面设计线", "左边线", "右边线", "左-lane", "左-shoulder", "右-lane"}));
    const CGridCtrl* grid = dialog.StakeGrid();
    EXPECT_EQ(grid->GetItemText(0, 1), QStringLiteral("桩  号"));
    EXPECT_EQ(grid->GetItemText(0, 2), QStringLiteral("偏距(左-右+)"));
    EXPECT_EQ(grid->GetTextBkColor(), QColor(255, 255, 224));
}

TEST(RouteMileageDlg, GeneratesTheStakesOnceWithTheirOffsets) {
    HandProject hand;
    Dialog d(&hand.project);
    d.Type(d.dialog.IntervalEdit(), "30");
    d.Type(d.dialog.OffsetEdit(), "1");
    // The left edge is at -7.5 and the offset of 1 counts to the right, so each stake gets -7.5 +
    // 1 = -6.5.
    d.dialog.BaselineCombo()->setCurrentIndex(1); // 左边线: 7.5 m
    // Typed the wrong way round; the curve's start (815.819) and the spiral's end (915.819) are
    // stakes of their own; stations snap to whole 30 m.
    d.Generate("950", "K0+800");
    // Both ends are listed although 800 and 950 are no multiples of 30. After 800 comes 810 =
    // 27·30 and not 830, and the curve points slip in between without shifting the stakes behind
    // them.
    const std::vector<QString> texts = {"  800.000", "  810.000", "  815.819", "  840.000", "  870.000",
                                        "  900.000", "  915.819", "  930.000", "  950.000"};
    EXPECT_EQ(d.Column(1), texts);
    EXPECT_EQ(d.Column(0), (std::vector<QString>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(d.Column(2), std::vector<QString>(9, QStringLiteral(" -6.500")));
    // A second 生成 replaces the first.
    QTest::mouseClick(d.dialog.GenerateButton(), Qt::LeftButton);
    // A flat list of pairs: chainage at 2·i and offset at 2·i + 1 for grid row i + 1. Nine rows
    // make 18 numbers; had the second run appended to the first, there would be 36.
    const std::vector<double>& stakes = d.dialog.Stakes();
    ASSERT_EQ(stakes.size(), 18u);
    EXPECT_EQ(d.Column(1).size(), 9u);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The grid text is rounded to three decimals and the pair is not, so they may differ by
        // half a millimetre.
        EXPECT_NEAR(stakes[2 * i], ParseDoubleC(texts[i].toStdString()), 5e-4) << i;
        EXPECT_EQ(stakes[2 * i + 1], -6.5) << i;
    }
    // Index 4 is the chainage of the third row, the start of the curve, with more digits than the
    // 815.819 in the grid.
    EXPECT_NEAR(stakes[4], 815.8189, 1e-4);
    // A null pointer: no wait cursor is left on the application after generating.
    EXPECT_FALSE(QGuiApplication::overrideCursor());

    // The members follow the controls; OK keeps the pairs.
    EXPECT_EQ(d.dialog.m_dInterval, 30.0);
    EXPECT_EQ(d.dialog.m_nBaseline, 1);
    QTest::mouseClick(d.dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(d.dialog.Stakes().size(), 18u);
}

TEST(RouteMileageDlg, AsksForBothEndsAndTakesThemFromTheRoute) {
    HandProject hand;
    MessageRecorder messages;
    Dialog d(&hand.project);
    const struct {
        const char* start;
        const char* end;
        const char* message;
        QLineEdit* focus;
    } cases[] = {
        {"", "100", "请输入起点桩号.", d.dialog.StartEdit()},
        {"0", "", "请输入终点桩号.", d.dialog.EndEdit()},
    };
    for (const auto& c : cases) {
        d.Generate(c.start, c.end);
        ASSERT_FALSE(messages.Texts().empty());
        EXPECT_EQ(messages.Texts().back(), c.message);
        // The focus goes to the box that still has to be filled, so the user can type at once.
        EXPECT_TRUE(c.focus->hasFocus()) << c.message;
        // Just the heading row: a refused run lists nothing.
        EXPECT_EQ(d.dialog.StakeGrid()->GetRowCount(), 1);
    }
    // Within a millimetre: nothing, not even an empty list.
    d.Generate("100", "100.0005");
    EXPECT_EQ(d.dialog.StakeGrid()->GetRowCount(), 1);

    d.dialog.StartEdit()->clear();
    d.dialog.EndEdit()->clear();
    // These two buttons are found by their object names; the first fills in the route's start and
    // the second its end.
    QTest::mouseClick(d.dialog.findChild<QPushButton*>("1082"), Qt::LeftButton);
    QTest::mouseClick(d.dialog.findChild<QPushButton*>("1003"), Qt::LeftButton);
    EXPECT_EQ(d.dialog.StartEdit()->text(), "  0.000");
    // The curve ends at 1177.618, and 1000 - 184.181 = 815.819 of straight follows, which makes
    // 1993.437.
    EXPECT_EQ(d.dialog.EndEdit()->text(), "  1993.437");
    QTest::mouseClick(d.dialog.GenerateButton(), Qt::LeftButton);
    EXPECT_EQ(d.Column(1).back(), "  1993.437");
    // The multiples of 20 give 100 stakes; the main points are 815.819, 915.819, 1077.618 and
    // 1177.618.
    EXPECT_EQ(d.Column(1).size(), 105u); // 0 to 1980 by 20, the four main points, the end

    // Without a current route the buttons do nothing.
    hand.project.currentRoute = -1;
    d.dialog.EndEdit()->clear();
    QTest::mouseClick(d.dialog.findChild<QPushButton*>("1003"), Qt::LeftButton);
    EXPECT_TRUE(d.dialog.EndEdit()->text().isEmpty());
    // The 105 stakes of the run before stay in the grid, so without a route the list is not even
    // cleared.
    d.Generate("0", "100");
    EXPECT_EQ(d.Column(1).size(), 105u);
}

TEST(RouteMileageDlg, EnterGeneratesOnGenerateAndMovesOnElsewhere) {
    HandProject hand;
    Dialog d(&hand.project);
    d.Type(d.dialog.StartEdit(), "0");
    d.dialog.StartEdit()->setFocus();
    QTest::keyClick(d.dialog.StartEdit(), Qt::Key_Return);
    EXPECT_FALSE(d.dialog.StartEdit()->hasFocus());
    EXPECT_TRUE(d.dialog.isVisible());
    d.Type(d.dialog.EndEdit(), "100");
    d.dialog.GenerateButton()->setFocus();
    QTest::keyClick(d.dialog.GenerateButton(), Qt::Key_Return);
    // 0 to 100 at the initial interval of 20: six stakes from Enter alone.
    EXPECT_EQ(d.Column(1).size(), 6u);
    EXPECT_TRUE(d.dialog.isVisible());
    d.dialog.OkButton()->setFocus();
    QTest::keyClick(d.dialog.OkButton(), Qt::Key_Return);
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
}

// The raw bytes of a file, read in binary so that nothing is converted. A file that cannot be
// opened gives an empty string, which fails the comparison with the old content.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(RouteMileageDlg, SavesTheGridAsEditedAsEmptySectionsInChainageOrder) {
    HandProject hand;
    // The prefix appears in the station text of the saved sections, so the file shows that the
    // route formatted it.
    hand.route->SetPrefix("DK");
    MessageRecorder messages;
    TempFolder folder;
    Dialog d(&hand.project);
    d.Type(d.dialog.IntervalEdit(), "50");
    // Gives the stakes 0, 50, 100 and 120; row 2 of the grid, edited next, is the one at 50.
    d.Generate("0", "120");
    // An edit of the grid is saved as typed; the pairs stay as generated.
    d.dialog.StakeGrid()->SetItemTextValidated(2, 1, QStringLiteral("DK0+075"));
    const std::string named = (folder.Path() / "桩号").string(); // typed without the extension
    ScriptedFileDialog files(QString::fromStdString(named));
    QTest::mouseClick(d.dialog.SaveButton(), Qt::LeftButton);
    // Must hold before requests[0] is read.
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_TRUE(files.requests[0].save);
    EXPECT_TRUE(files.requests[0].confirmOverwrite);
    EXPECT_EQ(files.requests[0].filter, QStringLiteral("断面数据文件(*.sd)"));
    ASSERT_EQ(messages.Texts().size(), 1u);
    // The message names the file really written, with the extension that was added to the typed
    // name.
    EXPECT_EQ(messages.Texts()[0], "数据文件保存成功.\n" + named + ".sd");

    CSectionFile file;
    // Read back with the program's own reader, so the test covers what a later user of the file
    // gets and not just its text.
    ASSERT_GE(file.Load((named + ".sd").c_str(), true), 0);
    ASSERT_EQ(file.ParseRecords(), 4);
    const struct {
        double chainage;
        const char* text;
    } expected[] = {{0, "  DK0+000.000"}, {75, "  DK0+075.000"}, {100, "  DK0+100.000"}, {120, "  DK0+120.000"}};
    for (int i = 0; i < 4; ++i) {
        const MEASURED_SECTION& section = *file.GetSection(i);
        // 75 comes from the edited cell, so the save has parsed the grid and not taken the pairs.
        EXPECT_DOUBLE_EQ(section.chainage, expected[i].chainage) << i;
        EXPECT_STREQ(section.chainageText, expected[i].text) << i;
        EXPECT_EQ(GbkToUtf8(section.name), "主线") << i;
        EXPECT_TRUE(section.points.empty()) << i;
    }
    // Index 2 is the chainage of the second stake: the edit reached the file but not the pairs.
    EXPECT_EQ(d.dialog.Stakes()[2], 50.0);

    // A name that ends in ".sd" keeps it.
    const std::string plain = (folder.Path() / "list.sd").string();
    ScriptedFileDialog again(QString::fromStdString(plain));
    QTest::mouseClick(d.dialog.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(messages.Texts().back(), "数据文件保存成功.\n" + plain);
}

TEST(RouteMileageDlg, AFailedSaveSaysSoAndLeavesTheOldFileWhole) {
    HandProject hand;
    MessageRecorder messages;
    TempFolder folder;
    const std::string target = folder.WriteFile("old.sd", "the old list");
    Dialog d(&hand.project);
    d.Generate("0", "40");
    ScriptedFileDialog files(QString::fromStdString(target));
    // A folder that takes no new file, and one whose rename fails at the commit.
    AtomicFileCalls noNewFile;
    // Refuses just the calls that would create a file; others go on to the system, so the old file
    // can still be opened. This save fails before anything is written.
    noNewFile.open = [](const char* path, int flags, mode_t mode) {
        if ((flags & O_CREAT) != 0) {
            errno = EACCES;
            return -1;
        }
        return SystemAtomicFileCalls().open(path, flags, mode);
    };
    AtomicFileCalls noRename;
    // Here the new content can be written, and the save fails at the last step, when it should
    // take the place of the old file.
    noRename.rename = [](const char*, const char*) {
        errno = EACCES;
        return -1;
    };
    for (const AtomicFileCalls& calls : {noNewFile, noRename}) {
        // The replaced calls are in force for this round and end with it, so the two failures do
        // not mix.
        ScopedAtomicFileCalls scoped(calls);
        QTest::mouseClick(d.dialog.SaveButton(), Qt::LeftButton);
        ASSERT_FALSE(messages.Texts().empty());
        EXPECT_EQ(messages.Texts().back(), "不能保存文件.");
        EXPECT_EQ(Bytes(target), "the old list");
        // One entry means that the old file is alone in the folder: no half-written file is left
        // beside it after either failure.
        EXPECT_EQ(EntriesIn(folder.Path()), 1);
    }
    // One message for each failed save, and none that reports success.
    EXPECT_EQ(messages.Texts().size(), 2u);
}

} // namespace
