#pragma once
// The export dialog of the drawing view: sends the drawing shown into a running CAD program, in its
// open drawing or a new one, or writes it to a DXF file. It reads the generator's shown lists and list
// set when an export starts, on this thread; the progress bar is repainted directly and the event loop
// never runs during an export, so the generator cannot swap a list in meanwhile.
//
// Each export closes the dialog when done, whatever its result; cancelling the file choice or declining
// to replace a file leaves it open.

#include "platform/docview/modal_dialog.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace ondrava {
class CGraphGenerator;
}

class CGraphCadDlg : public CModalDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 357;
    static constexpr int kPromptId = 1019;
    static constexpr int kProgressId = 1020;
    static constexpr int kCurrentDrawingButtonId = 1024;
    static constexpr int kNewDrawingButtonId = 1002;
    static constexpr int kDxfButtonId = 1055;
    // Control ids are also the controls' object names.

    // The generator must outlive the dialog; null exports nothing.
    explicit CGraphCadDlg(ondrava::CGraphGenerator* generator, QWidget* parent = nullptr);
    ~CGraphCadDlg() override;

    // DoModal answers IDOK after an export, else IDCANCEL.

    QLabel* Prompt() const { return prompt_; }
    QProgressBar* ProgressBar() const { return progress_; }
    QPushButton* CurrentDrawingButton() const { return current_; }
    QPushButton* NewDrawingButton() const { return newDrawing_; }
    QPushButton* DxfButton() const { return dxf_; }

    // Sends the drawing shown to the CAD program: into a new drawing, or into the open one (a new one
    // when none is open). "导出CAD成功。" after an export that went through.
    void ExportToAcad(bool newDrawing);
    // Asks for the DXF file and writes the drawing shown to it; after success offers to open it.
    // False when the user cancelled before anything was written.
    bool ExportToDxf();
    // Sets the progress bar and repaints it at once.
    void OnProgress(int percent);

public slots:
    void OnCurrentDrawing();
    void OnNewDrawing();
    void OnExportDxf();

private:
    ondrava::CGraphGenerator* generator_;
    QLabel* prompt_;
    QProgressBar* progress_;
    QPushButton* current_;
    QPushButton* newDrawing_;
    QPushButton* dxf_;
};
