// The levelling view: opening a ".lev" (trees, settings, the section's properties, the adjustment),
// the weighting method and closure coefficient written into the file's settings block only, closing
// with the question after a failed save, the window's close, and a file that does not load. Files of
// the current version are written by the store; the old-version file byte by byte.

#include "adjust/level_network.h"
#include "tests/support/atomic_file_calls.h"
#include "tests/views/left/work_view_fixture.h"
#include "views/left/level_view.h"

#include <QAction>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

using namespace ondrava;
using namespace ondrava::test;

constexpr std::size_t kSettingsAt = 524;

// A station of 20 m sights whose black faces differ by `black` (0.00001 m) and whose red faces carry
// the staff constants of the station's turn, so that its mean height difference is black / 100000 m.
LEVEL_STATION Station(std::int32_t black, bool backIs4787) {
    const std::int32_t back = 150000, fore = back - black;
    const std::int32_t backRed = backIs4787 ? 478700 : 468700, foreRed = backIs4787 ? 468700 : 478700;
    return LEVEL_STATION{
        {back + 10000, back, back - 10000, back + backRed, fore + 10000, fore, fore - 10000, fore + foreRed}};
}

struct SectionSpec {
    const char* start;
    const char* end;
    std::uint32_t firstBackStaff;
    std::int32_t date;
    std::vector<std::int32_t> blacks; // one station each
};

// Known point "A" at 100 m; A -> B +1.0 m (one station, staff 0, 2024-03-10); B -> C +0.5 m (two
// stations of 0.25 m, staff word 5).
const std::vector<SectionSpec> kSections = {
    {"A", "B", 0, 20240310, {100000}},
    {"B", "C", 5, 1234, {25000, 25000}},
};

std::string WriteLev(const std::filesystem::path& path, int grade, int weighting, double coefficient,
                     const std::vector<SectionSpec>& sections = kSections) {
    CLevelNetwork net;
    COORDINATE known{};
    SetName(known.Name, "A");
    known.Z = 100.0;
    EXPECT_EQ(net.AddRecord(known, -1), 0);
    net.Settings() = LevelNetworkSettings{grade, 1, weighting, coefficient};
    for (const SectionSpec& spec : sections) {
        LevelSectionEntry entry;
        SetName(entry.section.StartName, spec.start);
        SetName(entry.section.EndName, spec.end);
        entry.section.FirstBackStaff = spec.firstBackStaff;
        entry.section.Date = spec.date;
        // Station j's turn: the first back staff's constant swaps from station to station.
        const bool firstIs4787 = spec.firstBackStaff != 0;
        for (std::size_t j = 0; j < spec.blacks.size(); ++j) {
            LEVEL_STATION station = Station(spec.blacks[j], firstIs4787 == (j % 2 == 0));
            ScrambleLevelNetRecord(&station, 0, net.Version());
            entry.stations.push_back(station);
        }
        net.Sections().push_back(std::move(entry));
    }
    EXPECT_EQ(net.CPointFile::Save(path.c_str(), 116), 524); // binds the path
    EXPECT_EQ(net.CloseFile(), 1);
    net.SetModifiedFlags(4);
    EXPECT_GT(net.Save(), 0);
    return path.string();
}

// A version-81 file written by hand (key 0x10, no closure coefficient): known point A at 100 m,
// grade 1, weighting 0, one section A -> B of one station.
std::string WriteVersion81(const std::filesystem::path& path) {
    constexpr int kVersion = 81;
    const unsigned char key = (kVersion * 5 + 123) & 0xFF;
    std::vector<unsigned char> bytes = {0, 0, 0, kVersion};
    auto put = [&](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<unsigned char>(value >> shift) ^ key);
    };
    auto name = [&](const char* text) {
        unsigned char field[12] = {};
        std::memcpy(field, text, std::strlen(text));
        for (int i = 11; i >= 0; --i)
            bytes.push_back(field[i] ^ key);
    };
    // Slot 0: known point "A" at height 100 (name, terminator, empty text, padding, X, Y, Z).
    name("A");
    bytes.push_back(0);
    name("");
    bytes.insert(bytes.end(), 3, 0);
    for (double value : {0.0, 0.0, 100.0}) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        put(static_cast<std::uint32_t>(bits >> 32));
        put(static_cast<std::uint32_t>(bits));
    }
    bytes.insert(bytes.end(), 9 * 52, 0xFF);
    put(1); // grade
    put(0); // instrument
    put(0); // weighting
    name("A");
    name("B");
    put(0);        // first back staff
    put(20240310); // date
    put(1);        // stations
    for (std::int32_t reading : Station(100000, false).Readings)
        put(static_cast<std::uint32_t>(reading));
    bytes.insert(bytes.end(), 12, 0xFF);
    WriteBytes(path, bytes);
    return path.string();
}

