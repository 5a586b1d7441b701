#pragma once
// The program's document: everything that belongs to the open project for as long as it is open (the
// routes with the current one, the control points, the record file of the field-record view and the
// section files, the levelling and control networks), the page the views show, and the settings the
// drawing and the grid pages share.
//
// It creates a new project with one route "Road01", opens a project file (after a backup copy and the
// password question), saves it after putting every route's lists in order, and hands drawing
// requests to the drawing generator. The views do not talk to each other: they read and change the
// document and call UpdateAllViews.
//
// An open that fails leaves a new project ("Road01", unmodified) and says so with one message; a save
// that fails leaves the old file as it was and the document modified.

#include "adjust/level_network.h"
#include "adjust/plane_network.h"
#include "document/data_kind.h"
#include "files/record_file.h"
#include "files/section_file.h"
#include "model/control_point_set.h"
#include "model/record_array.h"
#include "model/records.h"
#include "model/route_project.h"
#include "platform/docview/document.h"
#include "platform/whole_file.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDrawingViewPort;
namespace ondrava {
class CGraphGenerator;
}

class COndravaPcDoc : public CDocument {
    Q_OBJECT
public:
    // The program's version number, as the settings store's "OndravaVersion" gives it to the updater.
    static constexpr int kProgramVersion = 230;
    // The file type of the open and save dialogs.
    static constexpr char kFileFilter[] = "Ondrava设计文件(*.rod)";
    static constexpr char kFileExtension[] = ".rod";

    // Writes "OndravaVersion" and "OndravaDir" to the settings store ("错误：无法查询有关的注册表信息"
    // for each that cannot be written; construction goes on).
    explicit COndravaPcDoc(QObject* parent = nullptr);
    // Closes the transition-curve tool, lets go of the drawing generator.
    ~COndravaPcDoc() override;

    // The generator that draws the project (null: none); it must outlive the document or be taken
    // away first.
    void SetGraphGenerator(ondrava::CGraphGenerator* generator);
    ondrava::CGraphGenerator* GraphGenerator() const { return generator_; }

    void DeleteContents() override;
    // The project's question, then the record file's, whose data a new or opened project drops.
    bool SaveModified() override;
    // Before the window closes: the project's question, then those of the three field-record files,
    // then each view lets go of the files it holds open. A save that fails keeps the window.
    bool CanCloseFrame() override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    bool OnSaveDocument(const QString& path) override;

    // Re-chains the current route from m_dStartChainage at point or element m_nStartIndex (an element
    // route also takes its start coordinates from m_startElement). 0 without a current route, else
    // the route's result.
    int ApplyStartChainage();

    // ---- Drawing ----

    // Hands the page's drawing request to the generator: nothing without a current route or while
    // m_bDrawing is 0.
    void RequestGraphRedraw(int dataKind);
    // Asks the generator for the plan of the current route (with a current route and m_bDrawing set).
    void StartGraphWorker();
    // Joins the drawing view to the document as one of its views; the locate requests go to it.
    void AddDrawingView(CDrawingViewPort* view);
    // Applies m_nLocateMode to the drawing view, when it is shown.
    void LocateInGraphicsView();

    // ---- Commands ----

    void OnProjectPassword(); // kIdProjectPassword
    void OnAcadLabels();      // kIdAcadLabels
    void OnTextDataImport();  // kIdTextDataImport
    void OnQueryRoute();      // kIdQueryRoute
    void OnCalculator();      // kIdCalculator
    void OnCloudLogin();      // kIdCloudLogin
    void OnCloudData();       // kIdCloudData
    // Shows the document's transition-curve tool over the main window, making it at first use;
    // closing it only hides it. kIdTransitionCurve
    void OnTransitionCurve();
    // What a dialog is given to show the transition-curve tool (the tools do not know the document).
    std::function<void()> TransitionToolOpener();
    void OnOvateCurve();      // kIdOvateCurve
    void OnSwitchbackCurve(); // kIdSwitchbackCurve
    void OnGaussProjection();     // kIdGaussProjection
    void OnTransformParameters(); // kIdTransformParameters
    void OnHelp();            // kIdHelp
    void OnManual();          // kIdManual
    void OnWebsite();         // kIdWebsite

