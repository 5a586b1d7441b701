// The grid view's page tools, their dialogs scripted: what each dialog is given, and what its result
// makes of the page and the route.

#include "platform/docview/framework_commands.h"
#include "tests/support/memory_clipboard.h"
#include "tests/views/page_fixture.h"
#include "views/grid_text.h"
#include "views/page_tools.h"

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace ondrava::test {
namespace {

// ---- Scripted dialogs ----

struct OvateScript : IOvateDialog {
    // ScopedTool sets this right after it makes the dialog and before the tool can call Run. It
    // has to hold a function by then, because calling an empty std::function throws
    // std::bad_function_call.
    std::function<bool(const Input&)> run;
    bool Run(const Input& input) override { return run(input); }
};
struct RoundCalcScript : IRoundCalcDlg {
    std::function<bool(const std::array<JdRowValues, 3>&)> run;
    bool Run(const std::array<JdRowValues, 3>& points) override { return run(points); }
};
struct PlaneScript : IPlaneDlg {
    std::function<std::optional<std::vector<JD_POINT>>(const Input&)> run;
    std::optional<std::vector<JD_POINT>> Run(const Input& input) override { return run(input); }
};
struct SlopeAutoScript : ISlopeAutoDlg {
    std::function<std::optional<Result>()> run;
    std::optional<Result> Run() override { return run(); }
};
struct MileageScript : IRouteMileageDlg {
    std::function<std::optional<std::vector<double>>(double)> run;
    std::optional<std::vector<double>> Run(double interval) override { return run(interval); }
};

// Installs a scripted dialog for the life of a test; `run` answers every dialog made.
template <typename Dialog, typename Script> class ScopedTool {
public:
    // The factory lambda keeps `this` to count in `made`, so the object has to stay at one address
    // while it is installed; that is why copying is deleted below. `run` is copied into the
    // factory and again into each dialog, so state that a test wants to share or change later has
    // to be captured by reference in its lambda.
    explicit ScopedTool(decltype(Script::run) run)
        : previous_(InstallPageTool<Dialog>([this, run](COndravaPcDoc&, QWidget*) {
              ++made;
              auto dialog = std::make_unique<Script>();
              dialog->run = run;
              return std::unique_ptr<Dialog>(std::move(dialog));
          })) {}
    // Puts back the factory that was there before, so one test's script cannot answer in the next.
    // Two tools for the same dialog type have to end in reverse order of their making, which block
    // scope ensures.
    ~ScopedTool() { InstallPageTool<Dialog>(std::move(previous_)); }
    ScopedTool(const ScopedTool&) = delete;
    ScopedTool& operator=(const ScopedTool&) = delete;
    // Counts dialogs made by the factory, not calls of Run. Zero therefore proves that a command
    // stopped before it even asked for its dialog.
    int made = 0;

private:
    PageToolFactory<Dialog> previous_;
};

class PageToolsTest : public PageTest {
protected:
    // Leaves the page with the header in row 0, QD, JD1 and ZD in rows 1 to 3, and the blank input
    // row in row 4. The tests below select by these row numbers. The points have to be in the
    // route before Show, which fills the grid from it.
    void ShowJdLine() {
        route->alignmentMethod = 0;
        AddJdLine(*route);
        Show(DK_JD_LINE);
    }
    // Selects whole rows, from column 1 because column 0 is the fixed one, with both row numbers
    // included. The focus goes to the first selected row, so selection and focus agree whichever
    // of them a command reads.
    void SelectRows(int first, int last) {
        Grid().SetSelectedRange(CCellRange{first, 1, last, Grid().GetColumnCount() - 1});
        Grid().SetFocusCell(first, 1);
    }
    // True needs both a handler for the command and an enabled state. False therefore covers a
    // command that the view does not handle as well as one that it greys out.
    bool Enabled(int command) {
        CCmdUI ui(command);
        return view.OnUpdateCmdUI(ui) && ui.Enabled();
    }
    // Sends the command only if it shows enabled, as a menu would. ASSERT_TRUE leaves just this
    // helper when it fails, so the calling test goes on with a command that was never sent.
    void Run(int command) {
        ASSERT_TRUE(Enabled(command)) << command;
        view.OnCmdMsg(command);
    }
    // The point starts zeroed, so a field that GetJd leaves alone reads as zero and not as stack
    // contents.
    JD_POINT Jd(int index) {
        JD_POINT point{};
        route->GetJd(&point, index, false);
        return point;
    }
    // X, Y, spiral in, radius, spiral out of a stored point (the record is packed: read by value).
    std::vector<double> JdValues(int index) {
        const JD_POINT p = Jd(index);
        return {double{p.N}, double{p.E}, double{p.SpiralInLength}, double{p.Radius},
                double{p.SpiralOutLength}};
    }
    // Names in stored order, so a comparison checks the number of points and their places as well
    // as the names.
    std::vector<std::string> JdNames() {
        std::vector<std::string> names;
        for (int i = 0; i < route->GetRecordCount(RK_JDS); ++i)
            names.push_back(Jd(i).Name);
        return names;
    }
    // Record index behind each row below the fixed ones, read from column 0. The blank input row
    // is included and gives -1, so a page with four points gives {0, 1, 2, 3, -1}.
    std::vector<std::int64_t> RecordIndices() {
        std::vector<std::int64_t> indices;
        for (int row = Grid().GetFixedRowCount(); row < Grid().GetRowCount(); ++row)
            indices.push_back(Grid().GetItemData(row, 0));
        return indices;
    }

    // The way from a split dialog to the page: the script calls SetClipboardText inside Run, and
    // the tool pastes that text once Run has returned true. As a fixture member it is in place
    // before the test body starts.
    ScopedMemoryClipboard clipboard;
};

// ---- Which tools show enabled ----

TEST_F(PageToolsTest, EnabledOnlyWithTheirDialogOnAPageTheyMayWrite) {
    ShowJdLine();
    // Three points suit both splits. Insert elements shows enabled with them too, since its limit
    // of one row is judged when the command runs and not when its state is asked for.
    SelectRows(1, 3);
    for (int id : {kIdCurveSplit, kIdSwitchbackSplit, kIdInsertElements})
        EXPECT_FALSE(Enabled(id)) << id;
    // The answers of these scripts do not matter here, as no command is run. The presence of a
    // factory is what turns the tools on.
    ScopedTool<IOvateDialog, OvateScript> ovate([](const auto&) { return false; });
    ScopedTool<IRoundCalcDlg, RoundCalcScript> round([](const auto&) { return false; });
    ScopedTool<IPlaneDlg, PlaneScript> plane([](const auto&) { return std::nullopt; });
    for (int id : {kIdCurveSplit, kIdSwitchbackSplit, kIdInsertElements})
        EXPECT_TRUE(Enabled(id)) << id;
    // The dialogs stay installed, so the flag alone accounts for the tools going off.
    doc.m_bEditable = 0;
    for (int id : {kIdCurveSplit, kIdSwitchbackSplit, kIdInsertElements})
        EXPECT_FALSE(Enabled(id)) << id;

    // The stake list asks no editable document.
    Show(DK_FORWARD);
    // The document is still not editable from the step above. The stake list turning on two lines
    // below, with nothing changed but its dialog, shows that it does not depend on that flag.
    EXPECT_FALSE(Enabled(kIdStakeList));
    ScopedTool<IRouteMileageDlg, MileageScript> mileage([](double) { return std::nullopt; });
    EXPECT_TRUE(Enabled(kIdStakeList));
    // Made editable again before the page is shown, so that the dialog is the one thing that
    // differs between the two checks of the superelevation tool.
    doc.m_bEditable = 1;
    Show(DK_PLATE_SLOPE);
    EXPECT_FALSE(Enabled(kIdAutoSuperelevation));
    ScopedTool<ISlopeAutoDlg, SlopeAutoScript> slope([] { return std::nullopt; });
    EXPECT_TRUE(Enabled(kIdAutoSuperelevation));
}

// ---- A wrong selection: the message, no dialog ----

TEST_F(PageToolsTest, WrongSelectionsAreNamed) {
    ShowJdLine();
    ScopedTool<IOvateDialog, OvateScript> ovate([](const auto&) { return false; });
    ScopedTool<IRoundCalcDlg, RoundCalcScript> round([](const auto&) { return false; });
    ScopedTool<IPlaneDlg, PlaneScript> plane([](const auto&) { return std::nullopt; });
    struct Case {
        const char* name;
        int command;
        int first, last;
        const char* message;
    };
    // Rows 2 to 4 of the second case are three rows but just two points, JD1 and ZD, so the tool
    // has to count stored points and not selected rows. Each case still passes the enabled check
    // inside Run.
    const Case cases[] = {
        {"curve split, two points", kIdCurveSplit, 1, 2, "请选择三个交点或四个交点。"},
        {"curve split, the blank row too", kIdCurveSplit, 2, 4, "请选择三个交点或四个交点。"},
        {"switchback, two points", kIdSwitchbackSplit, 2, 3, "请选择三个交点。"},
        {"insert elements, two rows", kIdInsertElements, 1, 2, "请不要选中多于一行。"},
    };
    for (const Case& c : cases) {
        SelectRows(c.first, c.last);
        // Messages pile up over the cases, so each case is measured against the count before it
        // and has to add exactly one.
        const std::size_t before = messages.Messages().size();
        Run(c.command);
        ASSERT_EQ(messages.Messages().size(), before + 1) << c.name;
        EXPECT_EQ(messages.Messages().back().text, c.message) << c.name;
    }
    // One sum covers the three tools: a single dialog made in any case would make it nonzero.
    EXPECT_EQ(ovate.made + round.made + plane.made, 0);
    EXPECT_EQ(JdNames(), (std::vector<std::string>{"QD", "JD1", "ZD"}));
}

// ---- Decompositions: the dialog's rows pasted at the middle point ----

TEST_F(PageToolsTest, CurveSplitOfThreePointsInsertsTheSecondPointAfterTheMiddle) {
    ShowJdLine();
    IOvateDialog::Input given;
    // Columns are X, Y, spiral in, radius and spiral out. The first row has an empty spiral in and
    // ends after the radius, and both spirals come out as 0. The script captures this string by
    // reference, so the second half of the test can change what the dialog copies.
    QString rows = QStringLiteral("800.5\t100.25\t\t300\r\n950\t450.75\t20\t400\t20\r\n");
    ScopedTool<IOvateDialog, OvateScript> ovate([&](const IOvateDialog::Input& input) {
        given = input;
        SetClipboardText(rows);
        return true;
    });
    SelectRows(1, 3);
    Run(kIdCurveSplit);
    EXPECT_EQ(given.count, 3);
    // The arrays have room for four points. With three selected the last place stays 0, and
    // `count` tells how many are meant.
    EXPECT_EQ(given.x, (std::array<double, 4>{0.0, 1000.0, 1000.0, 0.0}));
    EXPECT_EQ(given.y, (std::array<double, 4>{0.0, 0.0, 1000.0, 0.0}));
    EXPECT_EQ(given.middle.radius, 500.0);

    // The first pasted row overwrites JD1, which keeps its name; the second becomes a new point
    // behind it, named after it with _1. ZD moves from index 2 to index 3.
    EXPECT_EQ(JdNames(), (std::vector<std::string>{"QD", "JD1", "JD1_1", "ZD"}));
    EXPECT_EQ(Grid().GetItemText(3, 1), "JD1_1");
    EXPECT_EQ(RecordIndices(), (std::vector<std::int64_t>{0, 1, 2, 3, -1}));
    EXPECT_EQ(JdValues(1), (std::vector<double>{800.5, 100.25, 0.0, 300.0, 0.0}));
    EXPECT_EQ(JdValues(2), (std::vector<double>{950.0, 450.75, 20.0, 400.0, 20.0}));
    EXPECT_TRUE(doc.IsModified());
    // The pasted rows are selected.
    EXPECT_EQ(Grid().GetSelectedCellRange().minRow, 2);
    EXPECT_EQ(Grid().GetSelectedCellRange().maxRow, 3);

    // An OK without rows for both points changes nothing.
    rows = QStringLiteral("1\t2\r\n");
    SelectRows(1, 3);
    Run(kIdCurveSplit);
    EXPECT_EQ(route->GetRecordCount(RK_JDS), 4);
}

TEST_F(PageToolsTest, CurveSplitOfFourPointsPastesOverTheTwoMiddleOnes) {
    route->alignmentMethod = 0;
    AddJdLine(*route);
    JD_POINT zd{};
    route->GetJd(&zd, 2, false);
    // ZD becomes an inner point once P4 is added behind it, so it gets a radius and a spiral of
    // its own. They differ from those of JD1, which lets the checks tell the two middle points
    // apart.
    zd.Radius = 300.0;
    zd.SpiralOutLength = 40.0;
    EXPECT_EQ(route->SetJd(zd, 2, route->Version()), 1);
    JD_POINT last{};
    SetName(last.Name, "P4");
    last.N = 2000.0;
    last.E = 1000.0;
    route->AddRecord(RK_JDS, last);
    EXPECT_EQ(route->JdToElements(0.0, 0.0, -1), 1);
    Show(DK_JD_LINE);
    IOvateDialog::Input given;
    ScopedTool<IOvateDialog, OvateScript> ovate([&](const IOvateDialog::Input& input) {
        given = input;
        // Two rows of X and Y only. The columns left out keep their stored values, so JD1 still
        // has radius 500 and ZD still has radius 300 and spiral out 40 afterwards.
        SetClipboardText(QStringLiteral("810\t10\r\n990\t990\r\n"));
        return true;
    });
    SelectRows(1, 4);
    Run(kIdCurveSplit);
    EXPECT_EQ(given.count, 4);
    EXPECT_EQ(given.x, (std::array<double, 4>{0.0, 1000.0, 1000.0, 2000.0}));
    EXPECT_EQ(given.y, (std::array<double, 4>{0.0, 0.0, 1000.0, 1000.0}));
    EXPECT_EQ(given.middle.radius, 500.0);
    EXPECT_EQ(given.third.radius, 300.0);
    EXPECT_EQ(given.third.spiralOut, 40.0);
    // With four points selected there are already two middle points for the two rows, so nothing
    // is inserted and the names stay as they were.
    EXPECT_EQ(JdNames(), (std::vector<std::string>{"QD", "JD1", "ZD", "P4"}));
    EXPECT_EQ(JdValues(1), (std::vector<double>{810.0, 10.0, 0.0, 500.0, 0.0}));
    EXPECT_EQ(JdValues(2), (std::vector<double>{990.0, 990.0, 0.0, 300.0, 40.0}));
}

TEST_F(PageToolsTest, SwitchbackSplitGetsThePointsAndPastesNamedRows) {
    ShowJdLine();
    std::array<JdRowValues, 3> given;
    ScopedTool<IRoundCalcDlg, RoundCalcScript> round([&](const std::array<JdRowValues, 3>& points) {
        given = points;
        // Unlike the curve split's rows, these begin with a name. The fields after it are X, Y, an
        // empty spiral in and the radius 60; the spiral out is missing and ends up as 0.
        SetClipboardText(QStringLiteral("HT1\t900\t-50\t\t60\r\nHT2\t1100\t-50\t\t60\r\n"));
        return true;
    });
    SelectRows(1, 3);
    Run(kIdSwitchbackSplit);
    EXPECT_EQ(given[0].name, "QD");
    EXPECT_EQ(given[1].name, "JD1");
    EXPECT_EQ(given[1].x, 1000.0);
    EXPECT_EQ(given[1].curve.radius, 500.0);
    EXPECT_EQ(given[2].y, 1000.0);
    // HT1 takes the place of JD1, name included, and HT2 goes in behind it, before ZD.
    EXPECT_EQ(JdNames(), (std::vector<std::string>{"QD", "HT1", "HT2", "ZD"}));
    EXPECT_EQ(JdValues(2), (std::vector<double>{1100.0, -50.0, 0.0, 60.0, 0.0}));
}

// ---- Insert elements: the points the dialog gives go in after the selected one ----

TEST_F(PageToolsTest, InsertElementsStartsAtTheCurveStartAndShowsTheNewPoints) {
    ShowJdLine();
    IPlaneDlg::Input given;
    ScopedTool<IPlaneDlg, PlaneScript> plane([&](const IPlaneDlg::Input& input) {
        given = input;
        // Both points are zeroed and keep an empty name. The tool has to name them itself, and the
        // check below finds them as 1 and 2.
        JD_POINT a{}, b{};
        a.N = 1234.56789;
        a.E = -0.123456;
        a.Radius = 250.0;
        a.SpiralInLength = 0.0005; // no spiral: not shown
        a.SpiralOutLength = 60.0;
        b.N = 1500.0;
        b.E = 20.0;
        b.Radius = -0.0009; // shown as none
        return std::optional<std::vector<JD_POINT>>({a, b});
    });
    // Row 2 is JD1. The new points go in behind this row, at indices 2 and 3.
    SelectRows(2, 2);
    Run(kIdInsertElements);
    // JD1 turns 90 degrees at 1000 with radius 500: its curve starts a tangent (500 tan 45°) before
    // it, at chainage 500, heading north from (500, 0).
    EXPECT_NEAR(given.chainage, 500.0, 1e-6);
    EXPECT_NEAR(given.x, 500.0, 1e-6);
    EXPECT_NEAR(given.y, 0.0, 1e-6);
    EXPECT_NEAR(given.azimuth, 0.0, 1e-9);
    EXPECT_EQ(given.route, route);
    EXPECT_TRUE(given.breakChains.empty());

    EXPECT_EQ(JdNames(), (std::vector<std::string>{"QD", "JD1", "1", "2", "ZD"}));
    EXPECT_EQ(RecordIndices(), (std::vector<std::int64_t>{0, 1, 2, 3, 4, -1}));
    // Stored as given, not as shown.
    EXPECT_EQ(JdValues(2), (std::vector<double>{1234.56789, -0.123456, 0.0005, 250.0, 60.0}));
    // The display rounds and the route does not: 1234.56789 shows as 1234.5679 and -0.123456 as
    // -0.1235. The spiral of 0.0005 and, in the next row, the radius of -0.0009 are too small to
    // show. Inserted rows have four decimals in the coordinates, where a fill of the page writes
    // five.
    EXPECT_EQ(Row(3), (std::vector<QString>{"1", "1234.5679", "-0.1235", "", "250.000", " 60.000", "", ""}));
    EXPECT_EQ(Row(4), (std::vector<QString>{"2", "1500.0000", "20.0000", "", "", "", "", ""}));
    EXPECT_EQ(Grid().GetItemText(5, 1), "ZD");
}

// ---- Automatic superelevation: the dialog's rows typed into the slope-change page ----

TEST_F(PageToolsTest, SuperelevationPutsEachPlateInItsColumn) {
    // The plate numbers count from the centre line outwards on each side, from 0: left 0 is the
    // innermost left plate, right 1 the second right one. Each row holds a station, the left value
    // and the right value as text. The stations are given out of order, 100 before 50, to show
    // that the page sorts them.
    ISlopeAutoDlg::Result result;
    result.leftPlate = 0;
    result.rightPlate = 1;
    result.changeForm = 1;
    result.rows = {{"100", "-3", "4"}, {"50", "-2.5", "2"}};
    ScopedTool<ISlopeAutoDlg, SlopeAutoScript> slope([&] { return std::optional(result); });

    // No plates: nothing to lay the values on.
    Show(DK_PLATE_SLOPE);
    // The factory is installed, so the count of 0 below shows that the tool checks for plates
    // before it makes the dialog.
    Run(kIdAutoSuperelevation);
    ASSERT_FALSE(messages.Texts().empty());
    EXPECT_EQ(messages.Texts().back(), "请先设置标准横断面.");
    EXPECT_EQ(slope.made, 0);

    // Three left plates (columns 5, 4, 3 from the centre out), two right ones (6, 7).
    for (int i = 0; i < 3; ++i)
        route->AddRecord(RK_TRANSECTS, Plate(1, "L", 3.0f, -2.0f, 0.0f, 0.0f, i == 0));
    // The left plates are records 0 to 2 and the right ones records 3 and 4. The second right
    // plate is therefore record 4, shown in column 7.
    for (int i = 0; i < 2; ++i)
        route->AddRecord(RK_TRANSECTS, Plate(2, "R", 3.0f, -2.0f, 0.0f, 0.0f, i == 0));
    Show(DK_PLATE_SLOPE);
    Run(kIdAutoSuperelevation);
    ASSERT_EQ(Grid().GetRowCount(), 5); // header, standard row, two stations, blank row
    auto cells = [&](int row) {
        return std::vector<double>{CellNumber(Grid(), row, 5), CellNumber(Grid(), row, 7)};
    };
    // Row 2 is station 50 after sorting, and changeForm 1 shows as the cubic parabola.
    EXPECT_EQ(Grid().GetItemText(2, 2), "三次抛物线过渡");
    EXPECT_EQ(cells(2), (std::vector<double>{-2.5, 2.0}));
    EXPECT_EQ(cells(3), (std::vector<double>{-3.0, 4.0}));
    // The plates that the dialog did not name get no value at the new stations.
    for (int col : {3, 4, 6})
        EXPECT_TRUE(Grid().GetItemText(2, col).isEmpty()) << col;
    // The points: plate 0 (left, the centre one) and plate 4 (the second right one), by chainage.
    std::vector<std::tuple<int, double, double>> points;
    for (int i = 0; i < route->GetRecordCount(RK_SUPER_ELE_POINTS); ++i) {
        PLATE_CHANGE_POINT point{};
        route->GetSuperElePoint(&point, i);
        points.emplace_back(point.nSection, point.Mile, point.value);
    }
    // The points are compared in the order in which the route keeps them, with no sorting in the
    // test. They lie by plate first and by chainage within a plate.
    EXPECT_EQ(points, (std::vector<std::tuple<int, double, double>>{
                          {0, 50.0, -2.5}, {0, 100.0, -3.0}, {4, 50.0, 2.0}, {4, 100.0, 4.0}}));
    // Drawn and shown at the first row at or after the dialog's first station.
    EXPECT_EQ(doc.m_dSectionStation, 100.0);
    EXPECT_EQ(Grid().GetSelectedCellRange().minRow, 3);
}

// ---- Stake list: the dialog's pairs into the forward computation's list ----

TEST_F(PageToolsTest, StakeListAppendsPairsOrReplacesTheListAfterTheQuestion) {
    AddJdLine(*route);
    double interval = 0.0;
    ScopedTool<IRouteMileageDlg, MileageScript> mileage([&](double given) {
        interval = given;
        // A flat list of pairs, station and then offset: 0 with -1.5, 20 with 0, and 40 with 2.
        return std::optional<std::vector<double>>({0.0, -1.5, 20.0, 0.0, 40.0, 2.0});
    });
    doc.m_forwardInputs = {10.0, 1.5};
    Show(DK_FORWARD);
    // The answer has to be set before the command runs, because the question comes up inside it.
    messages.Answer(IDNO);
    Run(kIdStakeList);
    EXPECT_EQ(interval, 20.0);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, "是否删除原有的桩号列表？");
    EXPECT_EQ(messages.Messages()[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(doc.m_forwardInputs, (std::vector<double>{10.0, 1.5, 0.0, -1.5, 20.0, 0.0, 40.0, 2.0}));
    // The header is row 0, the old pair is row 1 and the three new pairs are rows 2 to 4, so
    // station 40 is in row 4. After the list is replaced below, it is in row 3.
    EXPECT_EQ(CellChainage(*route, Grid(), 4, 1), 40.0);

    messages.Answer(IDYES);
    Run(kIdStakeList);
    EXPECT_EQ(doc.m_forwardInputs, (std::vector<double>{0.0, -1.5, 20.0, 0.0, 40.0, 2.0}));
    EXPECT_EQ(CellChainage(*route, Grid(), 3, 1), 40.0);

    // An empty list is filled without asking.
    doc.m_forwardInputs.clear();
    Run(kIdStakeList);
    // Still the two questions from the runs above, so the third run asked nothing, and its six
    // numbers are the three new pairs.
    EXPECT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(doc.m_forwardInputs.size(), 6u);
}

} // namespace
} // namespace ondrava::test
