#pragma once
// The switchback decomposition of the JD page (32915) on the survey tools' dialog: the three selected
// rows (before, at and after the switchback point) fill the dialog, whose two rows come back on the
// clipboard for the page's paste. The program installs MakeRoundCalcTool behind IRoundCalcDlg
// (views/page_tools.h).

#include "views/page_tools.h"

#include <memory>

class CRoundCalcDlg;

namespace ondrava {

// Fills the dialog's members from the rows: start name and point from the first, the switchback
// point's name, point, spirals and radius from the second, end name and point from the third.
void FillRoundCalcDialog(CRoundCalcDlg& dialog, const std::array<JdRowValues, 3>& points);

std::unique_ptr<IRoundCalcDlg> MakeRoundCalcTool(COndravaPcDoc& doc, QWidget* parent);

} // namespace ondrava
