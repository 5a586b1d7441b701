#include "model/cross_section.h"

#include "model/exchange_sort_order.h"
#include "model/geometry.h"
#include "model/record_storage.h"
#include "model/route.h"
#include "model/scramble.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

using ondrava::CSectionTable;
using ondrava::kLengthTolerance;
using ondrava::kNoValue;
using ondrava::NarrowToFloat;

namespace {

// An offset lies on a plate up to half a millimetre past its outer edge.
constexpr double kEdgeTolerance = 5e-4;

bool IsLeft(double angle) {
    return angle > 180;
}

double AngleOfSide(bool left) {
    return left ? 270.0 : 90.0;
}

bool OnSide(const TRANSECT_PLATE& plate, bool left) {
    return (plate.Direction == SS_LEFT) == left;
}

// Calls visit(index, plate) for each readable plate of a side in template order until it returns
// true; returns that plate's index, or -1.
template <typename Visit> int FindPlateOfSide(const CSectionTable& table, bool left, Visit visit) {
    const int count = table.PlateCount();
    for (int i = 0; i < count; ++i) {
        const TRANSECT_PLATE* plate = table.Plate(i);
        if (plate != nullptr && OnSide(*plate, left) && visit(i, *plate)) return i;
    }
    return -1;
}

// The transition law between change points a and b at chainage x, in single precision as the values
// are stored.
float TransitionValue(const PLATE_CHANGE_POINT& a, const PLATE_CHANGE_POINT& b, double x, bool widening) {
    const double aMile = a.Mile;
    const double bMile = b.Mile;
    const float aValue = a.value;
    const float bValue = b.value;
    const float length = NarrowToFloat(std::fabs(bMile - aMile));
    if (widening ? length == 0.0f : length < ondrava::kRecordLengthTolerance) return bValue;
    // t runs from the point with the smaller value.
    float t;
    float base;
    if (bValue >= aValue) {
        t = NarrowToFloat(x - aMile) / length;
        base = aValue;
    } else {
        t = NarrowToFloat(std::fabs(x - bMile)) / length;
        base = bValue;
    }
    float f = t; // linear: widening law 0, and every superelevation law but the cubic one
    if (a.Gradient == 1)
        f = 3.0f * t * t - 2.0f * t * t * t;
    else if (widening && a.Gradient == 2)
        f = 4.0f * t * t * t - 3.0f * t * t * t * t;
    else if (widening && a.Gradient != 0)
        f = 0.0f; // an unknown widening law holds the smaller value
    return base + std::fabs(bValue - aValue) * f;
}

// Width (kind 9) or cross slope (kind 10) of a plate at chainage x from its run of change points.
float PlateValueAtChainage(const CSectionTable& table, const TRANSECT_PLATE& plate, RouteKind kind, double x) {
    const bool widening = kind == RK_WIDE_PLUS_POINTS;
    const float stored = widening ? plate.Wide : plate.Slope;
    const int first = widening ? plate.FirstWidePlusPoint : plate.FirstSuperElePoint;
    const int last = widening ? plate.LastWidePlusPoint : plate.LastSuperElePoint;
    const PLATE_CHANGE_POINT* firstPoint = table.ChangePoint(kind, first);
    const PLATE_CHANGE_POINT* lastPoint = table.ChangePoint(kind, last);
    if (first > last || firstPoint == nullptr || lastPoint == nullptr) return stored;
    // Before the run the first value holds (superelevation also for the first millimetre of it).
    const double firstMile = firstPoint->Mile;
    if (widening ? x < firstMile : x < firstMile + kLengthTolerance) return firstPoint->value;
    if (x >= lastPoint->Mile) return lastPoint->value;
    // Bisection inside the run: Mile[lo] <= x < Mile[hi] for a sorted run; it never leaves the run.
    int lo = first;
    int hi = last;
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        const PLATE_CHANGE_POINT* point = table.ChangePoint(kind, mid);
        if (point == nullptr) return stored;
        if (point->Mile > x)
            hi = mid;
        else
            lo = mid;
    }
    const PLATE_CHANGE_POINT* a = table.ChangePoint(kind, lo);
    const PLATE_CHANGE_POINT* b = table.ChangePoint(kind, hi);
    if (a == nullptr || b == nullptr) return stored;
    return TransitionValue(*a, *b, x, widening);
}

