#pragma once
// What the program takes from the desktop around it: Qt's own texts (file dialogs, message-box
// buttons) in the program's language, and button pictures from the freedesktop icon theme (with the
// program's own where the theme has none).

#include <QIcon>

class QCoreApplication;

namespace ondrava {

// Installs Qt's Simplified Chinese translation (Debian's qt6-translations-l10n) on `application`, so
// that the standard dialogs speak the program's language whatever the desktop's locale. False when
// the translation is not installed; Qt's English texts stay then.
bool LoadQtTranslation(QCoreApplication& application);

// The theme icon called `name` (a freedesktop action name such as "document-open"). When the desktop
// names no theme (a bare X server, Xvfb, the offscreen platform) the Adwaita theme is asked, which
// Debian installs. Where the theme has no such icon, the program's own picture of that name is taken
// from its resources (":/icons/<name>.svg"; the actions no freedesktop name fits are called
// "ondrava-..."); null when there is none either.
QIcon ThemeIcon(const char* name);

} // namespace ondrava
