#pragma once
// The cell texts of the record-file pages of the grid: one function a page, turning the records of one
// grid row into its cells. The calculator writes several records per row, each reading the same
// 52-byte record with its own meaning (name, text, X, Y, Z); the functions here hold those meanings,
// the grid view only lays out the cells they return.
//
// Every text is GBK, as the records hold it (the view converts at its boundary). Record texts are read
// up to their first zero byte and never past their 12 bytes, whatever a damaged file left there; a
// text that is too short or has no "." for the form a cell gives it is shown as it stands.

#include "files/subgrade_layout.h"
#include "model/records.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

class CPointFile;

namespace ondrava {

using RecordCells = std::vector<std::string>;

// A page shows rows up to this grid row index.
inline constexpr int kLastRecordRow = 1000;

// A record's name and text fields: the bytes up to the first zero, at most 12.
std::string_view RecordName(const COORDINATE& record);
std::string_view RecordText(const COORDINATE& record);

// The path ends with the pattern's extension ("*.pt": ".pt"), ASCII case ignored: the calculator's
// files come from a case-blind file system. An empty pattern fits nothing.
bool PathFitsPattern(std::string_view path, std::string_view pattern);
// The records a page reads: the fixed slot count when the file has one, else its record count.
int PageRecordCount(const CPointFile& file);

// The chainage prefix of a record's text: its first two bytes before a zero byte (a whole GBK
// character), blanks left out.
std::string ChainagePrefix(const COORDINATE& record);
// The station of a centre record: its name ("12345.678") as a station ("12+345.678"), the text's
// prefix after the sign ("K12+345.678", "-K0+005.000").
std::string RecordStationText(const COORDINATE& centre);
// The text of a slope position code: 1000000000 "水沟", 0 "平台", n > 0 "第%2d级定高", n < 0
// "第%2d级自由" with -n.
std::string SlopePositionText(std::string_view code);

// ---- Rows of the pages ----

// "坐标记录表" (*.pt): name, X, Y, Z, text.
RecordCells PointRecordCells(const COORDINATE& point);

// "逐桩坐标表" (*.crd): records per row for the file's kind (kinds 0, 1 and 4: 1, 3, 2; 0 for a
// kind without this page) and its column count (6, 14, 10).
int StationRecordsPerRow(int kind);
int StationColumnCount(int kind);
// The centre record, then the edge or offset records; `firstRow` shows the centre's text as the
// remark of kind 4.
RecordCells StationRecordCells(int kind, std::span<const COORDINATE> records, bool firstRow);

// "坐标反算表" (kind 5): the measured point and its result.
RecordCells InverseRecordCells(const COORDINATE& point, const COORDINATE& result);
// "边坡反算表" (*.pts): the point, its result and its slope record.
RecordCells SlopeRecordCells(const COORDINATE& point, const COORDINATE& result, const COORDINATE& slope);
// "隧道超欠反算表" (*.ptt): the point, its result, its templates and its deviations.
RecordCells TunnelRecordCells(const COORDINATE& point, const COORDINATE& result, const COORDINATE& templates,
                              const COORDINATE& values);

// ---- "路基设计图" (*.ld) ----

// The header and plate definitions of a subgrade design file, as the page shows them.
struct SubgradePage {
    SubgradeLayout layout;
    SubgradePlates plates;
    // The chainage prefix of the stations: the last definition's.
    std::string prefix;
};

// Reads the header (record 0) and the plate definitions; false when the file does not fit a subgrade
// layout (ReadSubgradeLayout).
bool ReadSubgradePage(const CPointFile& file, SubgradePage* page);
// The column count of the page: two, then three a plate.
int SubgradeColumnCount(const SubgradePage& page);
// Row 0 (the plate names over their groups) and row 2 (each plate's standard width, slope and
// "层厚 %5.3f"); empty where no plate is shown.
RecordCells SubgradeNameCells(const SubgradePage& page);
RecordCells SubgradeStandardCells(const SubgradePage& page);
// A station's row from its n records (one a plate, in plate order): the station, the design
// elevation, then each shown plate's width (or distance from the centre line), slope and height.
RecordCells SubgradeStationCells(const SubgradePage& page, std::span<const COORDINATE> records);
// The station "%s%d+%7.3f" with the metres' blanks shown as "0", a negative one signed before the
// prefix (FormatChainageText); a chainage it shows no station for gives the empty text.
std::string SubgradeStationText(std::string_view prefix, double chainage);

} // namespace ondrava
