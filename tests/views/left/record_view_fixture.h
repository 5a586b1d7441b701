/*
 * Builds small section, tunnel and point files with the program's own file classes and drives the
 * record view over them as a user would. The writers return the path as a string, which a test
 * passes to Open; Open chooses the page and then hands the path to the view. The fixture's
 * document is shared by the view and the helpers, so a test can compare the tree, the document's
 * files and the bytes on disk. Dialog answers are set before the command that opens the dialog.
 */
#pragma once
// The field-record view on screen with a new document, and the record, section and tunnel files its
// tests open: written by the file classes.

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

namespace ondrava::test {

inline const char* const kRouteQuestion = "记录文件与当前选择的路线不相同。\n是否继续?";
inline const char* const kJoinQuestion = "两个文件的路线不相同，是否继续合并?";
inline const char* const kClearQuestion = "已存在断面数据，是否清除原来的数据?";
inline const char* const kCannotSave = "不能保存文件.";

// Zero-padded to seven characters, so 50 gives "K0+050.000". The kilometre part is fixed: 1000
// would give "K0+1000.000", so chainages should stay below 1000.
inline std::string StationText(double chainage) {
    return FormatC("K0+%07.3f", chainage);
}

// A ".sd" of `route` with one section per chainage, each with the points "<tag>1" at offset -5 and
// "<tag>2" at offset 5 (ground 10).
inline std::string WriteSd(const std::filesystem::path& path, const char* route,
                           const std::vector<double>& chainages, const char* tag,
                           int kind = DFK_MEASURED_SECTIONS) {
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
    // A failed write is recorded but does not stop the test, and the path is returned all the
    // same.
    EXPECT_EQ(file.Write(path.c_str()), 1);
    return path.string();
}

// A ".td" (kind 12) of `route`: layer 1, one straight design item and two points a section.
inline std::string WriteTd(const std::filesystem::path& path, const char* route,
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
        // The closure test asserts that the first section's over-break area differs between an
        // open and a closed outline, so changes to this item or the two points must keep that
        // difference.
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
    // Takes no path: it relies on the one bound by the Save above, which ran while the file still
    // had no sections.
    EXPECT_EQ(file.Write(), 1);
    return path.string();
}

inline std::string WritePt(const std::filesystem::path& path, int records) {
    CPointFile file;
    file.SetKind(DFK_POINTS_XYZ);
    for (int i = 0; i < records; ++i)
        file.AddRecord(Point(("P" + std::to_string(i)).c_str(), 100.0 + i, 200.0, 10.0), -1);
    // Unlike in WriteTd, the records are added before this Save, because no later Write follows.
    EXPECT_GE(file.Save(path.c_str(), 116), 0);
    EXPECT_EQ(file.CloseFile(), 1);
    return path.string();
}

// Keeps the file's own order, so a comparison also checks where a section was inserted.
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

// Reads through a separate file object, so the result shows what was saved and not what the
// document holds in memory.
inline std::vector<double> ChainagesOnDisk(const std::string& path) {
    CSectionFile file;
    EXPECT_GE(file.Load(path.c_str(), true), 0);
    file.ParseRecords();
    return ChainagesOf(file);
}

inline AtomicFileCalls FailingRename() {
    AtomicFileCalls calls;
    calls.rename = [](const char*, const char*) {
        // Follows the convention of the real rename, -1 with the reason in errno.
        errno = EIO;
        return -1;
    };
    return calls;
}

class RecordViewTest : public DocumentTestBase {
protected:
    // Uses EXPECT because the ASSERT macros return from the function and cannot be used in a
    // constructor. The modified flag is cleared last, so each test starts from an unmodified
    // document.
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
        // Searches only the root's direct children; a page nested deeper is reported as missing
        // and yields null.
        for (int i = 0; i < root->childCount(); ++i)
            if (CLeftView::ItemData(root->child(i)) == page) return root->child(i);
        ADD_FAILURE() << "no page " << page;
        return nullptr;
    }
    // Chosen as a click chooses it (also when it is the current item already, as after creation).
    void SelectPage(int page) {
        QTreeWidgetItem* item = PageItem(page);
        // Qt signals no change when the current item is set again, so the handler is called
        // directly.
        if (view.InputTree()->currentItem() == item)
            view.OnSelChangedInputTree();
        else
            view.InputTree()->setCurrentItem(item);
    }
    void Open(int page, const std::string& path) {
        SelectPage(page);
        view.OpenRecordFile(QString::fromStdString(path));
    }
    // Counts from 0 in tree order. Choosing the section that is already current triggers nothing,
    // unlike SelectPage.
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
        // Cleared before the close, which would otherwise ask whether to save and leave an extra
        // message.
        for (FieldFile file : kAllFieldFiles)
            FieldFileOf(doc, file).SetModifiedFlags(0);
        view.OnCloseFile();
        doc.m_sectionFile.ClearSections();
        doc.m_sectionFile.Close();
        doc.m_tunnelSectionFile.ClearSections();
        doc.m_tunnelSectionFile.Close();
        doc.m_recordFile.Close();
        // Refreshed after the sections are cleared, so that the tree folders match the emptied
        // files.
        view.RefreshSectionItems();
        view.RefreshTunnelSectionItems();
    }

    // The add-section dialog answered with `chainage` (and for tunnels `layer` and `thickness`); the
    // dialog as the view prepared it is kept.
    void AnswerSectionDialog(double chainage, int layer = -1, double thickness = 0.0) {
        // Captures the arguments by copy, since the dialog runs after this function has returned.
        runDialog = [=, this](QDialog& dialog) {
            auto& section = dynamic_cast<CSectionDlg&>(dialog);
            // The presets are read before the answers overwrite them: with a preset layer of 1 and
            // an answer of 2, presetLayer is 1 and the dialog returns 2.
            presetLayer = section.m_nLayer;
            presetThickness = section.m_dThickness;
            layerDisabled = section.m_bDisableLayer;
            section.m_dChainage = chainage;
            // A negative layer keeps the view's preset, while the thickness is always overwritten,
            // by 0 if not given.
            if (layer >= 0) section.m_nLayer = layer;
            section.m_dThickness = thickness;
            return int(QDialog::Accepted);
        };
    }

    // Declared before the view, which holds pointers to the document and host and is therefore
    // destroyed first.
    COndravaPcDoc doc;
    DrawingRowRecorder host;
    COndravaRecordView view;
    // Still -2 after a command means that no dialog was answered.
    int presetLayer = -2;
    double presetThickness = -1.0;
    bool layerDisabled = false;
};

} // namespace ondrava::test
