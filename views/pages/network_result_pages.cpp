// The result tables of the control network's plane adjustment. The pages take the engines in any
// state: without an adjustment, or with values that are not finite. Whole numbers computed from
// doubles saturate.
#include "views/pages/network_result_pages.h"

#include "views/ondrava_pc_view.h"
#include "views/pages/page_registry.h"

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

// ---- Result tables of the adjustment ----

namespace {

// The engine's azimuths and directions are in radians, while the angle text helpers take degrees.
constexpr double kRadiansToDegrees = 180.0 / 3.14159265358979323846;

// The engine's result arrays are complete: an adjustment computed on a sized engine.
bool Computed(const CPlaneAdjust& engine) {
    // Coordinates hold two values a point, x at 2i and y at 2i + 1, so 3 points need exactly 6.
    // Without the n > 0 test an empty engine would pass, as 0 equals 2 * 0.
    const auto n = static_cast<std::size_t>(engine.PointCount());
    return engine.IsAdjusted() == 1 && engine.IsSized() && n > 0 && engine.Coordinates().size() == 2 * n;
}

// Reads outside the array give `none`, so a short array or the index -1 used for a missing point
// shows a default instead of reading past the end. The lower bound is tested before the cast,
// which would turn -1 into a huge index.
template <typename T> T At(const std::vector<T>& values, int i, T none = T{}) {
    return i >= 0 && static_cast<std::size_t>(i) < values.size() ? values[static_cast<std::size_t>(i)] : none;
}

// Rounding can leave a cofactor slightly below zero, which counts as 0 here. The argument order
// matters: with 0.0 first, std::max also returns 0.0 for a NaN.
double Root(double value) {
    return std::sqrt(std::max(0.0, value));
}

// Adjusted azimuth (degrees) and its standard error (seconds) of a line.
struct LineAzimuth {
    double degrees = 0.0;
    double error = 0.0;
};
// Callers ask for this only once Computed holds. The coefficient call must come first: it returns
// the azimuth in radians and also fills coef and col, from which the cofactor of that azimuth is
// then taken. The standard error is sigma0 times the root of the cofactor.
LineAzimuth AdjustedAzimuth(const CPlaneAdjust& engine, int from, int to) {
    double coef[4];
    int col[4];
    LineAzimuth line;
    line.degrees = engine.GetAzimuthCoefficients(from, to, coef, col) * kRadiansToDegrees;
    line.error = engine.Sigma0() * Root(engine.GetFunctionCofactor(coef, col));
    return line;
}

// The packed cofactor matrix's element, 0 outside it.
double Cofactor(const std::vector<double>& packed, int i, int j) {
    // Negative indices are rejected before the casts, which would wrap them around.
    if (i < 0 || j < 0) return 0.0;
    const std::size_t at = PackedIndex(static_cast<std::size_t>(i), static_cast<std::size_t>(j));
    return at < packed.size() ? packed[at] : 0.0;
}

// The row whose column 0 holds `name`, from the first data row; -1 when none.
int RowNamed(const CGridCtrl& grid, const QString& name) {
    // Starting below the fixed rows keeps a point from matching a heading. The text must match
    // exactly, and the first of several equal names wins.
    for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row)
        if (grid.GetItemText(row, 0) == name) return row;
    return -1;
}

} // namespace

