#pragma once
// Cell text as the grid pages read and write it: numbers with C semantics whatever the desktop's
// locale, printf formats, chainages through the route's own text, and GBK record fields cut on a
// character boundary (GBK and interface text cross in platform/ui/text_utilities_qt.h). Every page
// filler and row writer goes through these, so that a refilled page shows exactly what its writer
// stored.

#include "platform/number_text.h"
#include "platform/ui/grid_ctrl.h"
#include "platform/ui/text_utilities_qt.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <initializer_list>
#include <string>

class CRoute;

namespace ondrava {

// printf formatting ("%8.3f", "%d", ...) with C-locale numbers, as interface text. A number that
// shows as zero carries no minus sign ("-0.0000" of a left turn's infinite radius reads "0.0000").
template <typename... Args> QString FormatQ(const char* format, Args... args) {
    return QString::fromStdString(FormatShownC(format, args...));
}

// The longest numeric prefix of the cell's text after leading blanks (atof); 0 when there is none,
// for "inf" and "nan" and for an invalid cell.
double CellNumber(const CGridCtrl& grid, int row, int col);
// atoi of the cell's text; 0 when there is none.
int CellInt(const CGridCtrl& grid, int row, int col);

// The cell's text in GBK, cut to at most maxBytes on a whole character (maxBytes <= 0: not cut);
// characters GBK cannot hold become '?'.
std::string CellGbk(const CGridCtrl& grid, int row, int col, int maxBytes);
// Stores the cell's text into an 8-bit record field: at most maxBytes bytes (and at most size - 1),
// the rest of the field zero. Returns the text as stored, for writing back into the cell.
QString StoreCellText(const CGridCtrl& grid, int row, int col, char* field, std::size_t size, int maxBytes);
// The chainage typed in a cell, read whole across the route's broken chains: a station text as
// CRoute::ReadStation reads it ("K1+234.5", "+1050"), any other text as CRoute::ParseChainage does.
double CellChainage(const CRoute& route, const CGridCtrl& grid, int row, int col);
// The displayed station of a chainage (CRoute::FormatChainage, 24 characters at most). The pages show
// stations with the route's prefix ("K0+303.358"), as the user reads and types them; CellChainage
// reads that form and the plain number alike.
QString ChainageText(const CRoute& route, double chainage, bool withPrefix = true);

// Whether the cell exists and holds no text.
bool CellEmpty(const CGridCtrl& grid, int row, int col);

// The pages' cell formats: one line, vertically centred, cut with an ellipsis when too long.
constexpr unsigned kCellTextFlags = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
constexpr unsigned kCentredCell = DT_CENTER | kCellTextFlags;
// Writes a cell's text and format in one step (raises nothing).
void SetCellText(CGridCtrl& grid, int row, int col, const QString& text, unsigned format = kCentredCell);

// ---- Shared by the page families (views/pages/) ----

// One column of an input page's header row.
struct HeaderColumn {
    QString header;
    int width; // 0: the width SetGridSize gave it
};
// Header texts and widths of row 0, from `firstColumn` on (the input pages' first column is their
// row number).
void LayHeader(CGridCtrl& grid, std::initializer_list<HeaderColumn> columns, int firstColumn = 1);

// The entry of an option list at a stored index; empty outside the list.
QString OptionAt(const QStringList& list, long long index);
// Position of an exact text in an option list; -1 when it is in none.
int ListPosition(const QStringList& list, const QString& text);

// The cell's text without the blanks around it.
QString Trimmed(const CGridCtrl& grid, int row, int col);
// A number for a float field: one beyond the float range counts as no number, as "inf" does.
float ToFloat(double value);
// The cell's number (CellNumber) for a float field.
float CellFloat(const CGridCtrl& grid, int row, int col);

} // namespace ondrava
