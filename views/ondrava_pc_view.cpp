#include "views/ondrava_pc_view.h"

#include "document/ondrava_pc_doc.h"
#include "model/route.h"
#include "platform/message_sink.h"
#include "platform/ui/desktop_theme.h"
#include "platform/ui/wait_cursor.h"
#include "views/cell_input.h"
#include "views/grid_text.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QComboBox>
#include <QPainter>
#include <QResizeEvent>
#include <QToolBar>

#include <algorithm>
#include <new>
#include <optional>
#include <string>

using ondrava::FormatQ;
using ondrava::WaitCursor;

namespace {

constexpr unsigned kCentred = ondrava::kCentredCell;
const QColor kHintBackground(236, 233, 216);
const QColor kHintHeaderColour(255, 0, 0);
const QColor kHintTextColour(0, 100, 100);

// The grid ran out of memory: the exception's own message, as the program reports it.
void ReportMemoryFailure() {
    ondrava::ShowMessage(std::bad_alloc().what(), MB_OK | MB_ICONERROR);
}

} // namespace

// ---- Construction ----

COndravaPcView::COndravaPcView(COndravaPcDoc* document, QWidget* parent) : QWidget(parent) {
    m_listElementTypes = {"直线", "左转圆", "右转圆", "左转缓", "右转缓"};
    m_listPlateTypes = {"绿化带", "机动车道 ", "非机动车道", "人行道",
                        "硬路肩", "土路肩",    "行车道",     "中分带"};
    m_listYesNo = {"是", "否"};
    m_listSlopeStepTypes = {"平台", "矩形边沟", "梯形边沟", "定高放坡", "自由放坡"};
    m_listWidthTransitions = {"线性过渡", "三次抛物线过渡", "四次抛物线过渡"};
    m_listSlopeTransitions = {"线性过渡", "三次抛物线过渡"};
    m_listConstructTypes = {"盖板涵",       "圆管涵",       "通道",         "天桥",        "八字墙",
                            "正向左幅锥坡", "正向右幅锥坡", "逆向左幅锥坡", "逆向右幅锥坡"};
    m_listConstructMakes = {"斜交斜做", "斜交正做"};
    m_listPierOffsetOrders = {"旋转->偏移", "偏移->旋转"};
    m_listPierPointTypes = {"桩柱点", "承台角点", "墩身", "基础"};
    m_listChangeForms = {"突变", "渐变"};

    CreateToolBar();
    m_pGridCtrl = new CGridCtrl(this);
    m_pGridCtrl->setObjectName(QStringLiteral("grid%1").arg(kGridId));
    m_pGridCtrl->SetEditable(true);
    m_pGridCtrl->SetGridLineColor(QColor(220, 220, 220));
    for (int row = m_pGridCtrl->GetFixedRowCount(); row < m_pGridCtrl->GetRowCount(); ++row)
        m_pGridCtrl->SetItemText(row, 0, FormatQ("%d", row));
    connect(m_pGridCtrl, &CGridCtrl::endEdit, this, [this](int row, int col) { OnEndEdit(row, col); });
    connect(m_pGridCtrl, &CGridCtrl::selChanged, this, [this](int row, int col) { OnSelChanged(row, col); });
    connect(m_pGridCtrl, &CGridCtrl::rightClick, this,
            [this](int row, int col, const QPoint& pos) { OnRightClick(row, col, pos); });
    setFocusPolicy(Qt::StrongFocus);
    RegisterCommands();
    // The toolbar follows the commands' states whenever the event loop falls idle.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &COndravaPcView::UpdateToolBarStates);
    if (document != nullptr) document->AddView(this);
}

COndravaPcView::~COndravaPcView() {
    // The grid's combo cells point at the lists: the cells go first.
    if (m_pGridCtrl != nullptr) {
        m_pGridCtrl->DeleteAllItems();
        delete m_pGridCtrl;
        m_pGridCtrl = nullptr;
    }
    for (QStringList* list :
         {&m_listElementTypes, &m_listPlateTypes, &m_listYesNo, &m_listSlopeTemplates, &m_listCutTemplates,
          &m_listFillTemplates, &m_listSlopeStepTypes, &m_listWidthTransitions, &m_listSlopeTransitions,
          &m_listConstructTypes, &m_listConstructMakes, &m_listPierTemplates, &m_listPierOffsetOrders,
          &m_listPierPointTypes, &m_listChangeForms, &m_listTunnelTemplates, &m_listExcavationTemplates,
          &m_listPrimaryTemplates, &m_listLiningTemplates})
        list->clear();
}