    // The calculator menu (document/calculator_commands.cpp). Each closes the packet link before it
    // returns.
    enum class CalculatorFamily {
        kPacketLink,  // fx-9750/9860: the packet link
        kDrive,       // fx-9860GIII: a USB drive, the monochrome add-in
        kColourDrive, // fx-CG20/CG50: a USB drive, the colour add-in
    };
    // The add-in "ONDRAVA.g1a" of the program folder over the packet link, replacing one there
    // (not for an fx-9750GII). kIdCalcInstall, kIdCalcInstall2
    void OnCalcInstall();
    // The add-in onto the drive's top folder. kIdG3Install(2), kIdCgInstall(2)
    void OnDriveInstall(CalculatorFamily family);
    // The project file, saved first when needed, into the calculator folder "ROAD".
    // kIdCalcSendDesign, kIdG3SendDesign, kIdCgSendDesign
    void OnSendDesign(CalculatorFamily family);
    void OnCalcExplorer();        // kIdCalcExplorer: the calculator file manager
    void OnCalcOptimize();        // kIdCalcOptimize
    // The drive's mount folder in the desktop's file manager. kIdG3OpenDrive, kIdCgOpenDrive
    void OnOpenCalculatorDrive();

    // The backup name of an opened file: its file name up to and including the first ".", then
    // `number` ("Road.rod" and "162" give "Road.162"; a name without a dot gets the number appended).
    static QString BackupName(const QString& path, const QString& number);
    // The first route, skipping "~Manual", stored with a format version below 116; -1 when none.
    static int FindFirstOldRoute(const CRouteProject& project);

signals:
    // The left column should show its road-design tab (tab 0).
    void roadDesignTabRequested();

public:
    int m_nDataKind = DK_INPUT_ROOT;
    CRouteProject m_project;
    CControlPointSet m_controlPointSet;
    // The point list of m_controlPointSet: the project's one list of control points.
    CRecordArray& m_controlPoints;
    // Start values of the start element of ApplyStartChainage: X, Y and Z become its start N, E and Z.
    COORDINATE m_startElement{};
    int m_nSelectedItem = 0;
    int m_nCurrentRecord = -1;
    // The station of section drawings and of the drawing request; 1e9 and -1e9 mean none.
    double m_dSectionStation = 0.0;
    // The start chainage of the current route, which ApplyStartChainage applies.
    double m_dStartChainage = 0.0;
    int m_nStartIndex = 0;
    int m_nSide = 1;
    std::uint8_t m_nAspectRatio = 20;
    float m_fStationInterval = 100.0f;
    std::uint8_t m_bShowChainageLabels = 0;
    std::uint8_t m_nPlanLines = 0;
    std::uint8_t m_nSuperelevationView = 0;
    int m_bEditable = 1;
    int m_bDrawing = 1;
    // The program folder with a trailing "/".
    QString m_strProgramDir;
    CPointFile m_recordFile;
    CSectionFile m_sectionFile;
    CTunnelSectionFile m_tunnelSectionFile;
    CLevelNetwork m_levelNet;
    CPlaneNetwork m_planeNet;
    // 0 none, 1 whole drawing, 2 zoom to m_locateBox, 3 centre on its first corner.
    int m_nLocateMode = 0;
    // X min, Y min, X max, Y max (X north, Y east).
    double m_locateBox[4] = {0.0, 0.0, 0.0, 0.0};
    int m_bTunnelClosure = 1;
    int m_bElementPageOption = 1;
    // Heap items made with std::malloc by whoever fills them; the document frees them with std::free.
    // m_earthworkSections holds EARTHWORK_SECTION items (model/measured_section.h).
    CRecordArray m_earthworkSections;
    CRecordArray m_recordItems;
    // The modeless transition-curve tool, made at its first command.
    QPointer<QDialog> m_pCurveDlg;
    // The point names the control-network pages offer.
    QStringList m_pointNames;
    // The forward-computation list: (chainage, offset) pairs one after the other; NaN for a value the
    // row was left without (a row without a chainage computes nothing).
    std::vector<double> m_forwardInputs;
    // The stations of the section-query page.
    std::vector<double> m_sectionStations;
    std::vector<COORDINATE> m_inversePoints;

private:
    // New and open: the generator takes the current route and the control points, with both lists
    // emptied, and draws the plan.
    void HandProjectToGenerator();
    // Copies the plan's drawing settings (edges, stakes and their labels, stake interval) into the
    // generator's request, which a plan build freezes when it is started.
    void CopyPlanSettings();
    // Reads the project at path into the document, keeping the bytes read in `bytes`; false (with one
    // message) when the file could not be read.
    bool ReadProject(const QString& path, ondrava::WholeFileBytes& bytes);

    ondrava::CGraphGenerator* generator_ = nullptr;
    // The view the locate requests go to (null: none); it clears this when it goes.
    friend class CDrawingViewPort;
    CDrawingViewPort* drawingView_ = nullptr;
};
