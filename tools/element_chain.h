#pragma once
// The element chain of the element-insertion tool: a stretch of alignment typed as line elements
// (straights, arcs and spirals, each by its length and signed radii, negative turning left) from a
// point of the route, traced on a scratch route after every edit, and converted into the
// intersection points that lay out the same curves.
//
// The scratch route lives as long as the chain. It has the caller's chainage prefix and broken
// chains, so that the end chainages it writes and reads are the route's stations; an end past the
// real route's end still shows without '*', since the scratch route's elements reach it. Element 0
// always starts at the given start point, chainage and azimuth; the rest follow it.
//
// Conversion walks the elements gathering groups, one intersection point each. A straight opens a
// group and closes the one before it. Arcs and spirals join the open group while they turn its way
// (a group's turn is set by its first curve element), the group has turned less than half a circle,
// and they fit its shape: spiral in, one arc, spiral out (which closes the group). A group's point is
// where its entry tangent meets its exit tangent; a lone straight's point is its end. The chain's
// end becomes a last point when the last one is elsewhere. Elements of length 0 are passed over.
//
// Plain C++ without Qt; texts are GBK.

#include "model/records.h"
#include "model/route.h"

#include <string>
#include <string_view>
#include <vector>

namespace ondrava {

struct ElementChainStart {
    double x = 0.0;
    double y = 0.0;
    double chainage = 0.0;
    double azimuth = 0.0;          // degrees
    const CRoute* route = nullptr; // its prefix; null: chainages are plain numbers
    std::vector<BREAK_CHAIN> breakChains;
};

// The conversion's points, or the message and the 1-based row that stopped it (no points then).
struct ElementConversion {
    std::vector<JD_POINT> points;
    int errorRow = 0;
    std::string message; // GBK
};

class ElementChain {
public:
    explicit ElementChain(const ElementChainStart& start);
    ~ElementChain();
    ElementChain(const ElementChain&) = delete;
    ElementChain& operator=(const ElementChain&) = delete;

    int Count() const;
    // A zeroed element (a straight of length 0) before element `index`, or appended for index < 0 or
    // past the end; the chain is traced again. The new element's index, or a negative result of the
    // route (-5 without memory), when nothing was added.
    int Insert(int index);
    // Removes an element and traces the rest again from the start. False for a bad index.
    bool Delete(int index);
    // Stores an element's length and signed radii and traces the chain. A value that is not finite
    // or beyond 1e8 in size counts as 0; a negative length as 0, radii below 0.001 as 0.
    void Set(int index, double length, double startRadius, double endRadius);

    double StartChainage() const { return start_.chainage; }
    // Where the element before `index` ends: the start chainage for element 0.
    double PreviousEnd(int index) const;
    // The length that makes element `index` end at the station text; negative when that lies before
    // the previous end (a text that is no number reads as 0).
    double LengthToStation(int index, std::string_view text) const;

    double Length(int index) const;
    double EndChainage(int index) const;
    // Tangent azimuth at the element's end, degrees.
    double EndAzimuth(int index) const;
    // Clothoid parameter of a spiral, 0 for straights and arcs.
    double SpiralParameter(int index) const;
    // Station text of a chainage (at most maxLen bytes): the route's form, or "%7.3f" without one.
    std::string ChainageText(double chainage, int maxLen, bool withPrefix) const;

    ElementConversion Convert() const;

private:
    ROAD_ELEMENT Element(int index) const;
    void Trace();

    ElementChainStart start_;
    CRoute scratch_;
};

} // namespace ondrava