void COndravaPcView::CreateToolBar() {
    m_pToolBar = new QToolBar(this);
    m_pToolBar->setObjectName(QStringLiteral("toolbar%1").arg(kToolBarId));
    m_pSideCombo = new QComboBox(m_pToolBar);
    m_pSideCombo->setObjectName(QStringLiteral("cmd%1").arg(ondrava::kIdSideCombo));
    m_pSideCombo->addItems({QStringLiteral("左路幅"), QStringLiteral("右路幅")});
    m_pSideCombo->setCurrentIndex(0);
    m_pSideCombo->setFixedWidth(100);
    m_pSideCombo->setEnabled(false);
    m_pToolBar->addWidget(m_pSideCombo);
    connect(m_pSideCombo, &QComboBox::activated, this, [this](int) { OnSideChanged(); });

    struct Button {
        int id;
        const char* text;
        const char* icon; // the theme icon that names the action (desktop_theme.h); the text is its tip
    };
    const Button buttons[] = {
        {0, nullptr, nullptr},
        {ondrava::kIdInsertRow, "插入一行", "list-add"},
        {ondrava::kIdDeleteRow, "删除一行", "list-remove"},
        {ondrava::kIdMoveUp, "上移一行", "go-up"},
        {ondrava::kIdMoveDown, "下移一行", "go-down"},
        {0, nullptr, nullptr},
        {ondrava::kIdImportText, "从文本文件中导入数据", "insert-text"},
        {0, nullptr, nullptr},
        {ondrava::kIdExportExcel, "导出数据到Excel", "x-office-spreadsheet"},
        {0, nullptr, nullptr},
        {ondrava::kIdCadImport, "CAD导入", "ondrava-cad-import"},
        {ondrava::kIdStakeList, "生成桩号列表", "ondrava-stake-list"},
        {ondrava::kIdAutoSuperelevation, "自动超高数据", "ondrava-superelevation"},
    };
    for (const Button& button : buttons) {
        if (button.id == 0) {
            m_pToolBar->addSeparator();
            continue;
        }
        QAction* action = m_pToolBar->addAction(QString::fromUtf8(button.text));
        action->setIcon(ondrava::ThemeIcon(button.icon));
        action->setToolTip(QString::fromUtf8(button.text));
        action->setObjectName(QStringLiteral("cmd%1").arg(button.id));
        action->setData(button.id);
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, [this, id = button.id] { OnCmdMsg(id); });
    }
}

void COndravaPcView::RegisterCommands() {
    OnCommand(ondrava::kIdNothing, [] {});
    RegisterExportAndPrintCommands();
    OnCommand(ondrava::kIdSideCombo, [this] { OnSideChanged(); });
    RegisterRowCommands();
    // Clipboard, clear, import and mirror.
    OnCommand(ondrava::kIdEditCopy, [this] { OnEditCopy(); });
    OnCommand(ondrava::kIdEditCut, [this] { OnEditCut(); });
    OnCommand(ondrava::kIdEditPaste, [this] { OnEditPaste(); });
    OnCommand(ondrava::kIdClear, [this] { OnClear(); });
    OnCommand(ondrava::kIdImportText, [this] { OnImportText(); });
    OnCommand(ondrava::kIdSameAsLeft, [this] { OnSameAsOtherSide(true); });
    OnCommand(ondrava::kIdSameAsRight, [this] { OnSameAsOtherSide(false); });
    // Page tools.
    OnCommand(ondrava::kIdCurveSplit, [this] { OnCurveSplit(); });
    OnCommand(ondrava::kIdSwitchbackSplit, [this] { OnSwitchbackSplit(); });
    OnCommand(ondrava::kIdInsertElements, [this] { OnInsertElements(); });
    OnCommand(ondrava::kIdAutoSuperelevation, [this] { OnAutoSuperelevation(); });
    OnCommand(ondrava::kIdStakeList, [this] { OnStakeList(); });
    OnCommand(ondrava::kIdCadImport, [this] { OnCadImport(); });
}

// ---- Document and page ----

COndravaPcDoc* COndravaPcView::GetDocument() const {
    return static_cast<COndravaPcDoc*>(CView::GetDocument());
}

CRoute* COndravaPcView::CurrentRoute() const {
    COndravaPcDoc* doc = GetDocument();
    return doc == nullptr ? nullptr : doc->m_project.GetCurrentRoute();
}

