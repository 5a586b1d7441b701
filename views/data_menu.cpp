// The grid view's context menu, the "数据输入" menu: which commands a page offers and which of them the
// selection allows.
#include "views/ondrava_pc_view.h"

#include "document/ondrava_pc_doc.h"
#include "platform/ui/clipboard.h"

#include <QAction>
#include <QMenu>

// ---- Context menu ----

std::vector<DataMenuEntry> COndravaPcView::PrepareDataMenu(const DataMenuContext& c) {
    const int kind = c.dataKind;
    const bool tunnelOrTransect = kind == DK_TRANSECT || IsTunnelItemPage(kind);
    // Row 0 is the heading, so with 6 rows the last is row 5. Moving up is then offered for rows 2
    // to 4 and moving down only above row 4, which keeps the last row in its place.
    const int lastRow = c.rowCount - 1;
    // Starts with every command of every page and filters afterwards. The key names after the tab
    // are display text; keyPressEvent is what runs those commands from the keyboard.
    std::vector<DataMenuEntry> menu = {
        {ondrava::kIdInsertRow, "插入一行(&I)", c.canEditSingleRow},
        {ondrava::kIdDeleteRow, "删除一行(&R)", c.canEditSelection},
        {ondrava::kIdMoveUp, "上移一行(&U)",
         c.canEditSingleRow && !IsPlateChangePage(kind) && c.focusRow >= 2 && c.focusRow != lastRow},
        {ondrava::kIdMoveDown, "下移一行(&W)",
         c.canEditSingleRow && !IsPlateChangePage(kind) && c.focusRow < c.rowCount - 2},
        {0, {}, true},
        {ondrava::kIdClear, "清除(&D)", !c.focusCellEmpty},
        {ondrava::kIdEditCut, "剪切(&T)\tCtrl+X", c.hasSelection},
        {ondrava::kIdEditCopy, "复制(&C)\tCtrl+C", c.hasSelection},
        {ondrava::kIdEditPaste, "粘贴(&P)\tCtrl+V", c.clipboardHasText},
        {0, {}, true},
        {ondrava::kIdSameAsLeft, "与左侧相同(&L)", c.side != 1},
        {ondrava::kIdSameAsRight, "与右侧相同(&G)", c.side == 1},
        {0, {}, true},
        {ondrava::kIdCurveSplit, "普通曲线分解(&O)", true},
        {ondrava::kIdSwitchbackSplit, "回头曲线分解(&E)", true},
        {ondrava::kIdInsertElements, "插入线元(&N)", true},
        {ondrava::kIdTransitionCurve, "缓和曲线推算(&X)", true},
        {ondrava::kIdCheckSectionEnd, "检查断面终点", true},
        {ondrava::kIdCadImport, "CAD导入(&M)", true},
        {ondrava::kIdStakeList, "生成桩号列表(&Z)", true},
        {ondrava::kIdAutoSuperelevation, "自动超高数据(&T)", true},
    };
    // Decides by page alone. A command foreign to the page is left out, while one that merely
    // doesn't suit the current selection stays and shows disabled.
    auto removed = [&](int id) {
        switch (id) {
        case ondrava::kIdSameAsLeft:
        case ondrava::kIdSameAsRight:
            return !tunnelOrTransect;
        case ondrava::kIdCurveSplit:
        case ondrava::kIdSwitchbackSplit:
        case ondrava::kIdInsertElements:
            return kind != DK_JD_LINE;
        case ondrava::kIdTransitionCurve:
            return kind != DK_ELEMENT_LINE;
        case ondrava::kIdCheckSectionEnd:
            return true;
        case ondrava::kIdCadImport:
            return kind != DK_JD_LINE && kind != DK_ELEMENT_LINE && !IsTunnelItemPage(kind);
        case ondrava::kIdStakeList:
            return kind != DK_FORWARD;
        case ondrava::kIdAutoSuperelevation:
            return kind != DK_PLATE_SLOPE;
        default:
            return false;
        }
    };
    // Example: where both same-as commands go, their two separators meet and the second is
    // skipped; if no later command remains either, the first ends up last and is popped below.
    std::vector<DataMenuEntry> kept;
    for (const DataMenuEntry& entry : menu) {
        if (entry.id != 0 && removed(entry.id)) continue;
        // No separator at the start, none twice.
        if (entry.id == 0 && (kept.empty() || kept.back().id == 0)) continue;
        kept.push_back(entry);
    }
    if (!kept.empty() && kept.back().id == 0) kept.pop_back();
    return kept;
}

// Gathers the grid, document and clipboard state into plain values, so that PrepareDataMenu can
// decide without touching any of them.
DataMenuContext COndravaPcView::CurrentMenuContext() const {
    const CGridCtrl& grid = *m_pGridCtrl;
    COndravaPcDoc* doc = GetDocument();
    DataMenuContext c;
    c.dataKind = DataKind();
    c.side = doc != nullptr ? doc->m_nSide : 1;
    const CCellID focus = grid.GetFocusCell();
    c.focusValid = grid.IsValid(focus);
    // The validity test comes first so that no text is asked of an invalid cell. Such a cell
    // counts as empty, which disables the clear command.
    c.focusCellEmpty = !c.focusValid || grid.GetItemText(focus.row, focus.col).isEmpty();
    c.focusRow = focus.row;
    c.rowCount = grid.GetRowCount();
    c.canEditSelection = CanEditSelection(false) != 0;
    c.canEditSingleRow = CanEditSelection(true) != 0;
    c.hasSelection = grid.GetSelectedCellRange().IsValid();
    c.clipboardHasText = ondrava::ClipboardHasText();
    return c;
}

void COndravaPcView::OnRightClick(int row, int col, const QPoint& globalPos) {
    COndravaPcDoc* doc = GetDocument();
    // No menu opens for kinds up to and including DK_RESULTS or for a document that isn't
    // editable.
    if (doc == nullptr || doc->m_nDataKind <= DK_RESULTS || doc->m_bEditable == 0) return;
    // The commands work on the focus and the selection, not on the clicked cell, so a valid focus
    // is required and the click's row and column go unused.
    if (!m_pGridCtrl->IsValid(m_pGridCtrl->GetFocusCell())) return;
    (void)row;
    (void)col;
    auto* menu = new QMenu(this);
    // popup returns at once, so the menu has to outlive this function; it deletes itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const DataMenuEntry& entry : PrepareDataMenu(CurrentMenuContext())) {
        if (entry.id == 0) {
            menu->addSeparator();
            continue;
        }
        // A command is offered only where its handler says it may run as well.
        CCmdUI ui(entry.id);
        const bool handled = OnUpdateCmdUI(ui);
        QAction* action = menu->addAction(entry.text);
        // Both sides must agree: a handler can disable an entry the table allows but can't enable
        // one it forbids. Without a handler the table alone decides.
        action->setEnabled(entry.enabled && (!handled || ui.Enabled()));
        // The view's own commands first, then the document's (the transition-curve tool).
        connect(action, &QAction::triggered, this, [this, id = entry.id] {
            // The id is captured by value because the entries are gone by the time the user picks
            // one. The document is tried only when the view doesn't take the command, and is
            // fetched again at that moment.
            if (OnCmdMsg(id)) return;
            if (COndravaPcDoc* document = GetDocument()) document->OnCmdMsg(id);
        });
    }
    menu->popup(globalPos);
}
