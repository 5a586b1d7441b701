#pragma once
// The stake-list page tool (32975) backed by the stake-list dialog.

namespace ondrava {

// Installs CRouteMileageDlg behind IRouteMileageDlg (views/page_tools.h), made on the document's
// project, in place of the factory installed before.
void InstallStakeListTool();

} // namespace ondrava
