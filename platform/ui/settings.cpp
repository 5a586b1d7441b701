#include "platform/ui/settings.h"

namespace ondrava {

std::unique_ptr<QSettings> OpenSettings() {
    // The application part of the name is fixed too: each program has its own application name, and
    // both must see one store.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kOrganisation,
                                       kOrganisation);
}

} // namespace ondrava
