// The control network view on small ".con" files written by the store: new, open and close with
// their questions, a load that fails, the trees and pages, the report, the grade table, adding,
// deleting and renaming stations.

#include "adjust/ui/adjust_new_dialog.h"
#include "views/left/plane_view.h"

#include "adjust/plane_network.h"
#include "document/command_ids.h"
#include "document/data_kind.h"
#include "drawing/draw_mode.h"
#include "drawing/graph_generator.h"
#include "platform/ui/property_grid.h"
#include "tests/adjust/network_fixture.h"
#include "tests/document/document_fixture.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/support/atomic_file_calls.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// The tests compare these texts with the message boxes exactly, so a changed wording in the view
// has to be changed here too.
const char* const kSaveQuestion = "数据已修改，是否保存?";
const char* const kCannotSave = "不能保存文件.";

// The empty initializer leaves the fields not set here at zero, VerticalOrHeight among them, so a
// test that needs a height difference fills it in itself.
NET_OBSERVATION Obs(std::string_view target, double direction, double distance) {
    NET_OBSERVATION obs{};
    SetName(obs.Target, target);
    obs.Direction = direction;
    obs.Distance = distance;
    obs.TargetHeight = -1.0;
    return obs;
}

// A station to write and the points it observes, in the order in which their directions are given.
struct StationSpec {
    const char* name;
    std::vector<const char*> targets;
};

// A ".con" of known points K1 (1000, 1000) and K2 (1500, 1000) plus `known`, and the stations.
std::string WriteCon(const std::filesystem::path& path, const std::vector<StationSpec>& stations,
                     const std::vector<const char*>& known = {}) {
    // K1 and K2 take records 0 and 1, and the names in `known` follow from record 2 on; a test
    // that reads a known point by its index relies on this order.
    CPlaneNetwork net;
    net.AddRecord(Known("K1", 1000.0, 1000.0, 10.0), -1);
    net.AddRecord(Known("K2", 1500.0, 1000.0, 12.0), -1);
    for (const char* name : known) net.AddRecord(Known(name, 1200.0, 1300.0, 0.0), -1);
    for (const StationSpec& spec : stations) {
        NET_STATION station{};
        SetName(station.Name, spec.name);
        station.InstrumentHeight = 1.5;
        // The index returned for the new station is what ties the observations below to it.
        const int index = net.AddStation(station);
        // Directions grow by 60 for each target: a station with targets K1 and K2 gets K1 at 0 and
        // K2 at 60, both at distance 100.
        double direction = 0.0;
        for (const char* target : spec.targets) {
            net.AddObservation(Obs(target, direction, 100.0), index);
            direction += 60.0;
        }
    }
    // A save returns a positive value on success. EXPECT is used because ASSERT cannot leave a
    // function that returns a value.
    EXPECT_GT(net.Save(path.c_str()), 0);
    return path.string();
}

// One row of a tree as the tests compare it. For a station the data is its index in the store; for
// a top-level folder it is a data kind.
struct TreeRow {
    int depth;
    std::string text;
    int data;
    bool operator==(const TreeRow&) const = default;
};

// GoogleTest finds this overload by argument lookup and prints the rows with it when two trees
// differ.
void PrintTo(const TreeRow& row, std::ostream* out) {
    *out << "(" << row.depth << ", " << row.text << ", " << row.data << ")";
}

// Lists the tree from top to bottom, a parent before its children, so the expected rows can be
// written in the order in which they are seen.
std::vector<TreeRow> Dump(QTreeWidget* tree) {
    std::vector<TreeRow> rows;
    // The lambda calls itself through the captured name, which needs a declared type, so it is a
    // std::function and not `auto`.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        rows.push_back({depth, item->text(0).toStdString(), CLeftView::ItemData(item)});
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
    return rows;
}

class PlaneViewTest : public DocumentTestBase {
protected:
    // The generator and an empty document are in place before the view gets the document, and
    // OnInitialUpdate comes last because the view then has its document and its size.
    PlaneViewTest() {
        doc.SetGraphGenerator(&generator);
        EXPECT_TRUE(doc.OnNewDocument());
        view.SetDocument(&doc);
        view.resize(300, 800);
        view.OnInitialUpdate();
    }
    // The document lets go of the generator before the members are destroyed. They go in reverse
    // order of declaration, the view first, then the document, then the generator.
    ~PlaneViewTest() override { doc.SetGraphGenerator(nullptr); }

