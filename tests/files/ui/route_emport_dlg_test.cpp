// The route exchange dialog: its content boxes for each format and route, each form exported and
// imported into a fresh project, a second text-folder export into one folder, the imports that are
// refused, and the dialog used from the keyboard.

#include "files/ui/route_emport_dlg.h"

#include "model/route.h"
#include "model/route_project.h"
#include "tests/files/route_json_fixture.h"
#include "tests/support/message_recorder.h"
#include "tests/support/scripted_file_dialog.h"
#include "tests/support/temp_folder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;
using namespace ondrava::test::route_json;
namespace fs = std::filesystem;

// A project whose current route "R1" holds intersection points and a record of every group, or
// (elements) line elements with the same groups.
void AddRoute(CRouteProject& project, const char* name, bool elements = false) {
    auto* route = new CRoute(name, &project);
    if (elements)
        AddGoldenElements(*route);
    else
        AddGoldenJds(*route);
    AddEveryGroup(*route);
    project.currentRoute = project.Routes().InsertAt(-1, route);
}

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

struct BoxState {
    bool checked, enabled;
};
struct BoxesRow {
    const char* name;
    int format;
    BoxState crossSections, sideSlopes, structures, bridges, tunnels;
};

void CheckBoxes(const CRouteEmportDlg& dialog, const BoxesRow& row) {
    SCOPED_TRACE(row.name);
    const std::pair<QCheckBox*, BoxState> boxes[] = {
        {dialog.CrossSectionsBox(), row.crossSections}, {dialog.SideSlopesBox(), row.sideSlopes},
        {dialog.StructuresBox(), row.structures},       {dialog.BridgesBox(), row.bridges},
        {dialog.TunnelsBox(), row.tunnels}};
    for (const auto& [box, state] : boxes) {
        EXPECT_EQ(box->isChecked(), state.checked) << box->text().toStdString();
        EXPECT_EQ(box->isEnabled(), state.enabled) << box->text().toStdString();
    }
}

// The user's choices in order: each format change starts from the boxes the last one left.
TEST(RouteEmportDlg, ContentBoxesFollowTheFormat) {
    CRouteProject project;
    AddRoute(project, "R1");
    CRouteEmportDlg dialog(&project, false, {});
    constexpr BoxState on{true, true}, offFixed{false, false}, onFixed{true, false}, off{false, true};
    const BoxesRow rows[] = {
        {"own format when opened", 0, on, on, on, on, on},
        {".road2 keeps slopes and structures, fixed", 1, on, onFixed, onFixed, offFixed, offFixed},
        {"text folder unticks all four", 2, on, offFixed, offFixed, offFixed, offFixed},
        {"own format ticks bridges and tunnels only", 0, on, off, off, on, on},
        {".road2 after that", 1, on, offFixed, offFixed, offFixed, offFixed},
    };
    for (const BoxesRow& row : rows) {
        dialog.FormatCombo()->setCurrentIndex(row.format);
        CheckBoxes(dialog, row);
    }
    dialog.CrossSectionsBox()->setChecked(false);
    dialog.FormatCombo()->setCurrentIndex(2);
    EXPECT_FALSE(dialog.CrossSectionsBox()->isChecked()) << "the cross sections stay the user's choice";
}

