#pragma once
// What the coordinate tables of "高斯坐标转换" and "坐标转换参数计算" share: number cells that take
// only numbers, as the data grid's do; setting fields read the same way; a point read from a row;
// rows that give no point, marked in the table and named in one message instead of a result; and
// tables set up to sit among the dialog's controls without losing what was typed in them.

#include "tools/coordinate_conversion.h"

#include <initializer_list>
#include <string>
#include <vector>

class CGridCtrl;
class QLineEdit;

namespace ondrava {

// Why a row gives no point.
enum class RowFault {
    kNone,
    kMissingNumber,      // a coordinate cell left empty
    kLatitudeOutOfRange, // beyond 90 degrees north or south
    kOutsideZone,        // more than 9 degrees from the central meridian of a projection
    kNotConverted,       // numbers out of range, a plane point the projection does not reach
};

RowFault FaultOf(ConversionResult result);

// For an endEdit handler of a number cell: a text that is neither empty nor one whole decimal number
// is refused with "请输入数字" and the cell gets its former text back. True when refused.
bool RefuseNonNumber(CGridCtrl& grid, int row, int col);

// The dialog's setting fields hold numbers, read as the number cells read theirs (an empty field
// counts as 0). An enabled field that holds anything else is refused as a cell is, with "请输入数字":
// it takes the focus with its text selected, and false tells the caller to compute nothing.
// Disabled fields are not used and not checked.
bool SettingsAreNumbers(std::initializer_list<QLineEdit*> fields);

// Escape outside an edit closes a dialog; typed rows would go with it unseen. True when the tables
// hold nothing typed, or the user, asked, lets them go.
bool MayDropTypedRows(std::initializer_list<const CGridCtrl*> tables);

// The point of `kind` in the cells from `column`: two, or three when `third`. Packed d.mmss angles of
// geodetic points are read into radians; a latitude typed beyond 90 is refused as it stands (not
// reduced modulo 360). The first two cells, and the third of a geocentric point, must hold numbers;
// an empty height is 0.
RowFault ReadRowPoint(const CGridCtrl& grid, int row, int column, CoordinateKind kind, bool third,
                      RowCoordinates& out);

// The faulty rows of one computation: each is marked in the table (the marks of the computation
// before are cleared when this starts), and all are named in one message.
class CRowFaults {
public:
    CRowFaults(CGridCtrl& grid, int nameColumn);
    // Marks the row; kNone does nothing.
    void Add(int row, RowFault fault);
    bool Empty() const { return rows_.empty(); }
    // One message naming the rows (the first ten, then their number), nothing when there are none.
    void Show() const;
    // The message's text (UTF-8).
    std::string Text() const;

private:
    struct Entry {
        int row;
        RowFault fault;
    };
    CGridCtrl& grid_;
    int nameColumn_;
    std::vector<Entry> rows_;
};

// Takes the mark off one row, as when it is edited.
void UnmarkRow(CGridCtrl& grid, int row);

} // namespace ondrava
