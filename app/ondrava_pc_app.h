#pragma once
// The application object of OndravaPc: start-up, the update check on request, the About box,
// printer set-up, and shutdown.
//
// It owns what lives as long as the program: the drawing generator with its workers, the document,
// the one-document manager with the recent-file list, the command router and the main window.
// `main` makes the QApplication, then runs InitInstance, the event loop and ExitInstance.

#include "drawing/graph_build.h"
#include "platform/docview/cmd_target.h"

#include <QObject>
#include <QStringList>

#include <memory>

class CCommandRouter;
class CGraphGeneratorHost;
class CMainFrame;
class COndravaPcDoc;
class CSingleDocManager;

namespace ondrava {
class CGraphGenerator;
}

class COndravaPcApp : public QObject, public CCmdTarget {
    Q_OBJECT
public:
    // The description of the project file type.
    static constexpr char kFileTypeDescription[] = "Ondrava项目数据文件";

    // `builders` draw for the generator (the program's own by default).
    explicit COndravaPcApp(ondrava::GraphBuilders builders = ondrava::GraphBuilders::Standard(),
                           QObject* parent = nullptr);
    // Closes the window and lets go of everything, the window before the document, the document before
    // the generator.
    ~COndravaPcApp() override;

    // Start-up, with the program's command line (the first entry is the program): the settings, the
    // document, the main window and the file-type association; the project named by the first
    // argument that is not an option opens (one that fails leaves a new project), otherwise a new one
    // is made; the window shows maximised with only the road-design row of the left column, and
    // accepts dropped files. Right after the window's first paint the silent update check runs and the
    // drawing worker starts (startUpFinished then). False when no document could be made: the program
    // ends.
    bool InitInstance(const QStringList& arguments);
    // Shutdown: ends and joins the cloud calls and logs a login still held out of the cloud server,
    // stops and joins the drawing workers and any update download, then empties both drawing lists.
    // Returns the exit code (0).
    int ExitInstance();

    // Writes the association of `extension` with the program in the user's XDG data folder (only
    // files whose contents change), then has the desktop's MIME and application caches brought up to
    // date for what changed. Nothing is reported when any of it fails.
    static void RegisterFileType(const QString& programPath, const QString& extension, const QString& iconPath,
                                 const QString& description);

    // Asks the update server for a newer version. None, or no answer: with `verbose` the user is told
    // which ("当前是最新版本，无需升级。" or "不能连接网络."), without it nothing is shown. One: the
    // user is asked; on Yes the project's save question comes first (Cancel, or a save that fails, stops
    // here), then the updater starts, and the program closes; an updater that does not start is
    // reported and the program goes on. Returns the document (null without a window).
    COndravaPcDoc* CheckForUpdate(bool verbose);

    void OnAppAbout();       // kIdAppAbout
    void OnCheckUpdate();    // kIdCheckUpdate
    // Page set-up of the program's printer (platform/ui/shared_printer.h), the one the grid prints on.
    void OnFilePrintSetup(); // kIdFilePrintSetup

    CMainFrame* Frame() const { return frame_.get(); }
    COndravaPcDoc* Document() const { return document_.get(); }
    CSingleDocManager* Manager() const { return manager_.get(); }
    CCommandRouter* Router() const { return router_.get(); }
    ondrava::CGraphGenerator& Generator();
    bool DrawWorkerStarted() const { return drawWorkerStarted_; }
    // The program that updates this one: "Stavlin" in the program folder.
    QString UpdaterPath() const;

signals:
    // The steps after the first paint are done (update check, drawing worker).
    void startUpFinished();

private:
    void AfterFirstPaint();
    void StartDrawWorker();

    std::unique_ptr<CGraphGeneratorHost> graphHost_;
    std::unique_ptr<COndravaPcDoc> document_;
    std::unique_ptr<CSingleDocManager> manager_;
    std::unique_ptr<CCommandRouter> router_;
    std::unique_ptr<CMainFrame> frame_;
    bool drawWorkerStarted_ = false;
    bool exited_ = false;
};
