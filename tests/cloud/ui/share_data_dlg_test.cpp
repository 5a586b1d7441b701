// The cloud data dialog against the fake server: the lists it starts with, an upload and its way back,
// the decoded lengths, damaged data that must leave the old file alone, the upload's questions, delete
// and download, project downloads with hostile names, a failing item and a second download in
// between, and a dialog closed while the server holds a reply.

#include "cloud/ui/share_data_dlg.h"

#include "platform/atomic_file.h"
#include "platform/text_codec.h"
#include "platform/ui/grid_ctrl.h"

#include <QByteArray>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/cloud/ui/cloud_dialog_fixture.h"
#include "tests/support/scripted_file_dialog.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;
namespace fs = std::filesystem;

// Runs the cloud data dialog against a fake server that holds two types and two projects, with a
// user logged in. A test adds its items, opens the dialog, sets the file dialog's answer, calls
// the dialog's handlers directly and settles the calls. It then compares the server's requests,
// the recorded messages, the grid and the files on disk. Items have to be on the server before the
// list is requested, and file dialog answers have to be in place before the handler that asks for
// them. Settling is needed because one result may start the next call.
constexpr std::int64_t kSurveyType = 1; // "测量数据", ".dat"
constexpr std::int64_t kAnyType = 2;    // "任意文件", ".*"
constexpr std::int64_t kRoadProject = 7;
constexpr std::int64_t kBridgeProject = 8;

// Binary mode keeps every byte as it is. A file that cannot be opened reads as an empty string,
// the same as an empty file.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Folders are listed as well as files, and in no fixed order, so a caller that expects several
// paths has to sort them.
std::vector<fs::path> FilesBelow(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) files.push_back(entry.path());
    return files;
}

// Base64 by Qt's own encoder: an oracle independent of the program's.
std::string Base64Of(const std::string& bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString();
}

class ShareDataDlgTest : public CloudDialogTest {
protected:
    ShareDataDlgTest() {
        // Comes before any dialog is opened, because the server answers data requests for a token
        // it knows.
        LogIn();
        // The order of these calls is the order in the combos: index 0 is the survey type and the
        // road project, which a newly opened dialog selects.
        server.AddDataType(Type(kSurveyType, "测量数据", ".dat"));
        server.AddDataType(Type(kAnyType, "任意文件", ".*"));
        server.AddProject(Project(kRoadProject, "道路"));
        server.AddProject(Project(kBridgeProject, "桥梁"));
    }

    static UserDataType Type(std::int64_t id, const std::string& name, const std::string& suffix) {
        UserDataType type;
        type.typeId = id;
        // Test names are UTF-8 while the program's records hold GBK, so the name is converted on
        // its way in.
        type.dataType = Utf8ToGbk(name);
        type.dataSuffix = suffix;
        return type;
    }
    static UserDataPorject Project(std::int64_t id, const std::string& name) {
        UserDataPorject project;
        project.id = id;
        project.projectName = Utf8ToGbk(name);
        return project;
    }
    // An item with `bytes` as its data (encoded by the oracle) or the raw data text `data`.
    std::int64_t AddItem(std::int64_t project, std::int64_t type, const std::string& utf8Name,
                         const std::string& bytes, std::optional<std::string> data = std::nullopt) {
        UserDataOut item;
        item.typeId = type;
        item.projectId = project;
        item.name = Utf8ToGbk(utf8Name);
        // The length describes `bytes` even when `data` replaces them, so a test can give an item
        // a length that does not fit its data.
        item.length = static_cast<std::int32_t>(bytes.size());
        item.data = data ? *data : Base64Of(bytes);
        // A length of 0 makes the dialog refuse the download before it looks at the data, so raw
        // data gets at least 1. Without raw data the 0 stays, which is how a test makes an item of
        // no length.
        if (data && item.length == 0) item.length = 1;
        item.updateTime = "2026-12-13 08:00:00";
        return server.AddItem(item);
    }

    // Runs cloud calls and their results until no result starts another call: a call a result
    // started shows as a request at the server, so three passes in a row without one end it.
    void Settle() {
        // One quiet pass is not enough: a result may be handled and start a call just after the
        // requests were counted. Anything new sets the count back to 0.
        int quiet = 0;
        while (quiet < 3) {
            const std::size_t before = server.Requests().size();
            ASSERT_TRUE(SettleCloudCalls());
            // The condition never holds, so this simply runs the event loop for 20 milliseconds.
            PumpUntil([] { return false; }, std::chrono::milliseconds(20));
            // SettleCloudCalls leaves its own empty call behind, so one thread still counts as
            // quiet and a second one means a call under way.
            quiet = server.Requests().size() == before && TheCloudRuntime().ThreadCount() <= 1 ? quiet + 1 : 0;
        }
    }

