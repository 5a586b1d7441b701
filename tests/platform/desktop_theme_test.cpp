// Qt's own texts in Chinese and toolbar pictures from the icon theme.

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

TEST(DesktopTheme, ButtonsGetTheThemesIconOrTheirCharacter) {
    struct Row {
        const char* name;
        const char* icon;
        const char* glyph;
        bool drawn;
    };
    const Row rows[] = {
        {"theme icon", "document-open", nullptr, true},
        {"theme icon over a glyph", "zoom-fit-best", "全", true},
        {"no such icon, a glyph", "no-such-action-icon", "云", true},
        {"no icon name, a glyph", nullptr, "数", true},
        {"neither", "no-such-action-icon", nullptr, false},
    };
    for (const Row& row : rows) {
        const QIcon icon = ondrava::ThemeIcon(row.icon, row.glyph);
        EXPECT_EQ(!icon.isNull() && HasPixels(icon), row.drawn) << row.name;
    }
    // The theme's picture is not the glyph's: a theme icon was found.
    EXPECT_NE(ondrava::ThemeIcon("document-open").pixmap(16, 16).toImage(),
              ondrava::ThemeIcon(nullptr, "开").pixmap(16, 16).toImage());
}

} // namespace
