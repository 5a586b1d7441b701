/*
 * Maps three or four route points to the dialog's input values, then shows the dialog modally; the
 * caller learns only whether it closed with OK.
 */
#include "views/ovate_page_tool.h"

#include "document/command_ids.h"
#include "document/ondrava_pc_doc.h"
#include "platform/message_sink.h"
#include "tools/ui/ovate_dialog.h"

#include <cstddef>

namespace ondrava {
namespace {

class OvatePageTool : public IOvateDialog {
public:
    OvatePageTool(COndravaPcDoc& doc, QWidget* parent) : doc_(doc), parent_(parent) {}

    bool Run(const Input& input) override {
        COndravaPcDoc& doc = doc_;
        COvateDialog dialog([&doc] { doc.OnCmdMsg(kIdTransitionCurve); }, parent_);
        dialog.m_values = OvateCurveInputOfRows(input);
        return dialog.DoModal() == IDOK;
    }

private:
    // Held by reference, so the document must outlive the tool.
    COndravaPcDoc& doc_;
    QWidget* parent_;
};

} // namespace

OvateCurveInput OvateCurveInputOfRows(const IOvateDialog::Input& rows) {
    OvateCurveInput in;
    // Count 4 puts the end point at index 3; any other count is read as three points, end at index
    // 2, so fewer than three must not reach here.
    const std::size_t last = rows.count == 4 ? 3 : 2;
    in.start = {rows.x[0], rows.y[0]};
    in.jd1 = {rows.x[1], rows.y[1]};
    in.end = {rows.x[last], rows.y[last]};
    in.startRadius = rows.middle.startRadius;
    in.spiral1 = rows.middle.spiralIn;
    in.radius1 = rows.middle.radius;
    in.spiral2 = rows.middle.spiralOut;
    in.singleJd = rows.count != 4;
    // With three points, rows.third is not read, and endRadius and spiral3 keep the values
    // OvateCurveInput starts with.
    if (in.singleJd) {
        in.jd2 = in.jd1;
        in.radius2 = rows.middle.endRadius;
    } else {
        in.jd2 = {rows.x[2], rows.y[2]};
        in.radius2 = rows.third.radius;
        in.endRadius = rows.third.endRadius;
        in.spiral3 = rows.third.spiralOut;
    }
    return in;
}

std::unique_ptr<IOvateDialog> MakeOvatePageTool(COndravaPcDoc& doc, QWidget* parent) {
    return std::make_unique<OvatePageTool>(doc, parent);
}

} // namespace ondrava
