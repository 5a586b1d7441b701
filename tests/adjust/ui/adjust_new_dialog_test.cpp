// The new adjustment file dialog: a typed path is taken as typed, a browsed one gets ".con" only when
// it holds none, the chosen type comes back as its index, and an empty path keeps the dialog open.

#include "adjust/ui/adjust_new_dialog.h"

#include "tests/support/message_recorder.h"
#include "tests/support/scripted_file_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

struct PathCase {
    const char* name;
    const char* typed;    // written into the edit before OK (null: left as browsed)
    const char* browsed;  // the save dialog's answer (null: not browsed; "" cancelled)
    int type;             // chosen in the combo
    bool accepted;
    const char* path;     // m_strPath after OK
};

TEST(AdjustNewDialog, OkTakesTheTypedPathAndTheBrowseButtonAddsConOnlyWhereNoneIs) {
    const PathCase cases[] = {
        {"typed without extension", "/jobs/net", nullptr, 0, true, "/jobs/net"},
        {"typed with another extension", "/jobs/net.txt", nullptr, 5, true, "/jobs/net.txt"},
        {"browsed without extension", nullptr, "/jobs/net", 3, true, "/jobs/net.con"},
        {"browsed with .con", nullptr, "/jobs/net.con", 1, true, "/jobs/net.con"},
        {"browsed .con inside the name", nullptr, "/jobs/net.con.bak", 2, true, "/jobs/net.con.bak"},
        {"browsed and then retyped", "/jobs/other", "/jobs/net", 4, true, "/jobs/other"},
        {"browse cancelled", nullptr, "", 0, false, ""},
        {"empty", "", nullptr, 0, false, ""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder messages;
        CAdjustNewDlg dialog;
        dialog.OnInitDialog();
        ASSERT_EQ(dialog.TypeCombo()->count(), 6);
        EXPECT_EQ(dialog.TypeCombo()->currentIndex(), 0);
        if (c.browsed != nullptr) {
            ScriptedFileDialog files(QString::fromUtf8(c.browsed));
            dialog.BrowseButton()->click();
            ASSERT_EQ(files.requests.size(), 1u);
            EXPECT_TRUE(files.requests[0].save);
            EXPECT_EQ(files.requests[0].filter, QStringLiteral("控制测量数据文件(*.con)"));
        }
        if (c.typed != nullptr) dialog.PathEdit()->setText(QString::fromUtf8(c.typed));
        dialog.TypeCombo()->setCurrentIndex(c.type);
        dialog.OkButton()->click();

        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(dialog.m_strPath.toStdString(), c.path);
        EXPECT_EQ(dialog.PathEdit()->text().toStdString(), c.path);
        if (c.accepted) {
            EXPECT_EQ(dialog.m_nType, c.type);
            EXPECT_TRUE(messages.Texts().empty());
        } else {
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{"请输入文件名."});
            EXPECT_EQ(dialog.m_nType, 0);
        }
    }
}

TEST(AdjustNewDialog, TypesAreListedInTheStoresOrder) {
    CAdjustNewDlg dialog;
    dialog.OnInitDialog();
    const char* const expected[] = {"水平距离", "斜距、垂直角", "高差", "水平距离、高差", "斜距、垂直角、带高差", "导线"};
    ASSERT_EQ(dialog.TypeCombo()->count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dialog.TypeCombo()->itemText(i).toStdString(), expected[i]);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "新建平差文件");
}

} // namespace
