#pragma once
// The icon of both programs (their windows, the About box, the updater's dialog), drawn rather than
// loaded, so a program needs no file beside it to show one.

#include <QIcon>

namespace ondrava {

QIcon ProgramIcon();

} // namespace ondrava
