/*
 * Checks how a control point set resets, removes points and gives up a block it does not own.
 * Points live either in the set's own list, filled by AddPoint, or in a block owned elsewhere that
 * the set merely points at. The allowRelease flag decides whether a point can be removed from such
 * a block.
 */
#include "model/control_point_set.h"

#include "tests/model/record_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ondrava::test;

COORDINATE Named(const char* name) {
    COORDINATE point{};
    // strncpy adds no terminator to a name that fills all 12 characters; the names used here have
    // one letter.
    std::strncpy(point.Name, name, 12);
    return point;
}

std::vector<std::string> Names(const CControlPointSet& set) {
    std::vector<std::string> names;
    for (int i = 0; i < set.GetPointCount(); ++i)
        names.emplace_back(set.GetPoint(i)->Name);
    return names;
}

// Three points back to back in one block, as a holder of a block hands it over.
struct SharedBlock {
    std::vector<COORDINATE> points = {Named("A"), Named("B"), Named("C")};
    void HandTo(CControlPointSet& set) {
        // One item slot holds the address of the first point, and blockCount tells how many follow
        // it. The vector keeps ownership of the memory, so this object has to outlive the set's
        // use of it.
        set.points.SetSize(1);
        set.points.items[0] = points.data();
        set.points.blockCount = 3;
    }
};

TEST(ControlPointSet, StartsAndClearsToItsSettledState) {
    CControlPointSet set;
    EXPECT_EQ(set.trailingValue, 1.0);
    EXPECT_EQ(set.allowRelease, 0);
    EXPECT_EQ(Bytes(set.headerBlock, set.headerBlock + 128), Bytes(128, 0));
    EXPECT_EQ(set.GetPointCount(), 0);

    // Dirties the fields first, so that the checks after Clear cannot pass on values left from
    // construction.
    set.headerBlock[5] = 9;
    set.trailingBlock[0] = 9;
    set.trailingValue = 3;
    set.allowRelease = 1;
    for (const char* name : {"A", "B", "C"})
        set.AddPoint(Named(name));
    set.Clear();
    EXPECT_EQ(set.headerBlock[5], 0);
    EXPECT_EQ(set.trailingBlock[0], 0);
    EXPECT_EQ(set.trailingValue, 1.0);
    EXPECT_EQ(set.allowRelease, 0);
    EXPECT_EQ(set.GetPointCount(), 0);
}

TEST(ControlPointSet, RemovesPointsOfThePointListOnly) {
    CControlPointSet set;
    for (const char* name : {"A", "B", "C"})
        set.AddPoint(Named(name));
    EXPECT_EQ(set.RemovePoint(0, 2), 0);
    // Index 3 is one past the last of three points.
    EXPECT_EQ(set.RemovePoint(3, 1), 0);
    EXPECT_EQ(set.RemovePoint(-1, 1), 0);
    EXPECT_EQ(Names(set), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(set.RemovePoint(1, 1), 1);
    EXPECT_EQ(Names(set), (std::vector<std::string>{"A", "C"}));
}

// Clear cannot release a shared block; a released block loses exactly the point removed.
TEST(ControlPointSet, ReleasesASharedBlockOnlyWhenAllowed) {
    SharedBlock block;
    CControlPointSet set;
    block.HandTo(set);
    set.Clear();
    EXPECT_EQ(Names(set), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(set.RemovePoint(0, 1), 0);

    // Clear puts this flag back to 0, so it is set only afterwards.
    set.allowRelease = 1;
    EXPECT_EQ(set.RemovePoint(3, 1), 0);
    EXPECT_EQ(set.RemovePoint(0, 1), 1);
    EXPECT_EQ(Names(set), (std::vector<std::string>{"B", "C"}));
    // The indexes have shifted: 1 is now C, and B goes next from 0.
    EXPECT_EQ(set.RemovePoint(1, 1), 1);
    EXPECT_EQ(set.RemovePoint(0, 1), 1);
    EXPECT_EQ(set.GetPointCount(), 0);
    EXPECT_EQ(set.points.items, nullptr);
    EXPECT_EQ(set.points.capacity, 0);
    EXPECT_EQ(set.AddPoint(Named("D")), 0); // an ordinary list again
}

} // namespace
