// The clipboard seam: Unicode text through the desktop's clipboard (offscreen) and through the
// in-memory one tests install, and the switch between them.

#include "platform/ui/clipboard.h"

#include "tests/support/memory_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

namespace {

using namespace ondrava;

// Tabs between fields, CR LF after rows, characters beyond GBK and beyond the BMP.
const QString kRows = QStringLiteral("淺灘\t1.5\t\r\n€𝄞\t\r\n");

TEST(Clipboard, TheDesktopClipboardCarriesUnicodeText) {
    EXPECT_TRUE(SetClipboardText(kRows));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kRows);
    EXPECT_EQ(GetClipboardText(), kRows);

    QGuiApplication::clipboard()->setText(QStringLiteral("from another program"));
    EXPECT_EQ(GetClipboardText(), QStringLiteral("from another program"));

    // Other kinds of data are no text.
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(image);
    EXPECT_FALSE(ClipboardHasText());
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(ClipboardHasText());
    EXPECT_EQ(GetClipboardText(), std::nullopt);
}

TEST(Clipboard, AMemoryClipboardStandsInAndLeavesTheDesktopAlone) {
    QGuiApplication::clipboard()->setText(QStringLiteral("desktop"));
    {
        test::ScopedMemoryClipboard memory;
        EXPECT_FALSE(ClipboardHasText());
        EXPECT_TRUE(SetClipboardText(kRows));
        EXPECT_EQ(GetClipboardText(), kRows);
        EXPECT_TRUE(SetClipboardText(QString()));
        EXPECT_TRUE(ClipboardHasText()); // an empty text is still text
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("desktop"));

        // Each memory clipboard is its own; copies of one handler share it.
        const ClipboardHandler other = MemoryClipboard();
        const ClipboardHandler previous = InstallClipboardHandler(other);
        EXPECT_FALSE(ClipboardHasText());
        other.setText(QStringLiteral("shared"));
        EXPECT_EQ(GetClipboardText(), QStringLiteral("shared"));
        InstallClipboardHandler(previous);
        EXPECT_EQ(GetClipboardText(), QString());
    }
    EXPECT_EQ(GetClipboardText(), QStringLiteral("desktop"));
}

} // namespace
