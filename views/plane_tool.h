#pragma once
// The element insertion dialog behind its page tool (32948): installed by the program at start-up.

namespace ondrava {

// Installs the factory that makes the element insertion dialog for the page tool.
void InstallPlaneTool();

} // namespace ondrava
