/*
 * Reads points out of grid rows, and gathers the rows that yield none into one report.
 * ReadRowPoint returns either a point or a RowFault, and FaultOf turns a conversion's outcome into
 * the same enumeration, so both kinds of failure can go to CRowFaults::Add, which paints the row
 * and remembers it until Show. Cells and setting fields are checked and read through the same
 * ParseWholeNumberC, so a text accepted on entry is also one that can be read later.
 */
#include "tools/ui/coordinate_table.h"

#include "model/geometry.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/ui/grid_ctrl.h"
#include "platform/ui/text_utilities_qt.h"

#include <QColor>
#include <QLineEdit>

#include <cmath>
#include <optional>

namespace ondrava {

namespace {

// A row that gave no point, on the tables' light-yellow ground.
const QColor kFaultColour(255, 170, 170);
// Rows named in the message; the rest are counted.
constexpr std::size_t kNamedRows = 10;

const char* FaultText(RowFault fault) {
    switch (fault) {
    case RowFault::kMissingNumber:
        return "缺少坐标";
    case RowFault::kLatitudeOutOfRange:
        return "纬度超出±90°";
    case RowFault::kOutsideZone:
        return "经度距中央子午线超过9°";
    case RowFault::kNotConverted:
        return "坐标不能转换";
    case RowFault::kNone:
        break;
    }
    return "";
}

std::optional<double> CellNumber(const CGridCtrl& grid, int row, int col) {
    return ParseWholeNumberC(QStringToAnsi(grid.GetItemText(row, col)));
}

// Fixed columns are skipped, so the row header keeps its own colour.
void PaintRow(CGridCtrl& grid, int row, const QColor& colour) {
    for (int c = grid.GetFixedColumnCount(); c < grid.GetColumnCount(); ++c) grid.SetItemBkColour(row, c, colour);
}

} // namespace

RowFault FaultOf(ConversionResult result) {
    switch (result) {
    case ConversionResult::kConverted:
        return RowFault::kNone;
    case ConversionResult::kLatitudeOutOfRange:
        return RowFault::kLatitudeOutOfRange;
    case ConversionResult::kOutsideZone:
        return RowFault::kOutsideZone;
    case ConversionResult::kNotConverted:
        break;
    }
    return RowFault::kNotConverted;
}

bool RefuseNonNumber(CGridCtrl& grid, int row, int col) {
    const QString text = grid.GetItemText(row, col);
    // Blank text passes, so a cell can be emptied again after it was filled.
    if (text.trimmed().isEmpty() || ParseWholeNumberC(QStringToAnsi(text))) return false;
    grid.RefuseEdit();
    ShowUtf8Message("请输入数字", MB_OK);
    return true;
}

bool SettingsAreNumbers(std::initializer_list<QLineEdit*> fields) {
    for (QLineEdit* field : fields) {
        const QString text = field->text();
        if (!field->isEnabled() || text.trimmed().isEmpty() || ParseWholeNumberC(QStringToAnsi(text)))
            continue;
        ShowUtf8Message("请输入数字", MB_OK);
        field->setFocus();
        field->selectAll();
        return false;
    }
    return true;
}

// Any non-blank cell outside the fixed rows and columns counts, including one filled by a
// computation. Both loop conditions test the flag, so the scan ends at the first such cell.
bool MayDropTypedRows(std::initializer_list<const CGridCtrl*> tables) {
    bool typed = false;
    for (const CGridCtrl* grid : tables)
        for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount() && !typed; ++r)
            for (int c = grid->GetFixedColumnCount(); c < grid->GetColumnCount() && !typed; ++c)
                typed = !grid->GetItemText(r, c).trimmed().isEmpty();
    // With nothing typed the question is skipped. The second button is the default, so a stray
    // Enter keeps the dialog open.
    return !typed || ShowUtf8Message("表格中已输入的数据将丢失，确定关闭吗?",
                                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

RowFault ReadRowPoint(const CGridCtrl& grid, int row, int column, CoordinateKind kind, bool third,
                      RowCoordinates& out) {
    const std::optional<double> c1 = CellNumber(grid, row, column);
    const std::optional<double> c2 = CellNumber(grid, row, column + 1);
    const std::optional<double> c3 = third ? CellNumber(grid, row, column + 2) : std::nullopt;
    // A cell that holds text other than a number cannot be typed; one filled by a call counts as
    // missing as well.
    if (!c1 || !c2 || (kind == kGeocentricCoordinates && !c3)) return RowFault::kMissingNumber;
    // Written before the latitude check: after kLatitudeOutOfRange the angles here are still
    // packed degrees, so callers may use the point only with kNone. After kMissingNumber it is
    // left untouched.
    out = {*c1, *c2, c3.value_or(0.0)};
    if (kind == kGeodeticCoordinates) {
        // DmsToDegrees reduces modulo 360: a typed 370 would read as 10 degrees.
        if (!(std::fabs(out.c1) <= 90.0)) return RowFault::kLatitudeOutOfRange;
        constexpr double kDegreesToRadians = kPi / 180.0;
        // For example, a typed 30.30 is 30 degrees 30 minutes, so 30.5 degrees, and about 0.5323
        // radians is stored.
        out.c1 = DmsToDegrees(out.c1) * kDegreesToRadians;
        out.c2 = DmsToDegrees(out.c2) * kDegreesToRadians;
    }
    return RowFault::kNone;
}

// The grid is held by reference and must outlive this object.
CRowFaults::CRowFaults(CGridCtrl& grid, int nameColumn) : grid_(grid), nameColumn_(nameColumn) {
    for (int r = grid.GetFixedRowCount(); r < grid.GetRowCount(); ++r) UnmarkRow(grid, r);
}

void CRowFaults::Add(int row, RowFault fault) {
    if (fault == RowFault::kNone) return;
    rows_.push_back({row, fault});
    PaintRow(grid_, row, kFaultColour);
}

// Names are looked up now, not in Add, so rows must not be inserted or deleted in between.
std::string CRowFaults::Text() const {
    std::string text = "下列各行不能计算:";
    for (std::size_t i = 0; i < rows_.size() && i < kNamedRows; ++i) {
        const Entry& e = rows_[i];
        const std::string name = grid_.GetItemText(e.row, nameColumn_).trimmed().toStdString();
        text += FormatC("\n第%d行", e.row);
        if (!name.empty()) text += " " + name;
        text += FormatC(": %s", FaultText(e.fault));
    }
    // Twelve faulty rows give ten lines and then the total 12; exactly ten give no total line.
    if (rows_.size() > kNamedRows) text += FormatC("\n……共%d行", static_cast<int>(rows_.size()));
    return text;
}

void CRowFaults::Show() const {
    if (!rows_.empty()) ShowUtf8Message(Text(), MB_OK | MB_ICONEXCLAMATION);
}

void UnmarkRow(CGridCtrl& grid, int row) {
    // A default-constructed QColor is invalid, which means no colour rather than black.
    PaintRow(grid, row, QColor());
}

} // namespace ondrava