    void Open(CShareDataDlg& dialog) {
        dialog.OnInitDialog();
        // Types, projects and the first project's items come from separate calls; after this all
        // of them are in the dialog.
        Settle();
    }

    // Selects the grid row of the item named `utf8Name`.
    static void SelectItem(CShareDataDlg& dialog, const std::string& utf8Name) {
        // Row 0 is the header, so the search starts at 1.
        for (int row = 1; row < dialog.Grid()->GetRowCount(); ++row) {
            if (dialog.Grid()->GetItemText(row, 1).toStdString() != utf8Name) continue;
            // Sets the focus and the selection together, as a click would; the test for no
            // selection has to clear both.
            dialog.Grid()->SetFocusCell(row, 1);
            dialog.Grid()->SetSelectedRange(row, 1, row, 1);
            return;
        }
        // Records a failure but does not end the test, which goes on with the selection it had.
        ADD_FAILURE() << "no row for " << utf8Name;
    }

    void SelectProject(CShareDataDlg& dialog, int index) {
        dialog.ProjectCombo()->setCurrentIndex(index);
        // Setting the index does not send a request by itself: the first test counts exactly one
        // more after this helper.
        dialog.OnRefresh();
        Settle();
    }

    static bool ControlsEnabled(const CShareDataDlg& dialog) {
        // True as soon as one control is enabled. The strong statement is therefore false, which
        // says that all eight are disabled.
        return dialog.UploadButton()->isEnabled() || dialog.DownloadButton()->isEnabled() ||
               dialog.RefreshButton()->isEnabled() || dialog.DeleteButton()->isEnabled() ||
               dialog.DownloadProjectButton()->isEnabled() || dialog.TypeCombo()->isEnabled() ||
               dialog.ProjectCombo()->isEnabled() || dialog.Grid()->isEnabled();
    }

    TempFolder folder;
};

TEST_F(ShareDataDlgTest, StartFillsCombosAndShowsSelectedTypeOnly) {
    AddItem(kRoadProject, kSurveyType, "a.dat", "aaa");
    AddItem(kRoadProject, kAnyType, "b.txt", "bb");
    AddItem(kRoadProject, kSurveyType, "c.dat", "c");
    AddItem(kBridgeProject, kSurveyType, "d.dat", "dddd");
    CShareDataDlg dialog;
    Open(dialog);

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("云端数据管理"));
    ASSERT_EQ(dialog.TypeCombo()->count(), 2);
    EXPECT_EQ(dialog.TypeCombo()->itemText(1), QStringLiteral("任意文件"));
    EXPECT_EQ(dialog.TypeCombo()->currentIndex(), 0);
    ASSERT_EQ(dialog.ProjectCombo()->count(), 2);
    EXPECT_EQ(dialog.ProjectCombo()->itemText(0), QStringLiteral("道路"));
    ASSERT_EQ(server.Requests(CloudEndpoint::projectItems).size(), 1u);
    EXPECT_EQ(server.Requests(CloudEndpoint::projectItems)[0].path, "/api/userData/userDatas/7");
    // The dialog keeps all three items of the project; the type decides only which of them get a
    // row.
    EXPECT_EQ(dialog.m_items.size(), 3u);
    EXPECT_TRUE(ControlsEnabled(dialog));

    CGridCtrl& grid = *dialog.Grid();
    EXPECT_EQ(grid.GetItemText(0, 1), QStringLiteral("文件名"));
    EXPECT_EQ(grid.GetItemText(0, 2), QStringLiteral("数据长度"));
    EXPECT_EQ(grid.GetItemText(0, 3), QStringLiteral("更新日期"));
    EXPECT_EQ(grid.GetColumnWidth(3), 140);
    EXPECT_EQ(grid.GetTextBkColor(), QColor(255, 255, 224));
    // The header counts as a row: 1 + 2 items of the survey type.
    ASSERT_EQ(grid.GetRowCount(), 3);
    const QStringList expected[] = {{"1", "a.dat", "3", "2026-12-13 08:00:00"}, {"2", "c.dat", "1", "2026-12-13 08:00:00"}};
    for (int row = 1; row <= 2; ++row)
        for (int col = 0; col < 4; ++col) EXPECT_EQ(grid.GetItemText(row, col), expected[row - 1][col]) << row << col;
    // The number is the index in m_items, counted from 0. Rows and items part ways as soon as the
    // filter skips one: row 2 stands for item 2 here, although b.txt at index 1 has no row.
    EXPECT_EQ(grid.GetItemData(2, 0), 2); // c.dat is the third item of the list
    EXPECT_FALSE(grid.IsCellEditable(1, 1));

    // The type only filters; the project asks the server again.
    dialog.TypeCombo()->setCurrentIndex(1);
    dialog.FillItemGrid();
    ASSERT_EQ(grid.GetRowCount(), 2);
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("1"));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("b.txt"));
    EXPECT_EQ(server.Requests(CloudEndpoint::projectItems).size(), 1u);

    SelectProject(dialog, 1);
    ASSERT_EQ(server.Requests(CloudEndpoint::projectItems).size(), 2u);
    EXPECT_EQ(server.Requests(CloudEndpoint::projectItems)[1].path, "/api/userData/userDatas/8");
    EXPECT_EQ(grid.GetRowCount(), 1); // the bridge holds no item of the second type
    // These two act on a selected row and there is none, while the project download below takes
    // the project's items of every type and so has d.dat to fetch.
    EXPECT_FALSE(dialog.DownloadButton()->isEnabled());
    EXPECT_FALSE(dialog.DeleteButton()->isEnabled());
    EXPECT_TRUE(dialog.DownloadProjectButton()->isEnabled());
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(ShareDataDlgTest, ItemsThatArriveBeforeTheTypesAreShownOnceTheTypesCome) {
    CShareDataDlg dialog;
    Open(dialog); // the grid set up, the first type selected
    UserDataOut item;
    item.typeId = kAnyType;
    item.name = "late.txt";
    CloudResult items;
    items.code = kCloudUserDatas;
    items.value = std::vector<UserDataOut>{item};
    // The survey type is selected and the item has the other one, so it is kept but gets no row:
    // the count below is the header alone.
    dialog.OnCloudResult(std::move(items));
    EXPECT_EQ(dialog.Grid()->GetRowCount(), 1);
    CloudResult types;
    types.code = kCloudDataTypes;
    types.value = std::vector<UserDataType>{Type(kAnyType, "任意文件", ".*")};
    // The new list holds only the item's type, so that becomes the selected one, and the grid has
    // to be filled again from the items already there.
    dialog.OnCloudResult(std::move(types));
    ASSERT_EQ(dialog.Grid()->GetRowCount(), 2);
    EXPECT_EQ(dialog.Grid()->GetItemText(1, 1), QStringLiteral("late.txt"));
}

