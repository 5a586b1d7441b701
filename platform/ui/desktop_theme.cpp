#include "platform/ui/desktop_theme.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>

// The program's own button pictures live in this library's resources, which a static library must
// register itself (outside any namespace).
static void InitOwnIcons() {
    Q_INIT_RESOURCE(icons);
}

namespace ondrava {

bool LoadQtTranslation(QCoreApplication& application) {
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

namespace {

// Without a desktop (the offscreen platform, a bare X server) Qt names no theme and may not even look
// in the system's icon folders.
void EnsureIconTheme() {
    static const bool once = [] {
        InitOwnIcons();
        if (QIcon::hasThemeIcon(QStringLiteral("document-open"))) return true;
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
            const QString icons = data + QStringLiteral("/icons");
            if (!paths.contains(icons)) paths.append(icons);
        }
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)once;
}

} // namespace

QIcon ThemeIcon(const char* name) {
    EnsureIconTheme();
    if (name == nullptr) return {};
    const QString themed = QString::fromLatin1(name);
    if (QIcon::hasThemeIcon(themed)) return QIcon::fromTheme(themed);
    const QString own = QStringLiteral(":/icons/%1.svg").arg(themed);
    return QFile::exists(own) ? QIcon(own) : QIcon();
}

} // namespace ondrava
