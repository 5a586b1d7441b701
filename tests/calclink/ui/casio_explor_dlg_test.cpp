// The calculator file manager against the simulated calculator: what a listing shows (folders,
// files, damaged entries, no calculator), the folder pane and buttons, the names of uploads, the
// names a download may write, and delete of the file selected.

#include "calclink/calc_link.h"
#include "calclink/ui/casio_com_dlg.h"
#include "calclink/ui/casio_explor_dlg.h"
#include "platform/message_sink.h"
#include "platform/text_codec.h"

#include "tests/calclink/ui/dialog_script.h"
#include "tests/calclink/sim_calculator.h"
#include "tests/support/message_recorder.h"
#include "tests/support/scripted_file_dialog.h"
#include "tests/support/temp_folder.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// Expected for three different failures: no calculator, a refused list request, and no answer to
// it.
constexpr char kNoPort[] = "不能打开计算器端口。\n请断开再重新连接计算器。";

CalcBytes Bytes(std::size_t count, unsigned char value = 'x') { return CalcBytes(count, value); }

std::string Gbk(const char* utf8) { return Utf8ToGbk(utf8); }

// A directory entry packet whose command data is `data`.
CalcBytes EntryWithData(std::string_view data) {
    // Takes the packet out of its optional unchecked, so the data must be something MakeCalcPacket
    // accepts. The bytes are not checked as an entry, which lets a test build a damaged one.
    return *MakeCalcPacket(kCalcCommand, "4E",
                           std::span(reinterpret_cast<const unsigned char*>(data.data()), data.size()));
}

// A file record as the test reads it: folder index, UTF-8 name, size.
struct Record {
    // 0 is the root; other folders count from 1 in the order they were reported.
    int folder;
    std::string name;
    std::uint32_t size;
    bool operator==(const Record&) const = default;
};

std::vector<Record> Records(const CCasioExplorDlg& dialog) {
    std::vector<Record> records;
    // Names are kept in GBK by the dialog and turned into UTF-8 here, so that the expected values
    // can be written as plain text.
    for (const CalcFileRecord& r : dialog.m_fileRecords) records.push_back({r.folder, GbkToUtf8(r.name), r.size});
    return records;
}

// Reads the root and one level below it, each folder with two spaces in front. A tree without a
// root gives an empty vector.
std::vector<std::string> TreeTexts(QTreeWidget* tree) {
    std::vector<std::string> texts;
    QTreeWidgetItem* root = tree->topLevelItem(0);
    if (root == nullptr) return texts;
    texts.push_back(root->text(0).toStdString());
    for (int i = 0; i < root->childCount(); ++i) texts.push_back("  " + root->child(i)->text(0).toStdString());
    return texts;
}

std::vector<std::string> Rows(QTreeWidget* list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        // Joins name and size with a bar and keeps the padding of the size column, so its
        // alignment is compared too.
        rows.push_back(list->topLevelItem(i)->text(0).toStdString() + "|" + list->topLevelItem(i)->text(1).toStdString());
    }
    return rows;
}

// The exact match must be unique, as the first hit is used. A failed ASSERT returns from this
// helper only; the calling test carries on.
void SelectFolder(CCasioExplorDlg& dialog, const QString& text) {
    const auto items = dialog.Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1);
    dialog.Tree()->setCurrentItem(items.front());
}

void SelectRow(CCasioExplorDlg& dialog, const QString& name) {
    // Searches the rows on show, so the folder has to be selected first.
    const auto items = dialog.List()->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    dialog.List()->setCurrentItem(items.front());
}

// ---- listing ----------------------------------------------------------------------------------

struct ListingCase {
    const char* name;
    // Fills the calculator and adds its rules before the dialog opens, because the listing is read
    // while it opens.
    std::function<void(SimCalculator&)> setUp;
    std::vector<std::string> tree;   // root, then "  " + each folder
    std::vector<Record> records;
    const char* message = nullptr;   // a failed listing: the message, the dialog never shown
};