bool COndravaPcView::HasPageData() const {
    const COndravaPcDoc* doc = GetDocument();
    return doc != nullptr && (CurrentRoute() != nullptr || IsSurveyNetworkPage(doc->m_nDataKind));
}

double COndravaPcView::Tolerance() const {
    COndravaPcDoc* doc = GetDocument();
    return doc == nullptr ? CRouteProject::kDefaultTolerance : doc->m_project.tolerance;
}

int COndravaPcView::DataKind() const {
    COndravaPcDoc* doc = GetDocument();
    return doc == nullptr ? DK_INPUT_ROOT : doc->m_nDataKind;
}

int COndravaPcView::RouteKindOfPage(int kind) {
    switch (kind) {
    case DK_JD_LINE:
        return RK_JDS;
    case DK_ELEMENT_LINE:
        return RK_SECTIONS;
    case DK_PROFILE:
        return RK_PROFILE_DATAS;
    case DK_BREAK_CHAINS:
        return RK_BREAK_PILES;
    case DK_TRANSECT:
        return RK_TRANSECTS;
    case DK_PLATE_WIDTH:
        return RK_WIDE_PLUS_POINTS;
    case DK_PLATE_SLOPE:
        return RK_SUPER_ELE_POINTS;
    case DK_SLOPE_PARAMS:
        return RK_SLOPE_DATAS;
    case DK_SLOPE_TEMPLATE:
        return RK_SLOPE_FACTORS;
    case DK_CONSTRUCTS:
        return RK_CONSTRUCTS;
    case DK_PIER_LAYOUT:
        return RK_BRIDGE_ITEMS;
    case DK_PIER_TEMPLATES:
        return RK_BRIDGE_AXES;
    case DK_TUNNEL_EXCAVATION:
    case DK_TUNNEL_PRIMARY:
    case DK_TUNNEL_LINING:
        return RK_MODEL_ITEMS;
    case DK_TUNNEL_POINTS:
        return RK_TUNNEL_POINTS;
    case DK_TUNNEL_TEMPLATES_FIXED:
        return RK_TUNNEL_SECTIONS;
    case DK_TUNNEL_TEMPLATES:
        return RK_TUNNEL_MILES;
    case DK_TUNNEL_OFFSET:
        return RK_TUNNEL_OFFSETS;
    default:
        return -1;
    }
}

bool COndravaPcView::IsTunnelItemPage(int kind) {
    return kind == DK_TUNNEL_EXCAVATION || kind == DK_TUNNEL_PRIMARY || kind == DK_TUNNEL_LINING;
}

bool COndravaPcView::IsPlateChangePage(int kind) {
    return kind == DK_PLATE_WIDTH || kind == DK_PLATE_SLOPE;
}

bool COndravaPcView::IsDocumentListPage(int kind) {
    return kind == DK_FORWARD || kind == DK_INVERSE || kind == DK_SECTION_QUERY;
}

// ---- Page dispatch ----

