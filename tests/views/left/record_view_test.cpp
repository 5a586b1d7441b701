// The field-record view: its tree and file types, opening, joining and replacing record and section
// files with the route questions, files that cannot be read or written, the questions before data
// goes, and adding, choosing and deleting sections. Fixture files are written by the file classes.

#include "document/field_record_files.h"
#include "files/section_file.h"
#include "platform/number_text.h"
#include "tests/support/atomic_file_calls.h"
#include "tests/views/left/work_view_fixture.h"
#include "views/left/record_view.h"
#include "views/left/section_dialog.h"

#include <QAction>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

using namespace ondrava;
using namespace ondrava::test;

const char* const kRouteQuestion = "记录文件与当前选择的路线不相同。\n是否继续?";
const char* const kJoinQuestion = "两个文件的路线不相同，是否继续合并?";
const char* const kClearQuestion = "已存在断面数据，是否清除原来的数据?";
const char* const kCannotSave = "不能保存文件.";

std::string StationText(double chainage) {
    return FormatC("K0+%07.3f", chainage);
}

// A ".sd" of `route` with one section per chainage, each with the points "<tag>1" at offset -5 and
// "<tag>2" at offset 5 (ground 10).
std::string WriteSd(const std::filesystem::path& path, const char* route,
                    const std::vector<double>& chainages, const char* tag, int kind = DFK_MEASURED_SECTIONS) {
    CSectionFile file;
    file.SetKind(kind);
    for (double chainage : chainages) {
        MEASURED_SECTION section;
        section.chainage = chainage;
        SetName(section.name, route);
        SetName(section.chainageText, StationText(chainage).c_str());
        for (int i = 0; i < 2; ++i) {
            MEASURED_POINT point;
            SetName(point.name, (std::string(tag) + std::to_string(i + 1)).c_str());
            point.offset = i == 0 ? -5.0 : 5.0;
            point.Z = 10.0;
            section.points.push_back(point);
        }
        file.AddSection(section);
    }
    EXPECT_EQ(file.Write(path.c_str()), 1);
    return path.string();
}

// A ".td" (kind 12) of `route`: layer 1, one straight design item and two points a section.
std::string WriteTd(const std::filesystem::path& path, const char* route,
                    const std::vector<double>& chainages, const char* tag) {
    CTunnelSectionFile file;
    EXPECT_GE(file.Save(path.c_str(), 116), 0); // binds the path
    EXPECT_EQ(file.CloseFile(), 1);
    for (double chainage : chainages) {
        TUNNEL_MEASURED_SECTION section;
        section.chainage = chainage;
        SetName(section.name, route);
        SetName(section.chainageText, StationText(chainage).c_str());
        section.layer = 1;
        SetName(section.startTemplate, "T1");
        SetName(section.endTemplate, "T1");
        section.items.push_back(MODEL_ITEM{-3.0, -3.0, 1e9, 0.0});
        for (int i = 0; i < 2; ++i) {
            TUNNEL_MEASURED_POINT point;
            SetName(point.name, (std::string(tag) + std::to_string(i + 1)).c_str());
            point.sectionHeight = 5.0;
            point.sectionOffset = i == 0 ? -3.0 : 3.0;
            section.points.push_back(point);
        }
        file.AddSection(section);
    }
    EXPECT_EQ(file.Write(), 1);
    return path.string();
}

std::string WritePt(const std::filesystem::path& path, int records) {
    CPointFile file;
    file.SetKind(DFK_POINTS_XYZ);
    for (int i = 0; i < records; ++i)
        file.AddRecord(Point(("P" + std::to_string(i)).c_str(), 100.0 + i, 200.0, 10.0), -1);
    EXPECT_GE(file.Save(path.c_str(), 116), 0);
    EXPECT_EQ(file.CloseFile(), 1);
    return path.string();
}

template <class File> std::vector<double> ChainagesOf(const File& file) {
    std::vector<double> chainages;
    for (const auto& section : file.Sections())
        chainages.push_back(section.chainage);
    return chainages;
}

