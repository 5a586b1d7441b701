/*
 * Checks the record pointer table by what it reports after a call: return value, count, capacity
 * and the pointer in each slot. A table of edge cases fills a new array, runs one action on it and
 * compares all of these. One long run of appends counts how often the table moves, and a random
 * run repeats its steps on a plain vector and compares both after each step. The records are
 * addresses inside one static array, so a slot can be told by its number and nothing has to be
 * freed.
 */
#include "model/record_array.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>
#include <vector>

namespace {

// Just the addresses matter; the ints are never read. Subtracting the start of the array turns a
// stored pointer back into a number, so a slot holding &markers[20] reads as 20.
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
    // What `act` returns: an index or count for most actions, while the room helpers turn their
    // outcome into 1 or 0.
    int result;
    int capacity;
    std::vector<int> slots;
};

std::function<int(CRecordArray&)> InsertAt(int index) {
    // Marker 20 lies beyond the markers used for filling, at most 0 to 10 here, so the new record
    // stands out in the expected slots.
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
    // Gives -1 when the room is refused, 1 when the table stays at the same address through the
    // appends and 0 when it moved. Markers run from 20 up, so at most 12 appends fit into the 32
    // markers.
    return [more, appends](CRecordArray& a) {
        if (!a.Reserve(more)) return -1;
        void** table = a.items;
        for (int i = 0; i < appends; ++i)
            a.InsertAt(-1, &markers[20 + i]);
        return a.items == table ? 1 : 0;
    };
}