float PlateWidth(const CSectionTable& table, const TRANSECT_PLATE& plate, bool widened, double chainage) {
    return widened ? PlateValueAtChainage(table, plate, RK_WIDE_PLUS_POINTS, chainage) : plate.Wide;
}

COORDINATE SectionPoint(double x, double y, double z) {
    COORDINATE point{};
    point.X = x;
    point.Y = y;
    point.Z = z;
    return point;
}

// Of change points of one plate at the same chainage, the one that came last stays. Answers the
// run's kept points in order of chainage and adds the others to `dropped`.
std::vector<int> KeepLastAtEachChainage(std::vector<int> run, const std::vector<double>& miles,
                                        std::vector<int>& dropped) {
    const bool ordered = std::none_of(run.begin(), run.end(), [&](int i) { return std::isnan(miles[i]); });
    std::vector<int> kept;
    kept.reserve(run.size());
    if (!ordered) {
        // A NaN chainage is equal to nothing and smaller than nothing: the plain exchange with
        // removal is the only description of where it goes.
        for (std::size_t i = 0; i < run.size(); ++i) {
            for (std::size_t j = i + 1; j < run.size();) {
                if (miles[run[j]] == miles[run[i]]) {
                    dropped.push_back(run[i]);
                    run[i] = run[j];
                    run.erase(run.begin() + static_cast<std::ptrdiff_t>(j));
                    continue;
                }
                if (miles[run[j]] < miles[run[i]]) std::swap(run[i], run[j]);
                ++j;
            }
        }
        return run;
    }
    std::vector<double> runMiles(run.size());
    for (std::size_t k = 0; k < run.size(); ++k)
        runMiles[k] = miles[run[k]];
    const std::vector<int> byChainage = ondrava::StableSortOrder(runMiles);
    std::vector<int> sorted(run.size());
    for (std::size_t k = 0; k < run.size(); ++k)
        sorted[k] = run[byChainage[k]];
    run.swap(sorted);
    for (std::size_t k = 0; k < run.size(); ++k) {
        if (k + 1 < run.size() && miles[run[k + 1]] == miles[run[k]])
            dropped.push_back(run[k]);
        else
            kept.push_back(run[k]);
    }
    return kept;
}