// The names of a section's points, sorted.
template <class Section> std::vector<std::string> PointNames(const Section& section) {
    std::vector<std::string> names;
    for (const auto& point : section.points)
        names.push_back(NameOf(point.name, sizeof point.name));
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<double> ChainagesOnDisk(const std::string& path) {
    CSectionFile file;
    EXPECT_GE(file.Load(path.c_str(), true), 0);
    file.ParseRecords();
    return ChainagesOf(file);
}

AtomicFileCalls FailingRename() {
    AtomicFileCalls calls;
    calls.rename = [](const char*, const char*) {
        errno = EIO;
        return -1;
    };
    return calls;
}

class RecordViewTest : public DocumentTestBase {
protected:
    RecordViewTest() {
        EXPECT_TRUE(doc.OnNewDocument());
        view.SetDocument(&doc);
        view.SetHost(&host);
        view.resize(300, 600);
        view.OnInitialUpdate();
        doc.SetModifiedFlag(false);
    }

    std::filesystem::path File(const char* name) const { return folder.Path() / name; }

    QTreeWidgetItem* PageItem(int page) {
        QTreeWidgetItem* root = view.InputTree()->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            if (CLeftView::ItemData(root->child(i)) == page) return root->child(i);
        ADD_FAILURE() << "no page " << page;
        return nullptr;
    }
    // Chosen as a click chooses it (also when it is the current item already, as after creation).
    void SelectPage(int page) {
        QTreeWidgetItem* item = PageItem(page);
        if (view.InputTree()->currentItem() == item)
            view.OnSelChangedInputTree();
        else
            view.InputTree()->setCurrentItem(item);
    }
    void Open(int page, const std::string& path) {
        SelectPage(page);
        view.OpenRecordFile(QString::fromStdString(path));
    }
    void SelectSection(int index) { view.InputTree()->setCurrentItem(view.SectionFolder()->child(index)); }

    // The sections' items: (text, data).
    std::vector<std::pair<std::string, int>> SectionItems(QTreeWidgetItem* folder) const {
        std::vector<std::pair<std::string, int>> items;
        for (int i = 0; i < folder->childCount(); ++i)
            items.emplace_back(folder->child(i)->text(0).toStdString(),
                               CLeftView::ItemData(folder->child(i)));
        return items;
    }
    bool Enabled(int id) { return view.ToolBarAction(id)->isEnabled(); }
    // No file held, nothing modified.
    void Reset() {
        for (FieldFile file : kAllFieldFiles)
            FieldFileOf(doc, file).SetModifiedFlags(0);
        view.OnCloseFile();
        doc.m_sectionFile.ClearSections();
        doc.m_sectionFile.Close();
        doc.m_tunnelSectionFile.ClearSections();
        doc.m_tunnelSectionFile.Close();
        doc.m_recordFile.Close();
        view.RefreshSectionItems();
        view.RefreshTunnelSectionItems();
    }

    // The add-section dialog answered with `chainage` (and for tunnels `layer` and `thickness`); the
    // dialog as the view prepared it is kept.
    void AnswerSectionDialog(double chainage, int layer = -1, double thickness = 0.0) {
        runDialog = [=, this](QDialog& dialog) {
            auto& section = dynamic_cast<CSectionDlg&>(dialog);
            presetLayer = section.m_nLayer;
            presetThickness = section.m_dThickness;
            layerDisabled = section.m_bDisableLayer;
            section.m_dChainage = chainage;
            if (layer >= 0) section.m_nLayer = layer;
            section.m_dThickness = thickness;
            return int(QDialog::Accepted);
        };
    }

    COndravaPcDoc doc;
    DrawingRowRecorder host;
    COndravaRecordView view;
    int presetLayer = -2;
    double presetThickness = -1.0;
    bool layerDisabled = false;
};

TEST_F(RecordViewTest, TreeToolbarAndFileTypes) {
    const std::vector<TreeRow> tree = {
        {0, "数据记录", DK_RECORDS},           {1, "坐标记录表", DK_REC_POINTS},
        {1, "逐桩坐标表", DK_REC_STATIONS},    {1, "坐标反算表", DK_REC_INVERSE},
        {1, "边坡反算表", DK_REC_SLOPES},      {1, "隧道超欠反算表", DK_REC_TUNNEL},
        {1, "路基设计图", DK_SUBGRADE},        {1, "实测横断面图", DK_CROSS_SECTIONS},
        {1, "隧道断面图", DK_TUNNEL_SECTIONS},
    };
    std::vector<TreeRow> rows;
    QTreeWidgetItem* root = view.InputTree()->topLevelItem(0);
    rows.push_back({0, root->text(0).toStdString(), CLeftView::ItemData(root)});
    for (int i = 0; i < root->childCount(); ++i)
        rows.push_back({1, root->child(i)->text(0).toStdString(), CLeftView::ItemData(root->child(i))});
    EXPECT_EQ(rows, tree);
    EXPECT_EQ(view.InputTree()->currentItem()->text(0), QStringLiteral("坐标记录表"));

    std::vector<int> toolbar;
    for (QAction* action : view.ToolBar()->actions())
        toolbar.push_back(action->isSeparator() ? 0 : action->data().toInt());
    EXPECT_EQ(toolbar, (std::vector<int>{32869, 0, 32991, 32928, 0, 32875, 0, 32986, 32778, 0, 32930}));

    const struct {
        int page;
        const char* filter;
    } filters[] = {
        {DK_REC_POINTS, "逐桩坐标文件(*.pt)|*.pt||"},
        {DK_REC_STATIONS, "逐桩坐标文件(*.crd)|*.crd||"},
        {DK_REC_INVERSE, "坐标反算文件(*.ptd)|*.ptd||"},
        {DK_REC_SLOPES, "边坡反算文件(*.pts)|*.pts||"},
        {DK_REC_TUNNEL, "隧道超欠反算文件(*.ptt)|*.ptt||"},
        {DK_SUBGRADE, "路基文件(*.ld)|*.ld||"},
        {DK_CROSS_SECTIONS, "土方横断文件(*.sd)|*.sd||"},
        {DK_TUNNEL_SECTIONS, "隧道超欠文件(*.td)|*.td||"},
        {DK_SECTION_MEASURED, ""},
        {DK_RECORDS, ""},
    };
    for (const auto& f : filters)
        EXPECT_EQ(COndravaRecordView::GetFileFilter(f.page).toStdString(), f.filter) << f.page;
    EXPECT_EQ(COndravaRecordView::GetDialogFilter(DK_CROSS_SECTIONS), QStringLiteral("土方横断文件(*.sd)"));

    // The import dialog gets the page's file type.
    SelectPage(DK_SUBGRADE);
    view.OnOpenFile();
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].filter, QStringLiteral("路基文件(*.ld)"));
    EXPECT_FALSE(fileRequests[0].save);
}

