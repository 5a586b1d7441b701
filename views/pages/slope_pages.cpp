// The side-slope pages: which fill and cut templates a side uses from a station on (DK_SLOPE_PARAMS)
// and the steps of one side-slope template (DK_SLOPE_TEMPLATE), whose columns mean what the step's
// type says.
#include "views/pages/slope_pages.h"

#include "views/ondrava_pc_view.h"
#include "views/pages/page_registry.h"
#include "views/pages/cell_hint_table.h"

#include "document/ondrava_pc_doc.h"
#include "model/route.h"
#include "platform/message_sink.h"
#include "views/grid_text.h"

#include <QColor>

#include <cmath>
#include <initializer_list>

using namespace ondrava;

// ---- New rows: their cells and default records ----

// The cells of a new row of the family's pages (the row factory calls it).
void ondrava::SlopePages::ApplyRowCells(int kind, int row) {
    switch (kind) {
    case DK_SLOPE_TEMPLATE:
        SetCombo(row, 1, Lists().m_listSlopeStepTypes);
        ShowCellHint(row, 1, false);
        break;
    case DK_SLOPE_PARAMS:
        SetCombo(row, 2, Lists().m_listChangeForms);
        SetCombo(row, 3, Lists().m_listFillTemplates);
        SetCombo(row, 4, Lists().m_listCutTemplates);
        break;
    default:
        break;
    }
}

// The default record of a new row of the family's route pages, made at `at` of its list
// (AddPageRecord); the index made, -2 without a container, else negative.
int ondrava::SlopePages::AddRouteRecord(CRoute* route, int kind, RouteKind rk, int sub, int at) {
    int result = -1;
    switch (kind) {
    case DK_SLOPE_PARAMS:
        result = route->AddRecord(rk, SLOPE_DATA{}, sub, at);
        break;
    case DK_SLOPE_TEMPLATE:
        result = route->AddRecord(rk, SLOPE_FACTOR{}, sub, at);
        break;
    default:
        return -1;
    }
    return result;
}

// ---- Side-slope assignments of one side ----

void ondrava::SlopePages::RefillSlopeTemplateLists() {
    Lists().m_listSlopeTemplates.clear();
    Lists().m_listCutTemplates.clear();
    Lists().m_listFillTemplates.clear();
    CRoute* route = CurrentRoute();
    if (route == nullptr) return;
    const int count = route->GetRecordCount(RK_SIDE_SLOPES);
    for (int i = 0; i < count; ++i) {
        SIDE_SLOPE slope{};
        if (!route->GetSideSlope(&slope, i)) continue;
        const QString name = AnsiFieldToQString(slope.Name);
        Lists().m_listSlopeTemplates.append(name);
        if (slope.Type == 1)
            Lists().m_listCutTemplates.append(name);
        else if (slope.Type == 0)
            Lists().m_listFillTemplates.append(name);
    }
}

void ondrava::SlopePages::FillSlopeDataPage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 5)) return;
    CGridCtrl& grid = *Grid();
    const bool right = doc->m_nSide == SS_RIGHT;
    LayHeader(grid, {{QStringLiteral("桩号"), 100},
                     {QStringLiteral("变化方式"), 80},
                     {right ? QStringLiteral("右填模板") : QStringLiteral("左填模板"), 100},
                     {right ? QStringLiteral("右挖模板") : QStringLiteral("左挖模板"), 100}});
    const int side = doc->m_nSide;
    route->SortSlopeData(side);
    bool anyRecord = false;
    for (int i = 0, n = route->GetRecordCount(RK_SLOPE_DATAS, side); i < n; ++i) {
        SLOPE_DATA data;
        if (!route->GetSlopeData(&data, i, side)) continue;
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        anyRecord = true;
        grid.SetItemData(row, 0, i);
        SetCellText(grid, row, 1, ChainageText(*route, data.Mile));
        SetCellText(grid, row, 2, data.Gradient != 0 ? QStringLiteral("渐变") : QStringLiteral("突变"));
        SetCellText(grid, row, 3, OptionAt(Lists().m_listSlopeTemplates, data.FillTemplate));
        SetCellText(grid, row, 4, OptionAt(Lists().m_listSlopeTemplates, data.CutTemplate));
    }
    if (doc->m_bEditable) {
        // An assignment names a fill and a cut template: without both kinds there is nothing to
        // choose from, and the user is told what is missing each time the page is shown.
        if (route->GetSideSlopeCountOfType(0) == 0)
            ondrava::ShowMessage("请定义填方边坡模板。", MB_OK);
        else if (route->GetSideSlopeCountOfType(1) == 0)
            ondrava::ShowMessage("请定义挖方边坡模板。", MB_OK);
        else
            InsertGridRow(-1);
    }
    if (anyRecord) ShowCellHint(grid.GetRowCount() - 1, 1, true);
}