void COndravaPcView::OnUpdate(CView*, long) {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (!HasPageData()) return;
    WaitCursor wait;

    // The plan page follows the route's method whichever of the two was asked for.
    if (doc->m_nDataKind == DK_JD_LINE && route->alignmentMethod != 0)
        doc->m_nDataKind = DK_ELEMENT_LINE;
    else if (doc->m_nDataKind == DK_ELEMENT_LINE && route->alignmentMethod == 0)
        doc->m_nDataKind = DK_JD_LINE;
    const int kind = doc->m_nDataKind;

    CGridCtrl& grid = *m_pGridCtrl;
    grid.SetRedraw(false);
    grid.DeleteAllItems();
    grid.SetEditable(true);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(IsInputPage(kind) ? 1 : 0);
    m_bSideComboOn = false;

    if (kind == DK_SLOPE_PARAMS) RefillSlopeTemplateLists();
    if (kind == DK_TUNNEL_TEMPLATES_FIXED || kind == DK_TUNNEL_TEMPLATES) RefillTunnelTemplateLists();
    if (kind == DK_SLOPE_PARAMS || kind == DK_TRANSECT || IsTunnelItemPage(kind)) m_bSideComboOn = true;
    m_pSideCombo->setEnabled(m_bSideComboOn);

    switch (kind) {
    case DK_CONTROL_POINTS:
    case DK_LEVEL_KNOWN_POINTS:
    case DK_NET_KNOWN_POINTS:
        FillPointPage();
        break;
    case DK_BREAK_CHAINS:
        FillBreakChainPage();
        break;
    case DK_JD_LINE:
        FillJdPage();
        break;
    case DK_ELEMENT_LINE:
        FillElementPage();
        break;
    case DK_PROFILE:
        FillProfilePage();
        break;
    case DK_TRANSECT:
        FillTransectPage();
        break;
    case DK_PLATE_WIDTH:
    case DK_PLATE_SLOPE:
        FillPlateChangePage();
        break;
    case DK_TUNNEL_EXCAVATION:
    case DK_TUNNEL_PRIMARY:
    case DK_TUNNEL_LINING:
        FillTunnelItemPage();
        break;
    case DK_TUNNEL_POINTS:
        FillTunnelPointPage();
        break;
    case DK_TUNNEL_TEMPLATES_FIXED:
        FillTunnelSectionPage();
        break;
    case DK_TUNNEL_TEMPLATES:
        FillTunnelMilePage();
        break;
    case DK_TUNNEL_OFFSET:
        FillTunnelOffsetPage();
        break;
    case DK_SLOPE_PARAMS:
        FillSlopeDataPage();
        break;
    case DK_SLOPE_TEMPLATE:
        FillSlopeFactorPage();
        break;
    case DK_PIER_LAYOUT:
        FillPierLayoutPage();
        break;
    case DK_PIER_TEMPLATES:
        FillPierTemplatePage();
        break;
    case DK_CONSTRUCTS:
        FillConstructPage();
        break;
    case DK_SECTION_QUERY:
        FillSectionQueryPage();
        break;
    case DK_TUNNEL_SECTIONS:
        FillTunnelSectionsPage();
        break;
    case DK_CROSS_SECTIONS:
        FillCrossSectionsPage();
        break;
    case DK_TUNNEL_MEASURED:
        FillTunnelMeasuredPage();
        break;
    case DK_SECTION_MEASURED:
        FillSectionPointPage();
        break;
    case DK_FORWARD:
        FillForwardPage();
        break;
    case DK_INVERSE:
        FillInversePage();
        break;
    case DK_CURVE_TABLE:
        FillCurveTable();
        break;
    case DK_ELEMENT_TABLE:
        FillElementList();
        break;
    case DK_STATION_TABLE:
        FillStationTable();
        break;
    case DK_GRADE_TABLE:
        FillGradeTable();
        break;
    case DK_BRIDGE_TABLE:
        FillBridgeTable();
        break;
    case DK_CONSTRUCT_TABLE:
        FillStructureTable();
        break;
    case DK_TUNNEL_TABLE:
        FillTunnelTable();
        break;
    case DK_REC_POINTS:
        FillRecordPointPage();
        break;
    case DK_REC_STATIONS:
        FillRecordStationPage();
        break;
    case DK_REC_INVERSE:
        FillRecordInversePage();
        break;
    case DK_REC_SLOPES:
        FillRecordSlopePage();
        break;
    case DK_REC_TUNNEL:
        FillRecordTunnelPage();
        break;
    case DK_SUBGRADE:
        FillSubgradePage();
        break;
    // Levelling pages.
    case DK_LEVEL_BOOK:
        FillLevelBookPage();
        break;
    case DK_NET_HEIGHT_RESULTS:
    case DK_LEVEL_HEIGHT_RESULTS:
        FillHeightResultPage();
        break;
    case DK_LEVEL_LOOP_CLOSURE:
    case DK_LEVEL_CLOSURE:
        FillLoopClosurePage();
        break;
    case DK_LEVEL_PAIRS:
        FillLevelPairPage();
        break;
    case DK_LEVEL_HEIGHTS:
        FillLevelHeightPage();
        break;
    case DK_NET_STATIONS:
        FillStationPage();
        break;
    case DK_NET_AZIMUTHS:
        FillAzimuthPage();
        break;
    case DK_NET_POINT_RESULTS:
        FillNetPointPage();
        break;
    case DK_NET_DIRECTION_RESULTS:
        FillDirectionResultPage();
        break;
    case DK_NET_AZIMUTH_RESULTS:
        FillAzimuthResultPage();
        break;
    case DK_NET_DISTANCE_RESULTS:
        FillDistanceResultPage();
        break;
    case DK_NET_POINT_ERRORS:
        FillPointErrorPage();
        break;
    case DK_NET_DISTANCE_PAIRS:
        FillDistancePairPage();
        break;
    case DK_NET_TRIG_HEIGHTS:
        FillTrigHeightPage();
        break;
    case DK_TRAVERSE_CLOSURE:
        FillTraverseClosurePage();
        break;
    case DK_TRIANGLE_CLOSURE:
        FillTriangleClosurePage();
        break;
    case DK_AZIMUTH_CLOSURE:
        FillAzimuthClosurePage();
        break;
    default:
        break;
    }

    if (grid.GetFixedColumnCount() > 0) grid.SetColumnWidth(0, 32);
    grid.SetRowHeight(0, kRowHeight);

    if (grid.GetRowCount() > 1 && grid.GetColumnCount() > 3 && kind > DK_RESULTS) {
        const int row = IsPlateChangePage(kind) ? 2 : 1;
        FocusCell(row, 1);
    }

    grid.SetRedraw(true);
    resizeEvent(nullptr);
    m_strHint.clear();
    RepaintHintStrip(kHintStripHeight);
}

