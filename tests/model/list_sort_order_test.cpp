// The slope-data and plate change-point sorts against the plain exchange sort they must reproduce
// record for record, ties, removed duplicates and plate runs included.

#include "model/route.h"
#include "tests/model/section_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iterator>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace ondrava::test;

// The sorts as they were written first: compare every pair, and (for change points) let the later of
// two points of a plate at one chainage replace the earlier.
std::vector<SLOPE_DATA> OracleSlopeSort(std::vector<SLOPE_DATA> list) {
    // The exchange is not stable, so ties end up in an order that depends on the swaps. Keys 2a,
    // 2b, 1 become 1, 2b, 2a, because bringing 1 forward throws 2a to the back. A stable sort
    // would give a different answer. A NaN is never less or greater, so it is not swapped.
    for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j)
            if (list[j].Mile < list[i].Mile) std::swap(list[i], list[j]);
    return list;
}

struct OraclePoint {
    bool readable;
    PLATE_CHANGE_POINT point;
    // An unreadable slot has no plate to read, so it takes the largest key and sorts behind the
    // real plates.
    int plate() const { return readable ? point.nSection : INT_MAX; }
};

std::vector<OraclePoint> OraclePlateSort(std::vector<OraclePoint> list) {
    // Grouping by plate comes first, since the second pass relies on each plate's points being
    // neighbours. This pass can already reorder points within a plate.
    for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j)
            if (list[j].plate() < list[i].plate()) std::swap(list[i], list[j]);
    // Unreadable slots are all at the end by now, so the first one ends the work.
    for (std::size_t i = 0; i < list.size() && list[i].plate() != INT_MAX; ++i) {
        // No increment here: after an erase, slot j already holds the next point to look at.
        for (std::size_t j = i + 1; j < list.size() && list[j].plate() == list[i].plate();) {
            // Equality joins -0.0 with 0.0, while a NaN equals nothing, itself included, and so is
            // never dropped.
            if (list[j].point.Mile == list[i].point.Mile) {
                // The swap before the erase keeps the point from slot j and drops the one from
                // slot i. Chainages 20a, 20b, 10 on one plate become 20b, 10 and then 10, 20b.
                std::swap(list[i], list[j]);
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
                continue;
            }
            if (list[j].point.Mile < list[i].point.Mile) std::swap(list[i], list[j]);
            ++j;
        }
    }
    return list;
}

