// The file dialog seam: requests reach an installed handler as they were made, and the desktop's
// dialog (driven offscreen) gives back a chosen folder, a chosen file, or nothing on cancel.

#include "platform/docview/file_dialog.h"

#include "tests/support/temp_folder.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace {

using namespace ondrava;

QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

TEST(FileDialog, AFolderChoiceReachesTheHandler) {
    std::vector<FileDialogRequest> requests;
    QString answer = QStringLiteral("/data/routes");
    // The lambda reads answer by reference, so changing it later scripts the next reply without a
    // new handler.
    FileDialogHandler previous = InstallFileDialogHandler([&](const FileDialogRequest& request) {
        requests.push_back(request);
        return answer;
    });
    EXPECT_EQ(AskFolderName(QStringLiteral("请选择文件存放位置"), QStringLiteral("/data")), answer);
    answer.clear(); // cancelled
    EXPECT_EQ(AskFolderName(QStringLiteral("请选择文件存放位置")), QString());
    // The handler refers to this test's locals, so the previous one goes back before they end, and
    // ahead of the ASSERT below, which may leave the test early.
    InstallFileDialogHandler(std::move(previous));

    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].folder);
    EXPECT_FALSE(requests[0].save);
    EXPECT_EQ(requests[0].caption, QStringLiteral("请选择文件存放位置"));
    EXPECT_EQ(requests[0].initialPath, QStringLiteral("/data"));
    EXPECT_TRUE(requests[1].initialPath.isEmpty());
}

// Runs the desktop's dialog for `request`; `act` works the dialog once it is shown.
QString RunDesktopDialog(const FileDialogRequest& request, const std::function<void(QFileDialog&)>& act) {
    // AskFileName returns only once the dialog closes, so act has to run from inside the dialog's
    // own event loop: the zero timer is queued now and fires there. Capturing by reference holds
    // because this function is still waiting on its last line.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no file dialog shown";
            // Some other modal window may be up instead; closing it lets the waiting AskFileName
            // return, so that the test fails and does not hang.
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            return;
        }
        act(*dialog);
    });
    return AskFileName(request);
}

TEST(FileDialog, TheDesktopDialogChoosesFoldersAndFiles) {
    test::TempFolder folder;
    const std::filesystem::path routes = folder.Path() / "路线";
    std::filesystem::create_directory(routes);
    const std::string file = folder.WriteFile("R1.json", "{}");

    FileDialogRequest chooseFolder;
    chooseFolder.folder = true;
    chooseFolder.caption = QStringLiteral("请选择文件存放位置");
    chooseFolder.initialPath = Q(folder.Path());
    const QString chosen = RunDesktopDialog(chooseFolder, [&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog.testOption(QFileDialog::ShowDirsOnly));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("请选择文件存放位置"));
        dialog.setDirectory(Q(routes));
        // accept() is protected in QFileDialog but public in QDialog; the virtual call still runs
        // the file dialog's own version.
        static_cast<QDialog&>(dialog).accept(); // as the dialog's own button does
    });
    // Comparing as QDir ignores differences of spelling such as a trailing slash.
    EXPECT_EQ(QDir(chosen), QDir(Q(routes)));

    // A rejected dialog must give an empty name even though the request names a starting folder.
    EXPECT_TRUE(RunDesktopDialog(chooseFolder, [](QFileDialog& dialog) { dialog.reject(); }).isEmpty());

    FileDialogRequest openFile;
    openFile.filter = QStringLiteral("Ondrava数据文件(*.json)");
    openFile.initialPath = Q(folder.Path());
    const QString opened = RunDesktopDialog(openFile, [&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        dialog.selectFile(QString::fromStdString(file));
        static_cast<QDialog&>(dialog).accept(); // as the dialog's own button does
    });
    EXPECT_EQ(opened, QString::fromStdString(file));
}

} // namespace
