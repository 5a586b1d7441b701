// The page tools of the grid view: curve and switchback decomposition and element insertion on the
// intersection points, automatic superelevation on the slope changes, the stake list of the forward
// computation. Each runs its tool dialog (views/page_tools.h) and hands the result to the page: as
// rows pasted or typed into the grid, so that the page's own writers store them, or as records.
#include "views/page_tools.h"

#include "document/ondrava_pc_doc.h"
#include "model/alignment.h"
#include "model/route.h"
#include "platform/message_sink.h"
#include "platform/text_codec.h"
#include "platform/ui/clipboard.h"
#include "views/grid_clipboard.h"
#include "views/grid_text.h"
#include "views/ondrava_pc_view.h"

#include <cmath>
#include <string>

namespace ondrava {

bool PageToolInstalled(int command) {
    switch (command) {
    case kIdCurveSplit:
        return static_cast<bool>(PageToolFactorySlot<IOvateDialog>());
    case kIdSwitchbackSplit:
        return static_cast<bool>(PageToolFactorySlot<IRoundCalcDlg>());
    case kIdInsertElements:
        return static_cast<bool>(PageToolFactorySlot<IPlaneDlg>());
    case kIdAutoSuperelevation:
        return static_cast<bool>(PageToolFactorySlot<ISlopeAutoDlg>());
    case kIdStakeList:
        return static_cast<bool>(PageToolFactorySlot<IRouteMileageDlg>());
    default:
        return false;
    }
}

} // namespace ondrava

using namespace ondrava;

namespace {

JdCurveValues CurveOfRow(const CGridCtrl& grid, int row) {
    return {CellNumber(grid, row, 4), CellNumber(grid, row, 5), CellNumber(grid, row, 6),
            CellNumber(grid, row, 7), CellNumber(grid, row, 8)};
}

JdRowValues JdOfRow(const CGridCtrl& grid, int row) {
    return {grid.GetItemText(row, 1), CellNumber(grid, row, 2), CellNumber(grid, row, 3),
            CurveOfRow(grid, row)};
}

} // namespace

// ---- Intersection points: the selection, the dialog's rows ----

// The number of selected rows when every one shows a record (the first in *first), else 0.
int COndravaPcView::SelectedRecordRows(int* first) const {
    const CCellRange range = m_pGridCtrl->GetSelectedCellRange();
    if (!range.IsValid()) return 0;
    for (int row = range.minRow; row <= range.maxRow; ++row)
        if (!ShowsRecord(row)) return 0;
    *first = range.minRow;
    return range.maxRow - range.minRow + 1;
}

// The clipboard's rows of a decomposition pasted from (middle, column) in one bulk edit, after a
// point inserted after the middle one (named `insertedName` when it is given); nothing unless the
// clipboard holds rows for every point that would take them.
void COndravaPcView::PasteToolRows(int middle, bool insertAfter, const QString& insertedName, int column) {
    const std::optional<QString> text = GetClipboardText();
    if (!text) return;
    const std::vector<QStringList> lines = ClipboardRows(*text);
    // The inserted point takes the second row: without it the point would stay where it was made.
    if (lines.size() < (insertAfter ? 2u : 1u)) return;
    CGridCtrl& grid = *m_pGridCtrl;
    BulkEdit bulk(*this);
    if (insertAfter) {
        const int row = AddPageRecord(middle + 1);
        if (row < 0) return;
        bulk.Changed();
        if (!insertedName.isEmpty()) grid.SetItemTextValidated(row, 1, insertedName);
    }
    const CCellRange pasted = PasteRows(lines, middle, column);
    if (pasted.IsValid()) {
        grid.SetSelectedRange(pasted);
        grid.SetFocusCell(pasted.minRow, pasted.minCol);
    }
}

// ---- Curve decomposition ----