std::vector<TreeRow> Dump(QTreeWidget* tree) {
    std::vector<TreeRow> rows;
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        rows.push_back({depth, item->text(0).toStdString(), CLeftView::ItemData(item)});
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return rows;
}

AtomicFileCalls FailingRename() {
    AtomicFileCalls calls;
    calls.rename = [](const char*, const char*) {
        errno = EIO;
        return -1;
    };
    return calls;
}

// The frame's left column as far as a tab switch needs it: the levelling view in row 1.
class LevelHost : public DrawingRowRecorder {
public:
    CLeftView* FindLeftView(int tab) const override { return tab == CLevelView::kTab ? level : nullptr; }
    CLeftView* level = nullptr;
};

class LevelViewTest : public DocumentTestBase {
protected:
    LevelViewTest() {
        EXPECT_TRUE(doc.OnNewDocument());
        host.level = &view;
        view.SetDocument(&doc);
        view.SetHost(&host);
        view.resize(300, 700);
        view.OnInitialUpdate();
    }

    std::filesystem::path File(const char* name) const { return folder.Path() / name; }
    CLevelNetwork& Net() { return doc.m_levelNet; }
    std::string Value(const char* name) {
        return view.FindProperty(QString::fromUtf8(name))->GetValue().toStdString();
    }
    bool Type(const char* name, const char* text) {
        CPropertyGridProperty* property = view.FindProperty(QString::fromUtf8(name));
        return property->GetGrid()->CommitValue(property, QString::fromUtf8(text));
    }
    bool Enabled(int id) {
        view.UpdateToolBarStates();
        return view.ToolBarAction(id)->isEnabled();
    }
    QTreeWidgetItem* SectionItem(int i) { return view.InputTree()->topLevelItem(1)->child(i); }
    // The values of group 1, the section's.
    std::vector<std::string> SectionValues() {
        const std::vector<std::string> all = AllValues();
        return std::vector<std::string>(all.begin() + 5, all.end());
    }
    // Every property value, group by group.
    std::vector<std::string> AllValues() {
        std::vector<std::string> values;
        for (int g = 0; g < view.PropertyGrid()->GetPropertyCount(); ++g)
            for (int i = 0; i < view.PropertyGrid()->GetProperty(g)->GetSubItemsCount(); ++i)
                values.push_back(
                    view.PropertyGrid()->GetProperty(g)->GetSubItem(i)->GetValue().toStdString());
        return values;
    }
    // The "no file" state: close disabled, the one root, no values, no page.
    void ExpectNoFile() {
        EXPECT_TRUE(view.FilePath().empty());
        EXPECT_FALSE(Enabled(kIdCloseFieldRecords));
        EXPECT_EQ(Dump(view.InputTree()), (std::vector<TreeRow>{{0, "观测数据", 0}}));
        EXPECT_EQ(AllValues(), std::vector<std::string>(14));
        EXPECT_EQ(doc.m_nDataKind, 0);
        EXPECT_FALSE(view.FindProperty(QStringLiteral("定权方式"))->IsEnabled());
    }

    COndravaPcDoc doc;
    CLevelView view;
    LevelHost host;
};