TEST(RouteEmportDlg, AlignmentFormFollowsTheCurrentRoute) {
    struct Row {
        const char* name;
        bool hasRoute, elements;
        bool elementChecked, radioEnabled, exportEnabled;
    };
    const Row rows[] = {
        {"intersection points", true, false, false, true, true},
        {"elements: fixed", true, true, true, false, true},
        {"no current route", false, false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CRouteProject project;
        if (row.hasRoute) AddRoute(project, "R1", row.elements);
        CRouteEmportDlg dialog(&project, false, {});
        EXPECT_EQ(dialog.ElementRadio()->isChecked(), row.elementChecked);
        EXPECT_EQ(dialog.JdRadio()->isChecked(), !row.elementChecked);
        EXPECT_EQ(dialog.JdRadio()->isEnabled(), row.radioEnabled);
        EXPECT_EQ(dialog.ElementRadio()->isEnabled(), row.radioEnabled);
        EXPECT_EQ(dialog.ExportButton()->isEnabled(), row.exportEnabled);
        EXPECT_TRUE(dialog.ImportButton()->isEnabled());
    }
}

// Exports the current route of `project` in `format` into `folder`; the messages shown.
std::vector<std::string> Export(CRouteProject& project, int format, const fs::path& folder) {
    MessageRecorder messages;
    ScriptedFileDialog files(Q(folder));
    CRouteEmportDlg dialog(&project, false, {});
    dialog.FormatCombo()->setCurrentIndex(format);
    dialog.ExportButton()->click();
    for (const FileDialogRequest& request : files.requests) {
        EXPECT_TRUE(request.folder);
        EXPECT_EQ(request.caption.toStdString(), "请选择文件存放位置");
    }
    return messages.Texts();
}

// Each form written by the dialog and read back by it into a new project gives a route whose
// records write the same document (or the same six texts) as the original's.
TEST(RouteEmportDlg, EachFormRoundTripsIntoAFreshProject) {
    struct Row {
        const char* name;
        int format;
        bool elements;
        const char* target; // in the chosen folder
    };
    const Row rows[] = {
        {"own JSON, intersection points", 0, false, "R1.json"},
        {"own JSON, elements", 0, true, "R1.json"},
        {".road2", 1, false, "R1.road2"},
        {"text folder, intersection points", 2, false, "R1"},
        {"text folder, elements", 2, true, "R1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        CRouteProject source;
        AddRoute(source, "R1", row.elements);
        if (row.format == 2 && row.elements) {
            // The text folder has no field for an element's lateral offset.
            CRoute& route = *source.GetCurrentRoute();
            route.SetRecord(RK_SECTIONS, Element(100, 0, -300), 1);
            route.RecomputeElementStarts(0, 0);
        }
        const fs::path target = folder.Path() / row.target;
        EXPECT_EQ(Export(source, row.format, folder.Path()),
                  std::vector<std::string>{"路线数据导出成功.\n" + target.string()});
        ASSERT_TRUE(fs::exists(target));

        CRouteProject fresh;
        int modified = 0;
        MessageRecorder messages;
        ScriptedFileDialog files(Q(target));
        CRouteEmportDlg dialog(&fresh, false, [&modified] { ++modified; });
        dialog.FormatCombo()->setCurrentIndex(row.format);
        dialog.ImportButton()->click();
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"路线数据导入成功.\n" + target.string()});
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(modified, 1);
        ASSERT_EQ(fresh.GetRouteCount(), 1);
        ASSERT_EQ(fresh.currentRoute, 0);
        const CRoute& original = *source.GetCurrentRoute();
        const CRoute& imported = *fresh.GetCurrentRoute();
        EXPECT_STREQ(imported.name, "R1");
        EXPECT_EQ(imported.alignmentMethod, original.alignmentMethod);
        if (row.format == 2) {
            EXPECT_EQ(imported.WriteTextFolder(row.elements, true), original.WriteTextFolder(row.elements, true));
        } else {
            // ".road2" carries neither slope data, bridges nor tunnels: the boxes were cleared.
            const bool all = row.format == 0;
            const std::string a = original.WriteJson(row.format, false, true, true, true, all, all);
            const std::string b = imported.WriteJson(row.format, false, true, true, true, all, all);
            ExpectSameJson(Parse(a), Parse(b), "", 1e-6);
        }
    }
}

