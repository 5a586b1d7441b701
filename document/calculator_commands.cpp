// The calculator menu of the document: installing the add-in, sending the design file, the file
// manager, optimising the storage memory and opening the drive of the drive-type calculators.
//
// Every command closes the packet link before it returns, whatever happened: the link is one for the
// whole program, and a link left open would hold the calculator for the next command.

#include "calclink/calc_link.h"
#include "calclink/calculator_drive.h"
#include "calclink/ui/casio_com_dlg.h"
#include "calclink/ui/casio_explor_dlg.h"
#include "document/ondrava_pc_doc.h"
#include "model/records.h"
#include "model/route.h"
#include "platform/message_sink.h"
#include "platform/docview/main_window.h"
#include "platform/docview/shell_start.h"
#include "platform/ui/text_utilities_qt.h"

#include <QFile>
#include <QFileInfo>

#include <optional>
#include <string>

namespace {

using ondrava::CalcClose;

// Closes the packet link when the command returns.
struct LinkClosedOnReturn {
    LinkClosedOnReturn() = default;
    LinkClosedOnReturn(const LinkClosedOnReturn&) = delete;
    LinkClosedOnReturn& operator=(const LinkClosedOnReturn&) = delete;
    ~LinkClosedOnReturn() { CalcClose(); }
};

constexpr char kAddInTitle[] = "安装<Ondrava>标准版";
// The calculator folder the add-in reads design files from.
constexpr char kDesignFolder[] = "ROAD";

// One send through the transfer dialog, run modally over the main window.
struct SendRequest {
    QString localPath;
    std::string name;   // GBK
    std::string folder; // GBK, empty for the root
    QString title;
    bool drive = false; // a drive-type calculator
    bool force = false; // replace a file of that name without asking
};

void RunSend(const SendRequest& request) {
    CCasioComDlg dialog(ondrava::MainWindow());
    dialog.m_firstText = QFile::encodeName(request.localPath).toStdString();
    dialog.m_secondText = request.name;
    dialog.m_folder = request.folder;
    dialog.m_title = request.title;
    dialog.m_mode = CCasioComDlg::kSend;
    dialog.m_driveModel = request.drive ? CCasioComDlg::kUsbDrive : CCasioComDlg::kPacketLink;
    dialog.m_forceOverwrite = request.force ? 1 : 0;
    dialog.DoModal();
}

} // namespace

void COndravaPcDoc::OnCalcInstall() {
    LinkClosedOnReturn closed;
    // Without a calculator the command goes on: the transfer tells the user.
    if (ondrava::CalcConnect() != 0) {
        ondrava::CalcBytes info;
        ondrava::CalcRequestDeviceInfo(&info);
        if (!ondrava::CalcDeviceInfoComplete(info)) {
            ondrava::ShowUtf8Message("不能读取计算器信息。");
            return;
        }
        if (ondrava::CalcIsFx9750GII(info)) {
            ondrava::ShowUtf8Message("9750GII须升级为9860， 才能安装<Ondrava>");
            return;
        }
    }
    RunSend({.localPath = m_strProgramDir + QStringLiteral("ONDRAVA.g1a"),
             .name = "ONDRAVA.g1a",
             .folder = "",
             .title = QString::fromUtf8(kAddInTitle),
             .drive = false,
             .force = true});
}

void COndravaPcDoc::OnDriveInstall(CalculatorFamily family) {
    LinkClosedOnReturn closed;
    // The fx-9860GIII runs the same add-in as the fx-9860 over the link; the colour models their own.
    const char* file = family == CalculatorFamily::kColourDrive ? "ONDRAVA.g3a" : "ONDRAVA.g1a";
    RunSend({.localPath = m_strProgramDir + QString::fromLatin1(file),
             .name = file,
             .folder = "",
             .title = QString::fromUtf8(kAddInTitle),
             .drive = true,
             .force = true});
}

void COndravaPcDoc::OnSendDesign(CalculatorFamily family) {
    LinkClosedOnReturn closed;
    if (GetPathName().isEmpty()) {
        ondrava::ShowUtf8Message("请先保存设计文件。");
        return;
    }
    // The add-in reads the current format only: a project whose first route is older is saved first.
    const CRoute* first = m_project.GetRouteCount() > 0 ? m_project.GetRoute(0) : nullptr;
    if (first != nullptr && first->Version() < ondrava::kCurrentFormatVersion) SetModifiedFlag(true);
    // The file is sent as it is on the disk: a save that failed or was refused has told the user, and
    // the old file must not go in its place.
    if (IsModified() && !DoFileSave()) return;

    // The path again: the save may have asked for another name.
    const QString path = GetPathName();
    const QString name = QFileInfo(path).fileName();
    const bool drive = family != CalculatorFamily::kPacketLink;
    if (drive) {
        for (const QChar c : name) {
            if (c.unicode() > 0x7F) {
                ondrava::ShowUtf8Message(
                    "计算器不支持设计文件名为中文, 请把文件另存为只包含包含英文和数字的文件名。");
                return;
            }
        }
    }
    RunSend({.localPath = path,
             .name = QStringToAnsi(name),
             .folder = kDesignFolder,
             .title = QStringLiteral("传送设计文件<") + name + QStringLiteral(">"),
             .drive = drive,
             .force = false});
}

void COndravaPcDoc::OnCalcExplorer() {
    LinkClosedOnReturn closed;
    CCasioExplorDlg dialog(ondrava::MainWindow());
    dialog.DoModal();
}

void COndravaPcDoc::OnCalcOptimize() {
    LinkClosedOnReturn closed;
    if (ondrava::CalcConnect() == 0) {
        ondrava::ShowUtf8Message("不能打开计算器端口。");
        return;
    }
    ondrava::CalcOptimizeStorage(ondrava::kCalcStorageMemory);
    ondrava::CalcSendCommand00();
    // The calculator optimises on its own: nothing waits for it, and the link is free while the
    // message shows.
    CalcClose();
    ondrava::ShowUtf8Message("计算器存储内存正在优化...");
}

void COndravaPcDoc::OnOpenCalculatorDrive() {
    LinkClosedOnReturn closed;
    const std::optional<std::string> mount = ondrava::FindCalculatorDrive();
    ondrava::UsbDriveClose();
    if (!mount) {
        ondrava::ShowUtf8Message("Casio计算器没有连接.");
        return;
    }
    ondrava::ShellRequest request;
    request.kind = ondrava::ShellRequest::OpenFile;
    request.target = QFile::decodeName(mount->c_str());
    ondrava::ShellStart(request);
}