// Opening b while a is held: b starts at a's last chainage (140), so that section is not doubled but
// takes the points of both files. An edit of a (point a1 of 100 at Z 99) stays in the join, also
// after a was saved (which leaves no records).
TEST_F(RecordViewTest, SectionFilesJoinOrReplace) {
    // The points of the section at 140: both files' after a join, b's alone after a replace.
    const std::vector<std::string> kBoth = {"a1", "a2", "b1", "b2"};
    const std::vector<std::string> kNew = {"b1", "b2"};
    const struct Case {
        const char* name;
        bool tunnel;
        int heldKind;
        bool saveFirst;
        std::vector<int> answers;
        std::vector<std::string> questions;
        std::vector<double> chainages;
        std::vector<std::string> pointsAt140;
        bool joined;
        const char* newRoute = "Road01"; // b's
    } cases[] = {
        {"sd joins", false, 8, false, {}, {}, {100, 120, 140, 160}, kBoth, true},
        {"sd joins after a save", false, 8, true, {}, {}, {100, 120, 140, 160}, kBoth, true},
        {"sd of kind 15 is replaced", false, 15, false, {}, {}, {140, 160}, kNew, false},
        {"td joins on No", true, 12, false, {IDNO}, {kClearQuestion}, {100, 120, 140, 160}, kBoth, true},
        {"td joins after a save",
         true,
         12,
         true,
         {IDNO},
         {kClearQuestion},
         {100, 120, 140, 160},
         kBoth,
         true},
        {"td is replaced on Yes", true, 12, false, {IDYES}, {kClearQuestion}, {140, 160}, kNew, false},
        {"td of another route joins on Yes",
         true,
         12,
         false,
         {IDNO, IDYES},
         {kClearQuestion, kJoinQuestion},
         {100, 120, 140, 160},
         kBoth,
         true,
         "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        const int page = c.tunnel ? DK_TUNNEL_SECTIONS : DK_CROSS_SECTIONS;
        const std::string a = c.tunnel ? WriteTd(File("a.td"), "Road01", {100, 120, 140}, "a")
                                       : WriteSd(File("a.sd"), "Road01", {100, 120, 140}, "a", c.heldKind);
        const std::string b = c.tunnel ? WriteTd(File("b.td"), c.newRoute, {140, 160}, "b")
                                       : WriteSd(File("b.sd"), c.newRoute, {140, 160}, "b");
        Open(page, a);
        ASSERT_EQ(view.FilePath(), a);
        if (c.tunnel) {
            doc.m_tunnelSectionFile.Sections()[0].points[0].X = 99.0;
            doc.m_tunnelSectionFile.SetModifiedFlags(2);
        } else {
            doc.m_sectionFile.Sections()[0].points[0].Z = 99.0;
            doc.m_sectionFile.SetModifiedFlags(2);
        }
        if (c.saveFirst) {
            ASSERT_TRUE(SaveFieldFile(doc, c.tunnel ? FieldFile::kTunnelSections : FieldFile::kSections));
        }
        const size_t before = messages.Texts().size();
        for (int answer : c.answers)
            messages.Answer(answer);
        view.OpenRecordFile(QString::fromStdString(b));

        const std::vector<std::string> texts = messages.Texts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + before, texts.end()), c.questions);
        EXPECT_EQ(view.FilePath(), b);
        CPointFile& file = c.tunnel ? static_cast<CPointFile&>(doc.m_tunnelSectionFile) : doc.m_sectionFile;
        EXPECT_EQ(file.Path(), b);
        EXPECT_EQ(file.ModifiedFlags() != 0, c.joined);
        QTreeWidgetItem* folder = c.tunnel ? view.TunnelFolder() : view.SectionFolder();
        EXPECT_EQ(folder->childCount(), static_cast<int>(c.chainages.size()));
        if (c.tunnel) {
            EXPECT_EQ(ChainagesOf(doc.m_tunnelSectionFile), c.chainages);
            const auto& sections = doc.m_tunnelSectionFile.Sections();
            EXPECT_EQ(PointNames(sections[c.joined ? 2 : 0]), c.pointsAt140);
            if (c.joined) {
                EXPECT_EQ(sections[0].points[0].X, 99.0);
            }
            EXPECT_EQ(doc.m_sectionFile.GetSectionCount(), 0);
        } else {
            EXPECT_EQ(ChainagesOf(doc.m_sectionFile), c.chainages);
            const auto& sections = doc.m_sectionFile.Sections();
            EXPECT_EQ(PointNames(sections[c.joined ? 2 : 0]), c.pointsAt140);
            if (c.joined) {
                EXPECT_EQ(sections[0].points[0].Z, 99.0);
            }
            EXPECT_EQ(doc.m_tunnelSectionFile.GetSectionCount(), 0);
        }
    }
}

// The route of a file is that of its first section: another route than the current one asks before
// anything is replaced, and a join of two routes asks again. No leaves everything as it was.
TEST_F(RecordViewTest, RouteQuestionsBeforeAFileIsTaken) {
    const struct Case {
        const char* name;
        bool held;
        const char* route;
        std::vector<int> answers;
        std::vector<std::string> questions;
        std::vector<double> after;
    } cases[] = {
        {"another route, No", false, "B", {IDNO}, {kRouteQuestion}, {}},
        {"another route, Yes", false, "B", {IDYES}, {kRouteQuestion}, {300, 320}},
        {"joining another route, No",
         true,
         "B",
         {IDYES, IDNO},
         {kRouteQuestion, kJoinQuestion},
         {100, 120, 140}},
        {"joining another route, Yes",
         true,
         "B",
         {IDYES, IDYES},
         {kRouteQuestion, kJoinQuestion},
         {100, 120, 140, 300, 320}},
        {"joining the same route", true, "Road01", {}, {}, {100, 120, 140, 300, 320}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        const std::string a = WriteSd(File("a.sd"), "Road01", {100, 120, 140}, "a");
        const std::string b = WriteSd(File("b.sd"), c.route, {300, 320}, "b");
        SelectPage(DK_CROSS_SECTIONS);
        if (c.held) Open(DK_CROSS_SECTIONS, a);
        const std::string pathBefore = view.FilePath();
        const size_t before = messages.Texts().size();
        for (int answer : c.answers)
            messages.Answer(answer);
        view.OpenRecordFile(QString::fromStdString(b));
        const std::vector<std::string> texts = messages.Texts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + before, texts.end()), c.questions);
        EXPECT_EQ(ChainagesOf(doc.m_sectionFile), c.after);
        const bool taken = c.after.size() == 2 || c.after.size() == 5;
        EXPECT_EQ(view.FilePath(), taken ? b : pathBefore);
        EXPECT_EQ(doc.m_sectionFile.Path(), taken ? b : (c.held ? a : std::string()));
        EXPECT_EQ(doc.m_sectionFile.ModifiedFlags() != 0, c.after.size() == 5);
        EXPECT_EQ(view.SectionFolder()->childCount(), static_cast<int>(c.after.size()));
    }
}

