// The login dialog on a real X display with a code from the fake server: cloud_login.png.

#include "cloud/ui/login_dlg.h"

#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/app/screenshot.h"
#include "tests/cloud/ui/cloud_dialog_fixture.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

TEST_F(CloudDialogTest, LoginDialogShowsTheCode) {
    CLoginDlg dialog;
    dialog.OnInitDialog();
    dialog.show();
    ASSERT_TRUE(PumpUntil([&] { return !dialog.m_strTicket.isEmpty(); }));
    dialog.CountdownTimer()->stop();
    for (int tick = 0; tick < 20; ++tick) dialog.OnTimer(CLoginDlg::kCountdownTimerId); // a third of the time gone
    ASSERT_TRUE(SettleCloudCalls());

    const QImage shot = SaveScreenshot(&dialog, QStringLiteral("cloud_login.png"));
    ASSERT_FALSE(shot.isNull());
    // The code's square holds both black and white modules on the screen.
    const QRect square = dialog.CodeRect();
    const qreal scale = shot.width() / qreal(dialog.width());
    bool dark = false, light = false;
    for (int y = square.top(); y < square.bottom(); y += 2) {
        for (int x = square.left(); x < square.right(); x += 2) {
            const QRgb pixel = shot.pixel(int(x * scale), int(y * scale));
            dark = dark || qGray(pixel) < 30;
            light = light || qGray(pixel) > 225;
        }
    }
    EXPECT_TRUE(dark);
    EXPECT_TRUE(light);
    EXPECT_TRUE(messages.Texts().empty());
}

} // namespace
