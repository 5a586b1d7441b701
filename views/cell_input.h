#pragma once
// What the editable cells of the input pages take. A numeric cell holds one kind of value; a text
// typed into it is taken only when it reads whole as such a value (blanks around it aside), so that
// the number stored is always the one the cell shows. A refused text is not stored: the view puts
// the cell's previous text back and the hint strip says why.

#include <QString>

class CRoute;

namespace ondrava {

enum class CellKind {
    kText,       // names, remarks, combo choices: any text
    kCoordinate, // X, Y, elevations, coordinates in a template
    kChainage,   // a station: "K1+234.5" (the route's prefix or none) or a plain number, '+' / '-' marks
    kLength,     // lengths, widths, offsets, heights, diameters; stations typed as plain numbers
    kRadius,     // signed radii and spiral parameters
    kAngle,      // packed degrees, minutes and seconds (d.mmss)
    kNumber,     // cross slopes, slope ratios, counts, values whose meaning follows the row's type
};

// No typed value goes beyond this magnitude: 1e9 is the records' own "no value", and past it a value
// fills the tables with "inf" or turns to 0 in a single-precision field.
inline constexpr double kLargestTypedValue = 1e9;

// The kind of column `col` of input page `dataKind`; kText for columns that take any text and for
// pages without numbers.
CellKind InputCellKind(int dataKind, int col);

// Why `text` typed into column `col` of the page is refused, as the hint strip says it; empty when it
// is taken. An empty text is taken where the page gives it a meaning (the route's pages, where
// emptied rows go, and the computation pages); the network and measured point pages refuse it in
// numeric cells, where it would store 0. A station is read with the route's prefix (none given: as a
// plain number only).
QString CellTextRefusal(const CRoute* route, int dataKind, int col, const QString& text);

} // namespace ondrava
