#include "views/survey_level_text.h"

#include "adjust/level_network.h"
#include "adjust/net_adjust.h"
#include "platform/number_text.h"

#include <cmath>
#include <cstddef>

namespace ondrava {

namespace {

// The grade whose forward/back limit is 12 mm per km ("三等水准"); every other grade has 20.
constexpr int kThirdOrderGrade = 1;

// The square root of a cofactor sum: rounding may leave a zero variance a little below zero, which
// is zero; NaN stays NaN (and shows as nothing).
double RootOf(double variance) {
    return variance < 0.0 ? 0.0 : std::sqrt(variance);
}

// Element (i, j) of the engine's packed cofactor matrix; NaN when the matrix does not hold it.
double Cofactor(const CLevelAdjust& engine, int i, int j) {
    if (i < 0 || j < 0) return NAN;
    const std::size_t index = PackedIndex(static_cast<std::size_t>(i), static_cast<std::size_t>(j));
    const std::vector<double>& q = engine.NormalMatrix();
    return index < q.size() ? q[index] : NAN;
}

// A section of the network from start to end with its height difference (m) and length (m); false
// when the network has none or it has no length.
bool SectionRun(const CLevelNetwork& network, const std::string& start, const std::string& end, double* dh,
                double* length) {
    const int section = network.FindSection(start.c_str(), end.c_str());
    LEVEL_SECTION_TOTALS totals;
    if (section < 0 || network.GetSectionTotals(&totals, section) != 1) return false;
    *dh = totals.MeanDifference;
    *length = static_cast<double>(totals.BackDistance) + totals.ForeDistance;
    return *length > 0.0;
}

} // namespace

std::string LevelBookReading(std::int32_t reading, bool twoDecimals) {
    if (twoDecimals) return FormatShownC("%8.2f", reading / 100.0 + 0.001);
    return FormatC("%d", reading / 100);
}

std::string FiniteNumber(const char* format, double value) {
    return std::isfinite(value) ? FormatShownC(format, value) : std::string();
}

std::string StationCountText(double stations) {
    if (!std::isfinite(stations)) return {};
    return FormatC("%d", SaturateToInt(std::round(stations)));
}

bool HeightAdjustmentComputed(const CLevelAdjust& engine) {
    return engine.IsAdjusted() && engine.IsSized() && engine.ObservationCount() > 0;
}

HeightResultCells HeightResultRow(const CLevelAdjust& engine, int observation, bool stationCount) {
    HeightResultCells cells;
    if (observation < 0 || observation >= engine.ObservationCount()) return cells;
    const auto i = static_cast<std::size_t>(observation);
    const int from = engine.From()[i], to = engine.To()[i];
    cells.from = engine.PointName(from);
    cells.to = engine.PointName(to);
    const double length = 1.0 / engine.Weights()[i];
    cells.length = stationCount ? StationCountText(length) : FiniteNumber("%8.2f", length);
    const double observed = engine.HeightDifferences()[i];
    cells.observed = FiniteNumber("%8.4f", observed);
    if (!HeightAdjustmentComputed(engine)) return cells;
    const double residual = engine.Residuals()[i];
    cells.correction = FiniteNumber("%6.2f", residual * 1000.0);
    cells.adjusted = FiniteNumber("%8.4f", observed + residual);
    const double variance =
        Cofactor(engine, to, to) + Cofactor(engine, from, from) - 2.0 * Cofactor(engine, from, to);
    cells.error = FiniteNumber("%6.2f", RootOf(variance) * engine.Sigma0() * 1000.0);
    return cells;
}

PointHeightCells PointHeightRow(const CLevelAdjust& engine, int point) {
    PointHeightCells cells;
    if (point < 0 || point >= engine.PointCount()) return cells;
    cells.name = engine.PointName(point);
    const bool computed = HeightAdjustmentComputed(engine);
    const std::vector<double>& heights = engine.Heights();
    const auto i = static_cast<std::size_t>(point);
    // A height still below -9999 was never carried to the point: it has none to show.
    if ((computed || point < engine.KnownCount()) && i < heights.size() && heights[i] > -9999.0)
        cells.height = FiniteNumber("%8.4f", heights[i]);
    if (computed)
        cells.error =
            FiniteNumber("%6.2f", RootOf(Cofactor(engine, point, point)) * engine.Sigma0() * 1000.0);
    return cells;
}

LoopClosureCells LoopClosureRow(const CLevelAdjust& engine, const LEVEL_CLOSURE_ROW& row, bool stationCount) {
    LoopClosureCells cells;
    for (std::size_t p = 3; p < row.size(); ++p) {
        if (p > 3) cells.points += " - ";
        cells.points += engine.PointName(row[p]);
    }
    if (row.size() < 3) return cells;
    const double length = row[0] / 1000.0; // km, or stations
    cells.length = stationCount ? StationCountText(length) : FiniteNumber("%6.2f", length);
    const double closure = row[1] / 10.0; // mm
    cells.closure = FiniteNumber("%6.1f", closure);
    const double limit = engine.ClosureCoefficient() * std::sqrt(length < 0.0 ? 0.0 : length);
    cells.limit = FiniteNumber("%6.1f", limit);
    // A limit that is not finite judges nothing.
    cells.exceeded = std::fabs(static_cast<double>(row[1])) > 10.0 * limit;
    return cells;
}

LevelPairCells LevelPairRow(const CLevelNetwork& network, int observation) {
    LevelPairCells cells;
    const CLevelAdjust& engine = network.Engine();
    if (observation < 0 || observation >= engine.ObservationCount()) return cells;
    const auto i = static_cast<std::size_t>(observation);
    cells.from = engine.PointName(engine.From()[i]);
    cells.to = engine.PointName(engine.To()[i]);
    double forward = 0.0, back = 0.0, forwardLength = 0.0, backLength = 0.0;
    cells.hasForward = SectionRun(network, cells.from, cells.to, &forward, &forwardLength);
    cells.hasBack = SectionRun(network, cells.to, cells.from, &back, &backLength);
    if (cells.hasForward) cells.forward = FiniteNumber("%9.4f", forward);
    if (cells.hasBack) cells.back = FiniteNumber("%8.4f", back);
    if (cells.hasForward && cells.hasBack) {
        const double difference = std::fabs(forward + back) * 1000.0;
        const double perKm = network.Settings().grade == kThirdOrderGrade ? 12.0 : 20.0;
        const double limit = (forwardLength + backLength) / 1000.0 * perKm;
        cells.difference = FiniteNumber("%6.2f", difference) + "/" + FiniteNumber("%6.2f", limit);
        cells.exceeded = difference > limit + 0.001;
        cells.mean = FiniteNumber("%9.4f", (forward - back) / 2.0);
    } else if (cells.hasForward) {
        cells.mean = FiniteNumber("%9.4f", forward);
    } else if (cells.hasBack) {
        cells.mean = FiniteNumber("%9.4f", back);
    }
    return cells;
}

} // namespace ondrava