// The tree and records are copied inside the script, while the dialog is open, and compared after
// it has closed. For a failed listing the script must not have run at all, and the one message is
// the whole result.
void CheckListing(const ListingCase& c) {
    SCOPED_TRACE(c.name);
    SimCalculator calc;
    c.setUp(calc);
    ScopedCalcTransport use(calc);
    MessageRecorder messages;
    std::vector<std::string> tree;
    std::vector<Record> records;
    DialogScript script([&](QDialog& dialog) {
        auto& explorer = dynamic_cast<CCasioExplorDlg&>(dialog);
        tree = TreeTexts(explorer.Tree());
        records = Records(explorer);
        EXPECT_TRUE(explorer.Tree()->topLevelItem(0)->isExpanded());
        explorer.CloseButton()->click();
    });
    CCasioExplorDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    if (c.message != nullptr) {
        EXPECT_EQ(script.runs, 0);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
        return;
    }
    EXPECT_EQ(script.runs, 1);
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(tree, c.tree);
    EXPECT_EQ(records, c.records);
    // The simulated calculator notes requests it finds wrong, so this also checks the dialog's
    // side of the exchange.
    EXPECT_TRUE(calc.Errors().empty());
}

TEST(FileManagerListingTest, ListsFoldersAndFilesAsTheCalculatorReportsThem) {
    const ListingCase cases[] = {
        {"root files only: the root alone in the tree",
         [](SimCalculator& calc) {
             calc.PutFile("", "A.rod", Bytes(10));
             calc.PutFile("", "B.txt", Bytes(2000));
         },
         {"根目录"},
         {{0, "A.rod", 10}, {0, "B.txt", 2000}}},
        {"two folders with files, Chinese names",
         [](SimCalculator& calc) {
             calc.PutFile("", "A.rod", Bytes(10));
             calc.PutFile("ROAD", "1.rod", Bytes(300));
             // Reported after ROAD, so it becomes folder 2. The result is grouped by folder: 2.rod
             // was put last but is listed before the file of folder 2.
             calc.AddFolder(Gbk("测量"));
             calc.PutFile(Gbk("测量"), Gbk("淺.rod"), Bytes(70000));
             calc.PutFile("ROAD", "2.rod", Bytes(5));
         },
         {"根目录", "  ROAD", "  测量"},
         {{0, "A.rod", 10}, {1, "1.rod", 300}, {1, "2.rod", 5}, {2, "淺.rod", 70000}}},
        {"an empty storage memory",
         [](SimCalculator&) {},
         {"根目录"},
         {}},
        {"a file of a folder never reported goes under the root",
         [](SimCalculator& calc) {
             calc.PutFile("", "Z.rod", Bytes(1));
             calc.PutFile("ROAD", "1.rod", Bytes(3));
             // Takes the place of Z.rod, the first entry. NOPE is not among the reported folders,
             // so its file gets index 0 and no folder is added to the tree.
             calc.AddRule(
                 {SimStep::kListEntry, 1, SimAction::kReplace, SimDirectoryEntry("NOPE", "C.rod", 44), 1});
         },
         {"根目录", "  ROAD"},
         {{0, "C.rod", 44}, {1, "1.rod", 3}}},
        {"a damaged entry (name length FF in a short packet) ends the listing",
         [](SimCalculator& calc) {
             calc.PutFile("ROAD", "1.rod", Bytes(3));
             calc.PutFile("ROAD", "2.rod", Bytes(4));
             // Entry 1 is the folder ROAD, so this replaces the first file. The length field
             // claims 255 bytes where 5 follow. The folder already read stays, and 2.rod is not
             // reached.
             calc.AddRule({SimStep::kListEntry, 2, SimAction::kReplace,
                           EntryWithData("0080" "00000003" "00" "FF" "00000000" "1.rod"), 1});
         },
         {"根目录", "  ROAD"},
         {}},
        {"a size that is no hex number ends the listing",
         [](SimCalculator& calc) {
             calc.PutFile("", "A.rod", Bytes(3));
             calc.PutFile("", "B.rod", Bytes(4));
             // The name length 05 fits B.rod, so the G in the size is the only thing wrong. A.rod
             // was read before it and stays in the list.
             calc.AddRule({SimStep::kListEntry, 2, SimAction::kReplace,
                           EntryWithData("0080" "0000G003" "00" "05" "00000000" "B.rod"), 1});
         },
         {"根目录"},
         {{0, "A.rod", 3}}},
        {"no calculator",
         [](SimCalculator& calc) { calc.SetPresent(false); },
         {}, {}, kNoPort},
        {"the list request not acknowledged",
         [](SimCalculator& calc) {
             // A NAK is an answer, unlike the silence in the next case, yet both end in the same
             // message.
             calc.AddRule({SimStep::kList, 1, SimAction::kReplace, MakeCalcPacket(kCalcNak, "00")});
         },
         {}, {}, kNoPort},
        {"no answer to the list request",
         [](SimCalculator& calc) { calc.AddRule({SimStep::kList, 1, SimAction::kSilence}); },
         {}, {}, kNoPort},
    };
    for (const ListingCase& c : cases) CheckListing(c);
}