void ondrava::SlopePages::WriteSlopeDataRow(CRoute* route, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    const int side = doc->m_nSide;
    SLOPE_DATA data;
    if (route->GetSlopeData(&data, index, side) != 1) return;
    CGridCtrl& grid = *Grid();
    data.Mile = CellChainage(*route, grid, row, 1);
    data.Gradient = grid.GetItemText(row, 2) == Lists().m_listChangeForms.value(1) ? 1 : 0;
    auto templateOf = [&](int col, const QStringList& list, int type) {
        const QString text = grid.GetItemText(row, col);
        if (list.isEmpty() || text.isEmpty()) return -1;
        int k = ListPosition(list, text);
        if (k < 0) k = 0;
        return route->GetSideSlopeIndexOfType(k, type);
    };
    data.FillTemplate = templateOf(3, Lists().m_listFillTemplates, 0);
    data.CutTemplate = templateOf(4, Lists().m_listCutTemplates, 1);
    route->SetSlopeData(data, index, side, route->Version());
}

// ---- Steps of one side-slope template ----

namespace {

QString SlopeStepText(int type) {
    switch (type) {
    case 0:
        return QStringLiteral("平台");
    case 1:
        return QStringLiteral("矩形边沟");
    case 2:
        return QStringLiteral("梯形边沟");
    case 3:
        return QStringLiteral("定高放坡");
    case 4:
        return QStringLiteral("自由放坡");
    case 5:
        return QStringLiteral("河堤边坡");
    case 7:
        return QStringLiteral("中心点偏移");
    default:
        return {};
    }
}

} // namespace

void ondrava::SlopePages::FillSlopeFactorPage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 7)) return;
    CGridCtrl& grid = *Grid();
    // The labels of columns 2 to 6 depend on the focused step's type (ShowCellHint sets them).
    LayHeader(grid, {{QStringLiteral("边坡类型"), 100},
                     {QString(), 100},
                     {QString(), 100},
                     {QString(), 100},
                     {QString(), 100},
                     {QString(), 100}});
    const int templateIndex = doc->m_nCurrentRecord;
    const QColor grey(COndravaPcView::kComputedColour);
    bool anyRecord = false;
    if (templateIndex >= 0) {
        for (int i = 0, n = route->GetRecordCount(RK_SLOPE_FACTORS, templateIndex); i < n; ++i) {
            SLOPE_FACTOR step;
            if (!route->GetSlopeFactor(&step, i, templateIndex)) continue;
            const int row = InsertGridRow(-1);
            if (row < 0) return;
            anyRecord = true;
            grid.SetItemData(row, 0, i);
            SetCellText(grid, row, 1, SlopeStepText(step.Type));
            // Greys the cells the step's type does not use.
            ShowCellHint(row, 1, false);
            double values[5] = {step.p1, step.p2, step.p3, step.p4, step.p5};
            // Fill templates keep these negative; the page shows the magnitude typed.
            if (step.Type == SFT_FIXED_HEIGHT_SLOPE) values[1] = std::fabs(values[1]);
            if (step.Type == SFT_FREE_SLOPE) values[0] = std::fabs(values[0]);
            for (int k = 0; k < 5; ++k)
                if (grid.GetItemBkColour(row, 2 + k) != grey)
                    SetCellText(grid, row, 2 + k, FormatQ("%5.2f", values[k]));
        }
    }
    if (doc->m_bEditable && templateIndex >= 0) InsertGridRow(-1);
    if (anyRecord) ShowCellHint(grid.GetRowCount() - 1, 1, true);
}