TEST_F(LevelViewTest, ToolBarOffersOpenCloseAndTheTreesOnly) {
    std::vector<int> ids;
    for (QAction* action : view.ToolBar()->actions())
        ids.push_back(action->isSeparator() ? 0 : action->data().toInt());
    EXPECT_EQ(ids, (std::vector<int>{32869, 32991, 32937, 32875, 32865, 32866, 0, 32989, 32990}));
    for (int id : {32869, 32865, 32866})
        EXPECT_TRUE(Enabled(id)) << id;
    for (int id : {32991, 32937, 32875, 32989, 32990})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(view.ToolBarAction(32869)->toolTip(), QStringLiteral("导入计算器中的数据记录文件"));
    EXPECT_EQ(view.ToolBarAction(32875)->toolTip(), QStringLiteral("关闭数据记录文件"));
    EXPECT_EQ(Dump(view.ResultTree()), (std::vector<TreeRow>{{0, "计算成果", 0},
                                                             {1, "往返测高差成果", -10051},
                                                             {1, "高程路线闭合差", -10050},
                                                             {1, "控制点成果表", -10053},
                                                             {1, "高差平差成果表", -10052}}));
}

TEST_F(LevelViewTest, OpeningShowsTheJobAndAdjustsIt) {
    const std::string path = WriteLev(File("net.lev"), 1, 0, 12.0);
    fileAnswers.push_back(QString::fromStdString(path));
    view.OnCmdMsg(kIdOpenFieldRecords);
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].filter, QStringLiteral("水准数据文件(*.lev)"));
    EXPECT_TRUE(Enabled(kIdCloseFieldRecords));

    EXPECT_EQ(
        Dump(view.InputTree()),
        (std::vector<TreeRow>{{0, "已知点", -1021}, {0, "观测数据", 0}, {1, "A -- B", 0}, {1, "B -- C", 1}}));
    EXPECT_EQ(view.InputTree()->currentItem(), SectionItem(0));
    EXPECT_EQ(Value("数据文件"), path);
    EXPECT_EQ(Value("观测等级"), "三等水准");
    EXPECT_EQ(Value("仪器类型"), "DS05水准仪");
    EXPECT_EQ(Value("定权方式"), "测段长度");
    EXPECT_EQ(Value("闭合差系数"), " 12.0");

    // The first section: one station of 20 m sights, +1.0 m.
    EXPECT_EQ(doc.m_nDataKind, DK_LEVEL_BOOK);
    EXPECT_EQ(Net().CurrentSection(), 0);
    const std::vector<std::string> first = {"A",        "B",        "2024-03-10", "4687", "  1.0000",
                                            "  40.000", "   20.00", "   20.00",   "1"};
    EXPECT_EQ(SectionValues(), first);

    // A -> B -> C from A = 100: B 101.0, C 101.5, adjusted as the file opened.
    const CLevelAdjust& engine = Net().Engine();
    ASSERT_EQ(engine.PointCount(), 3);
    EXPECT_NEAR(engine.Heights()[engine.FindPoint("B")], 101.0, 1e-6);
    EXPECT_NEAR(engine.Heights()[engine.FindPoint("C")], 101.5, 1e-6);

    view.InputTree()->setCurrentItem(SectionItem(1));
    EXPECT_EQ(Net().CurrentSection(), 1);
    EXPECT_EQ(Value("标尺常数"), "4787"); // low word 5
    EXPECT_EQ(Value("观测日期"), "1234"); // under five digits: no dashes
    EXPECT_EQ(Value("测段长度"), "  80.000");
    EXPECT_EQ(Value("总测站数"), "2");

    view.InputTree()->setCurrentItem(view.InputTree()->topLevelItem(0));
    EXPECT_EQ(doc.m_nDataKind, DK_LEVEL_KNOWN_POINTS);
    EXPECT_EQ(Net().CurrentSection(), -1);
    EXPECT_EQ(SectionValues(), std::vector<std::string>(9));
}

