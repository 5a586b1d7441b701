#pragma once
// The program's growable array of record pointers. It never allocates or frees the records; their
// owner does, before it removes them or frees the table.
//
// Pointer mode (blockCount 0): items[i] is one record, or null for an empty slot; count records.
// Block mode (blockCount > 0): all records lie back to back in one block held elsewhere, whose address
// is items[0]; record i starts at items[0] + i × the owner's record size, and the owner counts
// blockCount records. The member functions work on count, capacity and items only.
//
// A zero-filled array is a valid empty one: owners zero-fill arrays in bulk. The item table is freed
// only by SetSize(0) (or less) and by the destructor, so it is never freed twice.

#include <cstdint>
#include <type_traits>

class CRecordArray {
public:
    CRecordArray() = default;
    ~CRecordArray();
    CRecordArray(const CRecordArray&) = delete;
    CRecordArray& operator=(const CRecordArray&) = delete;

    // Sets count, growing the table when needed: to twice its capacity (at least 10 slots more, at
    // most kMaxSlots), or to newCount when that is more. A table made from nothing holds newCount
    // slots exactly. New slots are null. newCount <= 0 frees the table. Returns
    // newCount, or -1 (the array unchanged) when a table cannot be allocated or newCount exceeds
    // kMaxSlots.
    int SetSize(int newCount);
    // Makes room for `more` slots beyond the count at once (as SetSize grows the table), the count
    // unchanged: a bulk append that knows its size copies the table once. false (the array
    // unchanged) when a table cannot be allocated or the slots would exceed kMaxSlots.
    bool Reserve(int more);
    // items[index], or null for an index outside 0 to count - 1.
    void* GetAt(int index) const;
    // Stores item at index and returns that index: a negative index appends, an index inside moves
    // the later slots up, an index at or past the count leaves null slots between. -1 when the table
    // cannot grow; nothing is stored then.
    int InsertAt(int index, void* item);
    // Takes slot index out, closing the gap; the record is not freed. 1, or 0 for a bad index.
    int RemoveAt(int index);

    // No list of the program comes near this many records; a larger index comes from a damaged file
    // and would only exhaust memory.
    static constexpr std::int32_t kMaxSlots = std::int32_t(1) << 26;

    std::int32_t count = 0;
    std::int32_t capacity = 0;
    void** items = nullptr;
    std::int32_t blockCount = 0;
};

// Owners zero-fill arrays and embed them in records; only a standard-layout array allows both.
static_assert(std::is_standard_layout_v<CRecordArray>);