// Orders the change points of one kind by plate, then by chainage within each plate's run, and
// writes every plate's first and last index of the kind.
void SortPlateChangePoints(CRoute& route, RouteKind kind) {
    CRecordArray* list = route.GetContainer(kind);
    if (list == nullptr) return;
    const int total = ondrava::RecordCountOf(*list);
    // Only the plate and chainage are read, straight from the stored images (change points are
    // stored with the route's version).
    const int version = route.Version();
    std::vector<int> plates(total);
    std::vector<double> miles(total);
    for (int i = 0; i < total; ++i) {
        const unsigned char* image = ondrava::RecordImageAt(*list, kind, i);
        // Unreadable slots go to the end, in no plate's run.
        plates[i] = image != nullptr
                        ? ondrava::ScrambledInt16At(image, offsetof(PLATE_CHANGE_POINT, nSection), version)
                        : INT_MAX;
        miles[i] = image != nullptr
                       ? ondrava::ScrambledDoubleAt(image, offsetof(PLATE_CHANGE_POINT, Mile), version)
                       : 0.0;
    }
    const std::vector<int> byPlate = ondrava::ExchangeSortOrder(plates);
    std::vector<int> order;
    order.reserve(byPlate.size());
    std::vector<int> dropped;
    for (std::size_t start = 0; start < byPlate.size();) {
        std::size_t end = start + 1;
        while (end < byPlate.size() && plates[byPlate[end]] == plates[byPlate[start]])
            ++end;
        std::vector<int> run(byPlate.begin() + static_cast<std::ptrdiff_t>(start),
                             byPlate.begin() + static_cast<std::ptrdiff_t>(end));
        if (plates[run[0]] != INT_MAX) run = KeepLastAtEachChainage(std::move(run), miles, dropped);
        order.insert(order.end(), run.begin(), run.end());
        start = end;
    }
    // The dropped points go last and leave from the end, so no removal moves the others.
    const int count = static_cast<int>(order.size());
    order.insert(order.end(), dropped.begin(), dropped.end());
    if (!std::is_sorted(order.begin(), order.end())) ondrava::ReorderPlainRecords(*list, kind, order);
    for (int at = total - 1; at >= count; --at)
        route.DeleteRecord(kind, at);
    std::vector<int> plateAt(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        plateAt[i] = plates[order[i]];
    const bool widening = kind == RK_WIDE_PLUS_POINTS;
    const int plateCount = route.GetRecordCount(RK_TRANSECTS);
    std::vector<std::pair<int, int>> runs(plateCount, {-1, -1});
    for (int start = 0; start < count;) {
        int end = start;
        while (end + 1 < count && plateAt[end + 1] == plateAt[start])
            ++end;
        if (plateAt[start] >= 0 && plateAt[start] < plateCount) runs[plateAt[start]] = {start, end};
        start = end + 1;
    }
    for (int i = 0; i < plateCount; ++i) {
        TRANSECT_PLATE plate;
        if (!route.GetTransect(&plate, i)) continue;
        // The plate holds its run in 16-bit indices; a run it cannot hold is left out, and the plate
        // keeps its stored values, rather than pointing into another plate's points.
        if (runs[i].second > INT16_MAX) runs[i] = {-1, -1};
        const auto first = static_cast<std::int16_t>(runs[i].first);
        const auto last = static_cast<std::int16_t>(runs[i].second);
        if (widening) {
            plate.FirstWidePlusPoint = first;
            plate.LastWidePlusPoint = last;
        } else {
            plate.FirstSuperElePoint = first;
            plate.LastSuperElePoint = last;
        }
        route.SetRecord(RK_TRANSECTS, plate, i);
    }
}

} // namespace

const CSectionTable& CRoute::SectionTable() const {
    sectionTable_.Refresh(*this);
    return sectionTable_;
}

// ---- Records ----

int CRoute::GetTransect(TRANSECT_PLATE* out, int index) const {
    return GetRecord(RK_TRANSECTS, out, index);
}

int CRoute::GetSideTransect(TRANSECT_PLATE* out, int side, int n) const {
    return GetTransect(out, GetSideTransectIndex(AngleOfSide(side == SS_LEFT), n));
}

int CRoute::GetWidePlusPoint(PLATE_CHANGE_POINT* out, int index) const {
    return GetRecord(RK_WIDE_PLUS_POINTS, out, index);
}

int CRoute::SetWidePlusPoint(int index, int version, PLATE_CHANGE_POINT point) {
    return SetRecord(RK_WIDE_PLUS_POINTS, point, index, -1, version);
}

int CRoute::GetSuperElePoint(PLATE_CHANGE_POINT* out, int index) const {
    return GetRecord(RK_SUPER_ELE_POINTS, out, index);
}

int CRoute::SetSuperElePoint(int index, int version, PLATE_CHANGE_POINT point) {
    return SetRecord(RK_SUPER_ELE_POINTS, point, index, -1, version);
}

// ---- Side walks ----

int CRoute::GetSideTransectIndex(double angle, int n) const {
    const CSectionTable& table = SectionTable();
    if (n < 0) return -1;
    int ordinal = 0;
    return FindPlateOfSide(table, IsLeft(angle), [&](int, const TRANSECT_PLATE&) { return ordinal++ == n; });
}

int CRoute::GetTransectOrdinalInSide(int side, int index) const {
    const CSectionTable& table = SectionTable();
    int ordinal = 0;
    const int found = FindPlateOfSide(table, side == SS_LEFT, [&](int i, const TRANSECT_PLATE&) {
        if (i == index) return true;
        ++ordinal;
        return false;
    });
    return found < 0 ? -1 : ordinal;
}

int CRoute::GetSideTransectCount(int side) const {
    const CSectionTable& table = SectionTable();
    int count = 0;
    FindPlateOfSide(table, side == SS_LEFT, [&](int, const TRANSECT_PLATE&) {
        ++count;
        return false;
    });
    return count;
}