    std::string Path(const char* name) const { return (folder.Path() / name).string(); }
    // Queues the path as the answer of the file dialog and runs the command. Success is read from
    // the view's path, so the result is true whenever the view holds a file afterwards, whichever
    // file that is.
    bool Open(const std::string& path) {
        fileAnswers.push_back(QString::fromStdString(path));
        view.OnOpenFile();
        return !view.FilePath().empty();
    }
    // The states are refreshed first, because the action keeps the state of the last update. An id
    // with no action fails the test and counts as disabled.
    bool Enabled(int id) {
        view.UpdateToolBarStates();
        QAction* action = view.ToolBarAction(id);
        EXPECT_NE(action, nullptr) << id;
        return action != nullptr && action->isEnabled();
    }
    // Searches the whole tree by exact text and skips top-level items, so a folder is not taken
    // for a station. A name that is not found fails the test and gives null.
    QTreeWidgetItem* StationItem(const char* name) {
        for (QTreeWidgetItem* item : view.InputTree()->findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive))
            if (item->parent() != nullptr) return item;
        ADD_FAILURE() << name;
        return nullptr;
    }
    void SelectStation(const char* name) { view.InputTree()->setCurrentItem(StationItem(name)); }
    // The text must occur exactly once in the result tree; with none the test fails and the result
    // is null.
    QTreeWidgetItem* ResultItem(const char* text) {
        const auto found = view.ResultTree()->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1) << text;
        return found.isEmpty() ? nullptr : found.first();
    }
    std::string Value(const char* group, const char* name) {
        CPropertyGridProperty* property = view.FindProperty(group, name);
        EXPECT_NE(property, nullptr) << name;
        return property != nullptr ? property->GetValue().toStdString() : std::string();
    }
    // Commits a value typed into the property grid.
    void Type(const char* group, const char* name, const char* text) {
        CPropertyGridProperty* property = view.FindProperty(group, name);
        // ASSERT leaves this helper alone: the calling test is marked as failed but goes on.
        ASSERT_NE(property, nullptr) << name;
        view.PropertyGrid()->CommitValue(property, QString::fromUtf8(text));
    }
    // The names are in store order, so a position in this list is also a station index.
    std::vector<std::string> StationNames() const {
        std::vector<std::string> names;
        for (const NetStationEntry& entry : doc.m_planeNet.Stations())
            names.emplace_back(FieldName(entry.station.Name));
        return names;
    }
    // Each station item's text with the name of the station its data points at.
    void ExpectItemsPointAtTheirStations() {
        QTreeWidget* tree = view.InputTree();
        // The known points are top-level item 0 and the observation data item 1. The local name
        // hides the fixture's `folder`, the directory of the test files.
        QTreeWidgetItem* folder = tree->topLevelItem(1);
        ASSERT_NE(folder, nullptr);
        const std::vector<std::string> names = StationNames();
        ASSERT_EQ(folder->childCount(), static_cast<int>(names.size()));
        for (int i = 0; i < folder->childCount(); ++i) {
            // The item's data and not its row is used to look up the name, so data left at an old
            // index after a deletion shows up as a wrong name or an index out of range.
            const int index = CLeftView::ItemData(folder->child(i));
            ASSERT_GE(index, 0);
            ASSERT_LT(index, static_cast<int>(names.size()));
            EXPECT_EQ(folder->child(i)->text(0).toStdString(), names[index]);
        }
    }
    // The messages shown since a count taken earlier. A test stores messages.Texts().size() before
    // the command and passes it here, so older messages do not disturb the comparison.
    std::vector<std::string> Shown(std::size_t from) {
        const std::vector<std::string> texts = messages.Texts();
        return {texts.begin() + static_cast<std::ptrdiff_t>(from), texts.end()};
    }

    // The order of these three matters for destruction: the view points to the document and the
    // document to the generator, so each is declared after what it uses.
    CGraphGenerator generator;
    COndravaPcDoc doc;
    CPlaneView view;
};

// The new-file dialog answered with a path and a type.
std::function<int(QDialog&)> NewFileAnswer(const std::string& path, int type) {
    // Path and type are captured by value, because the dialog runs later, when the caller's
    // temporary string may be gone. The reference cast throws std::bad_cast if a dialog of another
    // class appears.
    return [path, type](QDialog& dialog) {
        auto& newFile = dynamic_cast<CAdjustNewDlg&>(dialog);
        newFile.PathEdit()->setText(QString::fromStdString(path));
        newFile.TypeCombo()->setCurrentIndex(type);
        newFile.OkButton()->click();
        return dialog.result();
    };
}