TEST(RouteEmportDlg, SecondTextFolderExportIntoOneFolderIsRefused) {
    TempFolder folder;
    CRouteProject project;
    AddRoute(project, "R1");
    const fs::path target = folder.Path() / "R1";
    ASSERT_EQ(Export(project, 2, folder.Path()), std::vector<std::string>{"路线数据导出成功.\n" + target.string()});
    fs::resize_file(target / "线路参数.txt", 0); // a mark that a second export would overwrite
    EXPECT_EQ(Export(project, 2, folder.Path()),
              std::vector<std::string>{"文件夹已存在,请重新选择.\n" + target.string()});
    EXPECT_EQ(fs::file_size(target / "线路参数.txt"), 0u);
}

// Imports that are refused leave the project as it was: no route, no modification, the dialog open.
TEST(RouteEmportDlg, RefusedImportsLeaveTheProjectAsItWas) {
    TempFolder folder;
    CRouteProject source;
    AddRoute(source, "R1");
    Export(source, 0, folder.Path());
    const std::string r1 = (folder.Path() / "R1.json").string();
    const std::string broken = folder.WriteFile("R2.json", "{\"JDLine\": [");
    const std::string beyond =
        folder.WriteFile("R3.json", R"({"RoadTransect": {"Transects": [{"Wide": 1e39}]}})");
    struct Row {
        const char* name;
        bool readOnly;
        const char* existing; // the project's route
        std::string path;     // the file chosen, empty: cancelled
        std::vector<std::string> messages;
        std::size_t fileQuestions;
    };
    const Row rows[] = {
        {"read-only: refused before a file is asked for",
         true,
         "R0",
         r1,
         {"设计文件只读。\n不能导入文件."},
         0},
        {"a route of that name exists", false, "R1", r1, {"路线已经存在。"}, 1},
        {"not JSON", false, "R0", broken, {"文件格式错误."}, 1},
        {"a width beyond float", false, "R0", beyond, {"文件格式错误."}, 1},
        {"cancelled", false, "R0", "", {}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CRouteProject project;
        AddRoute(project, row.existing);
        MessageRecorder messages;
        ScriptedFileDialog files(QString::fromStdString(row.path));
        CRouteEmportDlg dialog(&project, row.readOnly, [] { ADD_FAILURE() << "marked modified"; });
        dialog.ImportButton()->click();
        EXPECT_EQ(messages.Texts(), row.messages);
        EXPECT_EQ(files.requests.size(), row.fileQuestions);
        EXPECT_EQ(project.GetRouteCount(), 1);
        EXPECT_EQ(project.currentRoute, 0);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

} // namespace

// Used from the keyboard as a surveyor does: the format chosen with the arrow keys, the export
// button reached with Tab and pressed with Enter, and a folder that cannot hold the file. The failure
// is told once and nothing is reported as exported.
TEST(RouteEmportDlg, KeyboardExportIntoAFolderThatCannotHoldTheFile) {
    TempFolder folder;
    CRouteProject project;
    AddRoute(project, "R1");
    CRouteEmportDlg dialog(&project, false, {}, nullptr);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto* format = dialog.findChild<QComboBox*>();
    ASSERT_NE(format, nullptr);
    format->setFocus();
    QTest::keyClick(format, Qt::Key_Down); // the .road2 form
    EXPECT_EQ(format->currentIndex(), 1);
    QWidget* focused = format;
    for (int tabs = 0; tabs < 12 && focused != dialog.ExportButton(); ++tabs) {
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
    }
    ASSERT_EQ(focused, dialog.ExportButton()) << "Tab reaches the export button";
    if (const char* shots = std::getenv("ONDRAVA_SCREENSHOTS"))
        dialog.grab().save(QString::fromUtf8(shots) + "/route_exchange_keyboard.png");

    MessageRecorder messages;
    ScriptedFileDialog chosen(Q(folder.Path() / "no such folder"));
    QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"不能建立文件"});
    EXPECT_FALSE(fs::exists(folder.Path() / "no such folder"));
    EXPECT_TRUE(dialog.isVisible());
}