int CRoute::GetSideWidth(float* width, int n, double angle, bool widened, double chainage) const {
    const CSectionTable& table = SectionTable();
    float sum = 0;
    int summed = 0;
    int ordinal = 0;
    FindPlateOfSide(table, IsLeft(angle), [&](int, const TRANSECT_PLATE& plate) {
        if (n >= 0 && ordinal++ != n) return false;
        sum += PlateWidth(table, plate, widened, chainage);
        ++summed;
        return n >= 0;
    });
    if (width != nullptr) *width = summed > 0 ? sum : 0.0f;
    return summed > 0 ? 1 : 0;
}

int CRoute::FindTransectIndexAtOffset(bool widened, double angle, double chainage, double offset) const {
    const CSectionTable& table = SectionTable();
    const double distance = std::fabs(offset);
    // Widths add up in float, as GetSideWidth adds them, so that the edge is the same.
    float sum = 0;
    return FindPlateOfSide(table, IsLeft(angle), [&](int, const TRANSECT_PLATE& plate) {
        sum += PlateWidth(table, plate, widened, chainage);
        return distance < sum + kEdgeTolerance;
    });
}

int CRoute::FindTransectAtOffset(TRANSECT_PLATE* out, double angle, bool widened, bool withSlope, int mode,
                                 double chainage, double offset) const {
    if (out == nullptr) return 0;
    *out = TRANSECT_PLATE{};
    bool left = offset < 0 || IsLeft(angle);
    const double distance = std::fabs(offset);
    if (distance < kLengthTolerance && GetSideTransectIndex(AngleOfSide(left), 0) < 0) left = !left;
    const double sideAngle = AngleOfSide(left);
    float total = 0;
    GetSideWidth(&total, -1, sideAngle, widened, chainage);
    const double capped = distance > total ? static_cast<double>(total) : distance;
    const int index = FindTransectIndexAtOffset(widened, sideAngle, chainage, capped);
    const CSectionTable& table = SectionTable();
    const TRANSECT_PLATE* found = table.Plate(index);
    if (found == nullptr) return 0;
    TRANSECT_PLATE plate = *found;
    if (chainage <= -kNoValue) {
        *out = plate;
        return 1;
    }
    plate.Wide = PlateValueAtChainage(table, plate, RK_WIDE_PLUS_POINTS, chainage);
    TRANSECT_PLATE slopeSource = plate;
    if (mode == 1 || mode == 2) {
        const int mainIndex =
            FindPlateOfSide(table, left, [](int, const TRANSECT_PLATE& candidate) { return candidate.Main != 0; });
        // Mode 2 lends only from a main plate inside the plate found; the main plate keeps its own.
        const bool lends = mainIndex >= 0 && (mode == 1 || mainIndex < index);
        if (lends) {
            const TRANSECT_PLATE& main = *table.Plate(mainIndex);
            plate.Slope = main.Slope;
            plate.Thick = main.Thick;
            plate.Curb = 0;
            slopeSource = main;
        }
    }
    if (withSlope) plate.Slope = PlateValueAtChainage(table, slopeSource, RK_SUPER_ELE_POINTS, chainage);
    *out = plate;
    return 1;
}

// ---- Values at a chainage ----

float CRoute::GetTransectWidthAtChainage(double chainage, int plate) const {
    const CSectionTable& table = SectionTable();
    const TRANSECT_PLATE* record = table.Plate(plate);
    return record != nullptr ? PlateValueAtChainage(table, *record, RK_WIDE_PLUS_POINTS, chainage) : 0.0f;
}

float CRoute::GetTransectSlopeAtChainage(double chainage, int plate) const {
    const CSectionTable& table = SectionTable();
    const TRANSECT_PLATE* record = table.Plate(plate);
    return record != nullptr ? PlateValueAtChainage(table, *record, RK_SUPER_ELE_POINTS, chainage) : 0.0f;
}

