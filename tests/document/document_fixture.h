#pragma once
// What the document tests share: settings and backups in folders of their own, the seams answered by
// script (file dialogs, shell starts, modal dialogs), and project files written for them.

#include "document/ondrava_pc_doc.h"
#include "files/project_file.h"
#include "model/control_point_set.h"
#include "model/route.h"
#include "model/route_project.h"
#include "platform/docview/file_dialog.h"
#include "platform/docview/modal_dialog.h"
#include "platform/ui/settings.h"
#include "platform/docview/shell_start.h"
#include "tests/files/project_fixture.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_folder.h"

#include <QDialog>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace ondrava::test {

// The settings store of the tests is the test-mode one, never the user's; set before any store is
// opened.
inline const bool kSettingsInTestMode = [] {
    QStandardPaths::setTestModeEnabled(true);
    return true;
}();

inline std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// For one test: a data folder of its own (the backups go there), an empty recent-file list, the file
// dialogs answered from a script and recorded, the shell starts recorded, and the modal dialogs run
// by a scripted runner (none: a dialog is cancelled).
class DocumentTestBase : public ::testing::Test {
protected:
    DocumentTestBase() {
        const char* previous = std::getenv("ONDRAVA_DATA_DIR");
        if (previous != nullptr) previousDataDir_ = previous;
        hadDataDir_ = previous != nullptr;
        setenv("ONDRAVA_DATA_DIR", (folder.Path() / "data").c_str(), 1);
        ondrava::OpenSettings()->remove(QStringLiteral("Recent File List"));
        previousDialogs_ = InstallFileDialogHandler([this](const FileDialogRequest& request) {
            fileRequests.push_back(request);
            if (fileAnswers.empty()) return QString();
            QString answer = fileAnswers.front();
            fileAnswers.pop_front();
            return answer;
        });
        previousShell_ = InstallShellHandler([this](const ShellRequest& request) {
            shellRequests.push_back(request);
            return true;
        });
        previousRunner_ = InstallModalDialogRunner([this](QDialog& dialog) {
            ++dialogsRun;
            if (!runDialog) {
                dialog.reject();
                return dialog.result();
            }
            return runDialog(dialog);
        });
    }
    ~DocumentTestBase() override {
        InstallModalDialogRunner(std::move(previousRunner_));
        InstallShellHandler(std::move(previousShell_));
        InstallFileDialogHandler(std::move(previousDialogs_));
        if (hadDataDir_)
            setenv("ONDRAVA_DATA_DIR", previousDataDir_.c_str(), 1);
        else
            unsetenv("ONDRAVA_DATA_DIR");
    }

    std::filesystem::path Backup(const std::string& name) const { return folder.Path() / "data" / "Backup" / name; }

    TempFolder folder;
    MessageRecorder messages;
    std::deque<QString> fileAnswers;
    std::vector<FileDialogRequest> fileRequests;
    std::vector<ShellRequest> shellRequests;
    std::function<int(QDialog&)> runDialog;
    int dialogsRun = 0;

private:
    std::string previousDataDir_;
    bool hadDataDir_ = false;
    FileDialogHandler previousDialogs_;
    ShellHandler previousShell_;
    ModalDialogRunner previousRunner_;
};

// A project file written by the project writer: one element route `name` holding one straight, with
// `points` control points and the given password text.
inline std::string WriteProject(const std::filesystem::path& path, const char* name = "Main", int points = 0,
                                const char* password = "") {
    CRouteProject project;
    CControlPointSet set;
    CRoute* route = AddRoute(project, name, 1);
    ROAD_ELEMENT element{};
    element.Length = 100;
    route->AddRecord(RK_SECTIONS, element);
    for (int i = 0; i < points; ++i)
        set.AddPoint(Point(("P" + std::to_string(i)).c_str(), 100.0 * i, 50.0, 10.0));
    std::strncpy(project.Password(), password, CRouteProject::kPasswordBytes);
    EXPECT_EQ(SaveProjectFile(path.string(), project, &set), 1);
    return path.string();
}

// A file of an older version holding one element route "R" with empty lists.
inline Bytes OldProjectFile(int version) {
    FileBytes f(version);
    f.ProjectHead(version).Int(0).Int(1);
    f.RouteHead("R", "K", 1, version < 116);
    f.Int(0);        // elements
    f.Int(0).Int(0); // grade points, broken chains
    f.Int(0);        // plates
    if (version != 100 && version != 101) f.Int(0); // templates
    f.Int(0);
    if (version >= 105) f.Int(0); // slope data, one list a side
    f.Int(0).Int(0);              // widening and superelevation points
    f.Int(0).Int(0);              // structures, bridges
    f.Int(0);
    if (version <= 100) f.Int(0).Int(0); // tunnel templates
    f.Int(0);                            // tunnels
    if (version >= 101) f.Int(0);        // shared templates
    return f.Get();
}

inline std::string WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

} // namespace ondrava::test