// For Qxx = 4, Qyy = 1, Qxy = 0 and sigma0 = 1 this gives mx = 2, my = 1, m = 2.236, and an
// ellipse with half axes 2 and 1 at azimuth 0.
PointError ondrava::ComputePointError(double qxx, double qyy, double qxy, double sigma0) {
    PointError error;
    error.mx = Root(qxx) * sigma0;
    error.my = Root(qyy) * sigma0;
    error.m = std::sqrt(error.mx * error.mx + error.my * error.my);
    const double a = qxx * sigma0 * sigma0;
    const double b = qyy * sigma0 * sigma0;
    const double c = qxy * sigma0 * sigma0;
    // (a + b + k) / 2 and (a + b - k) / 2 are the eigenvalues of the covariance matrix with
    // diagonal a, b and off-diagonal c; k is their difference. Their roots are the half axes, and
    // Root absorbs a minor eigenvalue rounded below zero.
    const double k = std::sqrt((a - b) * (a - b) + 4.0 * c * c);
    error.major = Root((a + b + k) / 2.0);
    error.minor = Root((a + b - k) / 2.0);
    // With practically no covariance the axes lie along X and Y, and the division by c below must
    // be avoided. The negated comparison also sends a NaN this way. Equal variances, where the
    // ellipse is a circle, give 90.
    if (!(std::fabs(c) >= 1e-14)) {
        error.azimuth = a > b ? 0.0 : 90.0;
    } else {
        // The tangent of the major axis direction is (eigenvalue - a) / c. With a = b = 2 and c =
        // 1 the eigenvalue is 3 and the azimuth 45; with c = -1 the arctangent is -45, and adding
        // 180 names the same axis as 135.
        error.azimuth = std::atan((error.major * error.major - a) / c) * kRadiansToDegrees;
        if (error.azimuth < 0.0) error.azimuth += 180.0;
    }
    return error;
}

// Fills the table in three passes: the known points from the network's records, the remaining
// points of the plane engine, then the heights. The heights come last because they are joined by
// name to rows that must already exist.
void ondrava::NetworkResultPages::FillNetPointPage() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    if (!SetGridSize(1, 5)) return;
    CGridCtrl& grid = *Grid();
    LayColumns(grid, {{"点名", 100}, {"坐标X(m)", 120}, {"坐标Y(m)", 120}, {"高程(m)", 80}, {"备注", 120}},
               0);
    const CPlaneNetwork& network = doc->m_planeNet;
    for (int i = 0; i < network.GetRecordCount(); ++i) {
        COORDINATE point{};
        // The first record that cannot be read ends this pass only; the engine's points and
        // heights still follow.
        if (network.GetRecord(&point, i) != 1) break;
        const int row = InsertGridRow(-1);
        // A negative row means no row was added, so filling stops and the rows written so far
        // stay.
        if (row < 0) return;
        SetCellText(grid, row, 0, AnsiFieldToQString(point.Name), kLeftAligned);
        SetCellText(grid, row, 1, FormatQ("%8.4f", point.X), kRightAligned);
        SetCellText(grid, row, 2, FormatQ("%8.4f", point.Y), kRightAligned);
        SetCellText(grid, row, 3, FormatQ("%8.4f", point.Z), kRightAligned);
        SetCellText(grid, row, 4, QStringLiteral("已知点"));
    }
    const CPlaneAdjust& plane = network.PlaneEngine();
    const std::vector<double>& xy = plane.Coordinates();
    // Points below KnownCount are the known ones, already listed from the records, so this pass
    // starts after them.
    for (int i = std::max(0, plane.KnownCount()); i < plane.PointCount(); ++i) {
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        SetCellText(grid, row, 0, EngineName(plane, i), kLeftAligned);
        const double x = At(xy, 2 * i, CPlaneAdjust::kNoCoordinate);
        const double y = At(xy, 2 * i + 1, CPlaneAdjust::kNoCoordinate);
        // Values at or above kMissingAbove count as missing. The finite test is still needed for
        // negative infinity, which passes the comparison. A point without usable coordinates keeps
        // its row with the name alone.
        if (x < CPlaneAdjust::kMissingAbove && y < CPlaneAdjust::kMissingAbove && std::isfinite(x) &&
            std::isfinite(y)) {
            SetCellText(grid, row, 1, FormatQ("%8.4f", x), kRightAligned);
            SetCellText(grid, row, 2, FormatQ("%8.4f", y), kRightAligned);
            // Until the engine is adjusted its coordinates are only approximate, and the remark
            // column says so.
            if (plane.IsAdjusted() != 1) SetCellText(grid, row, 4, QStringLiteral("近似坐标"));
        }
    }
    const CLevelAdjust& height = network.HeightEngine();
    const std::vector<double>& heights = height.Heights();
    for (int i = 0; i < height.PointCount(); ++i) {
        const QString name = EngineName(height, i);
        // A point found in both engines shares one row. One that only the height engine has gets
        // its own row, with the coordinate cells left blank.
        int row = RowNamed(grid, name);
        if (row < 0) {
            row = InsertGridRow(-1);
            if (row < 0) return;
            SetCellText(grid, row, 0, name, kLeftAligned);
        }
        // Heights before an adjustment are only approximations, except the known ones.
        if (static_cast<std::size_t>(i) < heights.size() &&
            (height.IsAdjusted() == 1 || i < height.KnownCount()))
            SetCellText(grid, row, 3, FormatQ("%8.4f", heights[static_cast<std::size_t>(i)]), kRightAligned);
    }
}