void COndravaPcView::FocusCell(int row, int col) {
    CGridCtrl& grid = *m_pGridCtrl;
    grid.SetFocusCell(row, col);
    if (grid.IsValid(row, col))
        grid.SetItemState(row, col, grid.GetItemState(row, col) | GridState::kSelected);
    grid.setFocus();
}

// ---- Row factory and sizes ----

void COndravaPcView::SetComputed(int row, int col) {
    m_pGridCtrl->SetItemState(row, col, GridState::kReadOnly);
    m_pGridCtrl->SetItemBkColour(row, col, QColor::fromRgb(kComputedColour));
}

void COndravaPcView::SetCombo(int row, int col, const QStringList& list, int style) {
    m_pGridCtrl->SetCellCombo(row, col, CGridCellCombo{&list, style});
}

void COndravaPcView::MakeRowReadOnly(int row) {
    CGridCtrl& grid = *m_pGridCtrl;
    for (int col = grid.GetFixedColumnCount(); col < grid.GetColumnCount(); ++col)
        grid.SetItemState(row, col, grid.GetItemState(row, col) | GridState::kReadOnly);
}

void COndravaPcView::RenumberRows(int fromRow) {
    CGridCtrl& grid = *m_pGridCtrl;
    if (grid.GetFixedColumnCount() == 0) return;
    const int fixedRows = grid.GetFixedRowCount();
    for (int row = std::max(fromRow, fixedRows); row < grid.GetRowCount(); ++row) {
        grid.SetItemText(row, 0, FormatQ("%d", row - fixedRows + 1));
        grid.SetItemFormat(row, 0, kCentred);
    }
}

int COndravaPcView::InsertGridRow(int row) {
    CGridCtrl& grid = *m_pGridCtrl;
    const int added = grid.InsertRow(row);
    if (added < 0) {
        ReportMemoryFailure();
        return -1;
    }
    const int columns = grid.GetColumnCount();
    for (int col = 0; col < columns; ++col)
        grid.SetItemData(added, col, -1);
    const int kind = DataKind();
    if (grid.GetFixedColumnCount() > 0) {
        // The measured-section pages keep their point names in the fixed column: only the new row
        // gets a number, the names below stay.
        if (kind == DK_TUNNEL_MEASURED || kind == DK_SECTION_MEASURED) {
            grid.SetItemText(added, 0, FormatQ("%d", added - grid.GetFixedRowCount() + 1));
            grid.SetItemFormat(added, 0, kCentred);
        } else {
            RenumberRows(added);
        }
    }
    ApplyRowCells(kind, added);
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr || doc->m_bEditable == 0 || !IsInputPage(kind)) MakeRowReadOnly(added);
    return added;
}

void COndravaPcView::ApplyRowCells(int kind, int row) {
    switch (kind) {
    case DK_SECTION_MEASURED:
    case DK_TUNNEL_MEASURED:
        ApplyMeasuredSectionRowCells(kind, row);
        break;
    case DK_NET_AZIMUTHS:
    case DK_NET_STATIONS:
        ApplyNetworkRowCells(kind, row);
        break;
    case DK_SECTION_QUERY:
    case DK_INVERSE:
    case DK_FORWARD:
        ApplyComputationRowCells(kind, row);
        break;
    case DK_CONSTRUCTS:
    case DK_PIER_TEMPLATES:
    case DK_PIER_LAYOUT:
        ApplyBridgeStructureRowCells(kind, row);
        break;
    case DK_SLOPE_TEMPLATE:
    case DK_SLOPE_PARAMS:
        ApplySlopeRowCells(kind, row);
        break;
    case DK_TUNNEL_OFFSET:
    case DK_TUNNEL_TEMPLATES:
    case DK_TUNNEL_TEMPLATES_FIXED:
    case DK_TUNNEL_EXCAVATION:
    case DK_TUNNEL_PRIMARY:
    case DK_TUNNEL_LINING:
        ApplyTunnelRowCells(kind, row);
        break;
    case DK_PLATE_WIDTH:
    case DK_PLATE_SLOPE:
    case DK_TRANSECT:
        ApplyCrossSectionRowCells(kind, row);
        break;
    case DK_PROFILE:
        ApplyProfileRowCells(kind, row);
        break;
    case DK_ELEMENT_LINE:
    case DK_JD_LINE:
    case DK_BREAK_CHAINS:
        ApplyAlignmentRowCells(kind, row);
        break;
    default:
        break;
    }
}