TEST_F(ShareDataDlgTest, UploadedBytesComeBackIdentical) {
    std::string bytes;
    // Takes every byte value, zero and line breaks included. 256 = 85 * 3 + 1 bytes encode to 86 *
    // 4 = 344 characters with two pads, long enough to show an encoder that wraps its lines.
    for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
    const std::string source = folder.WriteFile("数据.dat", bytes);
    CShareDataDlg dialog;
    Open(dialog);

    {
        // Kept in a block of its own, so this answer is gone before the download below sets
        // another.
        ScriptedFileDialog files(QString::fromStdString(source));
        dialog.OnUpload();
        Settle();
        ASSERT_EQ(files.requests.size(), 1u);
        EXPECT_FALSE(files.requests[0].save);
        EXPECT_EQ(files.requests[0].filter, QStringLiteral("测量数据文件(*.dat)"));
    }
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{"更新数据成功."});
    const std::vector<RecordedRequest> uploads = server.Requests(CloudEndpoint::uploadItem);
    ASSERT_EQ(uploads.size(), 1u);
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(uploads[0].body)).object();
    EXPECT_EQ(body["name"].toString(), QStringLiteral("数据.dat")); // UTF-8 on the wire
    EXPECT_EQ(body["length"].toInt(), 256);
    // The default of -1 tells a missing id from one that is 0.
    EXPECT_EQ(body["id"].toInt(-1), 0);
    EXPECT_EQ(body["typeId"].toInt(), kSurveyType);
    EXPECT_EQ(body["projectId"].toInt(), kRoadProject);
    EXPECT_EQ(body["projectName"].toString(), QStringLiteral("道路"));
    EXPECT_EQ(body["data"].toString().toStdString(), Base64Of(bytes)); // one line, padded
    // One request from opening the dialog and one after the upload.
    EXPECT_EQ(server.Requests(CloudEndpoint::projectItems).size(), 2u); // refreshed
    ASSERT_EQ(dialog.Grid()->GetRowCount(), 2);

    const fs::path target = folder.Path() / "back.dat";
    ScriptedFileDialog files(QString::fromStdString(target.string()));
    SelectItem(dialog, "数据.dat");
    dialog.OnDownload();
    Settle();
    EXPECT_EQ(ReadFile(target), bytes);
    EXPECT_EQ(dialog.StatusStatic()->text(), QString::fromStdString(target.string()) + "....OK");
    // Still only the upload's message: a download that succeeds reports in the status line and
    // opens no message.
    EXPECT_EQ(messages.Texts().size(), 1u);
}

