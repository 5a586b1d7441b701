/*
 * Keeps one list of fixed-size records in two storage modes, and every list operation first tests
 * points.blockCount to choose between them. Above zero, an index is a byte offset into one shared
 * block; otherwise it is a slot holding a separately allocated record.
 */
#include "model/control_point_set.h"

#include <cstring>
#include <new>

namespace {

constexpr int kRecordBytes = sizeof(COORDINATE);

unsigned char* BlockStart(const CRecordArray& list) {
    return list.items != nullptr ? static_cast<unsigned char*>(list.items[0]) : nullptr;
}

} // namespace

CControlPointSet::CControlPointSet() {
    Clear();
}

CControlPointSet::~CControlPointSet() {
    // Has to run before the table goes, since the slots are the only way to reach the records
    // still to be deleted.
    Clear();
    // A list in block mode still holds the block's address; the block is not ours, the table is.
    points.SetSize(0);
    points.blockCount = 0;
}

void CControlPointSet::Clear() {
    std::memset(headerBlock, 0, sizeof headerBlock);
    std::memset(trailingBlock, 0, sizeof trailingBlock);
    trailingValue = 1.0;
    allowRelease = 0;
    // Counting down keeps the remaining indices valid as each removal closes its gap.
    for (int i = GetPointCount() - 1; i >= 0; --i)
        RemovePoint(i, kPointList);
}

int CControlPointSet::RemovePoint(int index, int list) {
    if (list != kPointList) return 0;
    if (points.blockCount > 0) {
        if (allowRelease == 0 || index < 0 || index >= points.blockCount) return 0;
        unsigned char* block = BlockStart(points);
        // With 5 records and index 1, later is 3: 156 bytes move from offset 104 to 52.
        const int later = points.blockCount - index - 1;
        if (block != nullptr && later > 0)
            std::memmove(block + static_cast<std::size_t>(index) * kRecordBytes,
                         block + (static_cast<std::size_t>(index) + 1) * kRecordBytes,
                         static_cast<std::size_t>(later) * kRecordBytes);
        // At zero the list counts as pointer mode, where a leftover slot with the block's address
        // would be deleted as a record.
        if (--points.blockCount == 0) points.SetSize(0);
        return 1;
    }
    if (index < 0 || index >= points.count) return 0;
    delete static_cast<COORDINATE*>(points.GetAt(index));
    points.RemoveAt(index);
    return 1;
}

int CControlPointSet::AddPoint(const COORDINATE& point, int index) {
    if (points.blockCount > 0) return -1;
    auto* record = new (std::nothrow) COORDINATE(point);
    if (record == nullptr) return -5;
    // On failure the list has not taken the copy, so it is freed here.
    const int position = points.InsertAt(index, record);
    if (position < 0) {
        delete record;
        return -5;
    }
    return position;
}

int CControlPointSet::GetPointCount() const {
    return points.blockCount > 0 ? points.blockCount : points.count;
}

COORDINATE* CControlPointSet::GetPoint(int index) const {
    if (points.blockCount > 0) {
        unsigned char* block = BlockStart(points);
        if (block == nullptr || index < 0 || index >= points.blockCount) return nullptr;
        return reinterpret_cast<COORDINATE*>(block + static_cast<std::size_t>(index) * kRecordBytes);
    }
    return static_cast<COORDINATE*>(points.GetAt(index));
}