void COndravaPcView::SetReadOnlyCells(int row, int first, int last, const QColor& colour) {
    CGridCtrl& grid = *m_pGridCtrl;
    for (int col = first; col <= last && col < grid.GetColumnCount(); ++col) {
        grid.SetItemState(row, col, GridState::kReadOnly);
        if (colour.isValid()) grid.SetItemBkColour(row, col, colour);
    }
}

void COndravaPcView::SetComputedCells(int row, int first, int last) {
    for (int col = first; col <= last && col < m_pGridCtrl->GetColumnCount(); ++col)
        SetComputed(row, col);
}

void COndravaPcView::SetEditableCells(int row, int first, int last) {
    CGridCtrl& grid = *m_pGridCtrl;
    for (int col = first; col <= last && col < grid.GetColumnCount(); ++col) {
        grid.SetItemState(row, col, GridState::kModified);
        grid.SetItemBkColour(row, col);
    }
}

int COndravaPcView::SetGridSize(int rows, int columns) {
    CGridCtrl& grid = *m_pGridCtrl;
    const int oldRows = grid.GetRowCount();
    const int oldColumns = grid.GetColumnCount();
    if (!grid.SetRowCount(rows)) {
        ReportMemoryFailure();
        return 0;
    }
    if (columns >= 0) {
        if (!grid.SetColumnCount(columns)) {
            ReportMemoryFailure();
            return 0;
        }
        for (int col = oldColumns; col < columns; ++col)
            grid.SetColumnWidth(col, col == 0 ? 30 : 80);
        // A page's fixed column exists before its filler sizes the grid: it is still the new one.
        if (oldColumns == 1 && columns > 0 && oldRows <= 1) grid.SetColumnWidth(0, 30);
    }
    if (rows > oldRows) grid.SetRowHeight(0, kRowHeight);
    return 1;
}

int COndravaPcView::IsRowEmpty(int row) const {
    const CGridCtrl& grid = *m_pGridCtrl;
    if (row < 0 || row >= grid.GetRowCount()) return 0;
    const int kind = DataKind();
    for (int col = 1; col < grid.GetColumnCount(); ++col) {
        if (kind == DK_ELEMENT_LINE && row == 1 && col == 2) continue;
        if (!grid.GetItemText(row, col).isEmpty()) return 0;
    }
    return 1;
}

// ---- Layout and the hint strip ----

void COndravaPcView::resizeEvent(QResizeEvent*) {
    const int toolHeight = m_pToolBar->sizeHint().height();
    m_pToolBar->setGeometry(0, 0, width(), toolHeight);
    int bottom = height();
    if (IsInputPage(DataKind())) bottom -= kHintStripHeight;
    m_pGridCtrl->setGeometry(0, toolHeight, width(), std::max(0, bottom - toolHeight));
}

void COndravaPcView::paintEvent(QPaintEvent*) {
    if (DataKind() <= DK_RESULTS) return;
    QPainter painter(this);
    painter.fillRect(rect(), kHintBackground);
    if (m_strHint.isEmpty()) return;
    const CCellID focus = m_pGridCtrl->GetFocusCell();
    const QString header =
        (focus.col >= 0 ? m_pGridCtrl->GetItemText(0, focus.col) : QString()) + QStringLiteral(": ");
    const QFontMetrics metrics(painter.font());
    const int top = height() - 18;
    painter.setPen(kHintHeaderColour);
    painter.drawText(QPoint(10, top + metrics.ascent()), header);
    painter.setPen(kHintTextColour);
    painter.drawText(QPoint(10 + metrics.horizontalAdvance(header) + 15, top + metrics.ascent()), m_strHint);
}

void COndravaPcView::focusInEvent(QFocusEvent*) {
    m_pGridCtrl->setFocus();
}

