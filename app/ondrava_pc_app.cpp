#include "app/ondrava_pc_app.h"

#include "app/about_dlg.h"
#include "app/file_association.h"
#include "app/hide_splitter_wnd.h"
#include "app/main_frame.h"
#include "app/single_instance.h"
#include "cloud/cloud_exit.h"
#include "document/command_ids.h"
#include "document/document_commands.h"
#include "document/modify_view_link.h"
#include "document/ondrava_pc_doc.h"
#include "drawing/ui/graph_host.h"
#include "platform/docview/command_router.h"
#include "platform/docview/framework_commands.h"
#include "platform/docview/main_window.h"
#include "platform/docview/modal_dialog.h"
#include "platform/docview/shell_start.h"
#include "platform/docview/single_doc_manager.h"
#include "platform/message_sink.h"
#include "platform/program_folders.h"
#include "platform/ui/program_icon.h"
#include "platform/ui/shared_printer.h"
#include "platform/ui/text_utilities_qt.h"
#include "platform/ui_thread.h"
#include "update/install_recovery.h"
#include "update/ui/query_update_info.h"
#include "update/update_query.h"
#include "views/grid_export.h"
#include "views/left/left_view.h"
#include "views/ovate_page_tool.h"
#include "views/plane_tool.h"
#include "views/round_calc_tool.h"
#include "views/slope_auto_tool.h"
#include "views/stake_list_tool.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QScreen>

namespace {

struct AppCommand {
    int id;
    const char* text;
};

constexpr AppCommand kAppCommands[] = {
    {ondrava::kIdAppAbout, "关于 Ondrava(&A)..."},
    {ondrava::kIdCheckUpdate, "检查程序更新(&U)"},
    {ondrava::kIdFilePrintSetup, "打印设置(&R)..."},
};

} // namespace

COndravaPcApp::COndravaPcApp(ondrava::GraphBuilders builders, QObject* parent)
    : QObject(parent), graphHost_(std::make_unique<CGraphGeneratorHost>(std::move(builders))) {
    OnCommand(ondrava::kIdAppAbout, [this] { OnAppAbout(); });
    OnCommand(ondrava::kIdCheckUpdate, [this] { OnCheckUpdate(); });
    OnCommand(ondrava::kIdFilePrintSetup, [this] { OnFilePrintSetup(); });
}

COndravaPcApp::~COndravaPcApp() {
    if (!exited_) ExitInstance();
    if (router_) router_->SetTargets({});
    // The views leave the document as the window goes; the document lets go of the generator.
    frame_.reset();
    if (document_) document_->SetGraphGenerator(nullptr);
    manager_.reset();
    document_.reset();
    router_.reset();
    graphHost_.reset();
    ondrava::ReleaseSharedPrinter();
}

ondrava::CGraphGenerator& COndravaPcApp::Generator() {
    return graphHost_->Generator();
}

QString COndravaPcApp::UpdaterPath() const {
    const QString folder = document_ ? document_->m_strProgramDir
                                     : QFile::decodeName(ondrava::ProgramFolder().c_str()) + QLatin1Char('/');
    return folder + QStringLiteral("Stavlin");
}

bool COndravaPcApp::InitInstance(const QStringList& arguments) {
    // Engines show messages only on this thread.
    ondrava::SetUiThread();
    // The settings store's names (the registry key "Software\Ondrava").
    QApplication::setOrganizationName(QStringLiteral("Ondrava"));
    // No display name of its own: the platform would append it to the window title. Message boxes
    // take the application name for their caption.
    QApplication::setApplicationName(QStringLiteral("OndravaPc"));
    QApplication::setWindowIcon(ondrava::ProgramIcon());
    // The grid's page tools that open the survey tools' dialogs; each shows enabled once installed.
    ondrava::InstallPlaneTool();
    ondrava::InstallPageTool<ondrava::IOvateDialog>(ondrava::MakeOvatePageTool);
    ondrava::InstallPageTool<ondrava::IRoundCalcDlg>(ondrava::MakeRoundCalcTool);
    ondrava::InstallSlopeAutoTool();
    ondrava::InstallStakeListTool();
    // Workbooks handed to the spreadsheet program by earlier exports, and any a kill cut short.
    ondrava::RemoveOldWorkbooks();

    // An update cut short is finished or undone before anything of the program folder is read again,
    // and before the update check.
    ondrava::RecoverInstallAtStart(ondrava::ProgramFolder());

    // The document with its manager (four recent files), the commands and the window.
    document_ = std::make_unique<COndravaPcDoc>();
    document_->SetGraphGenerator(&Generator());
    manager_ = std::make_unique<CSingleDocManager>(document_.get(), QString::fromUtf8(COndravaPcDoc::kFileFilter),
                                                   QString::fromUtf8(COndravaPcDoc::kFileExtension), 4);
    router_ = std::make_unique<CCommandRouter>();
    ondrava::RegisterDocumentCommands(*router_, manager_->RecentFiles().Size());
    for (const AppCommand& command : kAppCommands)
        router_->RegisterCommand(command.id, QString::fromUtf8(command.text));
    frame_ = std::make_unique<CMainFrame>(document_.get(), manager_.get(), router_.get(), &Generator());
    ondrava::SetMainWindow(frame_.get());
    router_->SetTargets([this]() -> std::vector<CCmdTarget*> {
        std::vector<CCmdTarget*> targets;
        if (frame_) {
            // The shown left view first: kIdShowDataInput and kIdShowResults are its commands.
            if (CLeftView* left = frame_->VisibleLeftView()) targets.push_back(left);
            if (auto* grid = dynamic_cast<CCmdTarget*>(frame_->GridView())) targets.push_back(grid);
            targets.push_back(frame_->DrawingLink());
        }
        targets.push_back(document_.get());
        if (frame_) targets.push_back(frame_.get());
        targets.push_back(this);
        targets.push_back(manager_.get());
        return targets;
    });

    const QString programPath = QCoreApplication::applicationFilePath();
    const QString icon = QFileInfo(programPath).absolutePath() + QStringLiteral("/data.ico");
    RegisterFileType(programPath, QString::fromUtf8(COndravaPcDoc::kFileExtension),
                     QFileInfo::exists(icon) ? icon : QString(), QString::fromUtf8(kFileTypeDescription));

    // A project that fails to open leaves a new one (the document has told the user why); only a
    // new project that cannot be made ends the start-up.
    const QString project = ondrava::ProjectArgument(arguments);
    if (project.isEmpty()) {
        if (!manager_->OnFileNew()) return false;
    } else {
        manager_->OpenDocumentFile(project);
    }

    // The steps after the first paint: the update check may block for a second, and the window
    // should stand drawn before it does.
    connect(frame_.get(), &CMainFrame::firstPainted, this, &COndravaPcApp::AfterFirstPaint, Qt::QueuedConnection);
    // A display without a window manager does not maximise a window: there it covers the screen's
    // free area by its own geometry.
    if (const QScreen* screen = frame_->screen()) frame_->setGeometry(screen->availableGeometry());
    frame_->showMaximized();

    // Only the road-design row of the left column shows.
    CFirstSpli* left = frame_->LeftSplitter();
    for (int row = left->GetRowCount() - 1; row >= 1; --row)
        if (left->GetPane(row) != nullptr) left->HideRow(row);

    frame_->setAcceptDrops(true);
    return true;
}

