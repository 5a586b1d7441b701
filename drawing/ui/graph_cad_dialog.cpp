/*
 * Runs each export to its end inside the click that started it. The two CAD slots then close the
 * dialog, while the DXF slot closes it only if ExportToDxf returns true. Both exports take the
 * lists from the generator at that moment and hand the exporter a callback to OnProgress, so the
 * bar moves while the click is still being handled. Result messages come after the block holding
 * the wait cursor has ended.
 */
#include "drawing/ui/graph_cad_dialog.h"

#include "drawing/acad_export.h"
#include "drawing/acad_link.h"
#include "drawing/dxf_export.h"
#include "drawing/graph_generator.h"
#include "platform/docview/file_dialog.h"
#include "platform/docview/modal_dialog.h"
#include "platform/docview/shell_start.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/ui/wait_cursor.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Lets go of the CAD program on every way out of the export.
class DisconnectOnExit {
public:
    explicit DisconnectOnExit(ondrava::CAcadLink& link) : link_(link) {}
    ~DisconnectOnExit() { link_.Disconnect(); }
    DisconnectOnExit(const DisconnectOnExit&) = delete;
    DisconnectOnExit& operator=(const DisconnectOnExit&) = delete;

private:
    ondrava::CAcadLink& link_;
};

// The text must be UTF-8. With autoDefault off, Qt does not pick the button as the one Enter
// presses in a dialog, so a stray Enter starts no export.
QPushButton* MakeButton(const char* text, int id, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    return button;
}

} // namespace

CGraphCadDlg::CGraphCadDlg(ondrava::CGraphGenerator* generator, QWidget* parent)
    : CModalDialog(parent), generator_(generator) {
    setWindowTitle(QStringLiteral("导出CAD"));
    setObjectName(QString::number(kDialogId));

    prompt_ = new QLabel(QStringLiteral("请打开CAD, 选择相应的文件进行导出"), this);
    prompt_->setObjectName(QString::number(kPromptId));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QString::number(kProgressId));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setMinimumWidth(300);
    current_ = MakeButton("当前CAD文件", kCurrentDrawingButtonId, this);
    newDrawing_ = MakeButton("新建CAD文件", kNewDrawingButtonId, this);
    dxf_ = MakeButton("导出DXF文件", kDxfButtonId, this);

    // Created without a parent: addLayout below hands it to the dialog's main layout, which then
    // owns it.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(current_);
    buttons->addWidget(newDrawing_);
    buttons->addWidget(dxf_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(progress_);
    layout->addLayout(buttons);

    connect(current_, &QPushButton::clicked, this, &CGraphCadDlg::OnCurrentDrawing);
    connect(newDrawing_, &QPushButton::clicked, this, &CGraphCadDlg::OnNewDrawing);
    connect(dxf_, &QPushButton::clicked, this, &CGraphCadDlg::OnExportDxf);
}

CGraphCadDlg::~CGraphCadDlg() = default;

void CGraphCadDlg::OnProgress(int percent) {
    progress_->setValue(percent);
    // Painted now: running the event loop here could let the generator swap the list being exported.
    progress_->repaint();
}

void CGraphCadDlg::OnCurrentDrawing() {
    ExportToAcad(false);
    accept();
}

void CGraphCadDlg::OnNewDrawing() {
    ExportToAcad(true);
    accept();
}

void CGraphCadDlg::OnExportDxf() {
    if (ExportToDxf()) accept();
}

void CGraphCadDlg::ExportToAcad(bool newDrawing) {
    prompt_->setText(QStringLiteral("正在导出..."));
    newDrawing_->setEnabled(false);
    current_->setEnabled(false);
    // Painted at once for the same reason as the progress bar: no event loop runs until the export
    // is over, so a normal update would show too late.
    prompt_->repaint();

    // Stays 0 when the connection fails or there is no generator, so the success message is then
    // skipped.
    int exported = 0;
    {
        std::unique_ptr<ondrava::CAcadLink> link = ondrava::CreateAcadLink();
        // Declared after the link, so it is destroyed before it: Disconnect runs while the link
        // object still exists.
        DisconnectOnExit disconnect(*link);
        // Not connected: the link has told the user why.
        if (link->Connect(newDrawing ? 1 : 2) == 1 && generator_ != nullptr) {
            ondrava::WaitCursor wait;
            // Hidden, the CAD program does not redraw after every entity.
            link->SetVisible(false);
            // The exporter gets both lists and the list set, and chooses between them itself; the
            // DXF export below makes that choice here instead.
            exported = ondrava::ExportDrawingToAcad(
                *link, [this](int percent) { OnProgress(percent); }, generator_->PlanList(),
                generator_->DetailList(), generator_->DrawListSet());
            // The trailing space ends the command as Enter would, so the view is zoomed to the
            // drawing's extents before the window is shown again.
            link->SendCommand("zoom e ");
            link->Regenerate();
            link->SetVisible(true);
        }
    }
    // Asked outside the block, so the CAD program is already disconnected while the message waits
    // for an answer.
    if (exported == 1) ondrava::ShowUtf8Message("导出CAD成功。", MB_OK);
}

bool CGraphCadDlg::ExportToDxf() {
    ondrava::FileDialogRequest request;
    request.save = true;
    request.filter = QStringLiteral("Dxf 文件(*.dxf)");
    request.confirmOverwrite = true;
    QString path = ondrava::AskFileName(request);
    if (path.isEmpty()) return false;
    // The chooser asked about the name it gave; a name it gave without the extension is asked about here.
    if (!path.contains(QStringLiteral(".dxf"))) {
        path += QStringLiteral(".dxf");
        if (QFileInfo::exists(path)) {
            const std::string question =
                ondrava::FormatC("%s 已存在。\n要替换它吗？", path.toUtf8().constData());
            // The second button, No, is the default, so pressing Enter keeps the existing file.
            if (ondrava::ShowUtf8Message(question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
                return false;
        }
    }
    // Counts as done, not cancelled: the slot closes the dialog although no file is written.
    if (generator_ == nullptr) return true;

    // Filled from the front in drawing order, with listCount as the number in use: set 3 gives
    // {detail, plan} and 2, set 1 gives {plan} and 1. Any other set leaves 0, and ExportDxf is
    // still called.
    const CGraphData* lists[2] = {nullptr, nullptr};
    int listCount = 0;
    switch (generator_->DrawListSet()) {
    case 1:
        lists[listCount++] = &generator_->PlanList();
        break;
    case 2:
        lists[listCount++] = &generator_->DetailList();
        break;
    case 3:
        lists[listCount++] = &generator_->DetailList();
        lists[listCount++] = &generator_->PlanList();
        break;
    default:
        break;
    }
    int result = 0;
    {
        ondrava::WaitCursor wait;
        // The plan list goes in a second time as the last argument, whatever the set, so it is
        // passed even when the detail list alone is exported.
        result = ondrava::ExportDxf(
            path.toUtf8().constData(), [this](int percent) { OnProgress(percent); }, listCount, lists,
            &generator_->PlanList());
    }
    // 0 is success; -2 and -9 are reported as a file that could not be created.
    if (result == 0) {
        const std::string question = "是否打开导出的DXF文件 <" + path.toStdString() + "> ？";
        if (ondrava::ShowUtf8Message(question, MB_YESNO | MB_ICONQUESTION) == IDYES)
            ondrava::ShellStart({ondrava::ShellRequest::OpenFile, path, {}});
    } else if (result == -2 || result == -9) {
        ondrava::ShowUtf8Message("不能建立文件.", MB_OK);
    }
    return true;
}
