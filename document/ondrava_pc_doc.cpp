/*
 * Holds the project with its routes, control points and field data, and carries it through new,
 * open, save and close. Opening reads the file, keeps a backup copy, asks for a stored password
 * and then gives the project to the graph generator, which draws the plan. The generator and the
 * drawing view are linked by plain pointers that are not owned here, so each link has to be undone
 * before either end goes. Data the generator may be reading is cleared after its current route has
 * been taken away.
 */
#include "document/ondrava_pc_doc.h"

#include "document/document_commands.h"
#include "document/drawing_view_port.h"
#include "document/field_record_files.h"
#include "document/password_dialog.h"
#include "drawing/draw_mode.h"
#include "drawing/graph_generator.h"
#include "files/project_file.h"
#include "model/route.h"
#include "platform/atomic_file.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/program_folders.h"
#include "platform/result_codes.h"
#include "platform/text_utilities.h"
#include "platform/docview/framework_commands.h"
#include "platform/docview/main_window.h"
#include "platform/docview/view.h"
#include "platform/ui/settings.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <span>
#include <vector>

namespace {

using ondrava::FreeHeapItems;

// Writes one value of the settings store; the store reports a failed write only when it is flushed.
void WriteSetting(const char* key, const QString& value) {
    std::unique_ptr<QSettings> settings = ondrava::OpenSettings();
    settings->setValue(QString::fromLatin1(key), value);
    settings->sync();
    if (settings->status() != QSettings::NoError) ondrava::ShowUtf8Message("错误：无法查询有关的注册表信息", MB_OK);
}

// Uses Qt's own file-name encoding, so a path with Chinese characters names the same file for the
// standard library calls as it does for QFile.
std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Keeps what was read of an opened project in the backup folder, replacing an older copy only once
// the new one is whole on the disk. A link planted at the copy's name is replaced, never written
// through. A backup copy must never stop the open: a failure leaves the older copy as it was and is
// otherwise ignored.
void CopyToBackup(const QString& path, const QString& number, std::span<const unsigned char> bytes) {
    std::error_code error;
    const std::filesystem::path folder = ondrava::DataSubfolder("Backup", error);
    // The folder's failure arrives in the error code, and without a folder there is nowhere to
    // copy to, so the open goes on with no backup.
    if (error) return;
    const std::filesystem::path backup = folder / LocalPath(COndravaPcDoc::BackupName(path, number));
    (void)ondrava::WriteFileAtomically(backup.string(), bytes, ondrava::AtomicLinkMode::kReplace);
}

} // namespace

COndravaPcDoc::COndravaPcDoc(QObject* parent) : CDocument(parent), m_controlPoints(m_controlPointSet.points) {
    WriteSetting("OndravaVersion", QString::number(kProgramVersion));
    m_strProgramDir = QFile::decodeName(ondrava::ProgramFolder().c_str());
    // The folder is kept and stored with a closing slash, so a file name can be appended to it
    // directly.
    if (!m_strProgramDir.endsWith(QLatin1Char('/'))) m_strProgramDir += QLatin1Char('/');
    WriteSetting("OndravaDir", m_strProgramDir);
    m_levelNet.Close();
    m_planeNet.Close();

    // Save is also offered for an unedited project whose format version differs from the current
    // one, so that an older project can be saved without making a change first.
    OnUpdateCommand(ondrava::kIdFileSave, [this](CCmdUI& ui) {
        ui.Enable(IsModified() || m_project.FormatVersion() != ondrava::kCurrentFormatVersion);
    });
    OnCommand(ondrava::kIdProjectPassword, [this] { OnProjectPassword(); });
    OnCommand(ondrava::kIdAcadLabels, [this] { OnAcadLabels(); });
    OnCommand(ondrava::kIdTextDataImport, [this] { OnTextDataImport(); });
    OnCommand(ondrava::kIdQueryRoute, [this] { OnQueryRoute(); });
    OnCommand(ondrava::kIdCalculator, [this] { OnCalculator(); });
    OnCommand(ondrava::kIdCloudLogin, [this] { OnCloudLogin(); });
    OnCommand(ondrava::kIdCloudData, [this] { OnCloudData(); });
    OnCommand(ondrava::kIdTransitionCurve, [this] { OnTransitionCurve(); });
    OnCommand(ondrava::kIdOvateCurve, [this] { OnOvateCurve(); });
    OnCommand(ondrava::kIdSwitchbackCurve, [this] { OnSwitchbackCurve(); });
    OnCommand(ondrava::kIdGaussProjection, [this] { OnGaussProjection(); });
    OnCommand(ondrava::kIdTransformParameters, [this] { OnTransformParameters(); });
    OnCommand(ondrava::kIdHelp, [this] { OnHelp(); });
    OnCommand(ondrava::kIdManual, [this] { OnManual(); });
    OnCommand(ondrava::kIdWebsite, [this] { OnWebsite(); });
    using Family = CalculatorFamily;
    // The second install ids have menu texts of their own but share the handler of the first, here
    // and in the two loops below.
    for (int id : {ondrava::kIdCalcInstall, ondrava::kIdCalcInstall2})
        OnCommand(id, [this] { OnCalcInstall(); });
    for (int id : {ondrava::kIdG3Install, ondrava::kIdG3Install2})
        OnCommand(id, [this] { OnDriveInstall(Family::kDrive); });
    for (int id : {ondrava::kIdCgInstall, ondrava::kIdCgInstall2})
        OnCommand(id, [this] { OnDriveInstall(Family::kColourDrive); });
    OnCommand(ondrava::kIdCalcSendDesign, [this] { OnSendDesign(Family::kPacketLink); });
    OnCommand(ondrava::kIdG3SendDesign, [this] { OnSendDesign(Family::kDrive); });
    OnCommand(ondrava::kIdCgSendDesign, [this] { OnSendDesign(Family::kColourDrive); });
    OnCommand(ondrava::kIdCalcExplorer, [this] { OnCalcExplorer(); });
    OnCommand(ondrava::kIdCalcOptimize, [this] { OnCalcOptimize(); });
    for (int id : {ondrava::kIdG3OpenDrive, ondrava::kIdCgOpenDrive})
        OnCommand(id, [this] { OnOpenCalculatorDrive(); });
}