// The import's question answered with No, then no file chosen: the edits are still held, and so still
// asked about when the window closes.
TEST_F(RecordViewTest, EditsKeptAfterAnImportThatOpensNothingAreAskedForAgain) {
    const std::string a = WriteSd(File("a.sd"), "Road01", {100, 120, 140}, "a");
    Open(DK_CROSS_SECTIONS, a);
    AnswerSectionDialog(130);
    view.OnAddSection();
    messages.Answer(IDNO);
    view.OnOpenFile(); // the file dialog is cancelled
    EXPECT_EQ(messages.Texts().back(), "土方断面记录文件已修改，是否保存?");
    EXPECT_EQ(doc.m_sectionFile.GetSectionCount(), 4);
    EXPECT_NE(doc.m_sectionFile.ModifiedFlags(), 0);
    messages.Answer(IDYES);
    EXPECT_TRUE(doc.CanCloseFrame());
    EXPECT_EQ(ChainagesOnDisk(a), (std::vector<double>{100, 120, 130, 140}));
}

// A declined route question leaves the held file bound to its own path: an edit saved afterwards goes
// to that file, and the declined file is not touched.
TEST_F(RecordViewTest, ADeclinedFileIsNeverWritten) {
    const std::string a = WriteSd(File("a.sd"), "Road01", {100, 120, 140}, "a");
    const std::string b = WriteSd(File("b.sd"), "B", {300}, "b");
    const std::string declined = ReadFileBytes(b);
    Open(DK_CROSS_SECTIONS, a);
    messages.Answer(IDNO);
    view.OpenRecordFile(QString::fromStdString(b));
    ASSERT_EQ(view.FilePath(), a);

    doc.m_sectionFile.Sections()[1].points[0].Z = 55.5;
    doc.m_sectionFile.SetModifiedFlags(2);
    view.OnSave();
    EXPECT_EQ(doc.m_sectionFile.ModifiedFlags(), 0);
    EXPECT_EQ(ReadFileBytes(b), declined);
    CSectionFile saved;
    ASSERT_GE(saved.Load(a.c_str(), true), 0);
    saved.ParseRecords();
    ASSERT_EQ(saved.GetSectionCount(), 3);
    EXPECT_EQ(saved.Sections()[1].points[0].Z, 55.5);
}

// A file that cannot be read says so and changes nothing: the file held, its path and its tree stay.
TEST_F(RecordViewTest, AFileThatCannotBeReadChangesNothing) {
    const std::string sd = WriteSd(File("a.sd"), "Road01", {100, 120, 140}, "a");
    const std::string pt = WritePt(File("a.pt"), 3);
    std::string truncated = ReadFileBytes(sd);
    truncated.resize(4 + 52 + 20); // a record cut short
    const std::string cut = folder.WriteFile("cut.sd", truncated);
    const struct Case {
        const char* name;
        int page;
        std::string held;
        std::string path;
    } cases[] = {
        {"truncated .sd", DK_CROSS_SECTIONS, sd, cut},
        {"missing .pt", DK_REC_POINTS, pt, (folder.Path() / "none.pt").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.page, c.held);
        ASSERT_EQ(view.FilePath(), c.held);
        const int sections = doc.m_sectionFile.GetSectionCount();
        const int records = doc.m_recordFile.GetRecordCount();
        const std::string recordPath = doc.m_recordFile.Path();
        const size_t before = messages.Texts().size();
        view.OpenRecordFile(QString::fromStdString(c.path));
        const std::vector<std::string> texts = messages.Texts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + before, texts.end()),
                  std::vector<std::string>{"不能打开文件"});
        EXPECT_EQ(view.FilePath(), c.held);
        EXPECT_EQ(view.FilePage(), c.page);
        EXPECT_EQ(doc.m_sectionFile.GetSectionCount(), sections);
        EXPECT_EQ(view.SectionFolder()->childCount(), sections);
        EXPECT_EQ(doc.m_recordFile.GetRecordCount(), records);
        EXPECT_EQ(doc.m_recordFile.Path(), recordPath);
    }
    EXPECT_EQ(doc.m_recordFile.GetRecordCount(), 3);
}

