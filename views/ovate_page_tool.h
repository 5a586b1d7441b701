#pragma once
// The ordinary-curve decomposition of the JD page (32906) on the survey tools' dialog: the selected
// rows' values go into the dialog, whose rows come back on the clipboard for the page's paste. The
// program installs MakeOvatePageTool behind IOvateDialog (views/page_tools.h).

#include "tools/ovate_curve.h"
#include "views/page_tools.h"

#include <memory>

namespace ondrava {

// The dialog's values from three or four consecutive points: the first point and the last are on
// the tangents, the second is JD1 with the first spiral, arc 1 and the middle spiral. With four
// points the third is JD2 with arc 2 and the last spiral (double-JD mode); with three, JD2 is JD1 and
// arc 2's radius is the end radius of the middle point's spiral out.
OvateCurveInput OvateCurveInputOfRows(const IOvateDialog::Input& rows);

// The dialog for the page tool; its "..." buttons show the document's transition-curve tool.
std::unique_ptr<IOvateDialog> MakeOvatePageTool(COndravaPcDoc& doc, QWidget* parent);

} // namespace ondrava
