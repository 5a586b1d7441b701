#include "views/ovate_page_tool.h"

#include "document/command_ids.h"
#include "document/ondrava_pc_doc.h"
#include "model/alignment.h"
#include "model/geometry.h"
#include "platform/message_sink.h"
#include "tools/ui/ovate_dialog.h"

#include <cmath>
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
    COndravaPcDoc& doc_;
    QWidget* parent_;
};

} // namespace

OvateCurveInput OvateCurveInputOfRows(const IOvateDialog::Input& rows) {
    OvateCurveInput in;
    const std::size_t last = rows.count == 4 ? 3 : 2;
    // A negative edge radius on the page holds minus the spiral's A, as the route reads it: the tool
    // is given the radius that stands for (and a missing spiral length taken from A).
    JdCurveValues middle = rows.middle;
    middle.spiralIn = std::fabs(middle.spiralIn);
    NormalizeSpiral(middle.spiralIn, middle.startRadius, middle.radius, middle.spiralIn < kLengthTolerance);
    JdCurveValues third = rows.third;
    third.spiralOut = std::fabs(third.spiralOut);
    NormalizeSpiral(third.spiralOut, third.endRadius, third.radius, third.spiralOut < kLengthTolerance);
    in.start = {rows.x[0], rows.y[0]};
    in.jd1 = {rows.x[1], rows.y[1]};
    in.end = {rows.x[last], rows.y[last]};
    in.startRadius = middle.startRadius;
    in.spiral1 = middle.spiralIn;
    in.radius1 = middle.radius;
    in.spiral2 = middle.spiralOut;
    in.singleJd = rows.count != 4;
    if (in.singleJd) {
        in.jd2 = in.jd1;
        in.radius2 = middle.endRadius;
    } else {
        in.jd2 = {rows.x[2], rows.y[2]};
        in.radius2 = third.radius;
        in.endRadius = third.endRadius;
        in.spiral3 = third.spiralOut;
    }
    return in;
}

std::unique_ptr<IOvateDialog> MakeOvatePageTool(COndravaPcDoc& doc, QWidget* parent) {
    return std::make_unique<OvatePageTool>(doc, parent);
}

} // namespace ondrava
