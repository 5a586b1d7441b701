#include "model/record_array.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

namespace {

int markers[32];

// Slot contents as marker numbers, -1 for a null slot.
std::vector<int> Slots(const CRecordArray& array) {
    std::vector<int> slots;
    for (int i = 0; i < array.count; ++i)
        slots.push_back(
            array.items[i] == nullptr ? -1 : static_cast<int>(static_cast<int*>(array.items[i]) - markers));
    return slots;
}

struct ArrayCase {
    const char* name;
    int filled; // records 0, 1, ... appended first
    std::function<int(CRecordArray&)> act;
    int result;
    int capacity;
    std::vector<int> slots;
};

std::function<int(CRecordArray&)> InsertAt(int index) {
    return [index](CRecordArray& a) { return a.InsertAt(index, &markers[20]); };
}
std::function<int(CRecordArray&)> RemoveAt(int index) {
    return [index](CRecordArray& a) { return a.RemoveAt(index); };
}
std::function<int(CRecordArray&)> SetSize(int count) {
    return [count](CRecordArray& a) { return a.SetSize(count); };
}

std::function<int(CRecordArray&)> Reserve(int more) {
    return [more](CRecordArray& a) { return a.Reserve(more) ? 1 : 0; };
}
// Room made first, then `appends` records appended: the table is not copied again.
std::function<int(CRecordArray&)> ReserveThenAppend(int more, int appends) {
    return [more, appends](CRecordArray& a) {
        if (!a.Reserve(more)) return -1;
        void** table = a.items;
        for (int i = 0; i < appends; ++i)
            a.InsertAt(-1, &markers[20 + i]);
        return a.items == table ? 1 : 0;
    };
}

TEST(RecordArray, EdgeCases) {
    const std::vector<int> twoThenNulls = {0,  1,  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                           -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    const ArrayCase cases[] = {
        {"1st append allocates one slot", 0, InsertAt(-1), 0, 1, {20}},
        {"2nd append grows to 12", 1, InsertAt(-1), 1, 12, {0, 20}},
        {"12th append allocates nothing", 11, InsertAt(-1), 11, 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20}},
        {"13th append grows to 23", 12, InsertAt(-1), 12, 23, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20}},
        {"SetSize(25) from capacity 12 is exact", 2, SetSize(25), 25, 25, twoThenNulls},
        {"InsertAt(5) on two records", 2, InsertAt(5), 5, 12, {0, 1, -1, -1, -1, 20}},
        {"InsertAt inside moves the rest up", 3, InsertAt(1), 1, 12, {0, 20, 1, 2}},
        {"InsertAt(INT_MAX) is refused", 2, InsertAt(INT_MAX), -1, 12, {0, 1}},
        {"an index past any real list is refused", 2, InsertAt(CRecordArray::kMaxSlots), -1, 12, {0, 1}},
        {"so is such a size", 2, SetSize(CRecordArray::kMaxSlots + 1), -1, 12, {0, 1}},
        {"RemoveAt(count) changes nothing", 3, RemoveAt(3), 0, 12, {0, 1, 2}},
        {"RemoveAt(-1) changes nothing", 3, RemoveAt(-1), 0, 12, {0, 1, 2}},
        {"RemoveAt on an empty array", 0, RemoveAt(0), 0, 0, {}},
        {"RemoveAt(0) closes the gap", 3, RemoveAt(0), 1, 12, {1, 2}},
        {"regrowing after a shrink gives null slots",
         5,
         [](CRecordArray& a) {
             a.SetSize(2);
             return a.SetSize(4);
         },
         4,
         12,
         {0, 1, -1, -1}},
        {"SetSize(0) frees the table", 5, SetSize(0), 0, 0, {}},
        {"room on an empty array, count kept", 0, Reserve(30), 1, 30, {}},
        {"room beyond the records is exact", 2, Reserve(28), 1, 30, {0, 1}},
        {"room already there allocates nothing", 2, Reserve(5), 1, 12, {0, 1}},
        {"no room asked for", 2, Reserve(-4), 1, 12, {0, 1}},
        {"room past any real list is refused", 2, Reserve(CRecordArray::kMaxSlots), 0, 12, {0, 1}},
        // 13 slots are asked for, and the table's rule grows a short step by ten.
        {"appends into the room keep the table", 2, ReserveThenAppend(11, 11), 1, 23,
         {0, 1, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordArray array;
        for (int i = 0; i < c.filled; ++i)
            ASSERT_EQ(array.InsertAt(-1, &markers[i]), i);
        EXPECT_EQ(c.act(array), c.result);
        EXPECT_EQ(array.capacity, c.capacity);
        EXPECT_EQ(Slots(array), c.slots);
        EXPECT_EQ(array.items == nullptr, c.capacity == 0);
    }
}

TEST(RecordArray, RemovingTheLastSlotNullsIt) {
    CRecordArray array;
    for (int i = 0; i < 3; ++i)
        array.InsertAt(-1, &markers[i]);
    EXPECT_EQ(array.RemoveAt(2), 1);
    EXPECT_EQ(array.count, 2);
    EXPECT_EQ(array.items[2], nullptr);
}

TEST(RecordArray, GetAtOutsideTheCountIsNull) {
    CRecordArray empty;
    EXPECT_EQ(empty.GetAt(0), nullptr);
    CRecordArray array;
    array.InsertAt(-1, &markers[0]);
    for (int index : {-1, 1, INT_MAX, INT_MIN})
        EXPECT_EQ(array.GetAt(index), nullptr) << index;
    EXPECT_EQ(array.GetAt(0), &markers[0]);
}

} // namespace
