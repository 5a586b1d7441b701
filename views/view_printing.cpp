// The data grid view's printing: print with the print dialog, print at once, and print preview, on
// the program's printer, through the grid control's own printing (platform/ui/grid_print.h).

#include "views/ondrava_pc_view.h"

#include "platform/docview/modal_dialog.h"
#include "platform/ui/grid_print.h"
#include "platform/ui/shared_printer.h"
#include "platform/ui/wait_cursor.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

// The program's printer, across the paper on the curve table and upright on every other page.
QPrinter& COndravaPcView::OnPreparePrinting() {
    QPrinter& printer = ondrava::SharedPrinter();
    // The curve table is wide: it goes across the paper.
    printer.setPageOrientation(DataKind() == DK_CURVE_TABLE ? QPageLayout::Landscape : QPageLayout::Portrait);
    return printer;
}

// The grid's pages on `printer` (platform/ui/grid_print.h); false when printing could not start.
bool COndravaPcView::PrintGridPages(QPrinter& printer) {
    ondrava::WaitCursor wait;
    return PrintGrid(*m_pGridCtrl, printer);
}

// Print after the print dialog (nothing on its Cancel), print at once, print preview.
void COndravaPcView::OnFilePrint() {
    QPrinter& printer = OnPreparePrinting();
    QPrintDialog dialog(&printer, this);
    if (ondrava::RunModalDialog(dialog) != QDialog::Accepted) return;
    PrintGridPages(printer);
}

void COndravaPcView::OnFilePrintDirect() {
    PrintGridPages(OnPreparePrinting());
}

void COndravaPcView::OnFilePrintPreview() {
    QPrinter& printer = OnPreparePrinting();
    QPrintPreviewDialog dialog(&printer, this);
    // The preview draws its pages, and prints from its own print button, through the same printing.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { PrintGridPages(*target); });
    if (const QWidget* frame = window()) dialog.resize(frame->size() * 4 / 5);
    ondrava::RunModalDialog(dialog);
}
