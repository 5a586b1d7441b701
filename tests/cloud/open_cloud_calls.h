#pragma once
// Points the program's cloud client at a test server and takes calls again (also after an exit had
// closed them), with nobody logged in.

#include "cloud/cloud_client.h"
#include "cloud/cloud_config.h"
#include "cloud/cloud_runtime.h"

namespace ondrava::test {

inline void OpenCloudCalls(const CloudConfig& config) {
    TheCloudRuntime().Reopen();
    TheCloudClient().reconfigure(config);
    setLoginSession(LoginOutput());
}

} // namespace ondrava::test