int CRoute::ComputeCrossSlopeRise(float* rise, bool widened, bool withSlope, int mode, double chainage,
                                  double offset, double angle) const {
    const float external = rise != nullptr ? *rise : 0.0f;
    if (rise != nullptr) *rise = 0;
    float total = 0;
    if (!GetSideWidth(&total, -1, angle, widened, chainage)) return 0;
    if (offset < 0) offset = total;
    TRANSECT_PLATE plate;
    if (!FindTransectAtOffset(&plate, angle, widened, withSlope, mode, chainage, kLengthTolerance)) return 1;
    double sum = 0;
    float covered = 0; // in float, as the total width was added up
    float slope = 0;
    // Each pass takes the next plate outward; a side has no more passes than the route has plates.
    const int passes = GetRecordCount(RK_TRANSECTS);
    for (int k = 0; k < passes; ++k) {
        slope = mode == 3 ? external : plate.Slope;
        if (k > 0 || std::fabs(offset) > kLengthTolerance) sum += plate.Curb;
        const float wide = plate.Wide;
        if (offset <= covered + wide + kEdgeTolerance) {
            sum += (offset - covered) * slope / 100.0;
            break;
        }
        sum += static_cast<double>(wide) * slope / 100.0;
        covered += wide != 0.0f ? wide : static_cast<float>(kLengthTolerance);
        if (offset < covered || covered >= total) break;
        if (!FindTransectAtOffset(&plate, angle, widened, withSlope, mode, chainage, covered + kLengthTolerance))
            break;
    }
    const double beyond = std::fabs(offset) - total;
    if (mode != 0 && beyond > 0.01) sum += beyond * slope / 100.0;
    if (rise != nullptr) *rise = NarrowToFloat(sum);
    return 1;
}

int CRoute::BuildSectionPoints(double chainage, int side, std::vector<COORDINATE>* layerLine,
                               std::vector<COORDINATE>* topLine, bool markMain) const {
    if (chainage == -kNoValue) chainage = kNoValue;
    const bool storedValues = chainage + kLengthTolerance >= kNoValue;
    if (layerLine != nullptr) layerLine->push_back(COORDINATE{});
    if (topLine != nullptr) topLine->push_back(COORDINATE{});
    const bool left = side == SS_LEFT;
    const CSectionTable& table = SectionTable();
    double height = 0;
    double offset = 0;
    int ordinal = 0;
    int mainOrdinal = -1;
    FindPlateOfSide(table, left, [&](int, const TRANSECT_PLATE& plate) {
        float wide = plate.Wide;
        float slope = plate.Slope;
        if (!storedValues) {
            wide = PlateValueAtChainage(table, plate, RK_WIDE_PLUS_POINTS, chainage);
            slope = PlateValueAtChainage(table, plate, RK_SUPER_ELE_POINTS, chainage);
        }
        const double thick = plate.Thick;
        height += plate.Curb;
        if (topLine != nullptr) topLine->push_back(SectionPoint(height, offset, 0));
        if (layerLine != nullptr) layerLine->push_back(SectionPoint(height - thick, offset, 0));
        height += static_cast<double>(wide) * slope / 100.0;
        offset += left ? -static_cast<double>(wide) : static_cast<double>(wide);
        if (topLine != nullptr) {
            COORDINATE outer = SectionPoint(height, offset, slope);
            std::memcpy(outer.Name, plate.Name, sizeof plate.Name);
            if (markMain && mainOrdinal < 0 && plate.Main != 0)
                std::memcpy(outer.Text, ondrava::kMainPlateText, sizeof ondrava::kMainPlateText);
            topLine->push_back(outer);
        }
        if (markMain && mainOrdinal < 0 && plate.Main != 0) mainOrdinal = ordinal;
        if (layerLine != nullptr) {
            layerLine->push_back(SectionPoint(height - thick, offset, slope));
            layerLine->push_back(SectionPoint(height, offset, 0));
        }
        ++ordinal;
        return false;
    });
    return mainOrdinal;
}

// ---- Sorting ----

void CRoute::SortWidePlusPoints() {
    SortPlateChangePoints(*this, RK_WIDE_PLUS_POINTS);
    ++changeCount_;
}

void CRoute::SortSuperElePoints() {
    SortPlateChangePoints(*this, RK_SUPER_ELE_POINTS);
    ++changeCount_;
}