void COndravaPcView::RepaintHintStrip(int stripHeight) {
    update(0, std::max(0, height() - stripHeight), width(), stripHeight);
}

// ---- Editing ----

void COndravaPcView::OnEndEdit(int row, int col) {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr || doc->m_bEditable == 0 || !IsInputPage(doc->m_nDataKind)) return;
    // Before anything is made or written: a refused text in the blank row makes no record.
    if (RefuseEditedText(row, col)) return;
    const int kind = doc->m_nDataKind;
    CGridCtrl& grid = *m_pGridCtrl;
    // A bulk edit sorts and refills once, when it ends.
    const bool plateChange = IsPlateChangePage(kind) && m_pBulkEdit == nullptr;
    const std::string pointsBefore = plateChange ? PlateChangePoints(CurrentRoute(), kind) : std::string();
    const bool hasStation = plateChange && !ondrava::CellEmpty(grid, row, 1) && CurrentRoute() != nullptr;
    const double station = hasStation ? ondrava::CellChainage(*CurrentRoute(), grid, row, 1) : 0.0;
    if (kind < kSurveyBorder && !IsNetworkInputPage(kind)) {
        // The other survey pages' writers make their records themselves.
        WriteEditedRow(row);
    } else {
        const int last = grid.GetRowCount() - 1;
        if (row == last && grid.GetItemData(row, 0) < 0) {
            // The blank row: its record is made first. A network page's new record shows defaults
            // (an observation its station's name); what the user typed stays.
            QStringList typed;
            for (int c = 0; c < grid.GetColumnCount(); ++c)
                typed << grid.GetItemText(row, c);
            const int shown = AddPageRecord(-1);
            if (shown >= 0 && IsNetworkInputPage(kind))
                for (int c = grid.GetFixedColumnCount(); c < grid.GetColumnCount(); ++c)
                    if (!typed.value(c).isEmpty()) grid.SetItemText(shown, c, typed.value(c));
            if (shown >= 0) WriteEditedRow(shown);
        } else if (row == last - 1 && IsRowEmpty(row)) {
            DeleteRowRecord(row);
        } else {
            WriteEditedRow(row);
        }
    }
    if (m_pBulkEdit != nullptr) {
        // The focus, the hint, the other views and the drawing follow once, when the bulk edit ends;
        // the rows that follow their type are adapted now, so that the next cells meet them.
        m_pBulkEdit->Changed();
        if (kind == DK_CONSTRUCTS || kind == DK_SLOPE_TEMPLATE || kind == DK_PIER_TEMPLATES)
            ShowCellHint(row, col, false);
        return;
    }
    if (grid.IsValid(row, col))
        FocusCell(row, col);
    else
        grid.setFocus();
    grid.viewport()->update();
    doc->UpdateAllViews(this, -1);
    ShowCellHint(row, col, false);
    doc->UpdateAllViews(this, 0);
    // The change points are kept sorted, and the rows keep their indices: after a change of the points
    // the page is laid out again from them. A row that holds no point yet (a station typed first)
    // changed nothing and stays as typed.
    if (plateChange && doc->m_nDataKind == kind && PlateChangePoints(CurrentRoute(), kind) != pointsBefore)
        RefillKeepingFocus(row, col, hasStation, station);
}

