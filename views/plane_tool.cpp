/*
 * Shows the element insertion dialog for a given start and hands its points back to the caller.
 * InstallPlaneTool registers the factory; the tool it makes keeps only the parent widget, and Run
 * builds a new dialog from its input each time.
 */
#include "views/plane_tool.h"

#include "platform/message_sink.h"
#include "tools/ui/plane_dlg.h"
#include "views/page_tools.h"

namespace ondrava {
namespace {

class PlaneTool : public IPlaneDlg {
public:
    explicit PlaneTool(QWidget* parent) : parent_(parent) {}

    std::optional<std::vector<JD_POINT>> Run(const Input& input) override {
        ElementChainStart start;
        start.x = input.x;
        start.y = input.y;
        start.chainage = input.chainage;
        start.azimuth = input.azimuth;
        start.route = input.route;
        start.breakChains = input.breakChains;
        CPlaneDlg dialog(start, parent_);
        // No value means the dialog was not confirmed, unlike a confirmed but empty list.
        if (dialog.DoModal() != IDOK) return std::nullopt;
        return dialog.Points();
    }

private:
    QWidget* parent_;
};

} // namespace

void InstallPlaneTool() {
    InstallPageTool<IPlaneDlg>(
        [](COndravaPcDoc&, QWidget* parent) { return std::make_unique<PlaneTool>(parent); });
}

} // namespace ondrava
