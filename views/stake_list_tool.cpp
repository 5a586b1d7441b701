/*
 * Connects the stake-list tool interface to a modal dialog: the installed factory builds a tool on
 * a document, and Run seeds the dialog with an interval and returns its stakes.
 */
#include "views/stake_list_tool.h"

#include "document/ondrava_pc_doc.h"
#include "platform/message_sink.h"
#include "tools/ui/route_mileage_dlg.h"
#include "views/page_tools.h"

namespace ondrava {

namespace {

class StakeListTool : public IRouteMileageDlg {
public:
    // Keeps a reference, so the document must outlive the tool.
    StakeListTool(COndravaPcDoc& doc, QWidget* parent) : doc_(doc), parent_(parent) {}

    std::optional<std::vector<double>> Run(double interval) override {
        CRouteMileageDlg dialog(&doc_.m_project, parent_);
        dialog.m_dInterval = interval;
        // The interval has to be set before this call; cancelling yields nullopt, not an empty
        // list.
        if (dialog.DoModal() != IDOK) return std::nullopt;
        return dialog.Stakes();
    }

private:
    COndravaPcDoc& doc_;
    QWidget* parent_;
};

} // namespace

void InstallStakeListTool() {
    InstallPageTool<IRouteMileageDlg>([](COndravaPcDoc& doc, QWidget* parent) -> std::unique_ptr<IRouteMileageDlg> {
        return std::make_unique<StakeListTool>(doc, parent);
    });
}

} // namespace ondrava