// A save that cannot be committed says so, keeps the flag and the data, and stops the import, the
// close and the window close that asked for it.
TEST_F(RecordViewTest, AFailedSaveKeepsTheDataAndStopsWhatAsked) {
    const std::string a = WriteSd(File("a.sd"), "Road01", {100, 120, 140}, "a");
    const std::string pt = WritePt(File("p.pt"), 2);
    const std::string onDisk = ReadFileBytes(a);
    Open(DK_CROSS_SECTIONS, a);
    AnswerSectionDialog(130);
    view.OnAddSection();
    ASSERT_EQ(doc.m_sectionFile.GetSectionCount(), 4);
    SelectPage(DK_CROSS_SECTIONS);

    ScopedAtomicFileCalls failing(FailingRename());
    const struct Case {
        const char* name;
        std::function<bool()> act; // false: what asked went on
        std::vector<std::string> messages;
    } cases[] = {
        {"save",
         [&] {
             view.OnSave();
             return true;
         },
         {kCannotSave}},
        {"import",
         [&] {
             messages.Answer(IDYES);
             view.OnOpenFile();
             return fileRequests.empty();
         },
         {"土方断面记录文件已修改，是否保存?", kCannotSave}},
        {"close",
         [&] {
             messages.Answer(IDYES);
             view.OnCloseFile();
             return view.FilePath() == a && view.FilePage() == DK_CROSS_SECTIONS;
         },
         {"土方断面记录文件已修改，是否保存?", kCannotSave}},
        {"window close",
         [&] {
             messages.Answer(IDYES);
             return !doc.CanCloseFrame();
         },
         {"土方断面记录文件已修改，是否保存?", kCannotSave}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = messages.Texts().size();
        EXPECT_TRUE(c.act());
        const std::vector<std::string> texts = messages.Texts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + before, texts.end()), c.messages);
        EXPECT_NE(doc.m_sectionFile.ModifiedFlags(), 0);
        EXPECT_EQ(ChainagesOf(doc.m_sectionFile), (std::vector<double>{100, 120, 130, 140}));
        EXPECT_EQ(ReadFileBytes(a), onDisk);
    }
    EXPECT_EQ(view.SectionFolder()->childCount(), 4);

    // The record file alike; a new section file that cannot be written is reported too.
    doc.m_sectionFile.SetModifiedFlags(0);
    Open(DK_REC_POINTS, pt);
    doc.m_recordFile.SetRecord(Point("Q", 1, 2, 3), 0);
    messages.Answer(IDYES);
    EXPECT_FALSE(doc.SaveModified());
    EXPECT_NE(doc.m_recordFile.ModifiedFlags(), 0);
    EXPECT_EQ(messages.Texts().back(), kCannotSave);
    view.OnCloseFile(); // the question answered No by the recorder's default
    SelectPage(DK_CROSS_SECTIONS);
    fileAnswers.push_back(QString::fromStdString((folder.Path() / "new").string()));
    view.OnNewSectionFile();
    EXPECT_EQ(messages.Texts().back(), kCannotSave);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "new.sd"));
    EXPECT_TRUE(view.FilePath().empty());
}

// Closing the window asks for each modified file of the three in turn; a new or opened project asks
// only for the record file, the one it drops. Yes writes the file.
TEST_F(RecordViewTest, ModifiedFilesAreAskedForBeforeTheyGo) {
    const std::string a = WriteSd(File("a.sd"), "Road01", {100, 120, 140}, "a");
    const std::string pt = WritePt(File("p.pt"), 2);
    const std::string td = WriteTd(File("t.td"), "Road01", {500}, "t");
    const std::string ptBytes = ReadFileBytes(pt);

    Open(DK_CROSS_SECTIONS, a);
    AnswerSectionDialog(130);
    view.OnAddSection(); // the section file is modified
    ASSERT_GE(doc.m_recordFile.Load(pt.c_str(), true), 0);
    doc.m_recordFile.CloseFile();
    doc.m_recordFile.SetRecord(Point("Q", 1, 2, 3), 1);
    ASSERT_GE(doc.m_tunnelSectionFile.Load(td.c_str(), true), 0);
    doc.m_tunnelSectionFile.ParseRecords();
    doc.m_tunnelSectionFile.CloseFile();
    doc.m_tunnelSectionFile.SetModifiedFlags(1);

    // New or open: the record file only.
    messages.Answer(IDNO);
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"记录文件已修改，是否保存?"}));
    EXPECT_EQ(ReadFileBytes(pt), ptBytes);

    // The window: all three; Yes, No, Yes.
    messages.Answer(IDYES);
    messages.Answer(IDNO);
    messages.Answer(IDYES);
    EXPECT_TRUE(doc.CanCloseFrame());
    const std::vector<std::string> texts = messages.Texts();
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 1, texts.end()),
              (std::vector<std::string>{"记录文件已修改，是否保存?", "土方断面记录文件已修改，是否保存?",
                                        "隧道断面记录文件已修改，是否保存?"}));
    EXPECT_NE(ReadFileBytes(pt), ptBytes);
    EXPECT_EQ(doc.m_recordFile.ModifiedFlags(), 0);
    EXPECT_EQ(ChainagesOnDisk(a), (std::vector<double>{100, 120, 140}));
    EXPECT_NE(doc.m_sectionFile.ModifiedFlags(), 0);
    EXPECT_EQ(doc.m_tunnelSectionFile.ModifiedFlags(), 0);

    // The section file asked alone, Yes: the added section is on the disk.
    messages.Answer(IDYES);
    EXPECT_TRUE(doc.CanCloseFrame());
    EXPECT_EQ(messages.Texts().back(), "土方断面记录文件已修改，是否保存?");
    EXPECT_EQ(ChainagesOnDisk(a), (std::vector<double>{100, 120, 130, 140}));
}