TEST_F(ShareDataDlgTest, DecodedLengthFollowsPadding) {
    struct Row {
        const char* name;
        const char* data;
        std::string bytes;
    };
    // Eight characters make 8 / 4 * 3 = 6 bytes, less one for each pad: 6 - 2 = 4 and 6 - 1 = 5.
    const Row rows[] = {
        {"two pads give four bytes", "QUJDRA==", "ABCD"},
        {"one pad gives five bytes", "QUJDREU=", "ABCDE"},
        {"no pad gives six bytes", "QUJDREVG", "ABCDEF"},
    };
    // The items claim a length of 1, from "x", so the size of the written file can come only from
    // the decoded data.
    for (const Row& row : rows) AddItem(kRoadProject, kSurveyType, std::string(row.name) + ".dat", "x", row.data);
    CShareDataDlg dialog;
    Open(dialog);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path target = folder.Path() / (std::string(row.name) + ".dat");
        ScriptedFileDialog files(QString::fromStdString(target.string()));
        SelectItem(dialog, std::string(row.name) + ".dat");
        dialog.OnDownload();
        Settle();
        EXPECT_EQ(ReadFile(target), row.bytes);
    }
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(ShareDataDlgTest, DamagedDataOrFailedWriteLeavesTargetAlone) {
    struct Row {
        const char* name;
        const char* data;
        bool failWrite;
        const char* message;
    };
    // In the first six rows decoding must fail before the target is touched. The last has sound
    // data, so it gets as far as the write and fails there, with another message.
    const Row rows[] = {
        {"line-wrapped", "QUJD\nREVG", false, "数据格式错误"},
        {"wrapped at the end", "QUJDREVG\n", false, "数据格式错误"},
        {"stray character", "QUJD*EVG", false, "数据格式错误"},
        {"pad inside", "QU=DREVG", false, "数据格式错误"},
        {"three pads", "QUJDR===", false, "数据格式错误"},
        {"length not a multiple of four", "QUJDREV", false, "数据格式错误"},
        {"write fails", "QUJDREVG", true, "不能建立文件"},
    };
    for (const Row& row : rows) AddItem(kRoadProject, kSurveyType, std::string(row.name) + ".dat", "x", row.data);
    CShareDataDlg dialog;
    Open(dialog);
    const std::string old = "old bytes of the user's file";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A folder for each row, so that the listing below holds the target and whatever a failed
        // write left beside it.
        TempFolder place;
        const std::string target = place.WriteFile("target.dat", old);
        const std::size_t before = messages.Texts().size();
        AtomicFileCalls previous;
        if (row.failWrite) {
            AtomicFileCalls failing;
            // Returns -1 with errno set, as write() does on a full disk.
            failing.write = [](int, const void*, std::size_t) -> ssize_t {
                errno = ENOSPC;
                return -1;
            };
            previous = InstallAtomicFileCalls(failing);
        }
        ScriptedFileDialog files(QString::fromStdString(target));
        SelectItem(dialog, std::string(row.name) + ".dat");
        dialog.OnDownload();
        // The file is written when the result arrives and not inside OnDownload, so the failing
        // call must stay installed until this has returned.
        Settle();
        // Put back before the checks, because a failing ASSERT would leave the test with the
        // failing write still installed.
        if (row.failWrite) InstallAtomicFileCalls(previous);

        const std::vector<std::string> texts = messages.Texts();
        ASSERT_EQ(texts.size(), before + 1);
        EXPECT_EQ(texts.back(), row.message);
        EXPECT_EQ(ReadFile(target), old);
        EXPECT_EQ(FilesBelow(place.Path()), std::vector<fs::path>{fs::path(target)}); // no temporary left
        EXPECT_FALSE(dialog.StatusStatic()->text().endsWith(QStringLiteral("....OK")));
        EXPECT_TRUE(ControlsEnabled(dialog));
    }
}

