/*
 * Runs the round-curve calculation dialog on three neighbouring points of the alignment. Run
 * creates the dialog, copies the points in before showing it, and reports only whether it was
 * confirmed; the values in the dialog are not handed back.
 */
#include "views/round_calc_tool.h"

#include "document/ondrava_pc_doc.h"
#include "platform/message_sink.h"
#include "tools/ui/round_calc_dlg.h"

namespace ondrava {
namespace {

class RoundCalcTool : public IRoundCalcDlg {
public:
    explicit RoundCalcTool(QWidget* parent) : parent_(parent) {}

    bool Run(const std::array<JdRowValues, 3>& points) override {
        CRoundCalcDlg dialog(parent_);
        FillRoundCalcDialog(dialog, points);
        return dialog.DoModal() == IDOK;
    }

private:
    QWidget* parent_;
};

} // namespace

// The order is fixed: start, intersection, end. Curve values are taken from the middle point
// alone, and those of the outer two are ignored.
void FillRoundCalcDialog(CRoundCalcDlg& dialog, const std::array<JdRowValues, 3>& points) {
    dialog.m_strStartName = points[0].name;
    dialog.m_dStartX = points[0].x;
    dialog.m_dStartY = points[0].y;
    dialog.m_strJdName = points[1].name;
    dialog.m_dJdX = points[1].x;
    dialog.m_dJdY = points[1].y;
    dialog.m_dSpiralIn = points[1].curve.spiralIn;
    dialog.m_dRadius = points[1].curve.radius;
    dialog.m_dSpiralOut = points[1].curve.spiralOut;
    dialog.m_strEndName = points[2].name;
    dialog.m_dEndX = points[2].x;
    dialog.m_dEndY = points[2].y;
}

std::unique_ptr<IRoundCalcDlg> MakeRoundCalcTool(COndravaPcDoc&, QWidget* parent) {
    return std::make_unique<RoundCalcTool>(parent);
}

} // namespace ondrava
