#pragma once
// The automatic superelevation dialog behind the slope-change page's tool (views/page_tools.h).

namespace ondrava {

// Installs the dialog on the current route of the document the tool is made for.
void InstallSlopeAutoTool();

} // namespace ondrava