TEST_F(ShareDataDlgTest, UploadAsksEndsOrRefusesAsTheFileRequires) {
    AddItem(kRoadProject, kSurveyType, "held.dat", "abc");
    // The dialog finds an existing item by the file's name without its folder, so this file meets
    // the item of the same name.
    const std::string held = folder.WriteFile("held.dat", "new bytes");
    const std::string empty = folder.WriteFile("empty.dat", "");
    const std::string missing = (folder.Path() / "missing.dat").string();
    CShareDataDlg dialog;
    Open(dialog);

    struct Row {
        const char* name;
        std::string path;
        std::vector<int> answers;
        std::vector<std::string> messages;
        std::size_t uploads;
    };
    // A row without answers must bring up no question. The rows share one dialog and one server,
    // so what the Yes row uploads is still there for those after it.
    const Row rows[] = {
        {"existing name, No ends it", held, {IDNO}, {"文件已存在，是否覆盖原来的数据?"}, 0},
        {"existing name, Yes uploads", held, {IDYES}, {"文件已存在，是否覆盖原来的数据?", "更新数据成功."}, 1},
        {"empty file ends silently", empty, {}, {}, 0},
        {"unreadable file", missing, {}, {"不能打开文件"}, 0},
        {"a folder is no file", folder.Path().string(), {}, {"不能打开文件"}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.ClearRequests();
        // The recorder keeps the messages of earlier rows, so only the texts from here on are
        // compared.
        const std::size_t before = messages.Texts().size();
        // Queued before the upload, because the question is asked while OnUpload is running.
        for (int answer : row.answers) messages.Answer(answer);
        ScriptedFileDialog files(QString::fromStdString(row.path));
        dialog.OnUpload();
        Settle();
        const std::vector<std::string> texts = messages.Texts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end()), row.messages);
        EXPECT_EQ(server.Requests(CloudEndpoint::uploadItem).size(), row.uploads);
        // The body can be read only if there is a request; the count was checked without ending
        // the row.
        if (row.uploads == 1) {
            const QJsonObject body =
                QJsonDocument::fromJson(QByteArray::fromStdString(server.Requests(CloudEndpoint::uploadItem)[0].body)).object();
            EXPECT_EQ(body["id"].toInt(-1), 0); // a new item, as before
        }
        EXPECT_TRUE(ControlsEnabled(dialog));
    }
}

TEST_F(ShareDataDlgTest, DeleteAndDownloadQuestionsAndMessages) {
    const std::int64_t doomed = AddItem(kRoadProject, kSurveyType, "doomed.dat", "abc");
    AddItem(kRoadProject, kSurveyType, "zero.dat", "");
    AddItem(kRoadProject, kAnyType, "survey.tar.gz", "gz");
    AddItem(kRoadProject, kAnyType, "README", "r");
    CShareDataDlg dialog;
    Open(dialog);

    // Nothing selected.
    dialog.Grid()->SetSelectedRange(-1, -1, -1, -1);
    dialog.Grid()->SetFocusCell(-1, -1);
    dialog.OnDownload();
    dialog.OnDelete();
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"请选择一个文件.", "请选择一个文件."}));

    SelectItem(dialog, "zero.dat");
    dialog.OnDownload();
    // Checked without settling: the refusal comes at once, before a file is asked for or a call is
    // made.
    EXPECT_EQ(messages.Texts().back(), "数据长度为0");

    // A failed delete: no refresh.
    server.ClearRequests();
    EndpointScript refuse;
    // The call itself succeeds and its result says false, so the dialog must look at the result
    // and not just at the code.
    refuse.envelopeCode = 200;
    refuse.resultJson = "false";
    server.Script(CloudEndpoint::deleteItem, refuse);
    SelectItem(dialog, "doomed.dat");
    messages.Answer(IDYES);
    dialog.OnDelete();
    Settle();
    // The last message is the outcome, so the question is the one before it.
    EXPECT_EQ(messages.Messages().at(messages.Messages().size() - 2).text, "是否删除测量数据<doomed.dat>?");
    EXPECT_EQ(messages.Messages().at(messages.Messages().size() - 2).type, MB_YESNO | MB_ICONINFORMATION);
    EXPECT_EQ(messages.Texts().back(), "更新数据失败.");
    EXPECT_TRUE(server.Requests(CloudEndpoint::projectItems).empty());
    server.ClearScript(CloudEndpoint::deleteItem);

    // No keeps the item; Yes deletes it and refreshes.
    SelectItem(dialog, "doomed.dat");
    messages.Answer(IDNO);
    dialog.OnDelete();
    Settle();
    // Still the one request from the refused delete above: answering No has sent none.
    EXPECT_EQ(server.Requests(CloudEndpoint::deleteItem).size(), 1u);
    // The item is not selected again: No must leave the selection as it was for this second try to
    // reach it.
    messages.Answer(IDYES);
    dialog.OnDelete();
    Settle();
    ASSERT_EQ(server.Requests(CloudEndpoint::deleteItem).size(), 2u);
    EXPECT_EQ(server.Requests(CloudEndpoint::deleteItem)[1].path, "/api/userData/userData/" + std::to_string(doomed));
    EXPECT_EQ(messages.Texts().back(), "删除数据成功.");
    // Of the three deletes tried since the requests were cleared, only the successful one asked
    // for the list again.
    EXPECT_EQ(server.Requests(CloudEndpoint::projectItems).size(), 1u);
    EXPECT_EQ(dialog.Grid()->GetRowCount(), 2); // zero.dat is left

    // ".*" takes the extension from the name's last dot; a name without one has none.
    dialog.TypeCombo()->setCurrentIndex(1);
    dialog.FillItemGrid();
    struct Row {
        const char* item;
        QString filter;
        QString suffix;
    };
    // The filter joins the type's name, the word 文件 and the pattern; the type's own name ends in
    // 文件, which is why it stands there twice.
    const Row rows[] = {
        {"survey.tar.gz", QStringLiteral("任意文件文件(*.gz)"), QStringLiteral("gz")},
        {"README", QStringLiteral("任意文件文件(*)"), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        // An empty path stands for a cancelled dialog. The request is still recorded, so its
        // filter and suffix can be checked without a download.
        ScriptedFileDialog files{QString()}; // cancelled
        SelectItem(dialog, row.item);
        dialog.OnDownload();
        ASSERT_EQ(files.requests.size(), 1u);
        EXPECT_TRUE(files.requests[0].save);
        EXPECT_TRUE(files.requests[0].confirmOverwrite);
        EXPECT_EQ(files.requests[0].filter, row.filter);
        EXPECT_EQ(files.requests[0].defaultSuffix, row.suffix);
        EXPECT_EQ(files.requests[0].initialPath, QString::fromUtf8(row.item));
    }
    EXPECT_TRUE(server.Requests(CloudEndpoint::itemData).empty());
    EXPECT_TRUE(ControlsEnabled(dialog));
}

