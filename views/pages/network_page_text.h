#pragma once
// What the control network's pages share: their column layout, how they show angles and names, and
// the marks of an exceeded limit.

#include "adjust/net_adjust.h"
#include "adjust/plane_network.h"
#include "platform/ui/grid_ctrl.h"
#include "platform/ui/text_utilities_qt.h"
#include "views/grid_text.h"

#include <QColor>
#include <QString>

#include <vector>

namespace ondrava::network_pages {

inline constexpr unsigned kLeftAligned = DT_LEFT | kCellTextFlags;
inline constexpr unsigned kRightAligned = DT_RIGHT | kCellTextFlags;
inline constexpr unsigned kTopLeftAligned = DT_LEFT | DT_TOP | DT_NOPREFIX | DT_END_ELLIPSIS;
// An exceeded limit.
inline const QColor kExceededColour(250, 0, 0);
inline const QString kExceeded = QStringLiteral("闭合差超限");
// Names of the station observations and azimuths: 12 bytes of the 13-byte fields.
inline constexpr int kNameBytes = 12;
// Relative precisions at or above this denominator are shown as exact ("1/∞").
inline constexpr double kExactRatio = 2147483648.0;

struct Column {
    const char* header;
    int width; // 0: as SetGridSize made it
};

inline void LayColumns(CGridCtrl& grid, const std::vector<Column>& columns, int firstColumn) {
    int col = firstColumn;
    for (const Column& column : columns) {
        SetCellText(grid, 0, col, QString::fromUtf8(column.header));
        if (column.width > 0) grid.SetColumnWidth(col, column.width);
        ++col;
    }
}

// The columns of the station page by observation type (after the row-number column).
inline std::vector<Column> StationColumns(int type) {
    switch (type) {
    case 1:
        return {{"照准点名", 100}, {"水平角(度.分秒)", 140}, {"倾斜距离(m)", 100}, {"垂直角(度.分秒)", 120}};
    case 2:
        return {{"照准点名", 100}, {"高差(m)", 100}, {"高差测段长(m)", 120}, {"棱镜高(m)", 120}};
    case 3:
        return {{"照准点名", 80},
                {"水平角(度.分秒)", 120},
                {"水平距离(m)", 100},
                {"高差(m)", 100},
                {"棱镜高(m)", 80}};
    case 4:
        return {{"照准点名", 100},
                {"水平角(度.分秒)", 120},
                {"倾斜距离(m)", 120},
                {"垂直角(度.分秒)", 120},
                {"棱镜高(m)", 80}};
    case 5:
        return {{"照准点名", 100}, {"水平角(度.分秒)", 120}, {"水平距离(m)", 120}, {"高差(m)", 100}};
    default:
        return {{"照准点名", 100}, {"水平角(度.分秒)", 120}, {"水平距离(m)", 120}};
    }
}

// Angles typed and shown as the packed number d.mmss.
inline QString PackedDms(double degrees) {
    return FormatQ("%10.6f", DegreesToDms(degrees));
}

inline double CellDegrees(const CGridCtrl& grid, int row, int col) {
    return DmsToDegrees(CellNumber(grid, row, col));
}

// Angles as angle text (the signs are GBK).
inline QString AngleText(double degrees) {
    return AnsiToQString(FormatDms(degrees));
}

// Vertical angles keep their sign: a depression is not an angle near a full turn.
inline QString VerticalAngleText(double degrees) {
    return degrees < 0.0 ? QStringLiteral("-") + AngleText(-degrees) : AngleText(degrees);
}

inline QString EngineName(const CNetAdjust& engine, int point) {
    return AnsiToQString(engine.PointName(point));
}

// The names of a closure's points joined by " - ".
inline QString JoinedNames(const CNetAdjust& engine, const std::vector<int>& points) {
    QString text;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) text += QStringLiteral(" - ");
        text += EngineName(engine, points[i]);
    }
    return text;
}

// The current station of the network, or null.
inline const NetStationEntry* CurrentStationEntry(const CPlaneNetwork& network) {
    const int station = network.CurrentStation();
    if (station < 0 || station >= static_cast<int>(network.Stations().size())) return nullptr;
    return &network.Stations()[static_cast<std::size_t>(station)];
}

} // namespace ondrava::network_pages
