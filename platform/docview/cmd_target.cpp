/*
 * Keeps two maps keyed by command id, one of handlers and one of update handlers, and reports
 * whether an entry was there to run.
 */
#include "platform/docview/cmd_target.h"

bool CCmdTarget::OnCmdMsg(int id) {
    auto found = commands_.find(id);
    // Calling an empty std::function would throw, so an id registered with one counts as
    // unhandled.
    if (found == commands_.end() || !found->second) return false;
    // A copy: the handler may replace the handlers of this target.
    Handler handler = found->second;
    handler();
    return true;
}

bool CCmdTarget::OnUpdateCmdUI(CCmdUI& ui) {
    auto found = updates_.find(ui.Id());
    if (found == updates_.end() || !found->second) return false;
    UpdateHandler handler = found->second;
    handler(ui);
    return true;
}

void CCmdTarget::OnCommand(int id, Handler handler) {
    commands_[id] = std::move(handler);
}

void CCmdTarget::OnUpdateCommand(int id, UpdateHandler handler) {
    updates_[id] = std::move(handler);
}