TEST_F(PlaneViewTest, NewFileIsWrittenWithItsTypeAndAnExistingFileIsReplacedOnlyOnYes) {
    const std::string path = Path("net.con");
    runDialog = NewFileAnswer(path, 5);
    view.OnNewFile();
    ASSERT_EQ(view.FilePath(), path);
    // The file is loaded into a separate network, which shows that the type reached the disk and
    // not just the document.
    CPlaneNetwork reread;
    ASSERT_GE(reread.Load(path.c_str()), 0);
    EXPECT_EQ(reread.Settings().observationType, 5);
    EXPECT_EQ(Value(CPlaneView::kFileGroup, "观测类型"), "导线");
    EXPECT_EQ(Value(CPlaneView::kFileGroup, "数据文件"), path);
    EXPECT_EQ(doc.m_nDataKind, DK_NET_STATIONS);
    EXPECT_FALSE(Enabled(kIdNewSectionFile));
    view.OnCloseFile();

    // An existing file: No ends the command and keeps it.
    const std::string existing = WriteCon(Path("old.con"), {{"S1", {"K1", "K2"}}});
    const std::string before = ReadFileBytes(existing);
    runDialog = NewFileAnswer(existing, 0);
    // The count is taken before the command, so the comparison below sees just the question about
    // replacing the file.
    const std::size_t shown = messages.Texts().size();
    messages.Answer(IDNO);
    view.OnNewFile();
    EXPECT_EQ(Shown(shown), std::vector<std::string>{existing + " 已存在。\n要替换它吗？"});
    // The second button is the default, so pressing Enter on the question does not replace the
    // file.
    EXPECT_EQ(messages.Messages().back().type & MB_DEFMASK, MB_DEFBUTTON2);
    EXPECT_TRUE(view.FilePath().empty());
    EXPECT_EQ(ReadFileBytes(existing), before);

    // The dialog still answers with the same existing path; just the reply to the question
    // changes. The station S1 of the old file must then be gone.
    messages.Answer(IDYES);
    view.OnNewFile();
    EXPECT_EQ(view.FilePath(), existing);
    EXPECT_TRUE(doc.m_planeNet.Stations().empty());

    // A typed path kept as typed, with no ".con" added.
    view.OnCloseFile();
    const std::string bare = Path("bare");
    runDialog = NewFileAnswer(bare, 0);
    view.OnNewFile();
    EXPECT_EQ(view.FilePath(), bare);
    EXPECT_TRUE(std::filesystem::exists(bare));
}

// A new file holds the closure limits of the grade it shows ("三等"), so that a levelling loop closing
// within them is not flagged; a stored file keeps the limits it holds.
TEST_F(PlaneViewTest, ANewFileTakesTheLimitsOfItsGradeAndAStoredFileKeepsItsOwn) {
    const std::string path = Path("loop.con");
    runDialog = NewFileAnswer(path, 2); // "高差"
    view.OnNewFile();
    ASSERT_EQ(view.FilePath(), path);
    // The first row of the grade table is the one a new file shows. Most expected values come from
    // the table, so they follow a change made there.
    const PlaneNetworkGrade& third = kPlaneNetworkGrades[0];
    EXPECT_EQ(Value(CPlaneView::kLimitGroup, "控制网等级"), third.name);
    // A reference to the document's own settings: it stays valid when the file is closed and
    // another is opened, and the checks at the end of the test read the stored file's limits
    // through it.
    const PlaneNetworkSettings& s = doc.m_planeNet.Settings();
    // The table's value is rounded to float and back before comparing, since a double with no
    // exact float form would otherwise differ from the setting in its last digits.
    EXPECT_EQ(s.azimuthCoefficient, static_cast<double>(static_cast<float>(third.azimuthCoefficient)));
    EXPECT_EQ(s.traverseLimit, third.traverseLimit);
    EXPECT_EQ(s.triangleLimit, third.triangleLimit);
    EXPECT_EQ(s.heightCoefficient, third.heightCoefficient);
    EXPECT_EQ(Value(CPlaneView::kLimitGroup, "高程系数"), "12.0");
    CPlaneNetwork reread;
    ASSERT_GE(reread.Load(path.c_str()), 0);
    EXPECT_EQ(reread.Settings().heightCoefficient, third.heightCoefficient);

    // One loop K1 - P1 - P2 - K1 of 3.35 km closing by 1.0 mm: within 12 sqrt(3.35) = 22.0 mm.
    CPlaneNetwork& net = doc.m_planeNet;
    net.AddRecord(Known("K1", 1000.0, 1000.0, 100.0), -1);
    // The height differences add up to 1.25 - 0.75 - 0.499 = 0.001 m, the closure of 1.0 mm, and
    // the lengths to 1000 + 1200 + 1150 = 3350 m.
    const struct {
        const char* station;
        const char* target;
        double height, length;
    } legs[] = {{"K1", "P1", 1.25, 1000.0}, {"P1", "P2", -0.75, 1200.0}, {"P2", "K1", -0.499, 1150.0}};
    for (const auto& leg : legs) {
        NET_STATION station{};
        SetName(station.Name, leg.station);
        NET_OBSERVATION obs{};
        SetName(obs.Target, leg.target);
        obs.Direction = -1.0;
        obs.Distance = leg.length;
        obs.VerticalOrHeight = leg.height;
        obs.TargetHeight = 0.0;
        // Each leg starts at a station of its own, added here, and a negative result means the
        // observation was not stored.
        ASSERT_GE(net.AddObservation(obs, net.AddStation(station)), 0);
    }
    view.OnAdjust();
    // Three legs through three points form a single loop, so one closure row is expected.
    ASSERT_EQ(net.HeightEngine().ClosureRows().size(), 1u);
    const std::string report = net.BuildClosureReport();
    // The search is limited to the report from the height closure heading on, so equal numbers in
    // an earlier section cannot satisfy it. If the heading is absent, substr throws and the test
    // fails.
    const std::string heights = report.substr(report.find(Gbk("高程闭合差")));
    EXPECT_NE(heights.find("  3.35    "), std::string::npos) << heights;
    EXPECT_NE(heights.find("1.0      22.0        K1 - "), std::string::npos) << heights;
    EXPECT_EQ(heights.find(Gbk("超限")), std::string::npos) << heights;
    // The records were added straight to the store and not saved, so closing asks about them; No
    // drops them.
    messages.Answer(IDNO);
    view.OnCloseFile();

    // A stored file, whatever its grade, keeps the limits it holds.
    CPlaneNetwork stored;
    // The grade is left at 0, the same as in the new file above, while the limits differ from that
    // grade's. Opening must therefore not refill them from the table, and a limit of zero counts
    // as a stored value too.
    stored.Settings().triangleLimit = 4.5;
    stored.Settings().heightCoefficient = 0.0;
    stored.Settings().traverseLimit = 0.0;
    ASSERT_GT(stored.Save(Path("stored.con").c_str()), 0);
    ASSERT_TRUE(Open(Path("stored.con")));
    EXPECT_EQ(s.grade, 0);
    EXPECT_EQ(s.triangleLimit, 4.5);
    EXPECT_EQ(s.heightCoefficient, 0.0);
    EXPECT_EQ(s.traverseLimit, 0.0);
    EXPECT_EQ(Value(CPlaneView::kLimitGroup, "三角形闭合"), "4.5");
}