// The links to the generator and the drawing view are undone in the body, while the members they
// point to still exist; members are destroyed after the body ends.
COndravaPcDoc::~COndravaPcDoc() {
    if (m_pCurveDlg) {
        m_pCurveDlg->close();
        delete m_pCurveDlg.data();
    }
    SetGraphGenerator(nullptr);
    // The view can outlive the document. With drawingOf_ null its destructor does not write to a
    // document that is gone.
    if (drawingView_ != nullptr) drawingView_->drawingOf_ = nullptr;
    FreeHeapItems(m_recordItems);
    FreeHeapItems(m_earthworkSections);
}

// Releases the old generator before taking the new one; neither is deleted here. Passing null just
// detaches, as the destructor does.
void COndravaPcDoc::SetGraphGenerator(ondrava::CGraphGenerator* generator) {
    if (generator_ != nullptr) {
        // The generator's request points into this document.
        GraphRequest& request = generator_->Request();
        // The route goes first because that supersedes the builds in progress; the pointers in the
        // request are cleared after it.
        generator_->SetCurrentRoute(nullptr);
        request.recordFile = nullptr;
        request.planeNetwork = nullptr;
        request.controlPoints = nullptr;
    }
    generator_ = generator;
    if (generator_ != nullptr) {
        generator_->Request().controlPoints = &m_controlPointSet;
        generator_->SetCurrentRoute(m_project.GetCurrentRoute());
    }
}

// Cuts the name at its first dot and keeps the dot: with number 162, "road.v2.dat" gives
// "road.162", while "road" without a dot gives "road162".
QString COndravaPcDoc::BackupName(const QString& path, const QString& number) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.left(dot + 1)) + number;
}

// Returns the index of the first route whose version is below the current format, or -1 when there
// is none. Empty slots and routes named "~Manual" are passed over, so neither makes a project
// count as old.
int COndravaPcDoc::FindFirstOldRoute(const CRouteProject& project) {
    for (int i = 0; i < project.GetRouteCount(); ++i) {
        const CRoute* route = project.GetRoute(i);
        if (route == nullptr || std::strncmp(route->name, "~Manual", sizeof route->name) == 0) continue;
        if (route->Version() < ondrava::kCurrentFormatVersion) return i;
    }
    return -1;
}

// Returns the page, selection and station inputs to their defaults and empties the project's data.
// The two section files are not closed here: their data stays while another project is opened.
void COndravaPcDoc::DeleteContents() {
    m_nDataKind = DK_INPUT_ROOT;
    m_nSelectedItem = 0;
    m_dSectionStation = 0.0;
    m_dStartChainage = 0.0;
    m_nStartIndex = 0;
    m_nSide = 1;
    m_fStationInterval = 100.0f;
    FreeHeapItems(m_recordItems);
    m_startElement = COORDINATE{};
    // The generator lets go of the route before the route goes.
    if (generator_ != nullptr) generator_->SetCurrentRoute(nullptr);
    m_project.Clear();
    m_controlPointSet.Clear();
    m_recordFile.Close();
    m_forwardInputs.clear();
    m_sectionStations.clear();
    m_inversePoints.clear();
    FreeHeapItems(m_earthworkSections);
    CDocument::DeleteContents();
}

