#include "model/record_storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace ondrava;

// A list of grade points drawn from two slabs and from storage of their own, with empty slots, in
// the order a sort or an insert leaves it, some records freed one by one first: freeing the list
// lets go of every record and slab exactly once (the sanitizers report a leak or a second free), and
// a slab its reader still holds stays usable afterwards.
TEST(RecordStorage, AListOfRecordsFromSlabsAndOfTheirOwnIsFreedOnce) {
    const struct {
        const char* name;
        bool shuffled;
        bool slabsOutliveTheList;
        int freedFirst;
    } cases[] = {
        {"in slab order", false, false, 0},
        {"shuffled", true, false, 0},
        {"shuffled, slabs still held", true, true, 0},
        {"in order, slabs held, some freed first", false, true, 7},
        {"shuffled, some freed first", true, false, 7},
    };
    std::mt19937 random(48);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = std::make_unique<RecordSlab>(RK_PROFILE_DATAS, 40, RecordSlab::kForWholeImages);
        auto second = std::make_unique<RecordSlab>(RK_PROFILE_DATAS, 30);
        std::vector<void*> records;
        for (int i = 0; i < 50; ++i) records.push_back(first->Take()); // ten past its count: their own
        for (int i = 0; i < 30; ++i) records.push_back(second->Take());
        for (int i = 0; i < 5; ++i) records.push_back(NewRecordStorage(RK_PROFILE_DATAS));
        for (int i = 0; i < 4; ++i) records.push_back(nullptr);
        for (void* record : records)
            if (record != nullptr) std::memset(record, 0x5A, sizeof(GRADE_POINT));
        if (c.shuffled) std::shuffle(records.begin(), records.end(), random);
        for (int i = 0; i < c.freedFirst; ++i) {
            FreeRecordStorage(RK_PROFILE_DATAS, records.back());
            records.pop_back();
        }
        CRecordArray list;
        ASSERT_EQ(list.SetSize(static_cast<int>(records.size())), static_cast<int>(records.size()));
        std::copy(records.begin(), records.end(), list.items);
        if (!c.slabsOutliveTheList) {
            first.reset();
            second.reset();
        }
        FreeRecordList(list, RK_PROFILE_DATAS);
        EXPECT_EQ(list.count, 0);
        EXPECT_EQ(list.items, nullptr);
        if (c.slabsOutliveTheList) {
            // Past its count the slab hands out storage of its own; the second slab is all taken.
            void* more = first->Take();
            ASSERT_NE(more, nullptr);
            std::memset(more, 0, sizeof(GRADE_POINT));
            FreeRecordStorage(RK_PROFILE_DATAS, more);
        }
    }
}

// Storage for whole images is not zeroed for a plain kind, but a record with sub-lists still starts
// with empty ones and a zeroed image.
TEST(RecordStorage, AWholeImageSlabStillStartsNodesEmpty) {
    RecordSlab slab(RK_BRIDGES, 2, RecordSlab::kForWholeImages);
    for (int i = 0; i < 2; ++i) {
        void* bridge = slab.Take();
        ASSERT_NE(bridge, nullptr);
        const auto* image = static_cast<const unsigned char*>(bridge);
        EXPECT_TRUE(std::all_of(image, image + sizeof(BRIDGE), [](unsigned char b) { return b == 0; }));
        for (RouteKind sub : {RK_BRIDGE_ITEMS, RK_BRIDGE_MODELS}) {
            const CRecordArray* list = SubListOf(RK_BRIDGES, bridge, sub);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->count, 0);
            EXPECT_EQ(list->items, nullptr);
            EXPECT_EQ(list->blockCount, 0);
        }
        FreeRecordStorage(RK_BRIDGES, bridge);
    }
}

} // namespace
