#pragma once
// The line elements of one route as plain records, kept beside the scrambled store so that the
// forward and inverse computations neither unscramble nor allocate per point. The table follows the
// route: it is rebuilt on first use after the route's change count, format version or element count
// moved, so every answer is the one the stored records give. It has no lock: only the thread that
// owns the route uses it (a worker computes on its own deep copy).

#include "model/records.h"

#include <cstdint>
#include <vector>

class CRoute;

namespace ondrava {

// What the inverse computation needs of an element beyond its record, at one series tolerance.
struct ElementShape {
    double endX = 0.0;
    double endY = 0.0;
    double endAzimuth = 0.0;
    double midX = 0.0; // the point halfway along
    double midY = 0.0;
    double reach = 0.0; // every point of the element, and 0.01 beyond either end, lies this close to mid
};

class CElementTable {
public:
    // Brings the table up to date with the route's line elements.
    void Refresh(const CRoute& route);

    int Count() const { return static_cast<int>(elements_.size()); }
    // Every element could be read. The computations answer -3 for a route where one cannot.
    bool Complete() const { return complete_; }
    // Chainages and lengths finite, lengths not negative, starts and ends non-decreasing: the
    // elements of a chainage window can be found by binary search.
    bool Ordered() const { return ordered_; }

    const ROAD_ELEMENT& Element(int index) const { return elements_[index]; }
    double Start(int index) const { return starts_[index]; }
    double End(int index) const { return ends_[index]; }

    // The first element that ends at or after `chainage`, Count() when none. For an ordered table.
    int FirstEndingFrom(double chainage) const;

    // End point and extent of element index at `tolerance`, computed when first asked for.
    const ElementShape& Shape(int index, double tolerance);

private:
    std::vector<ROAD_ELEMENT> elements_;
    std::vector<double> starts_;
    std::vector<double> ends_;
    std::vector<ElementShape> shapes_;
    std::vector<double> shapeTolerances_; // NaN: not computed yet

    bool built_ = false;
    std::uint64_t changeCount_ = 0;
    int version_ = 0;
    int count_ = 0;
    bool complete_ = true;
    bool ordered_ = true;
};

} // namespace ondrava