TEST_F(RecordViewTest, ChoosingDeletingAndAddingSections) {
    const std::string a = WriteSd(File("a.sd"), "Road01", {100, 120, 140, 160, 180, 200}, "a");
    Open(DK_CROSS_SECTIONS, a);
    EXPECT_EQ(view.FilePage(), DK_CROSS_SECTIONS);

    // Section 5 of the stacked drawing lies 200 north.
    SelectSection(5);
    EXPECT_EQ(doc.m_nDataKind, DK_SECTION_MEASURED);
    EXPECT_EQ(doc.m_nCurrentRecord, 5);
    EXPECT_EQ(doc.m_nLocateMode, 3);
    EXPECT_EQ(doc.m_locateBox[0], 200.0);
    EXPECT_EQ(doc.m_locateBox[1], 0.0);

    // Deleting the third: No keeps it, Yes removes it and the later items count down.
    SelectSection(2);
    messages.Answer(IDNO);
    view.OnDeleteSection();
    EXPECT_EQ(messages.Texts().back(), "您是否真的要删除断面<K0+140.000>?");
    EXPECT_EQ(doc.m_sectionFile.GetSectionCount(), 6);
    messages.Answer(IDYES);
    view.OnDeleteSection();
    const std::vector<std::pair<std::string, int>> afterDelete = {
        {"K0+100.000", 0}, {"K0+120.000", 1}, {"K0+160.000", 2}, {"K0+180.000", 3}, {"K0+200.000", 4}};
    EXPECT_EQ(SectionItems(view.SectionFolder()), afterDelete);
    EXPECT_EQ(ChainagesOf(doc.m_sectionFile), (std::vector<double>{100, 120, 160, 180, 200}));
    EXPECT_NE(doc.m_sectionFile.ModifiedFlags(), 0);
    view.OnCloseFile();
    doc.m_sectionFile.SetModifiedFlags(0);

    // Five sections, the third deleted: items 0 to 3.
    const std::string five = WriteSd(File("five.sd"), "Road01", {100, 120, 140, 160, 180}, "f");
    Open(DK_CROSS_SECTIONS, five);
    SelectSection(2);
    messages.Answer(IDYES);
    view.OnDeleteSection();
    std::vector<int> data;
    for (const auto& item : SectionItems(view.SectionFolder()))
        data.push_back(item.second);
    EXPECT_EQ(data, (std::vector<int>{0, 1, 2, 3}));

    // Adding at 130 from the section page: cross-section mode, the item after 120, selected.
    SelectSection(0);
    AnswerSectionDialog(130);
    view.OnAddSection();
    EXPECT_TRUE(layerDisabled);
    const std::vector<std::pair<std::string, int>> afterAdd = {
        {"K0+100.000", 0}, {"K0+120.000", 1}, {"K0+130.000", 2}, {"K0+160.000", 3}, {"K0+180.000", 4}};
    EXPECT_EQ(SectionItems(view.SectionFolder()), afterAdd);
    EXPECT_EQ(view.InputTree()->currentItem()->text(0), QStringLiteral("K0+130.000"));
    EXPECT_EQ(doc.m_nDataKind, DK_SECTION_MEASURED);
    EXPECT_EQ(doc.m_nCurrentRecord, 2);
    EXPECT_EQ(NameOf(doc.m_sectionFile.Sections()[2].name, 24), "Road01");
    // Adding before the first.
    AnswerSectionDialog(50);
    view.OnAddSection();
    EXPECT_EQ(SectionItems(view.SectionFolder())[0], (std::pair<std::string, int>{"K0+050.000", 0}));
    EXPECT_EQ(SectionItems(view.SectionFolder())[5], (std::pair<std::string, int>{"K0+180.000", 5}));
}

TEST_F(RecordViewTest, AddingATunnelSectionStartsFromTheFirstOne) {
    const std::string td = WriteTd(File("a.td"), "Road01", {100, 200}, "a");
    Open(DK_TUNNEL_SECTIONS, td);
    ASSERT_EQ(view.TunnelFolder()->childCount(), 2);
    AnswerSectionDialog(150, 2, 0.35);
    view.OnAddSection();
    EXPECT_EQ(presetLayer, 1);
    EXPECT_FALSE(layerDisabled);
    ASSERT_EQ(doc.m_tunnelSectionFile.GetSectionCount(), 3);
    const TUNNEL_MEASURED_SECTION& added = doc.m_tunnelSectionFile.Sections()[1];
    EXPECT_EQ(added.chainage, 150.0);
    EXPECT_EQ(added.layer, 2);
    EXPECT_EQ(added.layerThickness, 0.35);
    EXPECT_EQ(AnsiFieldToQString(added.chainageText).trimmed(), QStringLiteral("K0+150.000"));
    EXPECT_EQ(NameOf(added.name, 24), "Road01");
    EXPECT_EQ(NameOf(added.startTemplate, 24), "未定义"); // the route has no tunnel
    EXPECT_NE(doc.m_tunnelSectionFile.ModifiedFlags(), 0);
    EXPECT_EQ(doc.m_nDataKind, DK_TUNNEL_MEASURED);
    EXPECT_EQ(view.TunnelFolder()->child(1)->text(0), QStringLiteral("K0+150.000"));

    // A cancelled dialog adds nothing.
    runDialog = nullptr;
    view.OnAddSection();
    EXPECT_EQ(doc.m_tunnelSectionFile.GetSectionCount(), 3);

    // The closure switch recomputes the sections and shows its state.
    SelectPage(DK_TUNNEL_SECTIONS);
    view.UpdateToolBarStates();
    EXPECT_TRUE(view.ToolBarAction(ondrava::kIdTunnelClosure)->isChecked());
    view.OnTunnelClosure();
    EXPECT_EQ(doc.m_bTunnelClosure, 0);
    EXPECT_FALSE(view.ToolBarAction(ondrava::kIdTunnelClosure)->isChecked());
    // The first section's break is recomputed with the switch: an open outline now, closed again after
    // a second toggle (the two differ for this section).
    TUNNEL_MEASURED_SECTION open = doc.m_tunnelSectionFile.Sections()[0];
    TUNNEL_MEASURED_SECTION closed = open;
    CTunnelSectionFile::ComputeOverUnderBreak(&open, false);
    CTunnelSectionFile::ComputeOverUnderBreak(&closed, true);
    ASSERT_NE(open.overBreakArea, closed.overBreakArea);
    EXPECT_EQ(doc.m_tunnelSectionFile.Sections()[0].overBreakArea, open.overBreakArea);
    EXPECT_EQ(doc.m_tunnelSectionFile.Sections()[0].underBreakArea, open.underBreakArea);
    view.OnTunnelClosure();
    EXPECT_EQ(doc.m_tunnelSectionFile.Sections()[0].overBreakArea, closed.overBreakArea);
    EXPECT_EQ(doc.m_tunnelSectionFile.Sections()[0].underBreakArea, closed.underBreakArea);
}