TEST_F(PlaneViewTest, OpeningBuildsTheTreesAndAFailedLoadLeavesNoFile) {
    const std::string good = WriteCon(Path("good.con"), {{"S1", {"K1", "K2"}}, {"S2", {"S1"}}});
    ASSERT_TRUE(Open(good));
    const std::vector<TreeRow> tree = {
        {0, "已知点", DK_NET_KNOWN_POINTS}, {0, "观测数据", DK_NET_STATIONS}, {1, "S1", 0}, {1, "S2", 1}};
    EXPECT_EQ(Dump(view.InputTree()), tree);
    // Opening chooses the first station, and the tree, the store's current station and the
    // property page must agree on it.
    EXPECT_EQ(view.InputTree()->currentItem()->text(0).toStdString(), "S1");
    EXPECT_EQ(doc.m_nDataKind, DK_NET_STATIONS);
    EXPECT_EQ(doc.m_planeNet.CurrentStation(), 0);
    EXPECT_EQ(Value(CPlaneView::kStationGroup, "测站名"), "S1");
    EXPECT_EQ(Value(CPlaneView::kStationGroup, "仪器高"), "1.500");
    EXPECT_TRUE(Enabled(kIdCloseFieldRecords));
    EXPECT_TRUE(Enabled(kIdDeleteStation));
    EXPECT_FALSE(Enabled(kIdOpenFieldRecords));
    // The pages offer the known points, then the other stations.
    EXPECT_EQ(doc.m_pointNames, (QStringList{"K1", "K2", "S2"}));

    // A truncated file: the view has no file, whatever it showed before.
    view.OnCloseFile();
    std::string bytes = ReadFileBytes(good);
    const std::string broken = (folder.Path() / "broken.con").string();
    {
        // The stream lives in a block of its own, so the file is flushed and closed before it is
        // read back below. Cutting the last 30 bytes makes the load fail.
        std::ofstream out(broken, std::ios::binary);
        out << bytes.substr(0, bytes.size() - 30);
    }
    const std::string brokenBytes = ReadFileBytes(broken);
    // A good file is opened first, so that the failed load has a path, stations and a tree to
    // clear.
    ASSERT_TRUE(Open(good));
    EXPECT_FALSE(Open(broken));
    EXPECT_TRUE(view.FilePath().empty());
    EXPECT_FALSE(Enabled(kIdCloseFieldRecords));
    EXPECT_FALSE(Enabled(kIdAddStation));
    EXPECT_TRUE(Enabled(kIdOpenFieldRecords));
    EXPECT_EQ(Dump(view.InputTree()), (std::vector<TreeRow>{{0, "观测数据", 0}}));
    EXPECT_EQ(doc.m_nDataKind, 0);
    EXPECT_TRUE(doc.m_planeNet.Stations().empty());
    // A failed load must not write to the file it could not read.
    EXPECT_EQ(ReadFileBytes(broken), brokenBytes);
    // No property reaches the empty store.
    Type(CPlaneView::kFileGroup, "方向值中误差", "3");
    EXPECT_EQ(doc.m_planeNet.ModifiedFlags(), 0);
}