// Lists one row for each direction, grouped by set. Names and readings appear without an
// adjustment; the corrections, adjusted values and azimuths need a computed engine.
void ondrava::NetworkResultPages::FillDirectionResultPage() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    if (!SetGridSize(1, 7)) return;
    CGridCtrl& grid = *Grid();
    LayColumns(grid,
               {{"测站", 80},
                {"照准点", 80},
                {"方向观测值", 120},
                {"方向改正数\"", 80},
                {"方向平差值", 120},
                {"方位角", 120},
                {"方位角中误差\"", 100}},
               0);
    const CPlaneAdjust& engine = doc->m_planeNet.PlaneEngine();
    const bool computed = Computed(engine);
    const std::vector<double>& directions = engine.Directions();
    const std::vector<double>& residuals = engine.DirectionResiduals();
    const std::vector<int>& targets = engine.DirectionTargets();
    const std::vector<int>& stations = engine.SetStations();
    const int directionCount = engine.DirectionCount();
    for (int h = 0; h < engine.SetCount(); ++h) {
        const int station = At(stations, h, -1);
        // A set covers the directions from SetStart(h) up to, but not including, SetStart(h + 1).
        // Clamping both ends to the direction array keeps an odd start index from reading outside
        // it; a reversed range simply gives no rows.
        const int first = std::max(0, engine.SetStart(h));
        const int end = std::min(directionCount, engine.SetStart(h + 1));
        const int firstRow = grid.GetRowCount();
        for (int i = first; i < end; ++i) {
            const int row = InsertGridRow(-1);
            if (row < 0) return;
            const int target = At(targets, i, -1);
            const double observed = At(directions, i) * kRadiansToDegrees;
            // The station name goes into the set's first row only, as the cells below are merged
            // with it after the loop.
            if (i == first) SetCellText(grid, row, 0, EngineName(engine, station));
            SetCellText(grid, row, 1, EngineName(engine, target));
            SetCellText(grid, row, 2, AngleText(observed));
            if (!computed) continue;
            // Corrections are reduced to the set's first direction, which keeps its reading.
            const double correction = i == first ? 0.0 : At(residuals, i) - At(residuals, first);
            // The first direction's correction is zero by definition, so its cell stays blank.
            if (i != first) SetCellText(grid, row, 3, FormatQ("%8.2f", correction));
            // The correction is in seconds and the reading in degrees. Residuals of 1.5 for the
            // first direction and 4.0 for this one give a correction of 2.5, which adds about
            // 0.000694 degrees.
            SetCellText(grid, row, 4, AngleText(observed + correction / 3600.0));
            // The azimuth comes from the engine's function for the line between the two points,
            // not from the adjusted direction, which is only relative to the set's first sight.
            const LineAzimuth line = AdjustedAzimuth(engine, station, target);
            SetCellText(grid, row, 5, AngleText(line.degrees));
            SetCellText(grid, row, 6, FormatQ("%5.2f", line.error));
        }
        // Counted from the rows really added, so an empty set merges nothing and a single
        // direction needs no merge.
        const int rows = grid.GetRowCount() - firstRow;
        if (rows > 1) grid.SetCellCombine(firstRow, 0, rows, 1);
    }
}

