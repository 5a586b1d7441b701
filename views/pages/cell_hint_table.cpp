/*
 * Scans the hints in table order, so the earlier of two overlapping rows supplies the text.
 */
#include "views/pages/cell_hint_table.h"

namespace ondrava {

QString HintFromTable(std::span<const CellHintRow> hints, int dataKind, int row, int col) {
    for (const CellHintRow& hint : hints)
        if (hint.Covers(dataKind, row, col)) return QString::fromUtf8(hint.text);
    return {};
}

} // namespace ondrava