// Asks about the record file alone, because DeleteContents closes that one and leaves the section
// files as they are. A false result tells the caller to stop.
bool COndravaPcDoc::SaveModified() {
    if (!CDocument::SaveModified()) return false;
    return ondrava::SaveModifiedFieldFiles(*this, {ondrava::FieldFile::kRecords});
}

// Calls the base class's question, not the override above, which would ask about the record file
// as well. That file is already in kAllFieldFiles, and since a No leaves its flag set, it would be
// asked about twice.
bool COndravaPcDoc::CanCloseFrame() {
    if (!CDocument::SaveModified()) return false;
    const std::vector<ondrava::FieldFile> all(std::begin(ondrava::kAllFieldFiles), std::end(ondrava::kAllFieldFiles));
    // The views are asked last, and not at all when a save has failed.
    return ondrava::SaveModifiedFieldFiles(*this, all) && ViewsCanCloseFrame();
}

// Starts a project with the single route "Road01", makes it current and has it drawn.
bool COndravaPcDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    m_project.Clear();
    auto* route = new (std::nothrow) CRoute("Road01", &m_project);
    // Until InsertAt accepts the route it belongs to this method, so a failed insert deletes it
    // here. When the allocation failed the pointer is null, and deleting null does nothing.
    if (route == nullptr || m_project.Routes().InsertAt(-1, route) < 0) {
        delete route;
        ondrava::ShowUtf8Message("不能建立路线。", MB_OK);
        return false;
    }
    const int found = m_project.FindRouteByName("Road01");
    if (found >= 0) m_project.currentRoute = found;
    HandProjectToGenerator();
    m_bEditable = 1;
    m_bElementPageOption = 1;
    emit roadDesignTabRequested();
    return true;
}

// Clears both drawings before the new route is set, so a project without a current route ends with
// them empty. Without a generator there is nothing to do, as SetGraphGenerator passes the current
// route when one is attached later.
void COndravaPcDoc::HandProjectToGenerator() {
    if (generator_ == nullptr) return;
    // Taking the route away first supersedes every build in progress, so nothing of the old project
    // comes back into the emptied lists.
    generator_->SetCurrentRoute(nullptr);
    generator_->BuildDrawing(ondrava::DM_CLEAR_DETAIL);
    generator_->BuildDrawing(ondrava::DM_CLEAR_PLAN);
    generator_->Request().controlPoints = &m_controlPointSet;
    CRoute* route = m_project.GetCurrentRoute();
    generator_->SetCurrentRoute(route);
    if (route == nullptr) return;
    // Settings and mode go into the request before the build is started from it.
    CopyPlanSettings();
    generator_->Request().mode = ondrava::DM_PLAN;
    generator_->StartPlanBuild();
}

// Opens in a fixed order: read, back up, ask for the password, check for old routes, draw. When
// reading fails, an empty new project takes the place of whatever was read and the result is
// false.
bool COndravaPcDoc::OnOpenDocument(const QString& path) {
    if (!CDocument::OnOpenDocument(path)) return false;
    m_bEditable = 1;
    m_nLocateMode = 0;
    // A save of this file killed half-way left its temporary beside it.
    ondrava::RemoveAbandonedTemporaries(LocalPath(path));
    // Holds the bytes that were read for loading, so the backups are made from them without
    // reading the file a second time.
    ondrava::WholeFileBytes bytes;
    if (!ReadProject(path, bytes)) {
        // Never half a project, and never the damaged file's name: a later save must not write an
        // empty project over it.
        OnNewDocument();
        // The empty replacement is not the user's work, so it must not raise a save question.
        SetModifiedFlag(false);
        return false;
    }
    // Only a project that opened is backed up: a damaged file must not replace the last good copy.
    CopyToBackup(path, QStringLiteral("162"), bytes);

    // The password field may be filled to its last byte with no terminator, so the length is
    // limited to kPasswordBytes.
    const char* stored = m_project.Password();
    const std::string password(stored, strnlen(stored, CRouteProject::kPasswordBytes));
    // Both an empty field and "()" mean that no password is asked for.
    if (!password.empty() && password != "()") {
        CPasswordDialog dialog(ondrava::MainWindow());
        dialog.SetStoredPassword(password);
        // A dialog left without OK does not stop the open: the project is still loaded and drawn,
        // but with m_bEditable at 0.
        m_bEditable = dialog.DoModal() == IDOK ? 1 : 0;
    }

    const int old = FindFirstOldRoute(m_project);
    if (old >= 0) {
        // An old route marks the project modified although nothing was edited, so closing it
        // offers a save.
        SetModifiedFlag(true);
        // At version 113 or below a second copy is kept: "road.dat" then has "road.134" beside
        // "road.162". Version 114 gets no second copy.
        if (m_project.GetRoute(old)->Version() <= 113) CopyToBackup(path, QStringLiteral("134"), bytes);
    }
    if (m_project.GetRouteCount() > 0) m_project.currentRoute = 0;
    HandProjectToGenerator();
    emit roadDesignTabRequested();
    return true;
}