TEST_F(PlaneViewTest, GradeSetsTheFourLimitsAndPrecisionsAreStored) {
    ASSERT_TRUE(Open(WriteCon(Path("net.con"), {{"S1", {"K1", "K2"}}})));
    // Typing the name of a grade commits it as a choice from the list would, and the row found,
    // index 2, supplies all four limits.
    Type(CPlaneView::kLimitGroup, "控制网等级", "一级");
    EXPECT_EQ(Value(CPlaneView::kLimitGroup, "三角形闭合"), "15.0");
    EXPECT_EQ(Value(CPlaneView::kLimitGroup, "方位角系数"), "10.0");
    EXPECT_EQ(Value(CPlaneView::kLimitGroup, "导线全长"), "15000");
    EXPECT_EQ(Value(CPlaneView::kLimitGroup, "高程系数"), "30.0");
    const PlaneNetworkSettings& s = doc.m_planeNet.Settings();
    EXPECT_EQ(s.grade, 2);
    EXPECT_EQ(s.traverseLimit, 15000.0);
    EXPECT_EQ(s.triangleLimit, 15.0);
    EXPECT_NE(doc.m_planeNet.ModifiedFlags(), 0);

    Type(CPlaneView::kFileGroup, "方向值中误差", "2.5");
    EXPECT_EQ(s.directionError, 2.5);
    // A limit can still be changed by itself after the grade has set it.
    Type(CPlaneView::kLimitGroup, "导线全长", "20000");
    EXPECT_EQ(s.traverseLimit, 20000.0);
    Type(CPlaneView::kStationGroup, "仪器高", "1.625");
    EXPECT_EQ(doc.m_planeNet.Stations()[0].station.InstrumentHeight, 1.625);
}

TEST_F(PlaneViewTest, NewStationsTakeTheFirstFreeNameFromTheCount) {
    ASSERT_TRUE(Open(WriteCon(Path("empty.con"), {})));
    view.OnAddStation();
    EXPECT_EQ(StationNames(), std::vector<std::string>{"A0"});
    EXPECT_EQ(view.InputTree()->currentItem()->text(0).toStdString(), "A0");
    messages.Answer(IDNO);
    view.OnCloseFile();

    // The search starts at the number of stations: with two of them A2 is tried first, is taken,
    // and A3 is the result. A1 is free but lies below the count and is not used. In the empty file
    // above the count 0 gives A0.
    ASSERT_TRUE(Open(WriteCon(Path("two.con"), {{"A0", {}}, {"A2", {}}})));
    view.OnAddStation();
    EXPECT_EQ(StationNames(), (std::vector<std::string>{"A0", "A2", "A3"}));
    EXPECT_EQ(CLeftView::ItemData(view.InputTree()->currentItem()), 2);
    ExpectItemsPointAtTheirStations();
}

TEST_F(PlaneViewTest, DeletingAStationKeepsLaterItemsOnTheirStationsAndRefusesAnObservedOne) {
    ASSERT_TRUE(Open(WriteCon(Path("net.con"), {{"S1", {"K1"}}, {"S2", {"K1", "K2"}}, {"S3", {"S1"}}, {"S4", {"K2"}}})));
    // S2 has index 1. Once it is deleted, S3 moves from 2 to 1 and S4 from 3 to 2, so the data of
    // the later items must be lowered as well, and the choice passes to S3.
    SelectStation("S2");
    messages.Answer(IDYES);
    std::size_t shown = messages.Texts().size();
    view.OnDeleteStation();
    EXPECT_EQ(Shown(shown), std::vector<std::string>{"是否真的删除测站<S2>?"});
    EXPECT_EQ(StationNames(), (std::vector<std::string>{"S1", "S3", "S4"}));
    EXPECT_EQ(view.InputTree()->currentItem()->text(0).toStdString(), "S3");
    EXPECT_EQ(doc.m_planeNet.CurrentStation(), 1);
    ExpectItemsPointAtTheirStations();

    // S3 observes S1, so the deletion is refused with the name of the observing station, and the
    // question whether to delete is not asked.
    SelectStation("S1");
    shown = messages.Texts().size();
    view.OnDeleteStation();
    EXPECT_EQ(Shown(shown), std::vector<std::string>{"不能删除测站。下列测站存在点的引用。\nS3\n"});
    EXPECT_EQ(StationNames(), (std::vector<std::string>{"S1", "S3", "S4"}));

    // No keeps it.
    SelectStation("S4");
    messages.Answer(IDNO);
    view.OnDeleteStation();
    EXPECT_EQ(StationNames(), (std::vector<std::string>{"S1", "S3", "S4"}));
}

// One rename: the file to write, the station chosen, the name typed, and what must stand in the
// message, the store and the property afterwards.
struct RenameCase {
    const char* name;
    std::vector<StationSpec> stations;
    std::vector<const char*> known;
    const char* station; // chosen
    const char* typed;
    const char* message; // "" none
    std::vector<std::string> stationsAfter;
    const char* shown;   // the property afterwards
};

