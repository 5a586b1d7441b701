// The levelling pages: the field book of the levelling network's current section, the height
// differences and heights of a height adjustment, its route and loop closures, and the forward/back
// section pairs. The levelling network's engine is shown on DK_LEVEL_BOOK to DK_LEVEL_HEIGHTS, the
// control network's height engine on DK_NET_HEIGHT_RESULTS and DK_LEVEL_LOOP_CLOSURE.
//
// Result pages: read-only, stored nowhere, no route needed. The cell texts are those of
// views/survey_level_text.h; a page whose network has no section or results shows its header only.
#include "views/pages/level_pages.h"

#include "views/ondrava_pc_view.h"
#include "views/pages/page_registry.h"

#include "adjust/level_network.h"
#include "adjust/plane_network.h"
#include "document/ondrava_pc_doc.h"
#include "views/grid_text.h"
#include "views/survey_level_text.h"

#include <QColor>

#include <string>

using namespace ondrava;

namespace {

constexpr unsigned kLeftAligned = DT_LEFT | kCellTextFlags;
constexpr unsigned kRightAligned = DT_RIGHT | kCellTextFlags;
// A closure or difference beyond its limit.
const QColor kExceededColour(250, 0, 0);

// Numbers are ASCII; names are GBK.
QString Number(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
QString Name(const std::string& gbk) {
    return AnsiToQString(gbk);
}

// The levelling engine a page shows: the control network's height part on its own pages, else the
// levelling network's.
const CLevelAdjust& HeightEngineOfPage(const COndravaPcDoc& doc, int page) {
    if (page == DK_NET_HEIGHT_RESULTS || page == DK_LEVEL_LOOP_CLOSURE) return doc.m_planeNet.HeightEngine();
    return doc.m_levelNet.Engine();
}

// Lengths count stations only on the levelling network's pages, when it weights by stations.
bool CountsStations(const COndravaPcDoc& doc, int page) {
    return page != DK_NET_HEIGHT_RESULTS && page != DK_LEVEL_LOOP_CLOSURE &&
           doc.m_levelNet.Settings().weighting == 1;
}

} // namespace

// ---- The levelling field book ----

void ondrava::LevelPages::FillLevelBookPage() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr || !SetGridSize(1, 9)) return;
    CGridCtrl& grid = *Grid();
    grid.SetFixedColumnCount(1);
    LayHeader(grid, {{QStringLiteral("后尺黑面上丝"), 100},
                     {QStringLiteral("后尺黑面下丝"), 100},
                     {QStringLiteral("后尺黑面中丝"), 100},
                     {QStringLiteral("后尺红面中丝"), 100},
                     {QStringLiteral("前尺黑面上丝"), 100},
                     {QStringLiteral("前尺黑面下丝"), 100},
                     {QStringLiteral("前尺黑面中丝"), 100},
                     {QStringLiteral("前尺红面中丝"), 100}});

    const CLevelNetwork& network = doc->m_levelNet;
    const int section = network.CurrentSection();
    const bool twoDecimals = network.Settings().instrumentType == 1;
    // The readings in the headers' order: each staff's two stadia readings before its middle ones.
    static constexpr int kReadingOfColumn[8] = {0, 2, 1, 3, 4, 6, 5, 7};
    const int stations = network.GetStationCount(section);
    for (int i = 0; i < stations; ++i) {
        LEVEL_STATION station;
        if (network.GetStation(&station, section, i) != 1) continue;
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, i);
        for (int col = 0; col < 8; ++col)
            SetCellText(grid, row, col + 1,
                        Number(LevelBookReading(station.Readings[kReadingOfColumn[col]], twoDecimals)));
    }
}

// ---- Height differences of a height adjustment ----

void ondrava::LevelPages::FillHeightResultPage() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr || !SetGridSize(1, 7)) return;
    CGridCtrl& grid = *Grid();
    const int page = doc->m_nDataKind;
    const bool stationCount = CountsStations(*doc, page);
    LayHeader(grid,
              {{QStringLiteral("起点名"), 100},
               {QStringLiteral("终点名"), 100},
               {stationCount ? QStringLiteral("测站数") : QStringLiteral("高差测段长(km)"), 100},
               {QStringLiteral("高差观测值(m)"), 100},
               {QStringLiteral("高差改正数(mm)"), 100},
               {QStringLiteral("高差平差值(m)"), 100},
               {QStringLiteral("高差中误差(mm)"), 100}},
              0);

    const CLevelAdjust& engine = HeightEngineOfPage(*doc, page);
    if (!HeightAdjustmentComputed(engine)) return;
    for (int i = 0; i < engine.ObservationCount(); ++i) {
        const HeightResultCells cells = HeightResultRow(engine, i, stationCount);
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, i);
        SetCellText(grid, row, 0, Name(cells.from), kLeftAligned);
        SetCellText(grid, row, 1, Name(cells.to), kLeftAligned);
        SetCellText(grid, row, 2, Number(cells.length));
        SetCellText(grid, row, 3, Number(cells.observed));
        SetCellText(grid, row, 4, Number(cells.correction));
        SetCellText(grid, row, 5, Number(cells.adjusted));
        SetCellText(grid, row, 6, Number(cells.error));
    }
}

