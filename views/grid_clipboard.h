#pragma once
// The grid's rows as clipboard text and back. Cells of a row are separated by TAB; a row ends with
// CR LF. Read back, TAB or ',' ends a cell and "\r\n", "\n" or "\r" ends a row, character by
// character; a last row without its end counts, a final row end adds no empty row, and NUL
// characters are dropped (a program that put them there meant none).

#include <QString>
#include <QStringList>

#include <vector>

namespace ondrava {

std::vector<QStringList> ClipboardRows(const QString& text);
QString ClipboardText(const std::vector<QStringList>& rows);

} // namespace ondrava