// Which commands a page and an open file allow; a new section file is written empty and opened.
TEST_F(RecordViewTest, CommandStatesAndTheNewSectionFile) {
    const struct Case {
        const char* name;
        int page;
        bool open;
        bool newFile, add, remove, close, closure;
    } cases[] = {
        {"cross sections, none open", DK_CROSS_SECTIONS, false, true, false, false, false, false},
        {"tunnel sections, none open", DK_TUNNEL_SECTIONS, false, true, false, false, false, true},
        {"record page", DK_REC_POINTS, false, false, false, false, false, false},
        {"cross sections, open", DK_CROSS_SECTIONS, true, false, true, false, true, false},
        {"one section, open", DK_SECTION_MEASURED, true, false, true, true, true, false},
        {"tunnel sections, only a .sd open", DK_TUNNEL_SECTIONS, true, false, false, false, true, true},
    };
    const std::string a = WriteSd(File("a.sd"), "Road01", {100, 120}, "a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.open && view.FilePath().empty()) Open(DK_CROSS_SECTIONS, a);
        if (c.page == DK_SECTION_MEASURED)
            SelectSection(1);
        else
            SelectPage(c.page);
        view.UpdateToolBarStates();
        EXPECT_EQ(Enabled(ondrava::kIdNewSectionFile), c.newFile);
        EXPECT_EQ(Enabled(ondrava::kIdAddSection), c.add);
        EXPECT_EQ(Enabled(ondrava::kIdDeleteItem), c.remove);
        EXPECT_EQ(Enabled(ondrava::kIdCloseFieldRecords), c.close);
        EXPECT_EQ(Enabled(ondrava::kIdTunnelClosure), c.closure);
        EXPECT_TRUE(Enabled(ondrava::kIdOpenFieldRecords));
        EXPECT_FALSE(Enabled(ondrava::kIdSaveFieldRecords));
    }

    // Save follows the modified flag of any of the three files.
    for (FieldFile file : kAllFieldFiles) {
        FieldFileOf(doc, file).SetModifiedFlags(2);
        view.UpdateToolBarStates();
        EXPECT_TRUE(Enabled(ondrava::kIdSaveFieldRecords));
        FieldFileOf(doc, file).SetModifiedFlags(0);
    }

    // Closing lets the file go; a new one gets the page's extension unless it has it in any case.
    view.OnCloseFile();
    EXPECT_TRUE(view.FilePath().empty());
    EXPECT_EQ(view.SectionFolder()->childCount(), 0);
    const struct NewFile {
        int page;
        const char* typed;
        const char* written;
        unsigned char kind;
        const char* suffix;
    } files[] = {
        {DK_CROSS_SECTIONS, "new", "new.sd", 8, "sd"},
        {DK_TUNNEL_SECTIONS, "NEW.TD", "NEW.TD", 9, "td"},
    };
    for (const NewFile& f : files) {
        SCOPED_TRACE(f.typed);
        SelectPage(f.page);
        fileAnswers.push_back(QString::fromStdString((folder.Path() / f.typed).string()));
        view.OnNewSectionFile();
        ASSERT_FALSE(fileRequests.empty());
        EXPECT_TRUE(fileRequests.back().save);
        // The dialog names the file with its extension, and so asks before it empties an existing one.
        EXPECT_EQ(fileRequests.back().defaultSuffix.toStdString(), f.suffix);
        EXPECT_TRUE(fileRequests.back().confirmOverwrite);
        const std::filesystem::path written = folder.Path() / f.written;
        EXPECT_EQ(view.FilePath(), written.string());
        const std::string bytes = ReadFileBytes(written);
        ASSERT_EQ(bytes.size(), 4u + 13u);
        EXPECT_EQ(static_cast<unsigned char>(bytes[1]), f.kind);
        view.UpdateToolBarStates();
        EXPECT_FALSE(Enabled(ondrava::kIdNewSectionFile));
        EXPECT_TRUE(Enabled(ondrava::kIdAddSection));
        view.OnCloseFile();
    }
}

// A section added in a tunnel shows its design area at once, before any point is measured.
TEST_F(RecordViewTest, AddedTunnelSectionHasItsDesignArea) {
    // A tunnel from 100 to 200 whose excavation template is the semicircle of radius 5 (crown at 5).
    CRoute& route = *doc.m_project.GetCurrentRoute();
    TUNNEL_MODEL model{};
    SetName(model.Name, "T");
    model.Type = TL_EXCAVATION;
    model.Height = 5;
    const int modelIndex = route.AddRecord(RK_TUNNEL_MODELS, model);
    for (double side : {-5.0, 5.0})
        route.AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{-5, side, side, 0}, modelIndex);
    TUNNEL tunnel{};
    SetName(tunnel.Name, "T1");
    tunnel.Mile = 100;
    tunnel.Length = 100;
    const int tunnelIndex = route.AddRecord(RK_TUNNELS, tunnel);
    TUNNEL_MILE change{};
    change.Mile = 100;
    change.nWaTemplate = change.nOneTemplate = change.nTwoTemplate = modelIndex;
    route.AddRecord(RK_TUNNEL_MILES, change, tunnelIndex);
    Open(DK_TUNNEL_SECTIONS, WriteTd(File("a.td"), "Road01", {120, 180}, "a"));
    AnswerSectionDialog(150, TL_EXCAVATION);
    view.OnAddSection();
    ASSERT_EQ(doc.m_tunnelSectionFile.GetSectionCount(), 3);
    const TUNNEL_MEASURED_SECTION& added = doc.m_tunnelSectionFile.Sections()[1];
    ASSERT_EQ(added.items.size(), 2u);
    EXPECT_NEAR(added.designArea, kPi * 25 / 2, 1e-9); // the semicircle of radius 5
    EXPECT_EQ(added.measuredArea, 0.0);
    EXPECT_EQ(added.overBreakArea, 0.0);
    EXPECT_EQ(added.underBreakArea, 0.0);
}