TEST_F(PlaneViewTest, RenameChecksEveryNameBeforeItChangesAnything) {
    // The two rows with known point A differ in the order of the stations. In both the clash with
    // B must be found before the known point A or the observation of A is renamed, whichever
    // station comes first.
    const RenameCase cases[] = {
        {"a free name", {{"S1", {"K1"}}, {"S2", {"S1"}}}, {}, "S1", "P1", "", {"P1", "S2"}, "P1"},
        {"another station's name", {{"S1", {}}, {"S2", {"S1"}}}, {}, "S1", "S2", "测站名<S2>已存在.", {"S1", "S2"}, "S1"},
        {"known A, stations A then B", {{"A", {"K1"}}, {"B", {"A"}}}, {"A"}, "A", "B", "测站名<B>已存在.", {"A", "B"}, "A"},
        {"known A, stations B then A", {{"B", {"A"}}, {"A", {"K1"}}}, {"A"}, "A", "B", "测站名<B>已存在.", {"B", "A"}, "A"},
        {"known slot while another holds the name", {{"A", {"K1"}}}, {"A"}, "A", "K2", "点名<K2>已存在。", {"A"}, "A"},
        {"a station elsewhere onto a known point", {{"S1", {"K1"}}}, {}, "S1", "K2", "", {"K2"}, "K2"},
        {"13 letters keep 12", {{"S1", {}}}, {}, "S1", "ABCDEFGHIJKLM", "", {"ABCDEFGHIJKL"}, "ABCDEFGHIJKL"},
        {"a name the file cannot keep", {{"S1", {}}}, {}, "S1", "ABCD@@@@", "点名<ABCD@@@@>不能保存到文件，请修改。", {"S1"}, "S1"},
    };
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteCon(Path("rename.con"), c.stations, c.known);
        // The new case's file is already on disk under the same name, so closing with Yes would
        // write the old store over it. The answer is queued just when a question will come, or it
        // would be left for a later one.
        if (doc.m_planeNet.ModifiedFlags() != 0) messages.Answer(IDNO);
        view.OnCloseFile();
        ASSERT_TRUE(Open(path));
        SelectStation(c.station);
        // The expected image comes from a second network loaded from the same file, so both images
        // are made by SaveToMemory and can be compared byte for byte.
        CPlaneNetwork before;
        ASSERT_GE(before.Load(path.c_str()), 0);
        std::vector<unsigned char> imageBefore, imageAfter;
        before.SaveToMemory(&imageBefore);
        const std::size_t shown = messages.Texts().size();
        Type(CPlaneView::kStationGroup, "测站名", c.typed);
        EXPECT_EQ(Shown(shown), std::strlen(c.message) == 0 ? std::vector<std::string>{}
                                                              : std::vector<std::string>{c.message});
        EXPECT_EQ(StationNames(), c.stationsAfter);
        // After a refusal the property shows the old name again, and after a name cut to 12
        // letters it shows the name as stored.
        EXPECT_EQ(Value(CPlaneView::kStationGroup, "测站名"), c.shown);
        ExpectItemsPointAtTheirStations();
        // A refused rename must leave the whole store as it was, not just the station's name.
        if (std::strlen(c.message) != 0) {
            doc.m_planeNet.SaveToMemory(&imageAfter);
            EXPECT_EQ(imageAfter, imageBefore);
        }
    }
}

TEST_F(PlaneViewTest, RenameCarriesTheNewNameIntoKnownPointAndObservations) {
    ASSERT_TRUE(Open(WriteCon(Path("net.con"), {{"A", {"K1"}}, {"S2", {"A", "K2"}}}, {"A"})));
    SelectStation("A");
    Type(CPlaneView::kStationGroup, "测站名", "N1");
    EXPECT_EQ(StationNames(), (std::vector<std::string>{"N1", "S2"}));
    NET_OBSERVATION obs;
    // Station 1 is S2 and its observation 0 has the renamed point as target.
    ASSERT_EQ(doc.m_planeNet.GetObservation(&obs, 1, 0), 1);
    EXPECT_EQ(FieldName(obs.Target), "N1");
    COORDINATE known;
    // Record 2 is the extra known point, after K1 and K2.
    ASSERT_EQ(doc.m_planeNet.GetRecord(&known, 2), 1);
    EXPECT_EQ(FieldName(known.Name), "N1");
    EXPECT_EQ(view.InputTree()->currentItem()->text(0).toStdString(), "N1");
}

TEST_F(PlaneViewTest, ResultPagesRequestTheirOwnDrawingAndTheReportOpensBesideTheFile) {
    // The directory name contains ".con" as well, so a report path made by cutting at the first
    // match would end up outside this directory.
    std::filesystem::create_directories(folder.Path() / "my.control");
    const std::string path = WriteCon((folder.Path() / "my.control" / "net.con"), {{"S1", {"K1", "K2"}}});
    ASSERT_TRUE(Open(path));
    view.OnShowResults();
    view.ResultTree()->setCurrentItem(ResultItem("控制点成果表"));
    EXPECT_EQ(doc.m_nDataKind, DK_NET_POINT_RESULTS);
    view.ResultTree()->setCurrentItem(ResultItem("三角形闭合差"));
    EXPECT_EQ(doc.m_nDataKind, DK_TRIANGLE_CLOSURE);
    EXPECT_EQ(generator.Request().mode, DM_NET_TRIANGLES);

    view.ResultTree()->setCurrentItem(ResultItem("平差报告"));
    const std::string report = (folder.Path() / "my.control" / "net.txt").string();
    ASSERT_EQ(shellRequests.size(), 1u);
    EXPECT_EQ(shellRequests[0].kind, ShellRequest::OpenFile);
    EXPECT_EQ(shellRequests[0].target.toStdString(), report);
    EXPECT_TRUE(std::filesystem::exists(report));

    // A report that cannot be written opens nothing.
    ScopedAtomicFileCalls failing({.rename = [](const char*, const char*) {
        errno = EIO;
        return -1;
    }});
    // Another page is chosen first, because setting the item that is already current gives no
    // change signal and the report would not be requested again.
    view.ResultTree()->setCurrentItem(ResultItem("点位误差"));
    const std::size_t shown = messages.Texts().size();
    view.ResultTree()->setCurrentItem(ResultItem("平差报告"));
    EXPECT_EQ(Shown(shown), std::vector<std::string>{"不能建立文件."});
    EXPECT_EQ(shellRequests.size(), 1u);
}