// Lists the observed azimuths beside their adjusted values. The adjusted value is asked of the
// engine for the line itself and is not the sum of the observed value and the correction in the
// cells beside it.
void ondrava::NetworkResultPages::FillAzimuthResultPage() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    if (!SetGridSize(1, 6)) return;
    CGridCtrl& grid = *Grid();
    LayColumns(grid,
               {{"起点名", 80},
                {"终点名", 80},
                {"方位角观测值", 120},
                {"方位角改正数(\")", 120},
                {"方位角平差值", 120},
                {"方位角中误差(\")", 120}},
               0);
    const CPlaneAdjust& engine = doc->m_planeNet.PlaneEngine();
    const bool computed = Computed(engine);
    for (int j = 0; j < engine.AzimuthCount(); ++j) {
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        const int from = At(engine.AzimuthFrom(), j, -1);
        const int to = At(engine.AzimuthTo(), j, -1);
        SetCellText(grid, row, 0, EngineName(engine, from));
        SetCellText(grid, row, 1, EngineName(engine, to));
        SetCellText(grid, row, 2, AngleText(At(engine.Azimuths(), j) * kRadiansToDegrees));
        // Without a computed adjustment the row ends with the names and the observed value.
        if (!computed) continue;
        const LineAzimuth line = AdjustedAzimuth(engine, from, to);
        SetCellText(grid, row, 3, FormatQ("%6.2f", At(engine.AzimuthResiduals(), j)));
        SetCellText(grid, row, 4, AngleText(line.degrees));
        SetCellText(grid, row, 5, FormatQ("%6.2f", line.error));
    }
}

// Lists the observed distances with their corrections, adjusted lengths and precision. Lengths are
// handled in metres; corrections and standard errors are multiplied by 1000 for their millimetre
// columns.
void ondrava::NetworkResultPages::FillDistanceResultPage() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    if (!SetGridSize(1, 8)) return;
    CGridCtrl& grid = *Grid();
    LayColumns(grid,
               {{"起点名", 0},
                {"终点名", 0},
                {"边长观测值(m)", 0},
                {"边长改正数(mm)", 0},
                {"边长平差值(m)", 0},
                {"边长中误差(mm)", 0},
                {"边长相对中误差", 0},
                {"边长方位角", 0}},
               0);
    const CPlaneAdjust& engine = doc->m_planeNet.PlaneEngine();
    const bool computed = Computed(engine);
    for (int j = 0; j < engine.DistanceCount(); ++j) {
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        const int from = At(engine.DistanceFrom(), j, -1);
        const int to = At(engine.DistanceTo(), j, -1);
        SetCellText(grid, row, 0, EngineName(engine, from));
        SetCellText(grid, row, 1, EngineName(engine, to));
        SetCellText(grid, row, 2, FormatQ("%8.4f", At(engine.Distances(), j)));
        if (!computed) continue;
        double coef[4];
        int col[4];
        // Returns the adjusted length and fills coef and col for the cofactor on the next line, so
        // the two calls must stay in this order.
        const double distance = engine.GetDistanceCoefficients(from, to, coef, col);
        const double error = engine.Sigma0() * Root(engine.GetFunctionCofactor(coef, col));
        SetCellText(grid, row, 3, FormatQ("%8.2f", At(engine.DistanceResiduals(), j) * 1000.0));
        SetCellText(grid, row, 4, FormatQ("%8.4f", distance));
        SetCellText(grid, row, 5, FormatQ("%8.2f", error * 1000.0));
        // The relative precision is written as one over length divided by error: 500 m with an
        // error of 0.004 m shows 1/125000. A zero error would divide by zero and shows 0 instead.
        SetCellText(grid, row, 6,
                    error == 0.0 ? QStringLiteral("0") : FormatQ("1/%d", SaturateToInt(distance / error)));
        SetCellText(grid, row, 7, AngleText(AdjustedAzimuth(engine, from, to).degrees));
    }
}