TEST_F(ShareDataDlgTest, DeleteKeepsItsItemWhenTheListArrivesDuringTheQuestion) {
    const std::int64_t doomed = AddItem(kRoadProject, kSurveyType, "doomed.dat", "abc");
    AddItem(kRoadProject, kSurveyType, "kept.dat", "def");
    CShareDataDlg dialog;
    Open(dialog);
    SelectItem(dialog, "doomed.dat");
    server.ClearRequests();

    // While the question is open, a refresh's list replaces the items (the question runs its own
    // event loop, so a result may arrive in it).
    const MessageHandler previous = InstallMessageHandler([&](const MessageRequest& request) {
        // Lets the message about the finished delete pass without starting another refresh.
        if (request.type != (MB_YESNO | MB_ICONINFORMATION)) return IDOK;
        dialog.OnRefresh();
        // The refresh button is enabled again when the new list has been taken, so the answer
        // below is given with the items already replaced.
        PumpUntil([&] { return dialog.RefreshButton()->isEnabled(); });
        return IDYES;
    });
    dialog.OnDelete();
    InstallMessageHandler(previous);
    Settle();

    ASSERT_EQ(server.Requests(CloudEndpoint::deleteItem).size(), 1u);
    // The id must be taken before the question is asked. The list is filled anew while it is open,
    // so an index or reference into the old one can no longer be relied on.
    EXPECT_EQ(server.Requests(CloudEndpoint::deleteItem)[0].path, "/api/userData/userData/" + std::to_string(doomed));
}

