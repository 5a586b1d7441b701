// The calculator dialogs on a real X display: the transfer dialog caught in the middle of a send,
// and the file manager over a listing with Chinese folder and file names. Screenshots
// calc_transfer.png and calc_explorer.png.

#include "calclink/calc_link.h"
#include "calclink/ui/casio_com_dlg.h"
#include "calclink/ui/casio_explor_dlg.h"
#include "platform/message_sink.h"
#include "platform/text_codec.h"
#include "platform/ui/my_pro_ctrl.h"

#include "tests/app/screenshot.h"
#include "tests/calclink/ui/dialog_script.h"
#include "tests/calclink/holding_transport.h"
#include "tests/calclink/sim_calculator.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_folder.h"

#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// Pixels of the image that are not the colour of its top-left corner.
int Drawn(const QImage& image) {
    int drawn = 0;
    // The image must not be null, since it has no pixel at (0, 0) then; the tests assert that
    // before they call this. A window painted in one colour gives 0.
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) drawn += image.pixel(x, y) != background ? 1 : 0;
    }
    return drawn;
}

TEST(CalclinkDisplayTest, TransferDialogMidSend) {
    SimCalculator calc;
    MessageRecorder messages;
    TempFolder folder;
    const std::string local = folder.WriteFile("DESIGN.rod", std::string(10 * 1024, 'd'));
    int data = 0;
    // Holds the worker at the fifth data packet. The type is tested first, so packets of other
    // kinds do not move the count.
    HoldingTransport holding(calc, [&](std::span<const unsigned char> packet) {
        return packet[0] == kCalcData && ++data == 5;
    });
    ScopedCalcTransport use(holding);
    // Lives outside the script because a failed ASSERT in there leaves only the lambda; the null
    // check after DoModal then stops the test.
    QImage shot;
    DialogScript script([&](QDialog& dialog) {
        auto& transfer = dynamic_cast<CCasioComDlg&>(dialog);
        transfer.show();
        transfer.StartButton()->click();
        // Being held is not enough: the bar must have caught up too, or the picture could show an
        // earlier state.
        ASSERT_TRUE(WaitFor([&] { return holding.Held() && transfer.ProgressBar()->value() >= 37; }));
        shot = SaveScreenshot(&transfer, QStringLiteral("calc_transfer.png"));
        // Comes after the picture, so that the transfer cannot move on or close the dialog while
        // it is taken.
        holding.Release();
    });
    CCasioComDlg dialog;
    dialog.m_firstText = local;
    dialog.m_secondText = "DESIGN.rod";
    dialog.m_folder = "ROAD";
    dialog.m_title = QStringLiteral("传送设计文件<DESIGN.rod>");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(Drawn(shot), 1000);
}

TEST(CalclinkDisplayTest, FileManagerWithChineseNames) {
    SimCalculator calc;
    calc.PutFile("", "A.rod", CalcBytes(120));
    // File and folder names reach the calculator in GBK. ROAD is plain ASCII, which has the same
    // bytes in both encodings.
    calc.PutFile("ROAD", Utf8ToGbk("一号线.rod"), CalcBytes(20480));
    calc.PutFile(Utf8ToGbk("测量"), Utf8ToGbk("淺水湾.rod"), CalcBytes(3000));
    calc.PutFile(Utf8ToGbk("测量"), Utf8ToGbk("控制点.txt"), CalcBytes(512));
    ScopedCalcTransport use(calc);
    MessageRecorder messages;
    QImage shot;
    DialogScript script([&](QDialog& dialog) {
        auto& explorer = dynamic_cast<CCasioExplorDlg&>(dialog);
        explorer.show();
        // Folders are children of the root item, so the search has to be recursive.
        const auto items = explorer.Tree()->findItems(QStringLiteral("测量"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1);
        explorer.Tree()->setCurrentItem(items.front());
        // Picks from the rows that choosing the folder has just put in the list, so the folder
        // must be set first.
        explorer.List()->setCurrentItem(explorer.List()->topLevelItem(0));
        shot = SaveScreenshot(&explorer, QStringLiteral("calc_explorer.png"));
        explorer.CloseButton()->click();
    });
    CCasioExplorDlg dialog;
    // Closing the file manager is reported as IDCANCEL, which is its ordinary end and no failure.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(Drawn(shot), 1000);
    EXPECT_TRUE(messages.Texts().empty());
}

} // namespace
