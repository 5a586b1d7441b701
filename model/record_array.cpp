#include "model/record_array.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

CRecordArray::~CRecordArray() {
    delete[] items;
}

int CRecordArray::SetSize(int newCount) {
    if (newCount <= 0) {
        delete[] items;
        items = nullptr;
        count = 0;
        capacity = 0;
        return newCount;
    }
    if (newCount > kMaxSlots) return -1;
    if (items == nullptr) {
        void** table = new (std::nothrow) void*[newCount]();
        if (table == nullptr) return -1;
        items = table;
        count = capacity = newCount;
        return newCount;
    }
    if (newCount <= capacity) {
        // Slots above the count may hold stale pointers from before a shrink, or nothing yet.
        if (newCount > count) std::memset(items + count, 0, sizeof(void*) * (newCount - count));
        count = newCount;
        return newCount;
    }
    // Grow to twice the table (and by at least 10 slots), so that a list built one record at a time
    // copies each slot a bounded number of times rather than once every ten appends. Where memory is
    // short for that, the slots asked for are enough.
    const std::int64_t doubled = std::max<std::int64_t>(2 * std::int64_t{capacity}, capacity + 10);
    int newCapacity = static_cast<int>(std::clamp<std::int64_t>(doubled, newCount, kMaxSlots));
    void** table = new (std::nothrow) void*[newCapacity];
    if (table == nullptr && newCapacity > newCount) {
        newCapacity = newCount;
        table = new (std::nothrow) void*[newCapacity];
    }
    if (table == nullptr) return -1;
    // Slots past the new count are nulled when a later SetSize reaches them, as after a shrink: a
    // large table is not touched beyond what the list holds.
    std::memcpy(table, items, sizeof(void*) * count);
    std::memset(table + count, 0, sizeof(void*) * (newCount - count));
    delete[] items;
    items = table;
    capacity = newCapacity;
    count = newCount;
    return newCount;
}

bool CRecordArray::Reserve(int more) {
    if (more <= 0) return true;
    if (more > kMaxSlots - count) return false;
    const int used = count;
    if (used + more <= capacity) return true;
    if (SetSize(used + more) < 0) return false;
    count = used;
    return true;
}

void* CRecordArray::GetAt(int index) const {
    if (items == nullptr || index < 0 || index >= count) return nullptr;
    return items[index];
}

int CRecordArray::InsertAt(int index, void* item) {
    if (index < 0) {
        if (count == INT_MAX) return -1;
        int last = count;
        if (SetSize(count + 1) < 0) return -1;
        items[last] = item;
        return last;
    }
    if (index < count) {
        if (count == INT_MAX) return -1;
        int oldCount = count;
        if (SetSize(count + 1) < 0) return -1;
        std::memmove(items + index + 1, items + index, sizeof(void*) * (oldCount - index));
        items[index] = item;
        return index;
    }
    if (index == INT_MAX) return -1;
    if (SetSize(index + 1) < 0) return -1;
    items[index] = item;
    return index;
}

int CRecordArray::RemoveAt(int index) {
    if (items == nullptr || index < 0 || index >= count) return 0;
    std::memmove(items + index, items + index + 1, sizeof(void*) * (count - index - 1));
    items[count - 1] = nullptr;
    --count;
    return 1;
}
