/*
 * Connects the slope page's tool interface to a modal dialog: the installed factory builds a tool
 * on a route, and Run copies the accepted input into a plain Result that outlives the dialog.
 */
#include "views/slope_auto_tool.h"

#include "document/ondrava_pc_doc.h"
#include "platform/message_sink.h"
#include "tools/ui/slope_auto_dlg.h"
#include "views/page_tools.h"

namespace ondrava {

namespace {

class SlopeAutoTool : public ISlopeAutoDlg {
public:
    SlopeAutoTool(const CRoute* route, QWidget* parent) : route_(route), parent_(parent) {}

    std::optional<Result> Run() override {
        CSlopeAutoDlg dialog(parent_);
        dialog.m_pRoute = route_;
        // Anything but OK returns nullopt, which differs from an accepted Result with no rows.
        if (dialog.DoModal() != IDOK) return std::nullopt;
        Result result;
        result.leftPlate = dialog.m_nLeftPlate;
        result.rightPlate = dialog.m_nRightPlate;
        result.changeForm = dialog.m_nTransition;
        for (const auto& row : dialog.TableRows()) result.rows.push_back({row[0], row[1], row[2]});
        return result;
    }

private:
    const CRoute* route_;
    QWidget* parent_;
};

} // namespace

void InstallSlopeAutoTool() {
    InstallPageTool<ISlopeAutoDlg>([](COndravaPcDoc& doc, QWidget* parent) -> std::unique_ptr<ISlopeAutoDlg> {
        // The route is looked up once, here; the tool keeps that pointer without owning it.
        return std::make_unique<SlopeAutoTool>(doc.m_project.GetCurrentRoute(), parent);
    });
}

} // namespace ondrava