// Shows the plane errors and ellipses first, then joins the height errors to the same rows by
// point name. Either engine may lack an adjustment; its part is then left out and the other still
// appears.
void ondrava::NetworkResultPages::FillPointErrorPage() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    if (!SetGridSize(2, 8)) return;
    CGridCtrl& grid = *Grid();
    // Both heading rows must be fixed before points are looked up, since RowNamed starts its
    // search below the fixed rows.
    grid.SetFixedRowCount(2);
    grid.SetRowHeight(1, grid.GetRowHeight(0));
    SetCellText(grid, 0, 0, QStringLiteral("点名"));
    grid.SetFixedCellCombine(0, 0, 2, 1);
    // Row 0 holds group headings, each spanning three columns: 1 to 3 for the coordinate errors
    // and 4 to 6 for the ellipse. Row 1 holds the seven column headings beneath them, from column
    // 1 on.
    SetCellText(grid, 0, 1, QStringLiteral("坐标误差"));
    grid.SetFixedCellCombine(0, 1, 1, 3);
    SetCellText(grid, 0, 4, QStringLiteral("误差椭圆"));
    grid.SetFixedCellCombine(0, 4, 1, 3);
    SetCellText(grid, 0, 7, QStringLiteral("高程中误差"));
    const char* lower[] = {"Mx(mm)", "My(mm)", "M(mm)", "长半轴(mm)", "短半轴(mm)", "长轴方位", "(mm)"};
    for (int col = 1; col < 8; ++col)
        SetCellText(grid, 1, col, QString::fromUtf8(lower[col - 1]));

    const CPlaneAdjust& plane = doc->m_planeNet.PlaneEngine();
    if (Computed(plane)) {
        const double sigma0 = plane.Sigma0();
        // After an adjustment the matrix this call returns is read as the cofactor matrix, which
        // is why Computed is checked first.
        const std::vector<double>& q = plane.NormalMatrix();
        // Known points get no row here, as the listing starts after them.
        for (int i = std::max(0, plane.KnownCount()); i < plane.PointCount(); ++i) {
            const int row = InsertGridRow(-1);
            if (row < 0) return;
            // Point i has its x unknown at index 2i and y at 2i + 1, so point 3 takes elements (6,
            // 6), (7, 7) and (6, 7).
            const PointError error =
                ComputePointError(Cofactor(q, 2 * i, 2 * i), Cofactor(q, 2 * i + 1, 2 * i + 1),
                                  Cofactor(q, 2 * i, 2 * i + 1), sigma0);
            SetCellText(grid, row, 0, EngineName(plane, i));
            SetCellText(grid, row, 1, FormatQ("%6.2f", error.mx * 1000.0));
            SetCellText(grid, row, 2, FormatQ("%6.2f", error.my * 1000.0));
            SetCellText(grid, row, 3, FormatQ("%6.2f", error.m * 1000.0));
            SetCellText(grid, row, 4, FormatQ("%6.2f", error.major * 1000.0));
            SetCellText(grid, row, 5, FormatQ("%6.2f", error.minor * 1000.0));
            SetCellText(grid, row, 6, AngleText(error.azimuth));
        }
    }
    const CLevelAdjust& height = doc->m_planeNet.HeightEngine();
    if (height.IsAdjusted() != 1) return;
    for (int i = std::max(0, height.KnownCount()); i < height.PointCount(); ++i) {
        const QString name = EngineName(height, i);
        int row = RowNamed(grid, name);
        if (row < 0) {
            row = InsertGridRow(-1);
            if (row < 0) return;
            SetCellText(grid, row, 0, name);
        }
        // The height engine has one unknown for each point, so the point number is itself the
        // index on the diagonal. The factor 1000 turns metres into millimetres.
        const double error = Root(Cofactor(height.NormalMatrix(), i, i)) * height.Sigma0() * 1000.0;
        SetCellText(grid, row, 7, FormatQ("%6.2f", error));
    }
}