// ---- the open dialog --------------------------------------------------------------------------

class FileManagerTest : public ::testing::Test {
protected:
    // The transport is in place before a test opens the dialog. ROAD is reported first and X
    // second, which makes X folder 2 in the records.
    FileManagerTest() : use_(calc_) {
        calc_.PutFile("", "A.rod", Bytes(10));
        calc_.PutFile("ROAD", "1.rod", Bytes(300));
        calc_.PutFile("X", "B.rod", Bytes(20));
        calc_.PutFile("X", "C.rod", Bytes(1234567));
    }

    // Opens the file manager and runs `inDialog` in it, then closes it.
    void Run(const std::function<void(CCasioExplorDlg&)>& inDialog) {
        // One script serves both kinds of dialog. A transfer opens from a button pressed inside
        // inDialog, so the script is entered a second time while the first call is still running.
        // transferScript_ therefore has to be set before Run is called.
        DialogScript script([&](QDialog& dialog) {
            if (auto* explorer = dynamic_cast<CCasioExplorDlg*>(&dialog)) {
                inDialog(*explorer);
                explorer->CloseButton()->click();
            } else if (transferScript_) {
                transferScript_(dynamic_cast<CCasioComDlg&>(dialog));
            }
        });
        {
            CCasioExplorDlg dialog;
            EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        }
        // Checked after the inner scope, when the file manager has been destroyed.
        EXPECT_FALSE(CalcIsOpen());
    }

    SimCalculator calc_;
    ScopedCalcTransport use_;
    MessageRecorder messages_;
    TempFolder folder_;
    std::function<void(CCasioComDlg&)> transferScript_;
};

TEST_F(FileManagerTest, FolderShowsItsFilesAndRowSelectionSetsTheButtons) {
    Run([](CCasioExplorDlg& dialog) {
        EXPECT_FALSE(dialog.DownloadButton()->isEnabled());
        EXPECT_FALSE(dialog.DeleteButton()->isEnabled());
        EXPECT_EQ(dialog.List()->headerItem()->text(0), QStringLiteral("文件名"));
        EXPECT_EQ(dialog.List()->headerItem()->text(1), QStringLiteral("文件大小"));
        EXPECT_EQ(dialog.List()->columnWidth(0), 150);
        EXPECT_EQ(dialog.List()->columnWidth(1), 150);

        SelectFolder(dialog, "X");
        EXPECT_EQ(dialog.FolderStatic()->text(), QStringLiteral("\\X"));
        // Sizes are right-aligned to 10 characters: 8 spaces and 20, or 3 spaces and 1234567.
        EXPECT_EQ(Rows(dialog.List()), (std::vector<std::string>{"B.rod|        20", "C.rod|   1234567"}));
        // Choosing a folder fills the list but selects no row, so there is nothing to delete yet.
        EXPECT_FALSE(dialog.DeleteButton()->isEnabled());

        SelectRow(dialog, "C.rod");
        EXPECT_TRUE(dialog.DownloadButton()->isEnabled());
        EXPECT_TRUE(dialog.DeleteButton()->isEnabled());
        // The two buttons differ from here on: losing the selection disables Delete but leaves
        // Download as it was.
        dialog.List()->clearSelection();
        EXPECT_FALSE(dialog.DeleteButton()->isEnabled());
        EXPECT_TRUE(dialog.DownloadButton()->isEnabled()); // checks the selection itself

        SelectFolder(dialog, "根目录");
        EXPECT_EQ(dialog.FolderStatic()->text(), QStringLiteral("\\根目录"));
        EXPECT_EQ(Rows(dialog.List()), std::vector<std::string>{"A.rod|        10"});
    });
}

