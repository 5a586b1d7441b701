// The cloud data dialog on a real X display, filled from the fake server: screenshot cloud_data.png.

#include "cloud/ui/share_data_dlg.h"

#include "platform/text_codec.h"
#include "platform/ui/grid_ctrl.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "tests/app/screenshot.h"
#include "tests/cloud/ui/cloud_dialog_fixture.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

// Fills the fake server with three data types, two projects and four items, opens the dialog on
// them and saves what the screen shows. The items must be added before OnInitDialog, which
// requests the lists; the picture is taken once the rows are in.
class ShareDataDisplayTest : public CloudDialogTest {};

TEST_F(ShareDataDisplayTest, ShowsTheProjectItemsOfTheSelectedType) {
    LogIn();
    const std::pair<std::int64_t, const char*> types[] = {{1, "平断面数据"}, {2, "控制点"}, {3, "任意文件"}};
    for (const auto& [id, name] : types) {
        UserDataType type;
        type.typeId = id;
        type.dataType = Utf8ToGbk(name);
        type.dataSuffix = id == 3 ? ".*" : ".rod";
        server.AddDataType(type);
    }
    for (const auto& [id, name] : std::vector<std::pair<std::int64_t, const char*>>{{7, "G210改建工程"}, {8, "城北连接线"}}) {
        UserDataPorject project;
        project.id = id;
        project.projectName = Utf8ToGbk(name);
        server.AddProject(project);
    }
    const char* names[] = {"K0+000-K5+200.rod", "K5+200-K9+860.rod", "匝道A.rod", "控制点.rod"};
    for (int i = 0; i < 4; ++i) {
        UserDataOut item;
        // The last item gets the second type, so the grid, which shows the first type, must leave
        // it out.
        item.typeId = i == 3 ? 2 : 1;
        item.projectId = 7;
        item.name = Utf8ToGbk(names[i]);
        item.length = 18342 + 977 * i;
        item.data = "QUJD";
        item.updateTime = "2026-12-1" + std::to_string(i) + " 09:3" + std::to_string(i) + ":00";
        server.AddItem(item);
    }

    CShareDataDlg dialog;
    dialog.OnInitDialog();
    // Four rows are the header and the three items of type 1. The refresh button, enabled again,
    // tells that the list call has ended.
    ASSERT_TRUE(PumpUntil([&] { return dialog.Grid()->GetRowCount() == 4 && dialog.RefreshButton()->isEnabled(); }));
    // Row 2 holds the second item, so the picture includes a selected row.
    dialog.Grid()->SetFocusCell(2, 1);
    dialog.Grid()->SetSelectedRange(2, 1, 2, 1);
    dialog.show();
    const QImage image = SaveScreenshot(&dialog, QStringLiteral("cloud_data.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(dialog.TypeCombo()->currentText(), QStringLiteral("平断面数据"));
    EXPECT_EQ(dialog.Grid()->GetItemText(3, 1), QStringLiteral("匝道A.rod"));
    dialog.reject();
}

} // namespace