// Each change is written into the settings block alone; the network is adjusted again.
TEST_F(LevelViewTest, SettingsChangesRewriteOnlyTheSettingsBlock) {
    struct Row {
        const char* name;
        int version; // 116 written by the store, 81 by hand
        int grade;
        const char* property;
        const char* typed;
        const char* shown; // "闭合差系数" afterwards
        double coefficient;
        int weighting;
    };
    const Row rows[] = {
        {"stations at grade 1", 116, 1, "定权方式", "测站数", "  4.0", 4.0, 1},
        {"stations at grade 0", 116, 0, "定权方式", "测站数", "  6.0", 6.0, 1},
        {"length at grade 1", 116, 1, "定权方式", "测段长度", " 12.0", 12.0, 0},
        {"typed negative", 116, 1, "闭合差系数", "-15", " 15.0", 15.001000000047497, 1},
        {"version 81 weighting", 81, 1, "定权方式", "测站数", " 20.0", 20.0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path file = File("w.lev");
        // Start from the other weighting, so that every choice is a change.
        const int start = row.property == std::string("定权方式") ? 1 - row.weighting : 1;
        const std::string path =
            row.version == 81 ? WriteVersion81(file) : WriteLev(file, row.grade, start, 7.0);
        const std::string before = ReadFileBytes(file);
        ASSERT_TRUE(view.OpenFile(path));
        EXPECT_EQ(view.FindProperty(QStringLiteral("闭合差系数"))->IsEnabled(), row.version > 81);
        const double weightBefore = Net().Engine().Weights()[0];

        ASSERT_TRUE(Type(row.property, row.typed));
        EXPECT_EQ(Value("闭合差系数"), row.shown);
        EXPECT_EQ(Net().Settings().closureCoefficient, row.coefficient);
        EXPECT_EQ(Net().Settings().weighting, row.weighting);
        EXPECT_EQ(Net().ModifiedFlags(), 0);
        // Section A -> B is 40 m, one station: 1000 / 40 by length, 1 / 1 by stations.
        EXPECT_DOUBLE_EQ(Net().Engine().Weights()[0], row.weighting == 1 ? 1.0 : 25.0);
        if (start != row.weighting) {
            EXPECT_NE(Net().Engine().Weights()[0], weightBefore);
        }

        const std::string after = ReadFileBytes(file);
        const std::size_t block = row.version == 81 ? 12 : 20;
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after.substr(0, kSettingsAt), before.substr(0, kSettingsAt));
        EXPECT_EQ(after.substr(kSettingsAt + block), before.substr(kSettingsAt + block));
        CLevelNetwork reread;
        ASSERT_GT(reread.Load(path.c_str()), 0);
        EXPECT_EQ(reread.Settings().weighting, row.weighting);
        EXPECT_EQ(reread.Settings().closureCoefficient, row.version == 81 ? 20.0 : row.coefficient);
        EXPECT_EQ(reread.Version(), row.version);
        ASSERT_TRUE(view.OnCloseFile());
        EXPECT_EQ(ReadFileBytes(file), after); // nothing left to save
    }
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
}

TEST_F(LevelViewTest, ASettingsWriteThatFailsLeavesTheJobToBeSavedOnClosing) {
    const std::string path = WriteLev(File("net.lev"), 1, 0, 12.0);
    ASSERT_TRUE(view.OpenFile(path));
    const std::string before = ReadFileBytes(path);
    {
        ScopedAtomicFileCalls failing(FailingRename());
        EXPECT_TRUE(Type("定权方式", "测站数"));
    }
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"不能保存文件."});
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_NE(Net().ModifiedFlags(), 0);
    ASSERT_TRUE(view.OnCloseFile()); // saves the whole job
    CLevelNetwork reread;
    ASSERT_GT(reread.Load(path.c_str()), 0);
    EXPECT_EQ(reread.Settings().weighting, 1);
    EXPECT_EQ(reread.Settings().closureCoefficient, 4.0);
}

TEST_F(LevelViewTest, ClosingAnUnchangedFileKeepsItsBytes) {
    // A version-81 file would be rewritten as 116 by any save.
    const std::string path = WriteVersion81(File("old.lev"));
    const std::string before = ReadFileBytes(path);
    ASSERT_TRUE(view.OpenFile(path));
    EXPECT_FALSE(view.FindProperty(QStringLiteral("闭合差系数"))->IsEnabled());
    view.OnCmdMsg(kIdCloseFieldRecords);
    ExpectNoFile();
    EXPECT_EQ(ReadFileBytes(path), before);
    // Without a file the choices stay where they were: nothing to edit.
    view.ShowSelectedItem();
    EXPECT_EQ(doc.m_nDataKind, -1);
}

