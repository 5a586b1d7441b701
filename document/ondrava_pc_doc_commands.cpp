// The document's drawing requests, its locate request for the drawing view, and its menu commands.

#include "cloud/cloud_client.h"
#include "cloud/ui/login_dlg.h"
#include "cloud/ui/share_data_dlg.h"
#include "document/acad_chainage_labels.h"
#include "document/data_kind.h"
#include "document/drawing_view_port.h"
#include "document/ondrava_pc_doc.h"
#include "document/password_dialog.h"
#include "drawing/acad_link.h"
#include "drawing/draw_mode.h"
#include "drawing/graph_generator.h"
#include "files/ui/data_import_dlg.h"
#include "model/route.h"
#include "platform/atomic_file.h"
#include "platform/message_sink.h"
#include "platform/text_codec.h"
#include "platform/docview/file_dialog.h"
#include "platform/docview/main_window.h"
#include "platform/docview/modal_dialog.h"
#include "platform/docview/shell_start.h"
#include "tools/ui/coord_tran_dlg.h"
#include "tools/ui/curve_calc_dlg.h"
#include "tools/ui/express_dlg.h"
#include "tools/ui/gauss_dlg.h"
#include "tools/ui/ovate_dialog.h"
#include "tools/ui/query_route_dlg.h"
#include "tools/ui/round_calc_dlg.h"

#include <QFile>
#include <QWidget>

#include <cstring>
#include <span>

#ifndef ONDRAVA_WEB_ADDRESS
#define ONDRAVA_WEB_ADDRESS "https://ondrava.example/"
#endif

namespace {

// The drawing of each page; a page not listed passes its code on unchanged as the mode, which the
// generator draws as the plan alone.
struct PageDrawing {
    DataKind page;
    ondrava::DrawMode mode;
};
constexpr PageDrawing kPageDrawings[] = {
    {DK_CONTROL_POINTS, ondrava::DM_CONTROL_POINTS},
    {DK_BREAK_CHAINS, ondrava::DM_PLAN},
    {DK_JD_LINE, ondrava::DM_PLAN},
    {DK_ELEMENT_LINE, ondrava::DM_PLAN},
    {DK_PROFILE, ondrava::DM_PROFILE},
    {DK_TRANSECT, ondrava::DM_TRANSECT},
    {DK_PLATE_WIDTH, ondrava::DM_CROSS_SECTION},
    {DK_PLATE_SLOPE, ondrava::DM_SUPERELEVATION},
    {DK_TUNNEL_EXCAVATION, ondrava::DM_TUNNEL_EXCAVATION},
    {DK_TUNNEL_PRIMARY, ondrava::DM_TUNNEL_PRIMARY},
    {DK_TUNNEL_LINING, ondrava::DM_TUNNEL_LINING},
    {DK_TUNNEL_POINTS, ondrava::DM_TUNNEL_POINTS},
    {DK_TUNNEL_TEMPLATES_FIXED, ondrava::DM_TUNNEL_TEMPLATE_CHANGE},
    {DK_TUNNEL_TEMPLATES, ondrava::DM_TUNNEL_TEMPLATE_CHANGE},
    {DK_TUNNEL_OFFSET, ondrava::DM_TUNNEL_OFFSET_CHANGE},
    {DK_SLOPE_PARAMS, ondrava::DM_SLOPES},
    {DK_SLOPE_TEMPLATE, ondrava::DM_SLOPE_FACTORS},
    {DK_PIER_LAYOUT, ondrava::DM_BRIDGE_PLAN},
    {DK_PIER_TEMPLATES, ondrava::DM_PIER_TEMPLATE},
    {DK_CONSTRUCTS, ondrava::DM_STRUCTURES},
    {DK_FORWARD, ondrava::DM_CROSS_SECTION},
    {DK_SECTION_QUERY, ondrava::DM_TUNNEL_SECTION},
    {DK_NET_KNOWN_POINTS, ondrava::DM_NET_STATIONS},
    {DK_NET_STATIONS, ondrava::DM_NET_STATIONS},
    {DK_NET_AZIMUTHS, ondrava::DM_NET_AZIMUTHS},
    {DK_TUNNEL_MEASURED, ondrava::DM_TUNNEL_MEASURED},
    {DK_SECTION_MEASURED, ondrava::DM_SECTION_MEASURED},
    {DK_SUBGRADE, ondrava::DM_SUBGRADE},
    {DK_TUNNEL_SECTIONS, ondrava::DM_TUNNEL_SECTIONS},
    {DK_CROSS_SECTIONS, ondrava::DM_CROSS_SECTIONS},
    {DK_TRAVERSE_CLOSURE, ondrava::DM_NET_TRAVERSES},
    {DK_TRIANGLE_CLOSURE, ondrava::DM_NET_TRIANGLES},
    {DK_AZIMUTH_CLOSURE, ondrava::DM_NET_AZIMUTH_CLOSURES},
    {DK_LEVEL_LOOP_CLOSURE, ondrava::DM_NET_LEVEL_CLOSURES},
};

int DrawModeOfPage(int dataKind) {
    for (const PageDrawing& entry : kPageDrawings)
        if (entry.page == dataKind) return entry.mode;
    return dataKind;
}

// The record file a page's drawing reads: the page's own kind of file.
const CPointFile* RecordFileOfPage(COndravaPcDoc& doc, int dataKind) {
    switch (dataKind) {
    case DK_CROSS_SECTIONS:
    case DK_SECTION_MEASURED:
        return &doc.m_sectionFile;
    case DK_TUNNEL_SECTIONS:
    case DK_TUNNEL_MEASURED:
        return &doc.m_tunnelSectionFile;
    default:
        return &doc.m_recordFile;
    }
}

} // namespace

