#pragma once
// The line elements of one route as plain records, kept beside the scrambled store so that the
// forward and inverse computations neither unscramble nor allocate per point. The table follows the
// route: it is rebuilt on first use after the route's change count, format version, element count or
// the element container's table moved, so every answer is the one the stored records give. What it
// works out per element (the curve frame, the end point, the extent) is what the same computation
// on the record gives, kept for the tolerance last asked for. It has no lock: only the thread that
// owns the route uses it (a worker computes on its own deep copy).

#include "model/geometry.h"
#include "model/records.h"
#include "model/start_point_index.h"

#include <cmath>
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
    // Every point of the element, and of whatever line runs on from either end for 0.01, lies this close
    // to mid.
    double reach = 0.0;
};

// A circle round the extents of a run of consecutive elements.
struct BlockShape {
    double x = 0.0;
    double y = 0.0;
    double reach = 0.0;
    // Where `directed`: every foot the inverse computation (model/inverse.h) counts on these elements,
    // up to 0.01 beyond their ends, has its tangent, widened by the residue of the steps that find
    // it, within an angle of cos = spreadCos and sin = spreadSin (below 90°) of the direction
    // (dirX, dirY) or its reverse.
    bool directed = false;
    double dirX = 1.0;
    double dirY = 0.0;
    double spreadCos = 0.0;
    double spreadSin = 1.0;
};

// Directions in radians: the middle and half the spread (infinite: none below 90°).
struct TangentSpread {
    double middle = 0.0;
    double half = 0.0;
};

class CElementTable {
public:
    // Children per node of the tree of extents.
    static constexpr int kFanOutBits = 2;
    static constexpr int kFanOut = 1 << kFanOutBits;

    // Brings the table up to date with the route's line elements.
    void Refresh(const CRoute& route);
    // Whether the table was built from the route in this state: its change count, format version,
    // and the element container's record count and item table.
    bool Current(std::uint64_t changeCount, int version, int count, const void* items) const {
        return built_ && changeCount_ == changeCount && version_ == version && count_ == count && items_ == items;
    }

    int Count() const { return static_cast<int>(elements_.size()); }
    // Every element could be read. The computations answer -3 for a route where one cannot.
    bool Complete() const { return complete_; }
    // Chainages and lengths finite, lengths not negative, starts and ends non-decreasing: the
    // elements of a chainage window can be found by binary search.
    bool Ordered() const { return ordered_; }

    const ROAD_ELEMENT& Element(int index) const { return elements_[index]; }
    double Start(int index) const { return spans_[index].start; }
    double End(int index) const { return spans_[index].end; }

    // The element at a chainage by the route's search: 0 up to the end of element 0, the last from
    // its start on, else the one a bisection of the starts meets; -1 in a gap or for NaN. Inline, as
    // every forward point asks for it.
    int Find(double chainage) const {
        const int count = Count();
        if (count == 0 || std::isnan(chainage)) return -1;
        if (spans_[0].end >= chainage - kLengthTolerance) return 0;
        if (spans_[count - 1].start <= chainage) return count - 1;
        if (!buckets_.empty()) {
            // The last element that starts at or before the chainage (element 0 does, the last does
            // not). Strictly inside it, or in the gap after it, no other element holds the chainage,
            // so the bisection would meet it (or none) too; only at its very start might it meet the
            // element before.
            const double at = (chainage - spans_[0].start) * bucketScale_;
            const double last = static_cast<double>(buckets_.size() - 1);
            const Bucket& bucket = buckets_[static_cast<std::size_t>(at > 0.0 ? (at < last ? at : last) : 0.0)];
            // Mostly the bucket's element or the one starting next in it: picked without a branch,
            // which random chainages would mispredict, and checked on the two starts.
            int k = bucket.first + (at >= bucket.nextStart ? 1 : 0);
            if (!(spans_[k].start <= chainage && k + 1 < count && spans_[k + 1].start > chainage)) {
                while (k > 0 && spans_[k].start > chainage) // the bucket rounded up
                    --k;
                while (k + 1 < count && spans_[k + 1].start <= chainage)
                    ++k;
            }
            if (chainage > spans_[k].start) return chainage <= spans_[k].end ? k : -1;
        }
        return FindByBisection(chainage);
    }
    // The first element that ends at or after `chainage`, Count() when none. For an ordered table.
    int FirstEndingFrom(double chainage) const;
    // The last element that starts at or before `chainage`, -1 when none. For an ordered table.
    int LastStartingBy(double chainage) const;