// Where the desktop has no program to open the report with, a message says where it was written.
TEST_F(PlaneViewTest, AReportTheDesktopCannotOpenIsNamedByItsPath) {
    const std::string path = WriteCon(Path("net.con"), {{"S1", {"K1", "K2"}}});
    ASSERT_TRUE(Open(path));
    view.OnShowResults();
    // Installing a handler returns the one before it, which is put back below before any ASSERT
    // can leave the test. Returning false reports that nothing could open the file.
    const ShellHandler recording = InstallShellHandler([this](const ShellRequest& request) {
        shellRequests.push_back(request);
        return false;
    });
    const std::size_t shown = messages.Texts().size();
    view.ResultTree()->setCurrentItem(ResultItem("平差报告"));
    InstallShellHandler(recording);
    const std::string report = Path("net.txt");
    ASSERT_EQ(shellRequests.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(report));
    EXPECT_EQ(Shown(shown), std::vector<std::string>{"不能打开平差报告。报告已写入:\n" + report});
}

// The network figure is built on the generator's worker while the view adjusts the network again:
// every request is drawn from its own copy, so the last page's figure stands at the end (also run
// under ThreadSanitizer).
TEST_F(PlaneViewTest, TheFigureIsBuiltOnTheWorkerWhileTheNetworkIsAdjustedAgain) {
    // What the generator dispatches waits in this queue until the test runs it, so it is handled
    // on the test's thread. The dispatcher is set before the worker starts.
    TaskQueue queue;
    generator.SetDispatcher(queue.Dispatcher());
    // Without a delay the requests are not gathered into one, so builds overlap with the
    // adjustments below.
    generator.SetDebounce(std::chrono::milliseconds(0));
    ASSERT_TRUE(generator.StartWorker());
    const std::string path =
        WriteCon(Path("net.con"), {{"K1", {"K2", "P1"}}, {"K2", {"P1", "K1"}}, {"P1", {"K1", "K2"}}});
    ASSERT_TRUE(Open(path));
    view.OnShowResults();
    const char* pages[] = {"控制点成果表", "方向平差成果表", "边长平差成果表", "点位误差", "三角形闭合差"};
    // Five rounds over five pages give 25 page changes. The direction error alternates between 2.5
    // and 1.0 from round to round, so that the value really changes.
    for (int round = 0; round < 5; ++round)
        for (const char* page : pages) {
            view.ResultTree()->setCurrentItem(ResultItem(page));
            // Each change of the direction error adjusts the network at once.
            Type(CPlaneView::kFileGroup, "方向值中误差", round % 2 == 0 ? "2.5" : "1.0");
            queue.RunQueued();
        }
    // Waits for the outstanding builds while still running queued tasks, which the builds need to
    // be completed.
    ASSERT_TRUE(queue.RunUntil([&] { return !generator.BuildsPending(); }));
    EXPECT_EQ(generator.DetailMode(), DM_NET_TRIANGLES);
    EXPECT_FALSE(generator.DetailList().lines.empty());
    // The generator belongs to the fixture and outlives the local queue, so its worker is stopped
    // here and the queue is emptied before the queue goes out of scope.
    generator.Exit();
    queue.RunQueued();
}

// The frame as far as the tab switch uses it: the plane view in row 2 and the road-design stand-in.
class TabHost : public CLeftViewHost {
public:
    CLeftView* FindLeftView(int tab) const override { return tab == CPlaneView::kTab ? plane : tab == 0 ? road : nullptr; }
    void ShowAllLeftRows() override {}
    void HideLeftRow(int) override {}
    void RecalcLeftLayout() override {}
    // Counted so that the test can tell that the tab switch asked for the right-hand rows.
    void RestoreRightRows() override { ++restored; }
    void ShowGraphicsWindow(int, bool) override {}
    CLeftView* plane = nullptr;
    CLeftView* road = nullptr;
    int restored = 0;
};

