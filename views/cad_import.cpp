// CAD import (32935): geometry picked in the CAD program becomes records of the page shown. The link
// is made for the command's length and let go on every path; the main window hides while the user
// works in the CAD program and shows again on every path. The page's records go (after the question
// at the start) only once the picking gives at least one record to put in their place.
#include "views/ondrava_pc_view.h"

#include "document/ondrava_pc_doc.h"
#include "drawing/acad_link.h"
#include "files/section_file.h"
#include "model/route.h"
#include "model/section_earthwork.h"
#include "platform/docview/main_window.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"
#include "views/cad_import_conversions.h"
#include "views/row_commands.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

using namespace ondrava;

namespace {

// Lets go of the CAD program when the command ends, whichever way.
class LinkRelease {
public:
    explicit LinkRelease(CAcadLink& link) : link_(link) {}
    ~LinkRelease() { link_.Disconnect(); }
    LinkRelease(const LinkRelease&) = delete;
    LinkRelease& operator=(const LinkRelease&) = delete;

private:
    CAcadLink& link_;
};

// The main window out of the way while the user picks in the CAD program, back when picking ends.
class MainWindowAside {
public:
    MainWindowAside() : window_(MainWindow()) {
        if (window_ != nullptr && !window_->isVisible()) window_ = nullptr;
        if (window_ != nullptr) window_->hide();
    }
    ~MainWindowAside() {
        if (window_ != nullptr) window_->show();
    }
    MainWindowAside(const MainWindowAside&) = delete;
    MainWindowAside& operator=(const MainWindowAside&) = delete;

private:
    QWidget* window_;
};

const char* PickPrompt(int page) {
    switch (page) {
    case DK_JD_LINE:
        return "请打开CAD软件， 按顺序选择各路段<直线、多段线>";
    case DK_ELEMENT_LINE:
        return "请打开CAD软件， 按顺序选择各线元<直线、圆弧、多段线>，缓和曲线用多段线表示";
    default:
        return "请打开CAD软件， 从拱顶开始顺序选择各拱元<直线、圆弧、多段线>。\n建议使用多段线。";
    }
}

// The records the picked entities make on an empty page of the kind: entities with huge values give
// segments but no record, and must not empty the page.
int RecordsMadeOnEmptyPage(int kind, int side, const std::vector<AcadEntity>& picked, double tolerance) {
    CRoute scratch(nullptr);
    if (kind == DK_JD_LINE) return AddCadJdPoints(scratch, picked);
    if (kind == DK_ELEMENT_LINE) return AddCadRoadElements(scratch, picked, tolerance);
    if (scratch.AddRecord(RK_TUNNEL_MODELS, TUNNEL_MODEL{}) < 0) return 0;
    return AddCadModelItems(scratch, 0, side, picked);
}

} // namespace

// CAD import (32935): the entities the user picks in the CAD program become the page's
// intersection points, line elements, template items of the side shown, or the ground points of
// the measured cross section (views/cad_import_conversions.h). What the page held goes, after its
// question, only once the picking gave something; the order question reverses only what came in.
void COndravaPcView::OnCadImport() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr || CurrentRoute() == nullptr || !RowCommandEnabled(CommandState(kIdCadImport))) return;
    if (doc->m_nDataKind == DK_SECTION_MEASURED)
        ImportCadGroundLine();
    else
        ImportCadRecords();
}