// Case is set on characters, not on GBK bytes: the trail byte 0x61 of 乤 stays.
TEST(UploadNameTest, LettersTakeTheCalculatorsCaseBeforeEncoding) {
    // Letters before the first dot become capitals and those after it small, so a.b.C gives A.b.c
    // and a name without a dot is all capitals. Raising the byte 0x61 of 乤 would turn it into
    // 0x41, another character. In 淺 the second byte 0x5C equals a backslash and must not be taken
    // for a path separator.
    const struct {
        const char* path;
        std::string gbk;
    } rows[] = {
        {"/data/design.Rod", "DESIGN.rod"},
        {"/data/a.b.C", "A.b.c"},
        {"/data/noext", "NOEXT"},
        {"/data/d乤.Rod", "\x44\x81\x61\x2E\x72\x6F\x64"},
        {"/data/淺.ROD", "\x9C\x5C.rod"},
        {"/data/测量.rod", Gbk("测量.rod")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(CCasioExplorDlg::UploadName(QString::fromUtf8(row.path)), row.gbk);
    }
}

TEST_F(FileManagerTest, UploadSendsIntoTheSelectedFolderAndListsTheFileOnce) {
    // Written with mixed case, so that the name DESIGN.rod seen below can come only from the
    // conversion.
    const std::string local = folder_.WriteFile("design.Rod", std::string(2100, 'd'));
    ScriptedFileDialog files(QString::fromStdString(local));
    std::vector<QString> titles;
    transferScript_ = [&](CCasioComDlg& transfer) {
        titles.push_back(transfer.windowTitle());
        EXPECT_EQ(transfer.m_folder, "X");
        EXPECT_EQ(transfer.m_secondText, "DESIGN.rod");
        EXPECT_EQ(transfer.m_mode, CCasioComDlg::kSend);
        // Enough to finish: a transfer that succeeds closes its dialog by itself.
        transfer.StartButton()->click();
    };
    Run([&](CCasioExplorDlg& dialog) {
        SelectFolder(dialog, "X");
        dialog.UploadButton()->click();
        EXPECT_EQ(Rows(dialog.List()),
                  (std::vector<std::string>{"B.rod|        20", "C.rod|   1234567", "DESIGN.rod|        2100"}));
        // Set only now because the first upload finds no such file and asks nothing.
        messages_.Answer(IDYES); // the overwrite question of the second upload
        dialog.UploadButton()->click();
        EXPECT_EQ(Rows(dialog.List()).size(), 3u);
        // The second upload replaces the record instead of adding one: four files at the start and
        // one new make five.
        EXPECT_EQ(Records(dialog).back(), (Record{2, "DESIGN.rod", 2100}));
        EXPECT_EQ(Records(dialog).size(), 5u);
    });
    EXPECT_EQ(titles, (std::vector<QString>(2, QStringLiteral("上传文件<DESIGN.rod>至计算器"))));
    EXPECT_EQ(calc_.File("X", "DESIGN.rod"), CalcBytes(2100, 'd'));
}

// A new file manager has no folder selected. The button then returns before asking for a file, so
// the scripted path is never used.
TEST_F(FileManagerTest, UploadWithoutAFolderSelectedDoesNothing) {
    ScriptedFileDialog files(QStringLiteral("/nowhere/a.rod"));
    Run([&](CCasioExplorDlg& dialog) { dialog.UploadButton()->click(); });
    EXPECT_TRUE(files.requests.empty());
}

// Delete removes the selected file, confirming for the user, and lists again.
TEST_F(FileManagerTest, DeleteRemovesTheSelectedFileOnly) {
    Run([&](CCasioExplorDlg& dialog) {
        SelectFolder(dialog, "X");
        SelectRow(dialog, "B.rod");
        dialog.DeleteButton()->click();
        // Listing again rebuilds the contents, yet the dialog must come back to folder X instead
        // of the root.
        EXPECT_EQ(dialog.FolderStatic()->text(), QStringLiteral("\\X"));
        EXPECT_EQ(Rows(dialog.List()), std::vector<std::string>{"C.rod|   1234567"});
        // The selected row went with the file, so a second press cannot hit its neighbour.
        EXPECT_FALSE(dialog.DeleteButton()->isEnabled());
    });
    EXPECT_FALSE(calc_.File("X", "B.rod"));
    EXPECT_TRUE(calc_.File("X", "C.rod"));
    EXPECT_TRUE(calc_.File("ROAD", "1.rod"));
    // The user gets no question: the dialog answers the calculator's confirmation itself.
    EXPECT_TRUE(messages_.Texts().empty());
    EXPECT_TRUE(calc_.Errors().empty());
}

// A calculator's name is written into the chosen folder only as one plain component, checked after
// decoding (the trail byte of 淺 is a backslash).
TEST_F(FileManagerTest, DownloadWritesOnlyPlainNamesIntoTheChosenFolder) {
    // The first four would leave the chosen folder or name a path below it. The last holds a
    // backslash byte in GBK but none once decoded, so it must pass.
    const struct {
        std::string name; // GBK
        bool written;
    } rows[] = {
        {"../x", false}, {"a/b", false}, {"..", false}, {"a\\b", false}, {Gbk("淺.rod"), true},
    };
    for (const auto& row : rows) calc_.PutFile("Y", row.name, Bytes(1500, 'y'));
    // One level below the temporary folder, so that a file written through ../x would land where
    // the scan at the end finds it.
    const std::filesystem::path chosen = folder_.Path() / "in";
    std::filesystem::create_directories(chosen);
    ScriptedFileDialog files(QString::fromStdString(chosen.string()));
    std::vector<QString> titles;
    transferScript_ = [&](CCasioComDlg& transfer) {
        titles.push_back(transfer.windowTitle());
        EXPECT_EQ(transfer.m_secondText, (chosen / "淺.rod").string());
        transfer.StartButton()->click();
    };
    Run([&](CCasioExplorDlg& dialog) {
        SelectFolder(dialog, "Y");
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            // Messages pile up over the rows; the count before each one shows that every download
            // adds exactly one.
            const std::size_t before = messages_.Texts().size();
            SelectRow(dialog, QString::fromStdString(GbkToUtf8(row.name)));
            dialog.DownloadButton()->click();
            const std::vector<std::string> texts = messages_.Texts();
            ASSERT_EQ(texts.size(), before + 1);
            EXPECT_EQ(texts.back(), row.written ? "传输文件成功. " : "不能建立目标文件。");
        }
    });
    // Just one transfer dialog opened, so the refused names were stopped before a transfer began.
    EXPECT_EQ(titles, std::vector<QString>{QStringLiteral("下载文件<淺.rod>至电脑")});
    std::vector<std::string> written;
    // Walks the whole temporary folder and not just the chosen one, to catch files written beside
    // it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Path())) {
        if (entry.is_regular_file()) written.push_back(entry.path().lexically_relative(folder_.Path()).string());
    }
    EXPECT_EQ(written, std::vector<std::string>{"in/淺.rod"});
    // The folder is asked for once per row, refused names included, so the name is checked after
    // the user has chosen.
    EXPECT_EQ(files.requests.size(), std::size(rows));
    EXPECT_EQ(files.requests.front().caption, QStringLiteral("请选择文件存放位置"));
    EXPECT_TRUE(files.requests.front().folder);
}

TEST_F(FileManagerTest, DownloadWithoutASelectedFileAsksForOne) {
    ScriptedFileDialog files(QStringLiteral("/tmp"));
    // Calls the handler directly because the button is disabled until a row has been selected.
    // This reaches the handler's own check of the selection, which must stop it before a folder is
    // asked for.
    Run([&](CCasioExplorDlg& dialog) { dialog.Download(); });
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"请选择文件"});
    EXPECT_TRUE(files.requests.empty());
}

} // namespace