TEST_F(PlaneViewTest, TheTabShowsTheInputTreeWithTheChosenStationAndItsProperties) {
    ASSERT_TRUE(Open(WriteCon(Path("net.con"), {{"S1", {"K1"}}, {"S2", {"K2"}}})));
    SelectStation("S2");
    view.OnShowResults();
    // While the results are shown the station's properties cannot be edited; the switch of tabs
    // below must enable them again.
    EXPECT_FALSE(view.FindProperty(CPlaneView::kStationGroup, "测站名")->IsEnabled());
    view.ResultTree()->setCurrentItem(ResultItem("点位误差"));
    ASSERT_EQ(doc.m_nDataKind, DK_NET_POINT_ERRORS);

    TabHost host;
    CLeftView road(0);
    road.SetDocument(&doc);
    host.plane = &view;
    host.road = &road;
    road.SetHost(&host);
    view.SetHost(&host);
    // The switch starts at the other view, which reaches the plane view through the host's
    // FindLeftView.
    road.SelectTab(CPlaneView::kTab);
    // The host is a local and is destroyed before the fixture's view, so the view must not keep
    // the pointer.
    view.SetHost(nullptr);

    EXPECT_FALSE(view.IsResultTreeShown());
    EXPECT_EQ(doc.m_nDataKind, DK_NET_STATIONS);
    EXPECT_EQ(doc.m_planeNet.CurrentStation(), 1);
    EXPECT_EQ(Value(CPlaneView::kStationGroup, "测站名"), "S2");
    EXPECT_TRUE(view.FindProperty(CPlaneView::kStationGroup, "测站名")->IsEnabled());
    EXPECT_GE(host.restored, 1);
    EXPECT_EQ(generator.Request().mode, DM_NET_STATIONS);
}

TEST_F(PlaneViewTest, ANewFileThatCannotBeWrittenLeavesNoFile) {
    // A file is opened and closed first, so the view has held a network before the failing
    // command.
    ASSERT_TRUE(Open(WriteCon(Path("old.con"), {{"S1", {"K1"}}})));
    view.OnCloseFile();
    runDialog = NewFileAnswer(Path("new.con"), 3);
    ScopedAtomicFileCalls failing({.rename = [](const char*, const char*) {
        errno = EIO;
        return -1;
    }});
    const std::size_t shown = messages.Texts().size();
    view.OnNewFile();
    EXPECT_EQ(Shown(shown), std::vector<std::string>{kCannotSave});
    EXPECT_TRUE(view.FilePath().empty());
    EXPECT_FALSE(std::filesystem::exists(Path("new.con")));
    // The dialog chose type 3, so the value 0 shows that the settings of the file that was not
    // written were dropped with it.
    EXPECT_EQ(doc.m_planeNet.Settings().observationType, 0);
    EXPECT_EQ(doc.m_planeNet.ModifiedFlags(), 0);
    EXPECT_TRUE(doc.m_planeNet.Path().empty());
}

TEST(PlaneViewReportPath, OnlyATrailingConIsReplaced) {
    // The ending is compared with its case and at the end of the path: "net.con" becomes
    // "net.txt", while "net.CON" and "net.con.bak" get ".txt" added.
    const std::pair<const char*, const char*> rows[] = {
        {"jobs/my.control/net.con", "jobs/my.control/net.txt"},
        {"jobs/net", "jobs/net.txt"},
        {"jobs/net.con.bak", "jobs/net.con.bak.txt"},
        {"net.CON", "net.CON.txt"},
    };
    for (const auto& [path, report] : rows) EXPECT_EQ(CPlaneView::ReportPath(path), report) << path;
}

TEST_F(PlaneViewTest, AFailedSaveAtCloseAsksAgainYesKeepsTheFileNoDiscardsIt) {
    const std::string path = WriteCon(Path("net.con"), {{"S1", {"K1", "K2"}}});
    const std::string bytes = ReadFileBytes(path);
    // Both passes open the same file, add a station and fail to save; they differ in the answer to
    // the second question.
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        ASSERT_TRUE(Open(path));
        view.OnAddStation();
        const std::size_t shown = messages.Texts().size();
        {
            // The failing rename ends with this block, so later file operations in the pass work
            // normally.
            ScopedAtomicFileCalls failing({.rename = [](const char*, const char*) {
                errno = EIO;
                return -1;
            }});
            messages.Answer(IDYES);  // save: fails
            messages.Answer(IDOK);   // "不能保存文件."
            messages.Answer(answer); // asked again
            messages.Answer(IDOK);   // Yes: the retry fails too
            // The frame may close just when the user gives up the changes; with Yes and a second
            // failure it has to stay open.
            EXPECT_EQ(doc.CanCloseFrame(), answer == IDNO);
        }
        std::vector<std::string> expected = {kSaveQuestion, kCannotSave, kSaveQuestion};
        if (answer == IDYES) expected.push_back(kCannotSave);
        EXPECT_EQ(Shown(shown), expected);
        // The write fails at the rename, before the target is replaced, so the file on disk keeps
        // its bytes in both passes.
        EXPECT_EQ(ReadFileBytes(path), bytes);
        if (answer == IDYES) {
            // After Yes the work is still there: the path, both stations and the modified flag, so
            // the user can try again.
            EXPECT_EQ(view.FilePath(), path);
            EXPECT_EQ(doc.m_planeNet.Stations().size(), 2u);
            EXPECT_NE(doc.m_planeNet.ModifiedFlags(), 0);
            messages.Answer(IDNO);
            view.OnCloseFile();
        } else {
            EXPECT_TRUE(doc.m_planeNet.Stations().empty());
        }
        EXPECT_TRUE(Open(path) || answer == IDNO);
        // The next pass opens the file anew, so none is left open here.
        if (!view.FilePath().empty()) view.OnCloseFile();
    }
}

} // namespace