// A modified job whose save fails, closed or replaced by another file: the question; Yes tries once
// more and keeps the file when that fails too, No lets the changes go.
TEST_F(LevelViewTest, AFailedSaveAtCloseAsks) {
    struct Row {
        const char* name;
        bool openAnother;
        int answer;
        bool kept;
    };
    const Row rows[] = {
        {"close, yes keeps", false, IDYES, true},
        {"close, no discards", false, IDNO, false},
        {"another file, yes keeps", true, IDYES, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = WriteLev(File("net.lev"), 1, 0, 12.0);
        const std::string other = WriteLev(File("other.lev"), 0, 0, 20.0, {kSections[0]});
        const std::string before = ReadFileBytes(path);
        ASSERT_TRUE(view.OpenFile(path));
        Net().DeleteSection(1);
        messages.Answer(IDOK);
        messages.Answer(row.answer);
        const std::size_t shown = messages.Texts().size();
        {
            ScopedAtomicFileCalls failing(FailingRename());
            EXPECT_EQ(row.openAnother ? view.OpenFile(other) : view.OnCloseFile(), !row.kept);
        }
        if (row.kept) {
            EXPECT_EQ(view.FilePath(), path);
        }
        std::vector<std::string> expected = {"不能保存文件.", "数据已修改，是否保存?"};
        if (row.kept) expected.push_back("不能保存文件.");
        const std::vector<std::string> texts = messages.Texts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + shown, texts.end()), expected);
        EXPECT_EQ(ReadFileBytes(path), before);
        EXPECT_EQ(view.FilePath().empty(), !row.kept);
        EXPECT_EQ(Enabled(kIdCloseFieldRecords), row.kept);
        EXPECT_EQ(Net().Sections().size(), row.kept ? 1u : 0u);
        if (row.kept) {
            Net().SetModifiedFlags(0);
            ASSERT_TRUE(view.OnCloseFile());
        }
    }
}

TEST_F(LevelViewTest, TheWindowClosesTheFile) {
    const std::string path = WriteLev(File("net.lev"), 1, 0, 12.0);
    ASSERT_TRUE(view.OpenFile(path));
    Net().DeleteSection(1);
    {
        ScopedAtomicFileCalls failing(FailingRename());
        messages.Answer(IDOK);
        messages.Answer(IDYES);
        EXPECT_FALSE(doc.CanCloseFrame()); // kept: the window stays
    }
    EXPECT_FALSE(view.FilePath().empty());
    EXPECT_TRUE(doc.CanCloseFrame()); // saved unasked
    EXPECT_TRUE(view.FilePath().empty());
    CLevelNetwork reread;
    ASSERT_GT(reread.Load(path.c_str()), 0);
    EXPECT_EQ(reread.Sections().size(), 1u);
}

TEST_F(LevelViewTest, AFileThatDoesNotLoadLeavesNoFileOpen) {
    const std::string good = WriteLev(File("good.lev"), 1, 0, 12.0);
    std::string bytes = ReadFileBytes(good);
    bytes.resize(bytes.size() - 40); // into the last section's stations
    const std::string cut = folder.WriteFile("cut.lev", bytes);
    ASSERT_TRUE(view.OpenFile(good));
    EXPECT_FALSE(view.OpenFile(cut));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"文件已损坏，不能读入."});
    ExpectNoFile();
    EXPECT_EQ(ReadFileBytes(cut), bytes);
    EXPECT_TRUE(Net().Sections().empty());
    EXPECT_TRUE(Net().Path().empty());
    // Nothing to write: a weighting choice changes nothing.
    EXPECT_FALSE(Type("定权方式", "测站数"));
    EXPECT_EQ(ReadFileBytes(cut), bytes);
}

TEST_F(LevelViewTest, TheTabShowsTheChosenSection) {
    ASSERT_TRUE(view.OpenFile(WriteLev(File("net.lev"), 1, 0, 12.0)));
    view.InputTree()->setCurrentItem(SectionItem(1));
    view.OnShowResults();
    view.ResultTree()->setCurrentItem(view.ResultTree()->topLevelItem(0)->child(2));
    EXPECT_EQ(doc.m_nDataKind, DK_LEVEL_HEIGHTS);
    CLeftView road(0);
    road.SetHost(&host);
    road.SelectTab(CLevelView::kTab);
    EXPECT_FALSE(view.IsResultTreeShown());
    EXPECT_EQ(doc.m_nDataKind, DK_LEVEL_BOOK);
    EXPECT_EQ(Net().CurrentSection(), 1);
}

} // namespace
