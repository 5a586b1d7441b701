// The field-record view: its tree and file types, opening, joining and replacing record and section
// files with the route questions, files that cannot be read or written, and the questions before
// data goes.
#include "tests/views/left/record_view_fixture.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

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

} // namespace