namespace {

// An observed line: the sight from its start station and, when the other end observed it back, that
// sight (plain copies; the store holds them scrambled).
struct LinePair {
    // `start` and `end` point into the network's own station list, so a pair must not outlive a
    // change to that list. `end` stays null when the target was never occupied as a station.
    const NetStationEntry* start = nullptr;
    NET_OBSERVATION forwardSight{};
    const NetStationEntry* end = nullptr;
    NET_OBSERVATION backSight{};
    bool observedBack = false;
    // Set once the list is complete: &forwardSight, and &backSight or null.
    const NET_OBSERVATION* forward = nullptr;
    const NET_OBSERVATION* back = nullptr;
};

// The lines in the order of their first sight; `observes` says which observations count.
template <typename Observes>
std::vector<LinePair> LinePairs(const CPlaneNetwork& network, Observes observes) {
    // Names are compared as bytes, cut to the 12 that a name field can hold, so both ends of a
    // line are matched in the same way.
    auto named = [](const char* field) { return std::string(FieldName(field, kNameBytes)); };
    const auto& stations = network.Stations();
    std::vector<std::vector<NET_OBSERVATION>> plain(stations.size());
    for (std::size_t s = 0; s < stations.size(); ++s) {
        for (int i = 0; i < static_cast<int>(stations[s].observations.size()); ++i) {
            NET_OBSERVATION obs{};
            // Unreadable observations and those that `observes` rejects are dropped before
            // pairing. A back sight that does not count therefore leaves its line observed from
            // one side only.
            if (network.GetObservation(&obs, static_cast<int>(s), i) == 1 && observes(obs))
                plain[s].push_back(obs);
        }
    }
    std::vector<LinePair> pairs;
    std::vector<std::pair<std::string, std::string>> listed;
    for (std::size_t s = 0; s < stations.size(); ++s) {
        const std::string from = named(stations[s].station.Name);
        for (const NET_OBSERVATION& obs : plain[s]) {
            const std::string to = named(obs.Target);
            // A line is listed once, whichever end it is seen from. For the sights A to B, A to B
            // again and B to A, the first becomes the forward sight, the repeat is skipped, and
            // the last is found as the back sight below and skipped when its turn comes.
            if (std::find(listed.begin(), listed.end(), std::make_pair(to, from)) != listed.end() ||
                std::find(listed.begin(), listed.end(), std::make_pair(from, to)) != listed.end())
                continue;
            listed.emplace_back(from, to);
            LinePair pair;
            pair.start = &stations[s];
            pair.forwardSight = obs;
            // The search stops at the first station with the target's name, and the first sight
            // from there back to the start is taken. Later stations of the same name are not
            // searched.
            for (std::size_t e = 0; e < stations.size() && pair.end == nullptr; ++e) {
                if (named(stations[e].station.Name) != to) continue;
                pair.end = &stations[e];
                for (const NET_OBSERVATION& back : plain[e]) {
                    if (named(back.Target) != from) continue;
                    pair.backSight = back;
                    pair.observedBack = true;
                    break;
                }
            }
            pairs.push_back(pair);
        }
    }
    // The pointers refer to members of the pair itself, so they can be set only when the vector
    // has stopped growing: push_back copies pairs, and the copies would still point at the old
    // ones. Returning the vector keeps its elements in place; copying a pair would not.
    for (LinePair& pair : pairs) {
        pair.forward = &pair.forwardSight;
        pair.back = pair.observedBack ? &pair.backSight : nullptr;
    }
    return pairs;
}

// These types record a slope distance and a vertical angle. In the others VerticalOrHeight is not
// an angle, so no trigonometry may be applied to it.
bool SlopeType(int type) {
    return type == 1 || type == 4;
}

// Vertical angles are held in degrees, while the standard sine and cosine take radians.
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

} // namespace

