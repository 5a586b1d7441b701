/*
 * Reads grid cells into numbers, GBK bytes and chainages, and writes text, formats and header rows
 * back. The numeric, GBK and emptiness readers ask the grid whether the cell is valid first, so a
 * bad position gives a neutral result. StoreCellText and CellChainage build on CellGbk, and
 * CellFloat on CellNumber and ToFloat.
 */
#include "views/grid_text.h"

#include "model/cross_section.h"
#include "model/route.h"
#include "platform/text_codec.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace ondrava {

double CellNumber(const CGridCtrl& grid, int row, int col) {
    if (!grid.IsValid(row, col)) return 0.0;
    return ParseDoubleC(grid.GetItemText(row, col).toStdString());
}

int CellInt(const CGridCtrl& grid, int row, int col) {
    if (!grid.IsValid(row, col)) return 0;
    return ParseIntC(grid.GetItemText(row, col).toStdString());
}

std::string CellGbk(const CGridCtrl& grid, int row, int col, int maxBytes) {
    if (!grid.IsValid(row, col)) return {};
    std::string gbk = QStringToAnsi(grid.GetItemText(row, col));
    if (maxBytes > 0) gbk.resize(GbkFitLength(gbk, static_cast<std::size_t>(maxBytes)));
    return gbk;
}

QString StoreCellText(const CGridCtrl& grid, int row, int col, char* field, std::size_t size, int maxBytes) {
    if (size == 0) return {};
    // The last byte is held back for the terminating zero: a 16-byte field with maxBytes 20 gets a
    // limit of 15.
    int limit = static_cast<int>(size - 1);
    if (maxBytes > 0 && maxBytes < limit) limit = maxBytes;
    std::string gbk = CellGbk(grid, row, col, limit);
    std::memset(field, 0, size);
    std::memcpy(field, gbk.data(), gbk.size());
    return AnsiToQString(gbk);
}

double CellChainage(const CRoute& route, const CGridCtrl& grid, int row, int col) {
    const std::string gbk = CellGbk(grid, row, col, 0);
    // The station form must be tried first; ParseChainage sees only text that ReadStation turned
    // down.
    if (const std::optional<double> typed = route.ReadStation(gbk)) return *typed;
    return route.ParseChainage(gbk);
}

QString ChainageText(const CRoute& route, double chainage, bool withPrefix) {
    return AnsiToQString(route.FormatChainage(chainage, 24, withPrefix));
}

// An invalid cell gives false, so false does not prove that there is text.
bool CellEmpty(const CGridCtrl& grid, int row, int col) {
    return grid.IsValid(row, col) && grid.GetItemText(row, col).isEmpty();
}

void SetCellText(CGridCtrl& grid, int row, int col, const QString& text, unsigned format) {
    GV_ITEM item;
    item.mask = GV_ITEM::kText | GV_ITEM::kFormat;
    item.row = row;
    item.col = col;
    item.format = format;
    item.text = text;
    grid.SetItem(item);
}

void LayHeader(CGridCtrl& grid, std::initializer_list<HeaderColumn> columns, int firstColumn) {
    int col = firstColumn;
    for (const HeaderColumn& column : columns) {
        SetCellText(grid, 0, col, column.header);
        if (column.width > 0) grid.SetColumnWidth(col, column.width);
        // Advances for a zero width too, keeping later headers in their columns.
        ++col;
    }
}

QString OptionAt(const QStringList& list, long long index) {
    // The range test runs on the full long long, before the cast could wrap a huge index into
    // range.
    return index >= 0 && index < list.size() ? list[static_cast<int>(index)] : QString();
}

int ListPosition(const QStringList& list, const QString& text) {
    // With duplicate entries the first position is returned.
    return static_cast<int>(list.indexOf(text));
}

QString Trimmed(const CGridCtrl& grid, int row, int col) {
    return grid.GetItemText(row, col).trimmed();
}

float ToFloat(double value) {
    const float narrowed = NarrowToFloat(value);
    // Tested after narrowing, because 1e39 is finite as a double but exceeds the float range; NaN
    // becomes 0 as well.
    return std::isfinite(narrowed) ? narrowed : 0.0f;
}

float CellFloat(const CGridCtrl& grid, int row, int col) {
    return ToFloat(CellNumber(grid, row, col));
}

} // namespace ondrava
