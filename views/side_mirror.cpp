// Mirroring one road side onto the other (commands 32814 "与左侧相同" and 32815 "与右侧相同"): the
// side shown (COndravaPcDoc::m_nSide) is replaced by copies of the other side's plates on the
// standard cross section, or of the other side's items on a tunnel contour template.
#include "views/ondrava_pc_view.h"

#include "document/ondrava_pc_doc.h"
#include "model/route.h"
#include "platform/message_sink.h"

#include <cmath>

namespace {

// The plates of the side: copies of the other side's plates, in their order. The copies carry no
// change points (the question said the side's widening and crossfall go); both lists are sorted
// again, since deleting plates renumbered the points of the plates after them.
void MirrorPlates(CRoute& route, int side) {
    const bool left = side == SS_LEFT;
    for (int i = route.GetRecordCount(RK_TRANSECTS) - 1; i >= 0; --i) {
        TRANSECT_PLATE plate;
        if (route.GetTransect(&plate, i) && (plate.Direction == SS_LEFT) == left)
            route.DeleteRecord(RK_TRANSECTS, i);
    }
    // Every plate left is the other side's and gets a copy.
    const int n = route.GetRecordCount(RK_TRANSECTS);
    route.ReserveRecords(RK_TRANSECTS, n);
    for (int i = 0; i < n; ++i) {
        TRANSECT_PLATE plate;
        if (!route.GetTransect(&plate, i) || (plate.Direction == SS_LEFT) == left) continue;
        plate.Direction = static_cast<std::int16_t>(side);
        plate.FirstWidePlusPoint = plate.LastWidePlusPoint = -1;
        plate.FirstSuperElePoint = plate.LastSuperElePoint = -1;
        route.AddRecord(RK_TRANSECTS, plate);
    }
    route.SortWidePlusPoints();
    route.SortSuperElePoints();
}

// The items of the side (left: negative radius) are replaced by copies of every other item, turned
// to the side: radius |r| with the side's sign, the height difference negated where it is given;
// horizontal distance and central angle as they are.
void MirrorTemplateItems(CRoute& route, int model, int side) {
    const double sign = side == SS_LEFT ? -1.0 : 1.0;
    for (int i = route.GetRecordCount(RK_MODEL_ITEMS, model) - 1; i >= 0; --i) {
        MODEL_ITEM item;
        if (route.GetModelItem(&item, i, model) && item.radius * sign > 0.0)
            route.DeleteRecord(RK_MODEL_ITEMS, i, model);
    }
    // Every item left is the other side's and gets a copy.
    const int n = route.GetRecordCount(RK_MODEL_ITEMS, model);
    route.ReserveRecords(RK_MODEL_ITEMS, n, model);
    for (int i = 0; i < n; ++i) {
        MODEL_ITEM item;
        if (!route.GetModelItem(&item, i, model)) continue;
        item.radius = std::fabs(item.radius) * sign;
        if (item.dy != ondrava::kNoValue) item.dy = -item.dy;
        route.AddRecord(RK_MODEL_ITEMS, item, model);
    }
}

} // namespace

// Makes the road side shown (m_nSide) the mirror image of the other side: plates on
// DK_TRANSECT, template items on the tunnel template pages. `sameAsLeft`: command 32814.
void COndravaPcView::OnSameAsOtherSide(bool sameAsLeft) {
    if (!TakesGridEdits()) return;
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    const int kind = doc->m_nDataKind;
    const bool plates = kind == DK_TRANSECT;
    if (!plates && !IsTunnelItemPage(kind)) return;
    const int side = doc->m_nSide;
    // "与左侧相同" fills the right side from the left one, "与右侧相同" the left from the right.
    if (sameAsLeft == (side == SS_LEFT)) return;
    if (plates && side != SS_LEFT && side != SS_RIGHT) return;
    const int model = doc->m_nCurrentRecord;
    if (!plates && route->GetContainer(RK_MODEL_ITEMS, model) == nullptr) return;

    CGridCtrl& grid = *m_pGridCtrl;
    bool shown = false;
    for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount() && !shown; ++row)
        shown = grid.GetItemData(row, 0) >= 0;
    if (shown) {
        const char* question = plates ? "此操作将删除路幅的加宽或超高数据，是否继续？" : "此操作将删除本侧原来的数据，是否继续？";
        if (ondrava::ShowUtf8Message(question, MB_YESNO | MB_ICONQUESTION) == IDNO) return;
    }

    BulkEdit bulk(*this, 1);
    bulk.RefillAtEnd();
    if (plates)
        MirrorPlates(*route, side);
    else
        MirrorTemplateItems(*route, model, side);
    doc->SetModifiedFlag(true);
}
