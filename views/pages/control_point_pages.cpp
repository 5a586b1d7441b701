// The point pages: the route project's control points (DK_CONTROL_POINTS) and the known points of the
// levelling and control networks (DK_LEVEL_KNOWN_POINTS, DK_NET_KNOWN_POINTS), which need no route.
#include "views/pages/control_point_pages.h"

#include "views/ondrava_pc_view.h"
#include "views/pages/page_registry.h"
#include "views/pages/cell_hint_table.h"

#include "document/ondrava_pc_doc.h"
#include "model/route.h"
#include "views/grid_text.h"

#include <cstring>

using namespace ondrava;

namespace {

constexpr unsigned kTextFlags = ondrava::kCellTextFlags;
// Names and remarks are aligned left, coordinates and heights right.
constexpr unsigned kLeftAligned = DT_LEFT | kTextFlags;
constexpr unsigned kRightAligned = DT_RIGHT | kTextFlags;

} // namespace

// ---- Points: control points, levelling and control-network known points ----

void ondrava::ControlPointPages::FillPointPage() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    const int page = doc->m_nDataKind;
    const bool networkPage = page == DK_LEVEL_KNOWN_POINTS || page == DK_NET_KNOWN_POINTS;
    // The known points belong to the networks, which need no route.
    if (!networkPage && CurrentRoute() == nullptr) return;
    if (!SetGridSize(1, 6)) return;
    CGridCtrl& grid = *Grid();
    grid.SetFixedColumnCount(1);
    LayHeader(grid, {{QStringLiteral("点名"), 120},
                     {QStringLiteral("坐标X(m)"), 100},
                     {QStringLiteral("坐标Y(m)"), 100},
                     {QStringLiteral("高程(m)"), 80},
                     {QStringLiteral("备注"), 120}});

    // Both networks are read through their common base, so one loop serves all three pages. A null
    // file stands for the control point set, and the tests below choose the source by it.
    const CPointFile* file = page == DK_LEVEL_KNOWN_POINTS ? static_cast<const CPointFile*>(&doc->m_levelNet)
                             : page == DK_NET_KNOWN_POINTS ? static_cast<const CPointFile*>(&doc->m_planeNet)
                                                           : nullptr;
    const int count = file != nullptr ? file->GetRecordCount() : doc->m_controlPointSet.GetPointCount();
    for (int i = 0; i < count; ++i) {
        COORDINATE point{};
        if (file != nullptr) {
            if (!file->GetRecord(&point, i)) continue; // an empty slot
        } else {
            const COORDINATE* stored = doc->m_controlPointSet.GetPoint(i);
            if (stored == nullptr) continue;
            point = *stored;
        }
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        // The row keeps the index in the source, not its own number, because skipped slots make
        // the two differ: with slot 1 empty, slot 2 is shown on row 2. WritePointRow needs this
        // index to reach the right record.
        grid.SetItemData(row, 0, i);
        const double x = point.X;
        const double y = point.Y;
        const double z = point.Z;
        SetCellText(grid, row, 1, AnsiFieldToQString(point.Name), kLeftAligned);
        SetCellText(grid, row, 2, FormatQ("%8.4f", x), kRightAligned);
        SetCellText(grid, row, 3, FormatQ("%8.4f", y), kRightAligned);
        SetCellText(grid, row, 4, FormatQ("%8.4f", z), kRightAligned);
        SetCellText(grid, row, 5, AnsiFieldToQString(point.Text), kLeftAligned);
    }
    // The networks hold a fixed number of known-point slots: a new row while one is free.
    if (doc->m_bEditable && (file == nullptr || file->GetRecordCount() < KnownPointSlots(page))) InsertGridRow(-1);
}

// Copies the stored record, overwrites the fields that have a column, and stores it whole, so
// fields the page does not show keep their values. The page comes from the document, and the route
// is not used.
void ondrava::ControlPointPages::WritePointRow(CRoute*, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    CGridCtrl& grid = *Grid();
    const int page = doc->m_nDataKind;
    CPointFile* file = page == DK_LEVEL_KNOWN_POINTS ? static_cast<CPointFile*>(&doc->m_levelNet)
                       : page == DK_NET_KNOWN_POINTS ? static_cast<CPointFile*>(&doc->m_planeNet)
                                                     : nullptr;
    COORDINATE point{};
    COORDINATE* stored = nullptr;
    if (file != nullptr) {
        // Nothing has been changed yet at this point, so an index without a record leaves both the
        // cells and the data alone.
        if (file->GetRecord(&point, index) != 1) return;
    } else {
        stored = doc->m_controlPointSet.GetPoint(index);
        if (stored == nullptr) return;
        std::memcpy(&point, stored, sizeof point);
    }
    point.X = CellNumber(grid, row, 2);
    point.Y = CellNumber(grid, row, 3);
    point.Z = CellNumber(grid, row, 4);
    grid.SetItemText(row, 5, StoreCellText(grid, row, 5, point.Text, sizeof point.Text, 12));
    // The name is held back from its cell until the record is stored, since the control network
    // may refuse it.
    QString name = StoreCellText(grid, row, 1, point.Name, sizeof point.Name, 12);
    if (page == DK_LEVEL_KNOWN_POINTS) {
        file->SetRecord(point, index);
    } else if (page == DK_NET_KNOWN_POINTS) {
        // Refuses a name another known point has, and says so.
        doc->m_planeNet.SetKnownPoint(point, index);
    } else {
        // The pointer leads into the control point set itself, so this copy is the store; no
        // further call is needed.
        std::memcpy(stored, &point, sizeof point);
    }
    if (file != nullptr) {
        COORDINATE back{};
        // Reads the name back from the network: after a refused duplicate the cell returns to the
        // name still stored instead of showing one that was not taken.
        if (file->GetRecord(&back, index) == 1) name = AnsiFieldToQString(back.Name);
    }
    grid.SetItemText(row, 1, name);
}

// ---- Hints of the cells ----

namespace {

// Only the control points have hints; for the two known-point pages the lookup finds no row and
// gives an empty text. The rows start at 1, which keeps the header without a hint.
const ondrava::CellHintRow kCellHints[] = {
    {DK_CONTROL_POINTS, 1, 1, 1, "1~12个字符"},
    {DK_CONTROL_POINTS, 2, 2, 1, "输入控制点的X坐标值"},
    {DK_CONTROL_POINTS, 3, 3, 1, "输入控制点的Y坐标值"},
    {DK_CONTROL_POINTS, 4, 4, 1, "输入控制点高程值"},
    {DK_CONTROL_POINTS, 5, 5, 1, "1~12个字符"},
};

} // namespace

// The hints depend on page and column alone, so the type text is ignored.
QString ondrava::ControlPointPages::CellHint(int kind, int row, int col, const QString&) {
    return HintFromTable(kCellHints, kind, row, col);
}

// ---- The page's calls ----

void ondrava::ControlPointPages::Fill(int) {
    // The kind is not passed on: FillPointPage takes the page from the document's m_nDataKind,
    // which must already name the page to be shown.
    FillPointPage();
}

// Asks for a redraw even when WritePointRow found no record and stored nothing.
ondrava::RowWritten ondrava::ControlPointPages::WriteRow(int, CRoute* route, int row, int index) {
    WritePointRow(route, row, index);
    return RowWritten::kRedraw;
}