TEST_F(ShareDataDlgTest, ProjectDownloadStaysInItsFolderAndStopsAtTheFirstFailure) {
    struct Item {
        std::string name;
        std::string bytes;
        bool onServer = true; // otherwise the server answers its data request with an error
    };
    struct Row {
        const char* name;
        std::string project;
        std::vector<Item> items;
        std::vector<std::string> messages;
        std::vector<std::string> saved; // files in <folder>/<project>, with their bytes as the item's
        // Requests for item data. A name is checked before its data is requested, so a refused one
        // adds none, while an item with empty data is still requested.
        std::size_t requests;
    };
    // In the row "parent item", a.dat is fetched and saved, ../x is refused before its request and
    // c.dat is never reached: one request, one file, one message. With a server error on item 2
    // the request does go out, hence two.
    const Row rows[] = {
        {"all saved, empty data writes nothing", "道路", {{"a.dat", "AAA"}, {"空.dat", ""}, {"c.dat", "CCCCC"}}, {}, {"a.dat", "c.dat"}, 3},
        {"parent item", "道路", {{"a.dat", "AAA"}, {"../x", "X"}, {"c.dat", "C"}}, {"不能建立文件"}, {"a.dat"}, 1},
        {"nested item", "道路", {{"a/b", "B"}}, {"不能建立文件"}, {}, 0},
        {"empty item name", "道路", {{"", "E"}}, {"不能建立文件"}, {}, 0},
        {"dot-dot item", "道路", {{"..", "D"}}, {"不能建立文件"}, {}, 0},
        {"dot-dot project", "..", {{"a.dat", "A"}}, {"不能建立文件"}, {}, 0},
        {"absolute project", "/tmp", {{"a.dat", "A"}}, {"不能建立文件"}, {}, 0},
        {"server error on item 2", "道路", {{"a.dat", "AAA"}, {"b.dat", "B", false}, {"c.dat", "C"}}, {"数据不存在"}, {"a.dat"}, 2},
    };
    // Starts clear of the fixture's ids 7 and 8, and each row takes a new one, so no row sees the
    // items of another.
    std::int64_t nextProject = 100;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::int64_t project = nextProject++;
        server.AddProject(Project(project, row.project));
        std::map<std::string, std::string> bytesByName;
        for (const Item& item : row.items) {
            if (item.onServer) AddItem(project, kSurveyType, item.name, item.bytes);
            bytesByName[item.name] = item.bytes;
        }
        TempFolder outer;
        // The chosen folder lies inside a watched one: a file that escaped through ".." would land
        // in `outer` and show up in the listing.
        const fs::path chosen = outer.Path() / "chosen";
        fs::create_directory(chosen);

        CShareDataDlg dialog;
        Open(dialog);
        // The row's project was added last, so it is the last entry of the combo.
        SelectProject(dialog, dialog.ProjectCombo()->count() - 1);
        // An item the server does not hold: its data request fails.
        for (const Item& item : row.items) {
            if (item.onServer) continue;
            UserDataOut missing;
            missing.id = 9999;
            missing.typeId = kSurveyType;
            missing.name = Utf8ToGbk(item.name);
            missing.length = 1;
            // Put in at index 1, the place it has in the row. The server's list has only the other
            // items, and without this step the order of the downloads would differ from the table.
            dialog.m_items.insert(dialog.m_items.begin() + 1, missing);
        }
        ASSERT_EQ(dialog.m_items.size(), row.items.size());
        server.ClearRequests();
        const std::size_t before = messages.Texts().size();

        ScriptedFileDialog files(QString::fromStdString(chosen.string()));
        dialog.OnDownloadProject();
        // Waits for the end of the whole chain, since the items are fetched one after another and
        // the next request starts from a result.
        ASSERT_TRUE(PumpUntil([&] { return !dialog.IsProjectDownloadRunning(); }));
        Settle();

        ASSERT_EQ(files.requests.size(), 1u);
        EXPECT_TRUE(files.requests[0].folder);
        EXPECT_EQ(files.requests[0].caption, QStringLiteral("请选择同步工程的存放路径"));
        const std::vector<std::string> texts = messages.Texts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end()), row.messages);
        EXPECT_EQ(server.Requests(CloudEndpoint::itemData).size(), row.requests);
        std::vector<fs::path> expected;
        // Joining an absolute path replaces the left side, so for "/tmp" this is /tmp itself and
        // not a folder below the chosen one.
        const fs::path projectFolder = chosen / row.project;
        // The project's folder is expected even when its first item is refused, because it is made
        // before the items are looked at. A refused project name must leave none.
        if (row.project != ".." && row.project != "/tmp") expected.push_back(projectFolder);
        for (const std::string& name : row.saved) {
            expected.push_back(projectFolder / name);
            EXPECT_EQ(ReadFile(projectFolder / name), bytesByName[name]) << name;
        }
        std::vector<fs::path> found = FilesBelow(outer.Path());
        std::sort(found.begin(), found.end());
        // The listing of `outer` includes the chosen folder itself.
        expected.insert(expected.begin(), chosen);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
        EXPECT_TRUE(ControlsEnabled(dialog));
    }
}