int COndravaPcView::WriteRowBack(int row) {
    CRoute* route = CurrentRoute();
    COndravaPcDoc* doc = GetDocument();
    if (m_pGridCtrl == nullptr || !HasPageData()) return 0;
    // Header rows show no record.
    if (!m_pGridCtrl->IsValid(row, 0) || row < m_pGridCtrl->GetFixedRowCount()) return 0;
    const int page = doc->m_nDataKind;
    if (IsRoutePage(page) && page != DK_FORWARD && page != DK_INVERSE && page != DK_SECTION_QUERY) {
        doc->SetModifiedFlag(true);
    }
    const int index = static_cast<int>(m_pGridCtrl->GetItemData(row, 0));
    // A bulk edit shows one wait cursor for all its rows.
    std::optional<WaitCursor> wait;
    if (m_pBulkEdit == nullptr) wait.emplace();

    switch (page) {
    case DK_BREAK_CHAINS:
        WriteBreakChainRow(route, row, index);
        break;
    case DK_PROFILE:
        WriteProfileRow(route, row, index);
        break;
    case DK_SECTION_QUERY:
        WriteSectionQueryRow(route, row, index);
        break;
    case DK_JD_LINE:
        doc->m_nLocateMode = 0;
        WriteJdRow(route, row, index);
        break;
    case DK_ELEMENT_LINE:
        doc->m_nLocateMode = 0;
        WriteElementRow(route, row, index);
        break;
    case DK_CONTROL_POINTS:
    case DK_LEVEL_KNOWN_POINTS:
    case DK_NET_KNOWN_POINTS:
        WritePointRow(route, row, index);
        break;
    case DK_TRANSECT:
        WriteTransectRow(route, row, index);
        break;
    case DK_PLATE_WIDTH:
    case DK_PLATE_SLOPE:
        WritePlateChangeRow(route, row);
        break;
    case DK_TUNNEL_EXCAVATION:
    case DK_TUNNEL_PRIMARY:
    case DK_TUNNEL_LINING:
        WriteTunnelItemRow(route, row, index);
        break;
    case DK_TUNNEL_POINTS:
        WriteTunnelPointRow(route, row, index);
        break;
    case DK_TUNNEL_TEMPLATES_FIXED:
        WriteTunnelSectionRow(route, row, index);
        break;
    case DK_TUNNEL_TEMPLATES:
        WriteTunnelMileRow(route, row, index);
        break;
    case DK_TUNNEL_OFFSET:
        WriteTunnelOffsetRow(route, row, index);
        break;
    case DK_SLOPE_PARAMS:
        WriteSlopeDataRow(route, row, index);
        break;
    case DK_SLOPE_TEMPLATE:
        WriteSlopeFactorRow(route, row, index);
        break;
    case DK_PIER_LAYOUT:
        WritePierRow(route, row, index);
        // The pier writer makes its own drawing request; no locate follows.
        return 0;
    case DK_PIER_TEMPLATES:
        WritePierTemplateRow(route, row, index);
        break;
    case DK_CONSTRUCTS:
        WriteConstructRow(route, row, index);
        break;
    case DK_FORWARD:
        WriteForwardRow(route, row, index);
        break;
    case DK_INVERSE:
        WriteInverseRow(route, row, index);
        break;
    case DK_TUNNEL_MEASURED:
        WriteTunnelMeasuredRow(route, row, index);
        break;
    case DK_SECTION_MEASURED:
        WriteSectionPointRow(route, row, index);
        break;
    case DK_NET_STATIONS:
        WriteStationRow(row, index);
        break;
    case DK_NET_AZIMUTHS:
        WriteAzimuthRow(row, index);
        break;
    default:
        break;
    }

    // A bulk edit makes one drawing request when it ends.
    if (m_pBulkEdit != nullptr) return 0;
    // The plan changes with the alignment pages and the broken chains: it is rebuilt as a whole.
    if (page == DK_BREAK_CHAINS || page == DK_JD_LINE || page == DK_ELEMENT_LINE) doc->StartGraphWorker();
    doc->RequestGraphRedraw(page);
    doc->LocateInGraphicsView();
    return 0;
}

bool COndravaPcView::RefuseEditedText(int row, int col) {
    CGridCtrl& grid = *m_pGridCtrl;
    const QString refusal =
        ondrava::CellTextRefusal(CurrentRoute(), DataKind(), col, grid.GetItemText(row, col));
    if (refusal.isEmpty()) return false;
    grid.RefuseEdit();
    FocusCell(row, col);
    grid.viewport()->update();
    m_strHint = refusal;
    RepaintHintStrip(kHintStripHeight);
    return true;
}

void COndravaPcView::OnSideChanged() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    const QString text = m_pSideCombo->currentText();
    doc->m_nSide = text == QStringLiteral("左路幅") ? 1 : text == QStringLiteral("右路幅") ? 2 : 0;
    OnUpdate(nullptr, m_pGridCtrl->GetRowCount() > 1 ? 1 : 0);
}

// ---- Hints and type-dependent cells ----

void COndravaPcView::ShowCellHint(int row, int col, bool changeHeaders) {
    CGridCtrl& grid = *m_pGridCtrl;
    if (!grid.IsValid(row, 2)) return;
    m_strHint.clear();
    const int kind = DataKind();
    QString typeText;

    if (kind == DK_CONSTRUCTS)
        typeText = AdaptConstructRow(row);
    else if (kind == DK_SLOPE_TEMPLATE)
        typeText = AdaptSlopeStepRow(row, changeHeaders);

    m_strHint = CellHintText(kind, row, col, typeText);

    if (kind == DK_PIER_TEMPLATES) AdaptPierTemplateRow(row);
}
