// The control network's input pages: the observations of the current station and the observed
// azimuths, written back into the network store. The pages take the store in any state: without a
// current station, or with values that are not finite.
#include "views/pages/network_observation_pages.h"

#include "views/ondrava_pc_view.h"
#include "views/pages/page_registry.h"
#include "views/pages/cell_hint_table.h"

#include "adjust/net_adjust.h"
#include "adjust/plane_network.h"
#include "document/ondrava_pc_doc.h"
#include "model/geometry.h"
#include "platform/ui/text_utilities_qt.h"
#include "views/grid_text.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "views/pages/network_page_text.h"

using namespace ondrava;
using namespace ondrava::network_pages;

// ---- Observations of the current station ----

void ondrava::NetworkObservationPages::FillStationPage() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    const CPlaneNetwork& network = doc->m_planeNet;
    // The observation type decides the columns as well as what VerticalOrHeight and TargetHeight
    // mean. The switch below and the one in WriteStationRow must agree case by case, or a record
    // changes when its row is written back.
    const int type = network.Settings().observationType;
    const std::vector<Column> columns = StationColumns(type);
    // One column more than the list holds, for column 0, which carries the item data.
    if (!SetGridSize(1, static_cast<int>(columns.size()) + 1)) return;
    CGridCtrl& grid = *Grid();
    grid.SetFixedColumnCount(1);
    LayColumns(grid, columns, 1);

    const NetStationEntry* entry = CurrentStationEntry(network);
    // Without a current station only the headings remain: even an editable document gets no blank
    // row, as there is no station to add an observation to.
    if (entry == nullptr) return;
    const int station = network.CurrentStation();
    const int count = static_cast<int>(entry->observations.size());
    for (int i = 0; i < count; ++i) {
        NET_OBSERVATION obs{};
        // Observations that cannot be read are passed over, so the item data, not the row number,
        // tells which one a row shows.
        if (network.GetObservation(&obs, station, i) != 1) continue;
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, i);
        SetCellText(grid, row, 1, AnsiFieldToQString(obs.Target), kLeftAligned);
        // A negative direction means "not observed" and leaves the cell blank; WriteStationRow
        // turns a blank cell back into -1. Distances work alike, but zero is left blank too.
        if (obs.Direction >= 0.0) SetCellText(grid, row, 2, PackedDms(obs.Direction), kRightAligned);
        if (obs.Distance > 0.0) SetCellText(grid, row, 3, FormatQ("%8.4f", obs.Distance), kRightAligned);
        // For types 3 to 5 a negative TargetHeight marks the height part as absent, so neither of
        // its values is shown.
        const bool withHeight = obs.TargetHeight >= 0.0;
        switch (type) {
        case 1:
            SetCellText(grid, row, 4, PackedDms(obs.VerticalOrHeight), kRightAligned);
            break;
        case 2:
            // Type 2 has its VerticalOrHeight in column 2, replacing a direction that the lines
            // above may have put there.
            SetCellText(grid, row, 2, FormatQ("%8.4f", obs.VerticalOrHeight), kRightAligned);
            SetCellText(grid, row, 4, FormatQ("%6.4f", obs.TargetHeight), kRightAligned);
            break;
        case 3:
            if (withHeight) {
                SetCellText(grid, row, 4, FormatQ("%8.4f", obs.VerticalOrHeight), kRightAligned);
                SetCellText(grid, row, 5, FormatQ("%8.4f", obs.TargetHeight), kRightAligned);
            }
            break;
        case 4:
            if (withHeight) {
                SetCellText(grid, row, 4, PackedDms(obs.VerticalOrHeight), kRightAligned);
                SetCellText(grid, row, 5, FormatQ("%8.4f", obs.TargetHeight), kRightAligned);
            }
            break;
        case 5:
            // The first sight of a traverse station is its orientation: no height difference there.
            if (i == 0)
                SetReadOnlyCells(row, 1, 4, QColor());
            else if (withHeight)
                SetCellText(grid, row, 4, FormatQ("%8.4f", obs.VerticalOrHeight), kRightAligned);
            break;
        default:
            break;
        }
    }
    // The blank row gets no item data here, since no observation stands behind it yet.
    if (doc->m_bEditable) InsertGridRow(-1);
}