void COndravaPcApp::AfterFirstPaint() {
    CheckForUpdate(false);
    StartDrawWorker();
    emit startUpFinished();
}

void COndravaPcApp::StartDrawWorker() {
    if (drawWorkerStarted_ || exited_) return;
    if (!Generator().StartWorker()) return;
    drawWorkerStarted_ = true;
    // The project made or opened before the worker ran gets its plan drawn now.
    document_->StartGraphWorker();
}

int COndravaPcApp::ExitInstance() {
    if (exited_) return 0;
    exited_ = true;
    // The cloud calls end first (none is left to report to a window); then a login still held is
    // closed on the server, within a few seconds whatever the server does.
    ondrava::EndCloudAtExit();
    // Every thread that reads the drawing lists or the project ends before they are emptied: the
    // drawing workers (with a plan build in progress) and any update download a check left running.
    ondrava::CGraphGenerator& generator = Generator();
    generator.Exit();
    drawWorkerStarted_ = false;
    ondrava::StopUpdateDownloads();
    generator.DetailList().Clear();
    generator.PlanList().Clear();
    return 0;
}

void COndravaPcApp::RegisterFileType(const QString& programPath, const QString& extension, const QString& iconPath,
                                     const QString& description) {
    const QString dataHome = ondrava::XdgDataHome();
    const ondrava::FileAssociationWrites writes =
        ondrava::WriteFileAssociation(dataHome, {programPath, extension, iconPath, description});
    // The desktop reads the caches, not the files: they are rebuilt for what changed, in the
    // background, and a desktop without the tools simply learns of the files later.
    using ondrava::ShellRequest;
    if (writes.mimePackage)
        ondrava::ShellStart({ShellRequest::StartProgram, QStringLiteral("update-mime-database"),
                             {dataHome + QStringLiteral("/mime")}});
    if (writes.desktopEntry)
        ondrava::ShellStart({ShellRequest::StartProgram, QStringLiteral("update-desktop-database"),
                             {dataHome + QStringLiteral("/applications")}});
}

COndravaPcDoc* COndravaPcApp::CheckForUpdate(bool verbose) {
    if (!frame_ || !document_) return nullptr;
    COndravaPcDoc* document = document_.get();
    const ondrava::UpdateCheck check = ondrava::QueryUpdateRecord();
    // The silent check at start-up says nothing unless there is an update; asked for, the check says
    // "up to date" only when the server said so.
    if (check.answer == ondrava::UpdateAnswer::kNotAsked) {
        if (verbose) MessageBoxCString(QStringLiteral("不能连接网络."), MB_OK);
        return document;
    }
    if (check.answer == ondrava::UpdateAnswer::kNoNewer) {
        if (verbose) MessageBoxCString(QStringLiteral("当前是最新版本，无需升级。"), MB_OK);
        return document;
    }
    const QString info = QString::fromStdString(check.offer.info);
    if (MessageBoxCString(QStringLiteral("Ondrava有更新，是否升级？\r\n") + info, MB_YESNO) != IDYES) return document;
    // The updater replaces the program's files: the project is saved or let go first, and an answer
    // of Cancel (or a save that fails) keeps the program as it is.
    if (!manager_->CanCloseFrame()) return document;
    if (!ondrava::ShellStart({ondrava::ShellRequest::StartProgram, UpdaterPath(), {}})) {
        MessageBoxCString(QStringLiteral("不能启动升级程序。"), MB_OK);
        return document;
    }
    frame_->CloseWithoutSaveQuestion();
    return document;
}

void COndravaPcApp::OnAppAbout() {
    CAboutDlg dialog(frame_.get());
    ondrava::RunModalDialog(dialog);
}

void COndravaPcApp::OnCheckUpdate() {
    CheckForUpdate(true);
}

void COndravaPcApp::OnFilePrintSetup() {
    QPageSetupDialog dialog(&ondrava::SharedPrinter(), frame_.get());
    ondrava::RunModalDialog(dialog);
}
