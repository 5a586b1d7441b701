#pragma once
// Plain copies of the records the cross-section and profile computations read at every point: the
// plates (kind 4), their widening (9) and superelevation (10) points and the grade points (2) with the
// vertical curve of each. The design elevation runs for every stake and section point, and would
// otherwise unscramble the whole grade line and every plate several times per call.
//
// The table follows the route as the element table does: it is rebuilt on first use after the route's
// change count, format version, flags (parabolic or circular curves) or one of the four containers
// (its table, block or count) moved, so every answer is the one the stored records give. It has no
// lock: only the thread that owns the route uses it (a worker computes on its own deep copy).

#include "model/profile.h"
#include "model/records.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class CRoute;

namespace ondrava {

class CSectionTable {
public:
    void Refresh(const CRoute& route);

    int PlateCount() const { return static_cast<int>(plates_.records.size()); }
    // Plate index, or null for an index outside the list or a slot that could not be read.
    const TRANSECT_PLATE* Plate(int index) const { return plates_.At(index); }
    // Widening (kind 9) or superelevation (any other kind) point index, or null as for Plate.
    const PLATE_CHANGE_POINT* ChangePoint(RouteKind kind, int index) const {
        return kind == RK_WIDE_PLUS_POINTS ? widePlusPoints_.At(index) : superElePoints_.At(index);
    }

    int GradeCount() const { return static_cast<int>(grades_.records.size()); }
    // Grade point index (0 <= index < GradeCount()), zeroed when it could not be read; and its curve
    // as CRoute::GetVerticalCurve gives it.
    const GRADE_POINT& Grade(int index) const { return grades_.records[static_cast<std::size_t>(index)]; }
    const VERTICAL_CURVE& Curve(int index) const { return curves_[static_cast<std::size_t>(index)]; }
    // The grade point whose vertical curve serves `chainage` (GradeCount() of 2 or more): the first
    // index i below GradeCount() - 1 with chainage < Mile(i) + T2(i), else GradeCount() - 2. Found by
    // bisection over the running maximum of those ends, which first exceeds the chainage exactly where
    // one of the ends first does, whatever their order.
    int ServingGrade(double chainage) const {
        const auto end = std::upper_bound(reachEnds_.begin(), reachEnds_.end(), chainage);
        return end == reachEnds_.end() ? static_cast<int>(reachEnds_.size()) - 1
                                       : static_cast<int>(end - reachEnds_.begin());
    }

private:
    template <typename Record> struct List {
        std::vector<Record> records;
        std::vector<char> readable;
        const Record* At(int index) const {
            if (index < 0 || index >= static_cast<int>(records.size()) || !readable[static_cast<std::size_t>(index)])
                return nullptr;
            return &records[static_cast<std::size_t>(index)];
        }
    };
    template <typename Record> static void Load(const CRoute& route, RouteKind kind, List<Record>& list);

    struct ListKey {
        const void* items = nullptr;
        int count = 0;
        bool operator==(const ListKey&) const = default;
    };
    struct Key {
        std::uint64_t changeCount = 0;
        int version = 0;
        bool circular = false;
        ListKey lists[4];
        bool operator==(const Key&) const = default;
    };
    static Key KeyOf(const CRoute& route);

    List<TRANSECT_PLATE> plates_;
    List<PLATE_CHANGE_POINT> widePlusPoints_;
    List<PLATE_CHANGE_POINT> superElePoints_;
    List<GRADE_POINT> grades_;
    std::vector<VERTICAL_CURVE> curves_;
    // For each grade point but the last: the largest Mile + T2 up to it (NaN ends left out).
    std::vector<double> reachEnds_;
    bool built_ = false;
    Key key_;
};

} // namespace ondrava