// Each runs its tool dialog (views/page_tools.h) and does nothing without one. Curve
// decomposition (32906): three or four selected intersection points; with three, a point named
// after the middle one plus "_1" is inserted after it; the dialog's rows are pasted at the middle
// point. Switchback decomposition (32915): three points, a point inserted after the middle one,
// the rows pasted there. Insert elements (32948): the points the dialog gives for the selected
// point's curve start go in after it. Automatic superelevation (32993): the dialog's stations
// typed into the slope-change page. Stake list (32975): the dialog's chainages appended to the
// forward computation's list (after the question, in place of what it held).
void COndravaPcView::OnCurveSplit() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr || CurrentRoute() == nullptr || !RowCommandEnabled(CommandState(kIdCurveSplit)))
        return;
    const CGridCtrl& grid = *m_pGridCtrl;
    int first = -1;
    const int count = SelectedRecordRows(&first);
    if (count != 3 && count != 4) {
        ShowUtf8Message("请选择三个交点或四个交点。");
        return;
    }
    IOvateDialog::Input input;
    input.count = count;
    for (int k = 0; k < count; ++k) {
        input.x[static_cast<std::size_t>(k)] = CellNumber(grid, first + k, 2);
        input.y[static_cast<std::size_t>(k)] = CellNumber(grid, first + k, 3);
    }
    input.middle = CurveOfRow(grid, first + 1);
    if (count == 4) input.third = CurveOfRow(grid, first + 2);
    const std::unique_ptr<IOvateDialog> dialog = MakePageTool<IOvateDialog>(*doc, this);
    if (dialog == nullptr || !dialog->Run(input)) return;
    // Three points: the middle one becomes two, the second named after it.
    const int middle = first + 1;
    PasteToolRows(middle, count == 3, grid.GetItemText(middle, 1) + QStringLiteral("_1"),
                  IOvateDialog::kFirstColumn);
}

// ---- Switchback decomposition ----

void COndravaPcView::OnSwitchbackSplit() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr || CurrentRoute() == nullptr || !RowCommandEnabled(CommandState(kIdSwitchbackSplit)))
        return;
    const CGridCtrl& grid = *m_pGridCtrl;
    int first = -1;
    if (SelectedRecordRows(&first) != 3) {
        ShowUtf8Message("请选择三个交点。");
        return;
    }
    const std::array<JdRowValues, 3> points = {JdOfRow(grid, first), JdOfRow(grid, first + 1),
                                               JdOfRow(grid, first + 2)};
    const std::unique_ptr<IRoundCalcDlg> dialog = MakePageTool<IRoundCalcDlg>(*doc, this);
    if (dialog == nullptr || !dialog->Run(points)) return;
    PasteToolRows(first + 1, true, QString(), IRoundCalcDlg::kFirstColumn);
}

// ---- Insert elements ----

void COndravaPcView::OnInsertElements() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (doc == nullptr || route == nullptr || !RowCommandEnabled(CommandState(kIdInsertElements))) return;
    CGridCtrl& grid = *m_pGridCtrl;
    const CCellRange range = grid.GetSelectedCellRange();
    if (range.IsValid() && range.minRow != range.maxRow) {
        ShowUtf8Message("请不要选中多于一行。");
        return;
    }
    const int row = range.IsValid() ? range.minRow : grid.GetFocusCell().row;
    if (!ShowsRecord(row)) return;
    const int index = static_cast<int>(grid.GetItemData(row, 0));

    // The tool starts at the point's curve start.
    const double tolerance = Tolerance();
    JD_CURVE curve{};
    JD_POINT jd{};
    if (route->ComputeJdCurve(tolerance, &curve, index) == -3 || !route->GetJd(&jd, index, true)) return;
    IPlaneDlg::Input input;
    input.chainage = jd.Mile - curve.T1;
    COORDINATE start{};
    if (route->ComputeCoordinate(&start, 0.0, 90.0, input.chainage, tolerance) < 0) return;
    input.azimuth = start.Z;
    input.x = start.X;
    input.y = start.Y;
    input.route = route;
    for (int i = 0, n = route->GetRecordCount(RK_BREAK_PILES); i < n; ++i) {
        BREAK_CHAIN chain{};
        if (route->GetBreakChain(&chain, i)) input.breakChains.push_back(chain);
    }
    const std::unique_ptr<IPlaneDlg> dialog = MakePageTool<IPlaneDlg>(*doc, this);
    if (dialog == nullptr) return;
    const std::optional<std::vector<JD_POINT>> points = dialog->Run(input);
    if (!points || points->empty()) return;

    BulkEdit bulk(*this);
    bulk.Changed();
    auto show = [&](int r, int col, double value) {
        if (std::fabs(value) > 0.001) SetCellText(grid, r, col, FormatQ("%7.3f", value));
    };
    bool stored = true;
    auto insert = [&] {
        bool changed = false;
        for (std::size_t k = 0; k < points->size(); ++k) {
            // Before the row after the point: the rows below keep their records.
            const int added = AddPageRecord(row + 1 + static_cast<int>(k));
            if (added < 0) break;
            changed = true;
            JD_POINT point = (*points)[k];
            // The point is named by its ordinal, which its row shows.
            const std::string name = std::to_string(k + 1);
            CopyName(point.Name, sizeof point.Name, name);
            if (route->SetJd(point, static_cast<int>(grid.GetItemData(added, 0)), route->Version()) != 1) {
                stored = false;
                break;
            }
            SetCellText(grid, added, 1, QString::fromStdString(name));
            SetCellText(grid, added, 2, FormatQ("%7.4f", point.N));
            SetCellText(grid, added, 3, FormatQ("%7.4f", point.E));
            show(added, 4, point.SpiralInLength);
            show(added, 5, point.Radius);
            show(added, 6, point.SpiralOutLength);
            show(added, 7, point.SpiralInStartRadius);
            show(added, 8, point.SpiralOutEndRadius);
        }
        return changed;
    };
    const int chained = route->ChangeJds(insert, tolerance, doc->m_dStartChainage, 0);
    if (!stored)
        ShowUtf8Message("交点不能保存.", MB_OK);
    else if (chained != 1)
        ShowUtf8Message("不能由交点计算线元.", MB_OK);
}

