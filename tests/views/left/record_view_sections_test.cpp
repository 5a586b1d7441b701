// The field-record view's sections: adding, choosing and deleting them, tunnel sections and their
// design area, the command states, and what opening a file or a new project does to them.
#include "tests/views/left/record_view_fixture.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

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