    // The curve frame of element index (model/geometry.h) at `tolerance`.
    const CurveFrame& Frame(int index, double tolerance) {
        // A frame holds the tolerance it was made for, 0.001 for 0 or less; one not made yet holds 0.
        const CurveFrame& frame = frames_[index];
        return frame.tolerance == (tolerance > 0.0 ? tolerance : kLengthTolerance) ? frame
                                                                                   : MakeFrame(index, tolerance);
    }
    // End point and extent of element index at `tolerance`.
    const ElementShape& Shape(int index, double tolerance);
    // The extents as a tree over the elements: node k of level l holds the elements k × NodeSpan(l)
    // to the next node's first less one, and its circle holds those of its kFanOut children (the
    // elements themselves for level 0). The top level has a single node.
    int LevelCount() const { return static_cast<int>(levels_.size()); }
    static int NodeSpan(int level) { return 1 << (kFanOutBits * (level + 1)); }
    const BlockShape& Node(int level, int node, double tolerance) {
        if (!(nodeTolerance_ == tolerance)) MakeNodes(tolerance);
        return levels_[level][node];
    }
    // The walking method passes over elements shorter than kWalkedLength (but element 0). Of node k
    // of level l: the largest step from the end of the last such element before one of the node's
    // walked elements to its start; -infinity for none.
    static constexpr double kWalkedLength = 0.01;
    double WalkStep(int level, int node) const { return walkSteps_[level][node]; }
    // Element index's own circle and directions, as a node of one element.
    const BlockShape& ElementNode(int index, double tolerance) {
        if (!(nodeTolerance_ == tolerance)) MakeNodes(tolerance);
        return elementNodes_[index];
    }

    // The element whose start point (N, E) lies nearest to (x, y), the first of equals; -1 when none
    // lies nearer than kNoValue.
    int NearestStart(double x, double y);

private:
    int FindByBisection(double chainage) const;
    const CurveFrame& MakeFrame(int index, double tolerance);
    void MakeNodes(double tolerance);
    // The directions of element index's tangents, as BlockShape has them.
    TangentSpread ElementDirections(int index, double tolerance);

    struct Span {
        double start;
        double end;
    };

    std::vector<ROAD_ELEMENT> elements_;
    std::vector<Span> spans_; // chainages
    // For a disjoint table: equal chainage buckets from the first start, each with the last element
    // that starts at or before the bucket's beginning and where the element after it starts.
    struct Bucket {
        float nextStart; // in buckets from the first start, rounded: a guess that Find checks
        int first;
    };
    std::vector<Bucket> buckets_;
    double bucketScale_ = 0.0; // buckets per metre
    // Worked out when first asked for, at the tolerance given (NaN: not yet). The frames, which every
    // point reads, lie apart from the rest.
    std::vector<CurveFrame> frames_;
    std::vector<ElementShape> shapes_;
    std::vector<double> shapeTolerances_;
    std::vector<std::vector<BlockShape>> levels_;
    std::vector<BlockShape> elementNodes_;
    std::vector<std::vector<double>> walkSteps_;
    StartPointIndex starts_;
    bool startsIndexed_ = false;
    double nodeTolerance_ = 0.0; // NaN: not worked out yet

    bool built_ = false;
    std::uint64_t changeCount_ = 0;
    int version_ = 0;
    int count_ = 0;
    const void* items_ = nullptr;
    bool complete_ = true;
    bool ordered_ = true;
    bool disjoint_ = true; // ordered, and no element starts before the one before ends
};

} // namespace ondrava
