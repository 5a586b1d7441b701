#include "cloud/cloud_exit.h"

#include "cloud/cloud_api.h"
#include "cloud/cloud_client.h"
#include "cloud/cloud_runtime.h"

namespace ondrava {

void EndCloudAtExit() {
    TheCloudRuntime().Shutdown();
    try {
        if (TheCloudClient().token().empty()) return;
        CloudConfig config = TheCloudClient().config();
        config.callDeadline = kExitLogoutDeadline;
        CloudClient own(config);
        CloudApi(own).ApiSysAuthLogoutPost();
    } catch (...) {
        // The program ends either way; a logout that fails leaves nothing to undo.
    }
}

} // namespace ondrava
