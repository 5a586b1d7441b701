// Qt's own texts in Chinese and toolbar pictures from the icon theme or the program's resources.

#include "platform/ui/desktop_theme.h"

#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace {

TEST(DesktopTheme, QtsOwnDialogTextsSpeakChinese) {
    ASSERT_TRUE(ondrava::LoadQtTranslation(*QCoreApplication::instance()));
    // The texts of the standard buttons and of the file dialog, as Qt looks them up.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("是(&Y)"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
}

// The picture of an icon: something is drawn on it.
bool HasPixels(const QIcon& icon) {
    const QImage image = icon.pixmap(16, 16).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) return true;
    return false;
}

TEST(DesktopTheme, ButtonsGetTheThemesIconOrTheProgramsOwn) {
    struct Row {
        const char* name;
        const char* icon;
        bool drawn;
    };
    const Row rows[] = {
        {"theme icon", "document-open", true},
        {"a freedesktop name the theme leaves out", "document-close", true},
        {"the program's own", "ondrava-hide-drawing", true},
        {"no such icon", "no-such-action-icon", false},
        {"no name", nullptr, false},
    };
    for (const Row& row : rows) {
        const QIcon icon = ondrava::ThemeIcon(row.icon);
        EXPECT_EQ(!icon.isNull() && HasPixels(icon), row.drawn) << row.name;
    }
    // Each of the program's own pictures is its own.
    EXPECT_NE(ondrava::ThemeIcon("ondrava-hide-drawing").pixmap(16, 16).toImage(),
              ondrava::ThemeIcon("ondrava-hide-data").pixmap(16, 16).toImage());
}

} // namespace