// One parameter set, used by both tests. distinctKeys has to be above zero once count is, because
// the random shape takes a remainder by it.
struct SortCase {
    const char* what;
    int count;
    int distinctKeys; // chainages drawn from this many values
    int plates;       // change points: plates drawn from 0 to plates - 1
    enum Shape { kRandom, kAscending, kDescending } shape;
    enum Odd {
        kNone,
        kSignedZeros,
        kSignedZerosAndNaN,
        kSignedZerosAndExtremes
    } odd;              // -0.0 beside 0.0 and unreadable slots, then a NaN or the range's ends
    double step = 20.0; // between neighbouring chainages
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SortCase.
void PrintTo(const SortCase& c, std::ostream* out) {
    *out << c.what;
}

// Chainage k of a case; odd values put -0.0 and 0.0 together and NaNs or the ends of the range in:
// infinities, the largest finite values, and the smallest normal and subnormal ones, each signed.
double Chainage(const SortCase& c, int k, std::mt19937& random) {
    using Limits = std::numeric_limits<double>;
    if (c.odd != SortCase::kNone) {
        const int pick = static_cast<int>(random() % 9);
        if (pick == 0) return -0.0;
        if (pick == 1) return 0.0;
        // A NaN needs pick 2 and then one chance in four, so about one chainage in 36 is NaN and
        // most of the list can still be ordered.
        if (pick == 2 && c.odd == SortCase::kSignedZerosAndNaN && random() % 4 == 0)
            return Limits::quiet_NaN();
        if (pick >= 2 && pick <= 4 && c.odd == SortCase::kSignedZerosAndExtremes) {
            const double ends[] = {
                Limits::infinity(),       Limits::max(),    Limits::min(), Limits::denorm_min(),
                3 * Limits::denorm_min(), Limits::min() / 2};
            const double end = ends[random() % std::size(ends)];
            return random() % 2 == 0 ? end : -end;
        }
    }
    // Integer division makes the ties: with 120 records and 30 keys, ascending gives 0 for k = 0
    // to 3, then 1 for the next four. Descending starts at 30 for k = 0 and falls to 0.
    const int value = c.shape == SortCase::kRandom      ? static_cast<int>(random() % c.distinctKeys)
                      : c.shape == SortCase::kAscending ? k * c.distinctKeys / c.count
                                                        : (c.count - k) * c.distinctKeys / c.count;
    // With step 20 neighbouring values lie about 22.86 apart, starting from -100, so value 4 gives
    // -8.57 and value 5 gives 14.29, and keys of both signs occur. With step 1e-13 they are about
    // eight units of the last place apart and still distinct.
    return c.step * (value + value / 7.0) - 100; // a fraction fills every byte of the key
}

// Text lets two NaNs compare equal and tells -0.0 from 0.0, which == on doubles would not. Six
// decimals can't separate the closest chainages, so the number after # is what identifies the
// record.
std::string Tag(double mile, float value) {
    return std::to_string(mile) + "#" + std::to_string(static_cast<int>(value));
}

// The sorts read their keys from the stored images: every other trial stores them as an old route
// does, unmasked.
int StoredVersion(int trial) {
    return trial % 2 == 0 ? 116 : 61;
}

class ListSortOrder : public testing::TestWithParam<SortCase> {};

TEST_P(ListSortOrder, SlopeDataMatchTheExchangeSort) {
    const SortCase& c = GetParam();
    // The fixed seed makes a failure repeatable, and one generator running through all the trials
    // gives each its own list.
    std::mt19937 random(1234);
    for (int trial = 0; trial < 20; ++trial) {
        CRoute route(nullptr);
        route.SetVersion(StoredVersion(trial));
        std::vector<SLOPE_DATA> added;
        for (int k = 0; k < c.count; ++k) {
            SLOPE_DATA data{};
            data.Mile = Chainage(c, k, random);
            // Tied records share their chainage, so only this number shows which of them landed in
            // a slot.
            data.FillTemplate = k; // names the record
            added.push_back(data);
            route.AddRecord(RK_SLOPE_DATAS, data, 1);
        }
        ASSERT_EQ(route.SortSlopeData(1), 1);
        const std::vector<SLOPE_DATA> expected = OracleSlopeSort(added);
        // Slope records with equal chainages are all kept, unlike change points, so the count must
        // not change.
        ASSERT_EQ(route.GetRecordCount(RK_SLOPE_DATAS, 1), c.count);
        for (int k = 0; k < c.count; ++k) {
            SLOPE_DATA data{};
            route.GetSlopeData(&data, k, 1);
            ASSERT_EQ(data.FillTemplate, expected[k].FillTemplate)
                << c.what << ", trial " << trial << ", slot " << k;
        }
    }
}

TEST_P(ListSortOrder, ChangePointsMatchTheExchangeSort) {
    const SortCase& c = GetParam();
    std::mt19937 random(99);
    for (int trial = 0; trial < 20; ++trial) {
        CRoute route(nullptr);
        route.SetVersion(StoredVersion(trial));
        for (int p = 0; p < c.plates; ++p)
            AddPlate(route, {.wide = 1});
        std::vector<OraclePoint> added;
        for (int k = 0; k < c.count; ++k) {
            // The draw is made only in the odd cases, and the empty record goes into both lists at
            // the same place to keep them in step.
            if (c.odd != SortCase::kNone && random() % 10 == 0) {
                route.GetContainer(RK_WIDE_PLUS_POINTS)->InsertAt(-1, nullptr);
                added.push_back({false, {}});
                continue;
            }
            // Plates out of order, -1 and one past the last included.
            const int plate = static_cast<int>(random() % (c.plates + 2)) - 1;
            const PLATE_CHANGE_POINT point =
                ChangePoint(Chainage(c, k, random), plate, 0, static_cast<float>(k));
            added.push_back({true, point});
            route.AddRecord(RK_WIDE_PLUS_POINTS, point);
        }
        route.SortWidePlusPoints();
        const std::vector<OraclePoint> expected = OraclePlateSort(added);
        // The size comes from the oracle because removed duplicates make the list shorter than
        // c.count.
        ASSERT_EQ(route.GetRecordCount(RK_WIDE_PLUS_POINTS), static_cast<int>(expected.size())) << c.what;
        // A plate that receives no points must report -1 for both its first and last index.
        std::vector<std::pair<int, int>> runs(c.plates, {-1, -1});
        for (int k = 0; k < static_cast<int>(expected.size()); ++k) {
            PLATE_CHANGE_POINT point{};
            const bool readable = route.GetWidePlusPoint(&point, k) != 0;
            ASSERT_EQ(readable, expected[k].readable) << c.what << ", trial " << trial << ", slot " << k;
            if (!readable) continue;
            ASSERT_EQ(Tag(point.Mile, point.value), Tag(expected[k].point.Mile, expected[k].point.value))
                << c.what << ", trial " << trial << ", slot " << k;
            const int plate = expected[k].point.nSection;
            // Points on plate -1 or c.plates are sorted with the rest but belong to no plate. They
            // still take up slots: two kept points on -1 make plate 0 start at slot 2.
            if (plate >= 0 && plate < c.plates) {
                if (runs[plate].first < 0) runs[plate].first = k;
                runs[plate].second = k;
            }
        }
        for (int p = 0; p < c.plates; ++p) {
            TRANSECT_PLATE plate{};
            route.GetTransect(&plate, p);
            EXPECT_EQ(plate.FirstWidePlusPoint, runs[p].first) << c.what << ", plate " << p;
            EXPECT_EQ(plate.LastWidePlusPoint, runs[p].second) << c.what << ", plate " << p;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListSortOrder,
    testing::Values(
        SortCase{"empty", 0, 1, 1, SortCase::kRandom, SortCase::kNone},
        SortCase{"one record", 1, 1, 1, SortCase::kRandom, SortCase::kNone},
        SortCase{"all equal", 40, 1, 1, SortCase::kRandom, SortCase::kNone},
        SortCase{"two values, many ties", 60, 2, 2, SortCase::kRandom, SortCase::kNone},
        SortCase{"long runs of ties", 300, 4, 2, SortCase::kRandom, SortCase::kNone},
        SortCase{"few ties", 200, 150, 3, SortCase::kRandom, SortCase::kNone},
        SortCase{"many ties, many plates", 300, 12, 9, SortCase::kRandom, SortCase::kNone},
        SortCase{"already in order, with ties", 120, 30, 1, SortCase::kAscending, SortCase::kNone},
        SortCase{"reversed, with ties", 120, 30, 1, SortCase::kDescending, SortCase::kNone},
        SortCase{"chainages a few units of the last place apart", 200, 40, 3, SortCase::kRandom,
                 SortCase::kNone, 1e-13},
        SortCase{"signed zeros, unreadable slots", 150, 6, 4, SortCase::kRandom, SortCase::kSignedZeros},
        SortCase{"signed zeros, NaN, unreadable slots", 150, 6, 4, SortCase::kRandom,
                 SortCase::kSignedZerosAndNaN},
        SortCase{"infinities, subnormals, signed zeros", 150, 6, 4, SortCase::kRandom,
                 SortCase::kSignedZerosAndExtremes}),
    [](const testing::TestParamInfo<SortCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and needs them
        // unique, so the texts must still differ after the replacement. "few ties" becomes
        // few_ties.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

} // namespace
