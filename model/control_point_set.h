#pragma once
// The project's control points: the known survey points that the project file stores with the
// routes, the grid shows on its control-point page and the drawing shows as circles. This is the one
// list of them; the document refers to it rather than holding a copy. (A route's own kind-11
// container, used by the route text-folder exchange, is a separate list.)
//
// The points are plain 52-byte COORDINATE records. In pointer mode each slot holds one record made
// by AddPoint, which the set frees. In block mode (points.blockCount > 0) all records lie back to back
// in one block handed over by someone else; the set never frees that block, and removes from it only
// while allowRelease is set.
//
// Beside the points the set keeps two blocks of project-level values that only Clear touches here.

#include "model/record_array.h"
#include "model/records.h"

#include <cstdint>

class CControlPointSet {
public:
    static constexpr int kPointList = 1;

    // In the state Clear leaves.
    CControlPointSet();
    // Clear, then frees the point list's table (not a block held in it).
    ~CControlPointSet();
    CControlPointSet(const CControlPointSet&) = delete;
    CControlPointSet& operator=(const CControlPointSet&) = delete;

    // Zeroes the header and trailing blocks (trailingValue becomes 1.0, allowRelease 0) without
    // touching the list, then removes every point from the last with RemovePoint(n, 1). With release
    // no longer allowed, a list in block mode stays as it is.
    void Clear();

    // Removes point `index` of list `list` (only 1, the point list, exists). Pointer mode: frees the
    // record and closes the gap. Block mode: only while allowRelease is set; the later records move
    // down in the block, and when the last one goes the table is freed and the list is empty again.
    // 1, or 0 (nothing changed) for another list, a bad index or a block that may not be released.
    int RemovePoint(int index, int list);

    // Stores a copy of a plain point at index (negative: appended), as RemovePoint expects to free it.
    // The index, or -5 without memory, or -1 for a list in block mode.
    int AddPoint(const COORDINATE& point, int index = -1);
    // The number of points: the block count in block mode, else the slot count.
    int GetPointCount() const;
    // Null for a bad index or an empty slot.
    COORDINATE* GetPoint(int index) const;

    unsigned char headerBlock[128];
    CRecordArray points;
    unsigned char trailingBlock[60];
    double trailingValue; // 1.0 after Clear
    std::int32_t allowRelease; // non-zero: a list in block mode may be released
};