// The CAD import's two paths (cad_import.cpp): the route and template pages, and the ground line
// of the measured cross section.
void COndravaPcView::ImportCadRecords() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    const int kind = doc->m_nDataKind;
    const bool tunnel = IsTunnelItemPage(kind);
    const int model = doc->m_nCurrentRecord;
    const int side = doc->m_nSide;
    if (tunnel && route->GetContainer(RK_MODEL_ITEMS, model) == nullptr) return;

    // Asked first; what the page holds goes only once there is something to replace it.
    const bool replace =
        m_pGridCtrl->GetRowCount() > 2 &&
        ShowUtf8Message("是否覆盖原来的数据?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    ShowUtf8Message(PickPrompt(kind), MB_OK | MB_ICONINFORMATION);

    std::unique_ptr<CAcadLink> link = CreateAcadLink();
    LinkRelease release(*link);
    if (link->Connect(0) != 1) return;
    std::vector<AcadEntity> picked;
    {
        MainWindowAside aside;
        picked = link->SelectOnScreen(kind == DK_JD_LINE ? "Line,LWPolyLine" : "Line,Arc,LWPolyLine");
    }
    if (CountCadSegments(picked) == 0) return;

    const double tolerance = Tolerance();
    if (replace) {
        if (RecordsMadeOnEmptyPage(kind, side, picked, tolerance) == 0) return;
        if (kind == DK_JD_LINE) {
            for (int i = route->GetRecordCount(RK_JDS) - 1; i >= 0; --i)
                route->DeleteRecord(RK_JDS, i);
        } else if (kind == DK_ELEMENT_LINE) {
            for (int i = route->GetRecordCount(RK_SECTIONS) - 1; i >= 0; --i)
                route->DeleteRecord(RK_SECTIONS, i);
        } else {
            DeleteSideModelItems(*route, model, side);
        }
    }
    int added = 0;
    int chained = 1;
    if (kind == DK_JD_LINE)
        chained = route->ChangeJds([&] { return (added = AddCadJdPoints(*route, picked)) != 0; }, tolerance);
    else
        added = kind == DK_ELEMENT_LINE ? AddCadRoadElements(*route, picked, tolerance)
                                        : AddCadModelItems(*route, model, side, picked);
    // Nothing was made (and nothing replaced): the route is as it was.
    if (added == 0) return;
    if (chained != 1) ShowUtf8Message("不能由交点计算线元.", MB_OK);
    if (kind == DK_ELEMENT_LINE)
        route->RecomputeElementStarts(tolerance, 0);
    else if (kind != DK_JD_LINE)
        route->OrderModelItemsBySide(model);
    doc->SetModifiedFlag(true);
    if (tunnel)
        doc->RequestGraphRedraw(kind);
    else
        doc->StartGraphWorker();
    doc->UpdateAllViews(nullptr, 0);

    if (kind == DK_ELEMENT_LINE) return;
    if (ShowUtf8Message("数据顺序是否正确?", MB_YESNO | MB_ICONQUESTION) == IDYES) return;
    // Only what this import brought in is walked the other way.
    if (kind == DK_JD_LINE) {
        const int reversed = route->ChangeJds(
            [&] {
                ReverseLastJds(*route, added);
                return true;
            },
            tolerance);
        if (reversed != 1) ShowUtf8Message("不能由交点计算线元.", MB_OK);
        doc->StartGraphWorker();
    } else {
        ReverseLastSideModelItems(*route, model, side, added);
        route->OrderModelItemsBySide(model);
    }
    doc->RequestGraphRedraw(kind);
    doc->UpdateAllViews(nullptr, 0);
}

void COndravaPcView::ImportCadGroundLine() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    MEASURED_SECTION* section = doc->m_sectionFile.GetSection(doc->m_nCurrentRecord);
    if (section == nullptr) return;
    ShowUtf8Message("请打开CAD软件， 选择横断面地面线<直线、多段线>", MB_OK | MB_ICONINFORMATION);

    std::unique_ptr<CAcadLink> link = CreateAcadLink();
    LinkRelease release(*link);
    if (link->Connect(0) != 1) return;
    std::vector<CadGroundPoint> ground;
    {
        MainWindowAside aside;
        const double ratio = CadVerticalRatio(link->GetString("请输入断面图的纵横比<1.0>:"));
        AcadPoint base;
        if (link->GetPoint("请点取道路中线点作为基准点:", nullptr, &base) != 1) return;
        double design = 0.0;
        route->ComputeDesignElevation(section->chainage, 0.0, &design, 0);
        const double baseElevation =
            CadBaseElevation(link->GetString(FormatC("请输入基准点高程<%7.3f>:", design)), design);
        ground = CadGroundPoints(link->SelectOnScreen("Line,LWPolyLine"), base, baseElevation, ratio);
    }
    if (ground.empty()) return;

    // The information row stays; the points below it go.
    if (m_pGridCtrl->GetRowCount() > 2 &&
        ShowUtf8Message("是否删除断面原有的数据?", MB_YESNO | MB_ICONQUESTION) == IDYES)
        section->points.clear();
    // Names go on from the rows there are: the header, the information row and one row a point.
    const int rows = 2 + static_cast<int>(section->points.size());
    for (std::size_t i = 0; i < ground.size(); ++i) {
        MEASURED_POINT point{};
        CopyName(point.name, sizeof point.name, FormatC("A%d", static_cast<int>(i) + rows - 1));
        point.offset = ground[i].offset;
        point.Z = ground[i].elevation;
        COORDINATE plane{};
        route->ComputeCoordinate(&plane, point.offset, 90.0, section->chainage, 0.001);
        point.X = plane.X;
        point.Y = plane.Y;
        double design = 0.0;
        route->ComputeDesignElevation(section->chainage, point.offset, &design, 0);
        point.designElevation = design;
        section->points.push_back(point);
    }
    doc->m_sectionFile.SetModifiedFlags(doc->m_sectionFile.ModifiedFlags() | 1);
    ComputeSectionEarthwork(section, route);
    // The page again: every point's row, the centre ground elevation in the information row's
    // column 5 and each point's height above it.
    OnUpdate(nullptr, 0);
    doc->RequestGraphRedraw(DK_SECTION_MEASURED);
}