void ondrava::SlopePages::WriteSlopeFactorRow(CRoute* route, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    const int templateIndex = doc->m_nCurrentRecord;
    SIDE_SLOPE slope;
    SLOPE_FACTOR factor;
    if (route->GetSideSlope(&slope, templateIndex) != 1) return;
    if (route->GetSlopeFactor(&factor, index, templateIndex) != 1) return;
    CGridCtrl& grid = *Grid();
    ShowCellHint(row, 1, true);
    float v[5];
    for (int i = 0; i < 5; ++i)
        v[i] = CellFloat(grid, row, i + 2);
    if (grid.GetItemText(row, 1).isEmpty()) grid.SetItemText(row, 1, Lists().m_listSlopeStepTypes.value(0));
    const QString type = grid.GetItemText(row, 1);
    const bool fill = slope.Type == 0;
    // Fill templates keep their slope ratios negative: they run down from the edge.
    if (type == QStringLiteral("平台")) {
        factor.Type = SFT_PLATFORM;
        v[0] = std::fabs(v[0]);
    } else if (type == QStringLiteral("矩形边沟")) {
        factor.Type = SFT_RECT_DITCH;
        v[1] = std::fabs(v[1]);
    } else if (type == QStringLiteral("梯形边沟")) {
        factor.Type = SFT_TRAPEZOID_DITCH;
        v[1] = std::fabs(v[1]);
        v[2] = std::fabs(v[2]);
        v[4] = std::fabs(v[4]);
    } else if (type == QStringLiteral("定高放坡")) {
        factor.Type = SFT_FIXED_HEIGHT_SLOPE;
        v[0] = std::fabs(v[0]);
        v[1] = std::fabs(v[1]);
        grid.SetItemText(row, 3, FormatQ("%7.3f", static_cast<double>(v[1])));
        if (fill) v[1] = -v[1];
    } else if (type == QStringLiteral("自由放坡")) {
        factor.Type = SFT_FREE_SLOPE;
        v[0] = std::fabs(v[0]);
        grid.SetItemText(row, 2, FormatQ("%7.3f", static_cast<double>(v[0])));
        if (fill) v[0] = -v[0];
    } else if (type == QStringLiteral("河堤边坡")) {
        factor.Type = 5;
    } else if (type == QStringLiteral("中心点偏移")) {
        // Not offered in the list, but shown for a stored step of this type: it stays one.
        factor.Type = 7;
    } else {
        factor.Type = SFT_PLATFORM;
    }
    factor.p1 = v[0];
    factor.p2 = v[1];
    factor.p3 = v[2];
    factor.p4 = v[3];
    factor.p5 = v[4];
    route->SetSlopeFactor(index, templateIndex, route->Version(), factor);
}

// ---- Hints and cells by the step type ----

namespace {

// The steps of a side-slope template: hints of columns 1, 2, ... by the step type in column 1.
struct StepHints {
    const char* type;
    std::initializer_list<const char*> hints;
};

const StepHints kStepHints[] = {
    {"平台", {"输入边坡的类型", "输入平台的宽度", "输入平台的坡度(%), 路基侧高为-, 低为+"}},
    {"矩形边沟",
     {"输入边坡的类型", "输入矩形边沟靠路侧边的高度", "输入矩形边沟底面的宽度",
      "输入矩形边沟靠路外侧边的高度"}},
    {"梯形边沟",
     {"输入边坡的类型", "输入梯形边沟靠路侧边的高度", "输入梯形边沟靠路侧边的宽度", "输入梯形边沟底面的宽度",
      "输入梯形边沟靠路外侧边的高度", "输入梯形边沟靠路外侧边的宽度"}},
    {"定高放坡", {"输入边坡的类型", "输入本段定高放坡的高度", "输入本段定高放坡的坡度(n)"}},
    {"自由放坡", {"输入边坡的类型", "输入自由放坡的坡度(n)"}},
    {"河堤边坡", {"输入边坡的类型", "输入河堤边坡的宽度", "输入河堤边坡结束点的高程"}},
};

} // namespace