// Shows each line as two rows, the forward sight above the back sight, with the difference and
// mean merged across both. The columns depend on the observation type: nine with slope distances,
// seven without.
void ondrava::NetworkResultPages::FillDistancePairPage() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    const CPlaneNetwork& network = doc->m_planeNet;
    const bool slope = SlopeType(network.Settings().observationType);
    std::vector<Column> columns = {{"序号", 60}, {"起点名", 80}, {"终点名", 80}};
    if (slope)
        columns.insert(columns.end(), {{"观测斜距(m)", 0}, {"垂直角", 120}, {"平距(m)", 0}});
    else
        columns.push_back({"观测平距(m)", 0});
    columns.insert(columns.end(), {{"较差(mm)", 0}, {"平均值(m)", 0}, {"备注", 110}});
    const int columnCount = static_cast<int>(columns.size());
    if (!SetGridSize(1, columnCount)) return;
    CGridCtrl& grid = *Grid();
    LayColumns(grid, columns, 0);
    // The last three columns are the difference, the mean and the remark, so counting from the end
    // fits both layouts: column 6 of nine, or 4 of seven.
    const int differenceCol = columnCount - 3;

    // Slope distances are reduced to the horizontal before they are compared, since the two ends
    // may see different vertical angles. A slope of 100 m at 60 degrees gives 50 m.
    const auto horizontal = [slope](const NET_OBSERVATION& obs) {
        return slope ? obs.Distance * std::fabs(std::cos(obs.VerticalOrHeight * kDegreesToRadians))
                     : obs.Distance;
    };
    // An observation without a positive distance takes no part, neither as a line of its own nor
    // as a back sight.
    const std::vector<LinePair> pairs =
        LinePairs(network, [](const NET_OBSERVATION& obs) { return obs.Distance > 0.0; });
    int number = 0;
    for (const LinePair& pair : pairs) {
        const int first = InsertGridRow(-1);
        if (first < 0) return;
        const int second = InsertGridRow(-1);
        if (second < 0) return;
        ++number;
        auto sight = [&](int row, const NetStationEntry* station, const char* target,
                         const NET_OBSERVATION* obs) {
            SetCellText(grid, row, 1,
                        station != nullptr ? AnsiFieldToQString(station->station.Name) : QString());
            SetCellText(grid, row, 2, AnsiFieldToQString(target, 13));
            if (obs == nullptr) return;
            SetCellText(grid, row, 3, FormatQ("%9.4f", obs->Distance));
            if (!slope) return;
            SetCellText(grid, row, 4, VerticalAngleText(obs->VerticalOrHeight));
            SetCellText(grid, row, 5, FormatQ("%9.4f", horizontal(*obs)));
        };
        SetCellText(grid, first, 0, FormatQ("%d", number));
        sight(first, pair.start, pair.forward->Target, pair.forward);
        // The back row names the line from its other end, observed or not.
        SetCellText(grid, second, 1, AnsiFieldToQString(pair.forward->Target));
        SetCellText(grid, second, 2, AnsiFieldToQString(pair.start->station.Name));
        // A real back sight overwrites the two names just written with its own and adds the
        // measured values. `back` is set only when `end` was found.
        if (pair.back != nullptr) sight(second, pair.end, pair.back->Target, pair.back);
        // Forward 100.004 m and back 100.000 m give a mean of 100.002 m and a difference of 4.00
        // mm. A line seen from one side shows its own length as the mean and no difference.
        const double mean = pair.back != nullptr ? (horizontal(*pair.forward) + horizontal(*pair.back)) / 2.0
                                                 : horizontal(*pair.forward);
        if (pair.back != nullptr)
            SetCellText(
                grid, first, differenceCol,
                FormatQ("%6.2f", std::fabs(horizontal(*pair.forward) - horizontal(*pair.back)) * 1000.0));
        SetCellText(grid, first, differenceCol + 1, FormatQ("%9.4f", mean));
        // The values were written into the first of the two rows, which is the cell the merge
        // starts from.
        for (const int col : {0, differenceCol, differenceCol + 1, differenceCol + 2})
            grid.SetCellCombine(first, col, 2, 1);
    }
}