void COndravaPcDoc::RequestGraphRedraw(int dataKind) {
    if (m_project.GetCurrentRoute() == nullptr || m_bDrawing == 0 || generator_ == nullptr) return;
    const int mode = DrawModeOfPage(dataKind);
    GraphRequest& request = generator_->Request();
    request.station = m_dSectionStation;
    CopyPlanSettings();
    request.superelevationSwitch = m_nSuperelevationView;
    request.profileExaggeration = m_nAspectRatio;
    request.recordIndex = m_nCurrentRecord;
    request.sectionOption = m_bTunnelClosure;
    request.recordFile = RecordFileOfPage(*this, dataKind);
    request.planeNetwork = &m_planeNet;
    generator_->BuildDrawing(ondrava::DM_CLEAR_DETAIL);
    if (request.currentRoute == nullptr) return;
    request.mode = mode;
    // The generator cancels a build in progress (telling the view with the notice (0, 0)) and builds
    // from a copy of the request; the newest request wins.
    generator_->RequestRedraw();
}

void COndravaPcDoc::CopyPlanSettings() {
    GraphRequest& request = generator_->Request();
    request.planSwitch1 = m_nPlanLines;
    request.planSwitch2 = m_bShowChainageLabels;
    request.planSetting3 = m_fStationInterval;
}

void COndravaPcDoc::StartGraphWorker() {
    if (m_project.GetCurrentRoute() == nullptr || m_bDrawing == 0 || generator_ == nullptr) return;
    if (generator_->Request().currentRoute == nullptr) return;
    // The plan is built from a copy of the request taken now: a setting changed just before (the
    // property pane starts the plan before it makes the page's request) must be in it.
    CopyPlanSettings();
    generator_->Request().mode = ondrava::DM_PLAN;
    generator_->StartPlanBuild();
}

void COndravaPcDoc::AddDrawingView(CDrawingViewPort* view) {
    if (drawingView_ != nullptr) drawingView_->drawingOf_ = nullptr;
    drawingView_ = view;
    if (view == nullptr) return;
    view->drawingOf_ = this;
    AddView(view);
}

void COndravaPcDoc::LocateInGraphicsView() {
    if (m_nLocateMode == 0) return;
    CDrawingViewPort* view = drawingView_;
    // A view taken out of the document is no longer asked.
    if (view == nullptr || view->GetDocument() != this || !view->IsShown()) return;
    const double north = m_locateBox[0], east = m_locateBox[1];
    switch (m_nLocateMode) {
    case 3:
        view->CentreOn(east, north);
        break;
    case 2:
        view->ZoomToBox(east, north, m_locateBox[3], m_locateBox[2]);
        break;
    case 1:
        view->ZoomExtents();
        break;
    default:
        break;
    }
}

void COndravaPcDoc::OnProjectPassword() {
    CPasswordDialog dialog(ondrava::MainWindow());
    if (dialog.DoModal() != IDOK) return;
    // At most 10 bytes typed: with its brackets the password fills the 12-byte field at most, and
    // an empty one gives "()", which counts as none.
    const std::string text = ondrava::CutGbk("(" + dialog.Password() + ")", CRouteProject::kPasswordBytes);
    char* field = m_project.Password();
    std::memset(field, 0, CRouteProject::kPasswordBytes + 1);
    std::memcpy(field, text.data(), text.size());
    SetModifiedFlag(true);
}