QString ondrava::SlopePages::StepHint(int col, const QString& typeText) {
    if (col < 1) return {};
    for (const StepHints& step : kStepHints) {
        if (typeText != QString::fromUtf8(step.type)) continue;
        if (col > static_cast<int>(step.hints.size())) return {};
        return QString::fromUtf8(step.hints.begin()[col - 1]);
    }
    return {};
}

// A step row of DK_SLOPE_TEMPLATE follows its type: the header labels (with changeHeaders) and the
// cells the type does not use, emptied and grey; its type text.
QString ondrava::SlopePages::AdaptSlopeStepRow(int row, bool changeHeaders) {
    CGridCtrl& grid = *Grid();
    const QColor grey = QColor::fromRgb(COndravaPcView::kComputedColour);
    const QString typeText = grid.GetItemText(row, 1);
    for (int c = 3; c <= 6; ++c)
        grid.SetItemText(0, c, QString());
    struct StepLayout {
        const char* type;
        const char* headers[5];     // columns 2 to 6
        int defaultFrom, defaultTo; // cells back to the default background
        int greyFrom;               // cells from here to 6 emptied and grey (7: none)
    };
    static const StepLayout kSteps[] = {
        {"平台", {"宽度(m)", "坡度(%)"}, 3, 3, 4},
        {"矩形边沟", {"内边高度(m)", "底面宽度(m)", "外边高度(m)"}, 3, 4, 5},
        {"梯形边沟", {"内边高度(m)", "内边宽度(m)", "底面宽度(m)", "外边高度(m)", "外边宽度(m)"}, 3, 6, 7},
        {"定高放坡", {"坡高(m)", "坡度(1:n)"}, 3, 3, 4},
        {"自由放坡", {"坡度(1:n)"}, 0, -1, 3},
        {"河堤边坡", {"宽度(m)", "结束点高程(m)"}, 3, 3, 4},
    };
    for (const StepLayout& step : kSteps) {
        if (typeText != QString::fromUtf8(step.type)) continue;
        if (changeHeaders)
            for (int i = 0; i < 5 && step.headers[i] != nullptr; ++i)
                grid.SetItemText(0, 2 + i, QString::fromUtf8(step.headers[i]));
        for (int c = step.defaultFrom; c <= step.defaultTo; ++c)
            grid.SetItemBkColour(row, c);
        for (int c = step.greyFrom; c <= 6; ++c) {
            grid.SetItemText(row, c, QString());
            grid.SetItemBkColour(row, c, grey);
        }
        break;
    }
    return typeText;
}

// ---- Hints of the cells ----

namespace {

const ondrava::CellHintRow kCellHints[] = {
    {DK_SLOPE_PARAMS, 1, 1, 1, "输入边坡开始的桩号"},
    {DK_SLOPE_PARAMS, 2, 2, 1, "选择边坡的变化形式"},
    {DK_SLOPE_PARAMS, 3, kLastColumn, 1, "选择对应的边坡模板"},
};

} // namespace

QString ondrava::SlopePages::CellHint(int kind, int row, int col, const QString& typeText) {
    if (kind == DK_SLOPE_TEMPLATE) return StepHint(col, typeText);
    return HintFromTable(kCellHints, kind, row, col);
}

// ---- The page's calls ----

void ondrava::SlopePages::Fill(int kind) {
    if (kind == DK_SLOPE_PARAMS) {
        RefillSlopeTemplateLists();
        FillSlopeDataPage();
    } else {
        FillSlopeFactorPage();
    }
}

bool ondrava::SlopePages::OffersSide(int kind) const {
    return kind == DK_SLOPE_PARAMS;
}

ondrava::RowWritten ondrava::SlopePages::WriteRow(int kind, CRoute* route, int row, int index) {
    if (kind == DK_SLOPE_PARAMS)
        WriteSlopeDataRow(route, row, index);
    else
        WriteSlopeFactorRow(route, row, index);
    return RowWritten::kRedraw;
}

bool ondrava::SlopePages::AdaptsRows(int kind) const {
    return kind == DK_SLOPE_TEMPLATE;
}

QString ondrava::SlopePages::AdaptRow(int kind, int row, bool changeHeaders) {
    return kind == DK_SLOPE_TEMPLATE ? AdaptSlopeStepRow(row, changeHeaders) : QString();
}