// Lays out lines as the distance pair page does, but compares height differences. It has eleven
// columns with slope distances and nine without.
void ondrava::NetworkResultPages::FillTrigHeightPage() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    const CPlaneNetwork& network = doc->m_planeNet;
    const int type = network.Settings().observationType;
    const bool slope = SlopeType(type);
    std::vector<Column> columns = {{"序号", 0}, {"起点名", 0}, {"终点名", 0}};
    if (slope) columns.insert(columns.end(), {{"观测斜距(m)", 0}, {"垂直角", 0}});
    columns.insert(
        columns.end(),
        {{"高差(m)", 0}, {"仪器高(m)", 0}, {"棱镜高(m)", 0}, {"较差(mm)", 0}, {"平均值(m)", 0}, {"备注", 0}});
    const int columnCount = static_cast<int>(columns.size());
    if (!SetGridSize(1, columnCount)) return;
    CGridCtrl& grid = *Grid();
    LayColumns(grid, columns, 0);
    // The slope and angle columns push the height difference from column 3 to 5. Instrument height
    // and prism height follow it, so the difference between the sights is three columns further,
    // at 6 or 8.
    const int heightCol = slope ? 5 : 3;
    const int differenceCol = heightCol + 3;

    // The observations that carry a height difference in this observation type.
    const auto observes = [type](const NET_OBSERVATION& obs) {
        // Slope types need a positive distance to yield a height. Types 3, 4 and 5 also take a
        // negative target height to mean that no height was observed. An unlisted type counts
        // nothing, and the table keeps only its heading.
        switch (type) {
        case 1:
            return obs.Distance > 0.0;
        case 4:
            return obs.Distance > 0.0 && obs.TargetHeight >= 0.0;
        case 2:
            return true;
        case 3:
        case 5:
            return obs.TargetHeight >= 0.0;
        default:
            return false;
        }
    };
    // For a slope type the height is the distance times the sine of the angle, so 100 m at -30
    // degrees gives -50 m. Otherwise the field already holds the height difference.
    const auto heightDifference = [slope](const NET_OBSERVATION& obs) {
        return slope ? obs.Distance * std::sin(obs.VerticalOrHeight * kDegreesToRadians)
                     : obs.VerticalOrHeight;
    };
    int number = 0;
    // The returned list lives until the loop ends, so the pointers inside its pairs stay valid
    // throughout.
    for (const LinePair& pair : LinePairs(network, observes)) {
        const int first = InsertGridRow(-1);
        if (first < 0) return;
        const int second = InsertGridRow(-1);
        if (second < 0) return;
        ++number;
        // Names are written separately below, so a missing back sight leaves only the measured
        // cells of its row blank.
        auto sight = [&](int row, const NetStationEntry* station, const NET_OBSERVATION* obs) {
            if (obs == nullptr || station == nullptr) return;
            if (slope) {
                SetCellText(grid, row, 3, FormatQ("%9.4f", obs->Distance));
                SetCellText(grid, row, 4, VerticalAngleText(obs->VerticalOrHeight));
            }
            SetCellText(grid, row, heightCol, FormatQ("%9.4f", heightDifference(*obs)));
            SetCellText(grid, row, heightCol + 1, FormatQ("%6.4f", station->station.InstrumentHeight));
            SetCellText(grid, row, heightCol + 2, FormatQ("%6.4f", obs->TargetHeight));
        };
        SetCellText(grid, first, 0, FormatQ("%d", number));
        SetCellText(grid, first, 1, AnsiFieldToQString(pair.start->station.Name));
        SetCellText(grid, first, 2, AnsiFieldToQString(pair.forward->Target));
        SetCellText(grid, second, 1, AnsiFieldToQString(pair.forward->Target));
        SetCellText(grid, second, 2, AnsiFieldToQString(pair.start->station.Name));
        sight(first, pair.start, pair.forward);
        sight(second, pair.end, pair.back);
        const double forward = heightDifference(*pair.forward);
        if (pair.back != nullptr) {
            const double back = heightDifference(*pair.back);
            // Forward and back heights have opposite signs, so they are added to find the
            // difference and subtracted for the mean. Forward 5.012 m and back -5.008 m give 4.00
            // mm and 5.01000 m; the mean keeps the forward direction's sign.
            SetCellText(grid, first, differenceCol, FormatQ("%6.2f", std::fabs(forward + back) * 1000.0));
            SetCellText(grid, first, differenceCol + 1, FormatQ("%9.5f", (forward - back) / 2.0));
        } else {
            SetCellText(grid, first, differenceCol + 1, FormatQ("%9.4f", forward));
        }
        for (const int col : {0, differenceCol, differenceCol + 1, differenceCol + 2})
            grid.SetCellCombine(first, col, 2, 1);
    }
}

// ---- The page's calls ----

void ondrava::NetworkResultPages::Fill(int kind) {
    // A kind not listed here leaves the grid untouched.
    if (kind == DK_NET_POINT_RESULTS) FillNetPointPage();
    if (kind == DK_NET_DIRECTION_RESULTS) FillDirectionResultPage();
    if (kind == DK_NET_AZIMUTH_RESULTS) FillAzimuthResultPage();
    if (kind == DK_NET_DISTANCE_RESULTS) FillDistanceResultPage();
    if (kind == DK_NET_POINT_ERRORS) FillPointErrorPage();
    if (kind == DK_NET_DISTANCE_PAIRS) FillDistancePairPage();
    if (kind == DK_NET_TRIG_HEIGHTS) FillTrigHeightPage();
}