void COndravaPcDoc::OnTextDataImport() {
    // The dialog writes the record files itself; the project lends it the current route, if any.
    CDataImportDlg dialog(0, &m_project, {}, ondrava::MainWindow());
    ondrava::RunModalDialog(dialog);
}

// The query works on the project's current route; without one its computations do nothing.
void COndravaPcDoc::OnQueryRoute() {
    CQueryRouteDlg dialog(m_project, ondrava::MainWindow());
    dialog.DoModal();
}

void COndravaPcDoc::OnCalculator() {
    CExpressDlg dialog(ondrava::MainWindow());
    dialog.DoModal();
}

void COndravaPcDoc::OnCloudLogin() {
    CLoginDlg dialog(ondrava::MainWindow());
    dialog.DoModal();
}

// The cloud data need a session: without a token the login comes first, and the data dialog only
// when it gave one. The login dialog stays alive meanwhile, closed to late results.
void COndravaPcDoc::OnCloudData() {
    CLoginDlg login(ondrava::MainWindow());
    if (ondrava::TheCloudClient().token().empty()) {
        login.DoModal();
        if (ondrava::TheCloudClient().token().empty()) return;
    }
    CShareDataDlg dialog(ondrava::MainWindow());
    dialog.DoModal();
}

// The transition-curve tool belongs to the document, not to a command: it floats over the main window
// as a tool window, closing it only hides it, and its values are there when it is shown again. The
// main window deletes it if it goes first; m_pCurveDlg then empties.
void COndravaPcDoc::OnTransitionCurve() {
    if (!m_pCurveDlg) {
        m_pCurveDlg = new CCurveCalcDlg(ondrava::MainWindow());
        m_pCurveDlg->setWindowFlag(Qt::Tool);
    }
    m_pCurveDlg->show();
    m_pCurveDlg->raise();
    m_pCurveDlg->activateWindow();
}

std::function<void()> COndravaPcDoc::TransitionToolOpener() {
    return [this] { OnTransitionCurve(); };
}

// The tools' dialogs live on the command's stack; nothing comes back from them.
void COndravaPcDoc::OnOvateCurve() {
    COvateDialog dialog(TransitionToolOpener(), ondrava::MainWindow());
    dialog.DoModal();
}

void COndravaPcDoc::OnSwitchbackCurve() {
    CRoundCalcDlg dialog(ondrava::MainWindow());
    dialog.DoModal();
}

void COndravaPcDoc::OnGaussProjection() {
    CGaussDlg dialog(ondrava::MainWindow());
    dialog.DoModal();
}

void COndravaPcDoc::OnTransformParameters() {
    CCoordTranDlg dialog(ondrava::MainWindow());
    dialog.DoModal();
}

void COndravaPcDoc::OnHelp() {
    ondrava::ShellStart({ondrava::ShellRequest::OpenFile, m_strProgramDir + QStringLiteral("Help.chm"), {}});
}

void COndravaPcDoc::OnManual() {
    ondrava::ShellStart({ondrava::ShellRequest::ShowInFolder, m_strProgramDir + QStringLiteral("操作手册.pdf"), {}});
}

void COndravaPcDoc::OnWebsite() {
    ondrava::ShellStart({ondrava::ShellRequest::OpenUrl, QStringLiteral(ONDRAVA_WEB_ADDRESS), {}});
}

void COndravaPcDoc::OnAcadLabels() {
    if (m_project.GetCurrentRoute() == nullptr) return;
    std::unique_ptr<ondrava::CAcadLink> link = ondrava::CreateAcadLink();
    if (link->Connect(0) != 1) {
        link->Disconnect();
        return;
    }
    // The user works in the CAD program meanwhile.
    QWidget* window = ondrava::MainWindow();
    if (window != nullptr) window->hide();
    const std::string table = ondrava::LabelChainages(*link, m_project);
    if (window != nullptr) window->show();

    if (ondrava::ShowMessage("数据是否保存为文件?", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        ondrava::FileDialogRequest request;
        request.save = true;
        request.filter = QStringLiteral("坐标数据文件(*.txt)");
        QString path = ondrava::AskFileName(request);
        if (!path.isEmpty()) {
            if (!path.contains(QStringLiteral(".txt"))) path += QStringLiteral(".txt");
            const auto bytes = std::span(reinterpret_cast<const unsigned char*>(table.data()), table.size());
            if (ondrava::WriteFileAtomically(QFile::encodeName(path).toStdString(), bytes).Replaced())
                ondrava::ShellStart({ondrava::ShellRequest::OpenFile, path, {}});
            else
                ondrava::ShowUtf8Message("不能建立文件", MB_OK);
        }
    }
    link->Disconnect();
}