// Fills the project, the control points and the raw bytes, and shows the message itself on
// failure, so the caller has nothing more to report.
bool COndravaPcDoc::ReadProject(const QString& path, ondrava::WholeFileBytes& bytes) {
    ondrava::ProjectReadFailure failure;
    const int result =
        ondrava::LoadProjectFile(LocalPath(path), m_project, &m_controlPointSet, &bytes, &failure);
    if (result >= 1) return true;
    // One message: a file too old or too new, the route that could not be read, or for everything else
    // (no such file, no project file, a damaged head, no memory) that the file did not open.
    if (failure.inRoute) {
        // An error inside a route is reported with the route's name and the result code, whatever
        // that code is. The literal is converted from UTF-8 before the name goes in, since the
        // whole text is shown by MessageBoxGB2312.
        const std::string format = Utf8ToAnsi("读路线出错  %s  %d");
        MessageBoxGB2312(ondrava::FormatC(format.c_str(), failure.routeName.c_str(), result).c_str(), MB_OK);
    } else if (result == ondrava::kTooNew) {
        ondrava::ShowUtf8Message("不能读入高版本项目", MB_OK);
    } else if (result == ondrava::kTooOld) {
        ondrava::ShowUtf8Message("不能读取低版本项目数据.\n请使用v1.07打开并保存。", MB_OK);
    } else {
        ondrava::ShowUtf8Message("不能打开文件", MB_OK);
    }
    return false;
}

// Sorts each route's lists in place before writing, so the file holds them in order. The record
// file is not written here; it has its own modified flag and its own question.
bool COndravaPcDoc::OnSaveDocument(const QString& path) {
    for (int i = 0; i < m_project.GetRouteCount(); ++i) {
        CRoute* route = m_project.GetRoute(i);
        if (route == nullptr) continue;
        route->SortBreakChains();
        route->SortWidePlusPoints();
        route->SortSuperElePoints();
        route->SortSlopeData(1);
        route->SortSlopeData(2);
    }
    // Any result but 1 is a failure. The modified flag then stays as it was, so unsaved changes
    // are still asked about on closing.
    if (ondrava::SaveProjectFile(LocalPath(path), m_project, &m_controlPointSet) != 1) {
        ondrava::ShowUtf8Message("不能建立文件", MB_OK);
        return false;
    }
    // The sorting may have moved entries that the views are showing, so they are refreshed after a
    // save.
    UpdateAllViews(nullptr, 0);
    SetModifiedFlag(false);
    return true;
}

// Applies the entered start to the current route. Returns 0 without a route, 1 when there is no
// element to change, and otherwise the result of the recalculation.
int COndravaPcDoc::ApplyStartChainage() {
    CRoute* route = m_project.GetCurrentRoute();
    if (route == nullptr) return 0;
    if (m_nStartIndex < 0) m_nStartIndex = 0;
    if (route->alignmentMethod != 0) {
        const int elements = route->GetRecordCount(RK_SECTIONS);
        if (elements <= 0) return 1;
        // An index past the end falls back to the last element and the member keeps the corrected
        // value: with 5 elements, 7 becomes 4.
        if (m_nStartIndex >= elements) m_nStartIndex = elements - 1;
        ROAD_ELEMENT element;
        if (!route->GetElement(&element, m_nStartIndex)) return 1;
        // Field by field: the element keeps its names and its entered-azimuth flag.
        element.N = m_startElement.X;
        // In the start element X is the north value and Y the east one.
        element.E = m_startElement.Y;
        element.Z = m_startElement.Z;
        element.Mile = m_dStartChainage;
        // The changed element is written back first, because the recalculation works on the
        // route's stored elements from this index.
        route->SetElement(m_nStartIndex, route->Version(), element);
        return route->RecomputeElementStarts(m_project.tolerance, m_nStartIndex);
    }
    // With alignmentMethod 0 the JD chainages are shifted first, and the elements are then aligned
    // with them; the entered coordinates are not used on this path.
    route->ShiftJdChainages(m_dStartChainage, m_nStartIndex, false);
    return route->AlignElementChainages();
}