// With another kind of file open, a section page whose own file is not open takes no section: it
// could not be shown with its points nor saved.
TEST_F(RecordViewTest, NoSectionWithoutThePagesOwnFile) {
    Open(DK_REC_POINTS, WritePt(File("p.pt"), 3));
    ASSERT_FALSE(view.FilePath().empty());
    for (int page : {DK_CROSS_SECTIONS, DK_TUNNEL_SECTIONS}) {
        SCOPED_TRACE(page);
        SelectPage(page);
        view.UpdateToolBarStates();
        EXPECT_FALSE(Enabled(ondrava::kIdAddSection));
        AnswerSectionDialog(130, 1);
        view.OnAddSection();
        EXPECT_EQ(presetLayer, -2); // no dialog
    }
    EXPECT_EQ(doc.m_sectionFile.GetSectionCount(), 0);
    EXPECT_EQ(doc.m_tunnelSectionFile.GetSectionCount(), 0);
    EXPECT_FALSE(IsFieldFileModified(doc, FieldFile::kSections));
    EXPECT_FALSE(IsFieldFileModified(doc, FieldFile::kTunnelSections));
    EXPECT_EQ(view.SectionFolder()->childCount(), 0);
}

// One file is open at a time: opening a tunnel file empties the cross sections, a cross-section file
// the tunnel sections, a record file both; their items go with them.
TEST_F(RecordViewTest, OpeningAFileEmptiesTheOtherSections) {
    const std::string sd = WriteSd(File("a.sd"), "Road01", {100, 120}, "a");
    const std::string td = WriteTd(File("t.td"), "Road01", {500}, "t");
    const std::string pt = WritePt(File("p.pt"), 2);
    const struct Case {
        int page;
        std::string path;
        int sections, tunnelSections;
    } cases[] = {
        {DK_CROSS_SECTIONS, sd, 2, 0},
        {DK_TUNNEL_SECTIONS, td, 0, 1},
        {DK_CROSS_SECTIONS, sd, 2, 0},
        {DK_REC_POINTS, pt, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Open(c.page, c.path);
        EXPECT_EQ(view.FilePath(), c.path);
        EXPECT_EQ(doc.m_sectionFile.GetSectionCount(), c.sections);
        EXPECT_EQ(view.SectionFolder()->childCount(), c.sections);
        EXPECT_EQ(doc.m_tunnelSectionFile.GetSectionCount(), c.tunnelSections);
        EXPECT_EQ(view.TunnelFolder()->childCount(), c.tunnelSections);
    }
}

// Point records of X, Y, Z carry no centre value: a section of such a file opens without one (a
// section with points takes it from them).
TEST_F(RecordViewTest, PointRecordSectionsOpenWithoutCentreValue) {
    const struct Case {
        int kind;
        double centre;
    } cases[] = {{DFK_MEASURED_SECTIONS, 12.5}, {DFK_POINTS_XYZ, kNoValue}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Reset();
        CSectionFile file;
        file.SetKind(c.kind);
        MEASURED_SECTION section;
        section.chainage = 100.0;
        SetName(section.name, "Road01");
        section.centerGroundElevation = 12.5;
        file.AddSection(section);
        const std::string path = File("c.sd").string();
        ASSERT_EQ(file.Write(path.c_str()), 1);
        Open(DK_CROSS_SECTIONS, path);
        ASSERT_EQ(doc.m_sectionFile.GetSectionCount(), 1);
        EXPECT_EQ(doc.m_sectionFile.Sections()[0].centerGroundElevation, c.centre);
    }
}

// The close asks the question of the file's own kind.
TEST_F(RecordViewTest, CloseAsksForTheFilesOwnKind) {
    const std::string a = WriteSd(File("a.sd"), "Road01", {100, 120}, "a");
    Open(DK_CROSS_SECTIONS, a);
    doc.m_sectionFile.SetModifiedFlags(2);
    messages.Answer(IDNO);
    view.OnCloseFile();
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"土方断面记录文件已修改，是否保存?"}));
    EXPECT_TRUE(view.FilePath().empty());
    EXPECT_EQ(view.FilePage(), 0);
    EXPECT_EQ(doc.m_sectionFile.GetSectionCount(), 0);
    EXPECT_EQ(doc.m_nLocateMode, 1);
    EXPECT_EQ(ChainagesOnDisk(a), (std::vector<double>{100, 120}));
}

// A new project drops the record file, and the view lets go of it; a section file stays open, its
// items rebuilt.
TEST_F(RecordViewTest, ANewProjectLetsGoOfTheRecordFileOnly) {
    const struct Case {
        const char* name;
        int page;
        std::string path;
        bool kept;
    } cases[] = {
        {"record file", DK_REC_POINTS, WritePt(File("p.pt"), 2), false},
        {"section file", DK_CROSS_SECTIONS, WriteSd(File("a.sd"), "Road01", {100}, "a"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Open(c.page, c.path);
        ASSERT_EQ(view.FilePath(), c.path);
        if (c.kept) SelectSection(0);
        ASSERT_TRUE(doc.OnNewDocument());
        view.OnInitialUpdate();
        // The new project's page is not the record view's to choose.
        EXPECT_EQ(doc.m_nDataKind, DK_INPUT_ROOT);
        EXPECT_EQ(view.FilePath(), c.kept ? c.path : std::string());
        EXPECT_EQ(view.FilePage(), c.kept ? c.page : 0);
        EXPECT_EQ(view.SectionFolder()->childCount(), c.kept ? 1 : 0);
    }
}

} // namespace