// ---- Automatic superelevation ----

void COndravaPcView::OnAutoSuperelevation() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (doc == nullptr || route == nullptr || !RowCommandEnabled(CommandState(kIdAutoSuperelevation))) return;
    if (route->GetRecordCount(RK_TRANSECTS) <= 0) {
        ShowUtf8Message("请先设置标准横断面.");
        return;
    }
    const std::unique_ptr<ISlopeAutoDlg> dialog = MakePageTool<ISlopeAutoDlg>(*doc, this);
    if (dialog == nullptr) return;
    const std::optional<ISlopeAutoDlg::Result> result = dialog->Run();
    if (!result || result->rows.empty()) return;

    // The page shows the left plates from the outermost in from column 3, then the right ones
    // outward. A plate the route does not have takes no value: its column is another plate's.
    const int left = route->GetSideTransectCount(SS_LEFT);
    const int right = route->GetRecordCount(RK_TRANSECTS) - left;
    const int leftCol =
        result->leftPlate >= 0 && result->leftPlate < left ? left - result->leftPlate + 2 : -1;
    const int rightCol =
        result->rightPlate >= 0 && result->rightPlate < right ? left + result->rightPlate + 3 : -1;
    const QString form = OptionAt(m_listSlopeTransitions, result->changeForm);
    CGridCtrl& grid = *m_pGridCtrl;
    {
        BulkEdit bulk(*this);
        // Each row is typed into the blank row, which makes its row and the writer its points.
        for (const ISlopeAutoDlg::Row& values : result->rows) {
            const int row = grid.GetRowCount() - 1;
            if (row < grid.GetFixedRowCount() || grid.GetItemData(row, 0) >= 0 ||
                values.chainage.trimmed().isEmpty())
                continue;
            grid.SetItemTextValidated(row, 1, values.chainage);
            grid.SetItemTextValidated(row, 2, form);
            if (leftCol >= 0) grid.SetItemTextValidated(row, leftCol, values.leftCrossfall);
            if (rightCol >= 0) grid.SetItemTextValidated(row, rightCol, values.rightCrossfall);
        }
    }
    // The page, sorted and refilled, is drawn at the first row of the new stations.
    const std::string firstText = QStringToAnsi(result->rows.front().chainage);
    const std::optional<double> typed = route->ReadStation(firstText);
    const double firstChainage = typed ? *typed : route->ParseChainage(firstText);
    for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row) {
        if (IsRowEmpty(row)) continue;
        const double chainage = CellChainage(*route, grid, row, 1);
        if (chainage < firstChainage - 0.0005) continue;
        doc->m_dSectionStation = chainage;
        doc->RequestGraphRedraw(DK_PLATE_SLOPE);
        grid.SetSelectedRange(row, grid.GetFixedColumnCount(), row, grid.GetColumnCount() - 1);
        grid.EnsureVisible(row, 1);
        break;
    }
}

// ---- Stake list ----

void COndravaPcView::OnStakeList() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr || CurrentRoute() == nullptr || !RowCommandEnabled(CommandState(kIdStakeList))) return;
    const std::unique_ptr<IRouteMileageDlg> dialog = MakePageTool<IRouteMileageDlg>(*doc, this);
    if (dialog == nullptr) return;
    const std::optional<std::vector<double>> stakes = dialog->Run(IRouteMileageDlg::kDefaultInterval);
    if (!stakes) return;
    std::vector<double>& list = doc->m_forwardInputs;
    if (!list.empty() && ShowUtf8Message("是否删除原有的桩号列表？", MB_YESNO | MB_ICONQUESTION) == IDYES)
        list.clear();
    // Both hold (chainage, offset) pairs; a stray last value makes no pair.
    list.insert(list.end(), stakes->begin(), stakes->begin() + static_cast<std::ptrdiff_t>(stakes->size() / 2 * 2));
    OnUpdate(nullptr, 0);
}