TEST(RecordArray, EdgeCases) {
    // 25 slots: the two records that were there, then 23 nulls, since growing by SetSize must not
    // leave unset pointers behind.
    const std::vector<int> twoThenNulls = {0,  1,  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                           -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    const ArrayCase cases[] = {
        {"1st append allocates one slot", 0, InsertAt(-1), 0, 1, {20}},
        {"2nd append grows by ten", 1, InsertAt(-1), 1, 11, {0, 20}},
        {"11th append allocates nothing", 10, InsertAt(-1), 10, 11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20}},
        {"12th append doubles the table", 11, InsertAt(-1), 11, 22, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20}},
        {"SetSize(25) past twice capacity 11 is exact", 2, SetSize(25), 25, 25, twoThenNulls},
        {"InsertAt(5) on two records", 2, InsertAt(5), 5, 11, {0, 1, -1, -1, -1, 20}},
        {"InsertAt inside moves the rest up", 3, InsertAt(1), 1, 11, {0, 20, 1, 2}},
        {"InsertAt(INT_MAX) is refused", 2, InsertAt(INT_MAX), -1, 11, {0, 1}},
        {"an index past any real list is refused", 2, InsertAt(CRecordArray::kMaxSlots), -1, 11, {0, 1}},
        {"so is such a size", 2, SetSize(CRecordArray::kMaxSlots + 1), -1, 11, {0, 1}},
        {"RemoveAt(count) changes nothing", 3, RemoveAt(3), 0, 11, {0, 1, 2}},
        {"RemoveAt(-1) changes nothing", 3, RemoveAt(-1), 0, 11, {0, 1, 2}},
        {"RemoveAt on an empty array", 0, RemoveAt(0), 0, 0, {}},
        {"RemoveAt(0) closes the gap", 3, RemoveAt(0), 1, 11, {1, 2}},
        {"regrowing after a shrink gives null slots",
         5,
         [](CRecordArray& a) {
             // Shrinking to 2 keeps the capacity of 11, so growing to 4 uses the same table again.
             // Slots 2 and 3 held markers 2 and 3 before and must read as null, not as the old
             // records.
             a.SetSize(2);
             return a.SetSize(4);
         },
         4,
         11,
         {0, 1, -1, -1}},
        {"SetSize(0) frees the table", 5, SetSize(0), 0, 0, {}},
        {"room on an empty array, count kept", 0, Reserve(30), 1, 30, {}},
        {"room beyond the records is exact", 2, Reserve(28), 1, 30, {0, 1}},
        {"room already there allocates nothing", 2, Reserve(5), 1, 11, {0, 1}},
        {"no room asked for", 2, Reserve(-4), 1, 11, {0, 1}},
        {"room past any real list is refused", 2, Reserve(CRecordArray::kMaxSlots), 0, 11, {0, 1}},
        // 13 slots are asked for, and the table's rule doubles a short step.
        {"appends into the room keep the table", 2, ReserveThenAppend(11, 11), 1, 22,
         {0, 1, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordArray array;
        // An append returns the index it wrote to, so a failed fill stops the test before the
        // action runs on a wrong start.
        for (int i = 0; i < c.filled; ++i)
            ASSERT_EQ(array.InsertAt(-1, &markers[i]), i);
        EXPECT_EQ(c.act(array), c.result);
        EXPECT_EQ(array.capacity, c.capacity);
        EXPECT_EQ(Slots(array), c.slots);
        // The table pointer is null exactly when the capacity is 0, both for an array never filled
        // and after SetSize(0).
        EXPECT_EQ(array.items == nullptr, c.capacity == 0);
    }
}

// Appending one record at a time copies the table a number of times that grows with the log of the
// records, not with the records themselves.
TEST(RecordArray, AppendsCopyTheTableLogarithmicallyOften) {
    CRecordArray array;
    int tables = 0;
    void** table = nullptr;
    for (int i = 0; i < 100000; ++i) {
        ASSERT_EQ(array.InsertAt(-1, &markers[i % 32]), i);
        // A changed address counts as a new table. One enlarged in place is not counted, which is
        // why the check below is an upper bound.
        if (array.items != table) {
            ++tables;
            table = array.items;
        }
    }
    // Capacities 1, 11 and 22, then doubling on to 180224, make 16 tables for 100000 records.
    // Growth by a fixed ten would need about ten thousand.
    EXPECT_LE(tables, 16);
    EXPECT_EQ(array.GetAt(99999), &markers[99999 % 32]);
}

// Random inserts, removals, sizes and room, against the same steps on a plain vector of slots: how
// the table grows never shows in the slots.
TEST(RecordArray, SlotsFollowAPlainVectorWhateverTheGrowth) {
    // The fixed seed gives the same steps in each run, so a step number in a failure message can
    // be reached again.
    std::mt19937 random(48);
    CRecordArray array;
    std::vector<void*> slots;
    for (int step = 0; step < 20000; ++step) {
        const int count = static_cast<int>(slots.size());
        void* item = &markers[random() % 32];
        switch (random() % 8) {
        case 0:
        case 1:
        case 2: {
            ASSERT_EQ(array.InsertAt(-1, item), count);
            slots.push_back(item);
            break;
        }
        case 3: {
            // Reaches up to 19 slots past the end, so both the insert inside and the insert with a
            // gap occur. The added 20 also keeps the divisor above zero for an empty list.
            const int index = static_cast<int>(random() % static_cast<unsigned>(count + 20));
            ASSERT_EQ(array.InsertAt(index, item), index);
            if (index < count) {
                slots.insert(slots.begin() + index, item);
            } else {
                // An insert past the end fills the gap with nulls: index 5 on two records gives
                // six slots, with 2 to 4 null.
                slots.resize(static_cast<std::size_t>(index) + 1, nullptr);
                slots[static_cast<std::size_t>(index)] = item;
            }
            break;
        }
        case 4: {
            // May equal the count, which must return 0 and change nothing.
            const int index = static_cast<int>(random() % static_cast<unsigned>(count + 1));
            ASSERT_EQ(array.RemoveAt(index), index < count ? 1 : 0);
            if (index < count) slots.erase(slots.begin() + index);
            break;
        }
        case 5: {
            // Mostly shrinks and small growths; now and then the list is emptied.
            const int size = random() % 50 == 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(count + 15));
            ASSERT_EQ(array.SetSize(size), size);
            slots.resize(static_cast<std::size_t>(size), nullptr);
            break;
        }
        case 6: {
            // The vector has no matching step, because room changes the capacity and neither the
            // count nor the slots.
            ASSERT_TRUE(array.Reserve(static_cast<int>(random() % 40)));
            break;
        }
        default: {
            if (count > 0) {
                const int index = static_cast<int>(random() % static_cast<unsigned>(count));
                EXPECT_EQ(array.GetAt(index), slots[static_cast<std::size_t>(index)]);
            }
            break;
        }
        }
        ASSERT_EQ(array.count, static_cast<int>(slots.size())) << "step " << step;
        ASSERT_GE(array.capacity, array.count);
        for (int i = 0; i < array.count; ++i)
            ASSERT_EQ(array.items[i], slots[static_cast<std::size_t>(i)]) << "step " << step << " slot " << i;
    }
}

TEST(RecordArray, RemovingTheLastSlotNullsIt) {
    CRecordArray array;
    for (int i = 0; i < 3; ++i)
        array.InsertAt(-1, &markers[i]);
    EXPECT_EQ(array.RemoveAt(2), 1);
    EXPECT_EQ(array.count, 2);
    // Read from the table itself, since GetAt(2) would give null for any index at or past the
    // count and prove nothing. The slot still exists because removal keeps the capacity.
    EXPECT_EQ(array.items[2], nullptr);
}

TEST(RecordArray, GetAtOutsideTheCountIsNull) {
    CRecordArray empty;
    EXPECT_EQ(empty.GetAt(0), nullptr);
    CRecordArray array;
    array.InsertAt(-1, &markers[0]);
    // Index 1 equals the count and is the first one outside; the two extremes catch a range check
    // that overflows.
    for (int index : {-1, 1, INT_MAX, INT_MIN})
        EXPECT_EQ(array.GetAt(index), nullptr) << index;
    EXPECT_EQ(array.GetAt(0), &markers[0]);
}

} // namespace