TEST_F(ShareDataDlgTest, DownloadDuringProjectDownloadKeepsEachItemInItsOwnFile) {
    AddItem(kRoadProject, kSurveyType, "one.dat", "first item");
    AddItem(kRoadProject, kSurveyType, "two.dat", "second item");
    AddItem(kRoadProject, kSurveyType, "three.dat", "third item");
    CShareDataDlg dialog;
    Open(dialog);
    const fs::path single = folder.Path() / "single.dat";
    EndpointScript slow;
    // Slows each data reply, so the project download is still running when the single one starts
    // and the list is emptied.
    slow.delay = std::chrono::milliseconds(50);
    server.Script(CloudEndpoint::itemData, slow);

    {
        ScriptedFileDialog files(QString::fromStdString(folder.Path().string()));
        dialog.OnDownloadProject();
    }
    // False means that every control is disabled, not just the download buttons.
    EXPECT_FALSE(ControlsEnabled(dialog));
    // A download that reaches the dialog anyway (its button is disabled) gets its own file.
    SelectItem(dialog, "three.dat");
    {
        ScriptedFileDialog files(QString::fromStdString(single.string()));
        dialog.OnDownload();
    }
    // The list may change under the project download: it works on its own copy.
    dialog.m_items.clear();
    // Empties the grid as well, so neither the rows nor the items are left for the running
    // download to lean on.
    dialog.FillItemGrid();
    std::vector<QString> statuses;
    ASSERT_TRUE(PumpUntil([&] {
        // The condition is called on each turn of the loop, so it can collect the status texts as
        // they pass; each change is kept once.
        if (statuses.empty() || statuses.back() != dialog.StatusStatic()->text())
            statuses.push_back(dialog.StatusStatic()->text());
        // The single download ends somewhere in between and must not enable the controls while the
        // project download goes on.
        EXPECT_TRUE(!dialog.IsProjectDownloadRunning() || !ControlsEnabled(dialog));
        return !dialog.IsProjectDownloadRunning();
    }));
    Settle();

    const fs::path project = folder.Path() / "道路";
    EXPECT_EQ(ReadFile(project / "one.dat"), "first item");
    EXPECT_EQ(ReadFile(project / "two.dat"), "second item");
    EXPECT_EQ(ReadFile(project / "three.dat"), "third item");
    EXPECT_EQ(ReadFile(single), "third item");
    // Number of the item, number of items, then the path: the total is still 3 although the list
    // was emptied on the way.
    const QString last = QStringLiteral("3-3:") + QString::fromStdString((project / "three.dat").string());
    // Searched among all the texts, because the single download writes to the same status line and
    // may come after it.
    EXPECT_TRUE(std::find(statuses.begin(), statuses.end(), last + "....OK") != statuses.end());
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_TRUE(ControlsEnabled(dialog));
}

TEST_F(ShareDataDlgTest, ClosingDuringACallDropsItsResult) {
    AddItem(kRoadProject, kSurveyType, "one.dat", "first item");
    struct Row {
        const char* name;
        CloudEndpoint stalled;
        bool projectDownload;
        bool deleteDialog; // the dialog object is gone too before the reply comes
    };
    const Row rows[] = {
        {"refresh, dialog kept", CloudEndpoint::projectItems, false, false},
        {"project download, dialog kept", CloudEndpoint::itemData, true, false},
        {"project download, dialog deleted", CloudEndpoint::itemData, true, true},
        {"refresh, dialog deleted", CloudEndpoint::projectItems, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder target;
        // Held by a pointer so that some rows can destroy the dialog while its call is still out.
        auto dialog = std::make_unique<CShareDataDlg>();
        Open(*dialog);
        server.ClearRequests();
        EndpointScript stall;
        stall.stall = true;
        server.Script(row.stalled, stall);
        if (row.projectDownload) {
            ScriptedFileDialog files(QString::fromStdString(target.Path().string()));
            dialog->OnDownloadProject();
        } else {
            dialog->OnRefresh();
        }
        // The request must have reached the server before the dialog is closed, or there would be
        // no late reply to drop.
        ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(20)));
        AddItem(kRoadProject, kSurveyType, std::string("late-") + row.name, "late"); // in a late list
        // The server now has one item more than the dialog, so a late list taken by mistake would
        // change this count.
        const std::size_t itemsBefore = dialog->m_items.size();
        dialog->reject();
        const QString status = dialog->StatusStatic()->text();
        // The reply then finds no dialog at all, so its delivery must not touch the object.
        if (row.deleteDialog) dialog.reset();
        server.ReleaseStalled();
        server.ClearScript(row.stalled);
        Settle();

        EXPECT_TRUE(messages.Texts().empty());
        // Not the item, nor what its dropped result had decoded beside it.
        const std::vector<fs::path> left =
            row.projectDownload ? std::vector<fs::path>{target.Path() / "道路"} : std::vector<fs::path>{};
        // The project's folder was made when the download began, so it is there but empty.
        EXPECT_EQ(FilesBelow(target.Path()), left);
        if (!row.deleteDialog) {
            EXPECT_EQ(dialog->StatusStatic()->text(), status);
            EXPECT_FALSE(dialog->IsProjectDownloadRunning());
            EXPECT_EQ(dialog->m_items.size(), itemsBefore);
            // Opened again, it takes the results of its new calls.
            dialog->OnInitDialog();
            Settle();
            // The one more is the item added while the reply was held, which shows that this list
            // was requested anew.
            EXPECT_EQ(dialog->m_items.size(), itemsBefore + 1);
        }
    }
}

} // namespace