// ---- Route and loop closures ----

void ondrava::LevelPages::FillLoopClosurePage() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr || !SetGridSize(1, 5)) return;
    CGridCtrl& grid = *Grid();
    const int page = doc->m_nDataKind;
    const bool stationCount = CountsStations(*doc, page);
    LayHeader(grid,
              {{QStringLiteral("点号序列"), 300},
               {stationCount ? QStringLiteral("测站数") : QStringLiteral("长度(km)"), 100},
               {QStringLiteral("闭合差(mm)"), 100},
               {QStringLiteral("限差(mm)"), 100},
               {QStringLiteral("备注"), 120}},
              0);

    // Each engine's loops are judged by that engine's own closure coefficient.
    const CLevelAdjust& engine = HeightEngineOfPage(*doc, page);
    const std::vector<LEVEL_CLOSURE_ROW>& loops = engine.ClosureRows();
    for (std::size_t i = 0; i < loops.size(); ++i) {
        if (loops[i].size() < 3) continue;
        const LoopClosureCells cells = LoopClosureRow(engine, loops[i], stationCount);
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        // The drawing of the selected row's loop reads its index here.
        grid.SetItemData(row, 0, static_cast<std::int64_t>(i));
        SetCellText(grid, row, 0, Name(cells.points), kLeftAligned);
        SetCellText(grid, row, 1, Number(cells.length));
        SetCellText(grid, row, 2, Number(cells.closure));
        SetCellText(grid, row, 3, Number(cells.limit));
        if (cells.exceeded) {
            SetCellText(grid, row, 4, QStringLiteral("闭合差超限"));
            grid.SetItemBkColour(row, 2, kExceededColour);
        }
    }
}

// ---- Forward and back sections ----

void ondrava::LevelPages::FillLevelPairPage() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr || !SetGridSize(1, 7)) return;
    CGridCtrl& grid = *Grid();
    LayHeader(grid,
              {{QStringLiteral("序号"), 60},
               {QStringLiteral("起点名"), 80},
               {QStringLiteral("终点名"), 80},
               {QStringLiteral("观测高差(m)"), 100},
               {QStringLiteral("较差/限差(mm)"), 130},
               {QStringLiteral("平均值(m)"), 100},
               {QStringLiteral("备注"), 80}},
              0);

    const CLevelNetwork& network = doc->m_levelNet;
    const int pairs = network.Engine().ObservationCount();
    for (int i = 0; i < pairs; ++i) {
        const LevelPairCells cells = LevelPairRow(network, i);
        const int first = InsertGridRow(-1);
        const int second = first < 0 ? -1 : InsertGridRow(-1);
        if (second < 0) return;
        grid.SetItemData(first, 0, i);
        grid.SetItemData(second, 0, i);
        SetCellText(grid, first, 0, FormatQ("%d", i + 1));
        SetCellText(grid, first, 1, Name(cells.from), kLeftAligned);
        SetCellText(grid, first, 2, Name(cells.to), kLeftAligned);
        SetCellText(grid, first, 3, Number(cells.forward));
        SetCellText(grid, second, 1, Name(cells.to), kLeftAligned);
        SetCellText(grid, second, 2, Name(cells.from), kLeftAligned);
        SetCellText(grid, second, 3, Number(cells.back));
        SetCellText(grid, first, 5, Number(cells.mean));
        if (!cells.hasForward || !cells.hasBack) continue;
        for (int col : {0, 4, 5, 6})
            grid.SetCellCombine(first, col, 2, 1);
        SetCellText(grid, first, 4, Number(cells.difference));
        if (cells.exceeded) {
            SetCellText(grid, first, 6, QStringLiteral("超限"));
            grid.SetItemBkColour(first, 4, kExceededColour);
        }
    }
}

// ---- Adjusted heights ----

void ondrava::LevelPages::FillLevelHeightPage() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr || !SetGridSize(1, 4)) return;
    CGridCtrl& grid = *Grid();
    LayHeader(grid,
              {{QStringLiteral("点名"), 100},
               {QStringLiteral("高程(m)"), 80},
               {QStringLiteral("中误差(mm)"), 80},
               {QStringLiteral("备注"), 120}},
              0);

    const CLevelAdjust& engine = doc->m_levelNet.Engine();
    for (int i = 0; i < engine.PointCount(); ++i) {
        const PointHeightCells cells = PointHeightRow(engine, i);
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, i);
        SetCellText(grid, row, 0, Name(cells.name), kLeftAligned);
        SetCellText(grid, row, 1, Number(cells.height), kRightAligned);
        SetCellText(grid, row, 2, Number(cells.error));
    }
}

// ---- The page's calls ----

void ondrava::LevelPages::Fill(int kind) {
    if (kind == DK_LEVEL_BOOK) FillLevelBookPage();
    if (kind == DK_NET_HEIGHT_RESULTS || kind == DK_LEVEL_HEIGHT_RESULTS) FillHeightResultPage();
    if (kind == DK_LEVEL_LOOP_CLOSURE || kind == DK_LEVEL_CLOSURE) FillLoopClosurePage();
    if (kind == DK_LEVEL_PAIRS) FillLevelPairPage();
    if (kind == DK_LEVEL_HEIGHTS) FillLevelHeightPage();
}