void ondrava::NetworkObservationPages::WriteStationRow(int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    ShowCellHint(row, 1, false);
    CPlaneNetwork& network = doc->m_planeNet;
    const int station = network.CurrentStation();
    // Read only to make sure that the observation exists. Nothing of it is carried over: the new
    // record starts zeroed, so a field without a cell in the current type is stored as 0.
    NET_OBSERVATION old{};
    if (network.GetObservation(&old, station, index) != 1) return;

    CGridCtrl& grid = *Grid();
    NET_OBSERVATION obs{};
    // The text handed back by StoreCellText replaces the typed one in the cell.
    grid.SetItemText(row, 1, StoreCellText(grid, row, 1, obs.Target, sizeof obs.Target, kNameBytes));
    // Kept apart from the value because -1 alone could be either an empty cell or a typed
    // direction of -1 degree; type 5 has to tell them apart.
    const bool noDirection = CellEmpty(grid, row, 2);
    obs.Direction = noDirection ? -1.0 : CellDegrees(grid, row, 2);
    obs.Distance = CellEmpty(grid, row, 3) ? -1.0 : CellNumber(grid, row, 3);
    switch (network.Settings().observationType) {
    case 1:
        obs.VerticalOrHeight = CellDegrees(grid, row, 4);
        break;
    case 2:
        // Column 2 again, matching where FillStationPage shows this value for type 2.
        obs.VerticalOrHeight = CellNumber(grid, row, 2);
        obs.TargetHeight = CellNumber(grid, row, 4);
        break;
    case 3:
        // The sign is dropped because a negative TargetHeight is the mark for "absent": a typed
        // -1.5 is stored as 1.5. Only an empty column 4 sets the mark, and column 5 is then
        // cleared, as a target height means nothing alone.
        obs.TargetHeight = std::fabs(CellNumber(grid, row, 5));
        if (CellEmpty(grid, row, 4)) {
            obs.TargetHeight = -1.0;
            grid.SetItemText(row, 5, QString());
        } else {
            obs.VerticalOrHeight = CellNumber(grid, row, 4);
        }
        break;
    case 4:
        // As in type 3, the magnitude is kept and an empty column 4 marks the pair as absent, but
        // column 4 is an angle and is read in degrees.
        obs.TargetHeight = std::fabs(CellNumber(grid, row, 5));
        if (CellEmpty(grid, row, 4))
            obs.TargetHeight = -1.0;
        else
            obs.VerticalOrHeight = CellDegrees(grid, row, 4);
        break;
    case 5:
        obs.VerticalOrHeight = CellNumber(grid, row, 4);
        // Type 5 has no cell for a target height, so the field serves purely as a flag: 0 when a
        // height difference was entered, -1 when not.
        obs.TargetHeight = CellEmpty(grid, row, 4) ? -1.0 : 0.0;
        // A typed negative direction counts from north the other way round; an empty cell stays
        // "not observed".
        if (!noDirection && obs.Direction < 0.0) obs.Direction += 360.0;
        break;
    default:
        break;
    }
    network.SetObservation(obs, station, index);
}

// ---- Observed azimuths ----

