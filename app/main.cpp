// OndravaPc: the road surveyors' and road designers' program.
//
// Until the main frame with its splitters and left-hand views exists, an interim window holds the
// drawing view and the menus of the document's commands.

#include "app/document_commands.h"
#include "app/modify_view_link.h"
#include "app/ondrava_pc_doc.h"
#include "drawing/ui/graph_host.h"
#include "drawing/ui/modify_view.h"
#include "platform/ui/command_router.h"
#include "platform/ui/framework_commands.h"
#include "platform/ui/main_window.h"
#include "platform/ui/qt_message_handler.h"
#include "platform/ui/single_doc_manager.h"
#include "platform/ui_thread.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <clocale>

namespace {

class CInterimFrame : public QMainWindow {
public:
    explicit CInterimFrame(CSingleDocManager& manager) : manager_(manager) { setAcceptDrops(true); }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (manager_.SaveModified())
            event->accept();
        else
            event->ignore();
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasUrls()) event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override {
        const QList<QUrl> urls = event->mimeData()->urls();
        if (!urls.isEmpty() && urls.first().isLocalFile()) manager_.OpenDocumentFile(urls.first().toLocalFile());
    }

private:
    CSingleDocManager& manager_;
};

void AddCommands(QMenu* menu, CCommandRouter& router, std::initializer_list<int> ids) {
    for (int id : ids) {
        if (id == 0)
            menu->addSeparator();
        else
            menu->addAction(router.Action(id));
    }
    router.WatchMenu(menu);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Engines show messages only on this thread; a worker's message is never shown from there.
    ondrava::SetUiThread();
    // QApplication adopts the desktop's locale; numbers in files and on screen must keep '.' as their
    // decimal point whatever it is. The number helpers never depend on it, this is the second guard.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setOrganizationName("Ondrava");
    QApplication::setApplicationName("OndravaPc");
    QApplication::setApplicationDisplayName("OndravaPc");
    ondrava::InstallQtMessageHandler();

    CGraphGeneratorHost graphHost;
    graphHost.Generator().StartWorker();
    COndravaPcDoc document;
    document.SetGraphGenerator(&graphHost.Generator());
    CSingleDocManager manager(&document, QString::fromUtf8(COndravaPcDoc::kFileFilter),
                              QString::fromUtf8(COndravaPcDoc::kFileExtension));

    CInterimFrame frame(manager);
    ondrava::SetMainWindow(&frame);
    auto* drawing = new CModifyView(&graphHost.Generator(), &frame);
    frame.setCentralWidget(drawing);
    CModifyViewLink drawingLink(drawing);
    document.AddView(&drawingLink);

    CCommandRouter router;
    ondrava::RegisterDocumentCommands(router, manager.RecentFiles().Size());
    router.SetTargets([&]() -> std::vector<CCmdTarget*> { return {&drawingLink, &document, &manager}; });
    using namespace ondrava;
    AddCommands(frame.menuBar()->addMenu(QStringLiteral("文件(&F)")), router,
                {kIdFileNew, kIdFileOpen, kIdFileSave, kIdFileSaveAs, 0, kIdProjectPassword, 0, kIdFileMru1,
                 kIdFileMru1 + 1, kIdFileMru1 + 2, kIdFileMru1 + 3});
    AddCommands(frame.menuBar()->addMenu(QStringLiteral("工具(&T)")), router,
                {kIdQueryRoute, kIdCalculator, kIdTransitionCurve, kIdOvateCurve, kIdSwitchbackCurve,
                 kIdTextDataImport, kIdGaussProjection, kIdTransformParameters, 0, kIdAcadLabels, 0, kIdCloudData});
    AddCommands(frame.menuBar()->addMenu(QStringLiteral("帮助(&H)")), router,
                {kIdHelp, kIdManual, kIdWebsite, 0, kIdCloudLogin});
    for (int id : router.Commands())
        frame.addAction(router.Action(id)); // shortcuts work with the menus closed

    auto showTitle = [&frame](const QString& title) { frame.setWindowTitle(title + QStringLiteral(" - OndravaPc")); };
    QObject::connect(&document, &CDocument::titleChanged, &frame, showTitle);
    const QStringList arguments = QApplication::arguments();
    // A file that does not open leaves a new project, as New would.
    if (arguments.size() < 2)
        manager.OnFileNew();
    else
        manager.OpenDocumentFile(arguments.at(1));
    showTitle(document.GetTitle());

    frame.resize(1280, 800);
    frame.showMaximized();
    const int result = app.exec();
    document.RemoveView(&drawingLink);
    document.SetGraphGenerator(nullptr);
    return result;
}