void ondrava::NetworkObservationPages::FillAzimuthPage() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    if (!SetGridSize(1, 4)) return;
    CGridCtrl& grid = *Grid();
    grid.SetFixedColumnCount(1);
    LayColumns(grid, {{"测站点", 120}, {"照准点", 120}, {"方位角观测值", 120}}, 1);
    const CPlaneNetwork& network = doc->m_planeNet;
    const auto& list = network.AzimuthList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // A copy, so that the conversion below leaves the stored record in its scrambled form.
        NET_AZIMUTH azimuth = list[i];
        // The mark of an empty slot is looked for in the bytes as stored, before the conversion.
        // Such a slot still gets a row, filled from a zeroed record, so each slot keeps its place
        // in the grid.
        const bool empty = reinterpret_cast<const unsigned char*>(&azimuth)[25] == 0xFF;
        if (empty)
            azimuth = NET_AZIMUTH{};
        else
            ScramblePlaneNetRecord(&azimuth, 2, network.Version());
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, static_cast<long long>(i));
        SetCellText(grid, row, 1, AnsiFieldToQString(azimuth.From));
        SetCellText(grid, row, 2, AnsiFieldToQString(azimuth.To));
        SetCellText(grid, row, 3, PackedDms(azimuth.Azimuth), kRightAligned);
    }
    // A full list gets no blank row, since there is no slot left for a new azimuth.
    if (doc->m_bEditable && list.size() < static_cast<std::size_t>(CPlaneNetwork::kAzimuthSlots))
        InsertGridRow(-1);
}

void ondrava::NetworkObservationPages::WriteAzimuthRow(int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    ShowCellHint(row, 1, false);
    CPlaneNetwork& network = doc->m_planeNet;
    auto& list = network.AzimuthList();
    // Only slots already in the list can be written; this method never lengthens it, so a new
    // azimuth needs its slot first.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return;
    CGridCtrl& grid = *Grid();
    NET_AZIMUTH azimuth{};
    grid.SetItemText(row, 1, StoreCellText(grid, row, 1, azimuth.From, sizeof azimuth.From, kNameBytes));
    grid.SetItemText(row, 2, StoreCellText(grid, row, 2, azimuth.To, sizeof azimuth.To, kNameBytes));
    azimuth.Azimuth = CellDegrees(grid, row, 3);
    // The same call with the same arguments reads the record in FillAzimuthPage, so it has to run
    // exactly once before storing, and after the last field is set.
    ScramblePlaneNetRecord(&azimuth, 2, network.Version());
    list[static_cast<std::size_t>(index)] = azimuth;
    // The slot was replaced directly through the list, so the change is flagged by hand; the flags
    // already set are kept.
    network.SetModifiedFlags(network.ModifiedFlags() | 2);
}

// ---- Hints of the cells ----

namespace {

// The station page has no entries here; what its cells get is left to HintFromTable.
const ondrava::CellHintRow kCellHints[] = {
    {DK_NET_AZIMUTHS, 1, 1, 1, "方位角的起始点"},
    {DK_NET_AZIMUTHS, 2, 2, 1, "方位角的结束点"},
    {DK_NET_AZIMUTHS, 3, 3, 1, "方位角观测值"},
};

} // namespace

QString ondrava::NetworkObservationPages::CellHint(int kind, int row, int col, const QString&) {
    return HintFromTable(kCellHints, kind, row, col);
}

// ---- The page's calls ----

void ondrava::NetworkObservationPages::Fill(int kind) {
    // The two kinds exclude each other, and any other leaves the grid alone.
    if (kind == DK_NET_STATIONS) FillStationPage();
    if (kind == DK_NET_AZIMUTHS) FillAzimuthPage();
}

// The route is not used, as these records belong to the document's network. A redraw is asked for
// even when the row's index matched no record and nothing was stored.
ondrava::RowWritten ondrava::NetworkObservationPages::WriteRow(int kind, CRoute*, int row, int index) {
    if (kind == DK_NET_STATIONS) WriteStationRow(row, index);
    if (kind == DK_NET_AZIMUTHS) WriteAzimuthRow(row, index);
    return RowWritten::kRedraw;
}

// The cells of a new row: the names of the network's points to choose from.
void ondrava::NetworkObservationPages::ApplyRowCells(int kind, int row) {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    if (kind == DK_NET_AZIMUTHS) {
        SetCombo(row, 1, doc->m_pointNames);
        SetCombo(row, 2, doc->m_pointNames);
    }
    // A station's target may also be typed freely, whereas the two azimuth columns above are set
    // up without that option.
    if (kind == DK_NET_STATIONS) SetCombo(row, 1, doc->m_pointNames, CGridCellCombo::kFreeText);
}
