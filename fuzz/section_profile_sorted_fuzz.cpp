// Any record values, sorted as the program sorts them, leave runs that hold only their plate's points,
// and then go through the cross-section plates, the profile and the side slopes without a crash, a
// hang or an undefined conversion. The input is the section_profile target's (fuzz/section_queries.h),
// which asks the same of the route unsorted.

#include "fuzz/fuzz_numbers.h"
#include "fuzz/section_queries.h"
#include "model/route.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using ondrava::fuzz::Check;
    CRoute route(nullptr);
    ondrava::fuzz::BuildSectionRoute(route, data, size);
    route.SortWidePlusPoints();
    route.SortSuperElePoints();
    Check(route.SortSlopeData(1) == 1);
    Check(route.SortSlopeData(2) == 1);
    ondrava::fuzz::CheckRuns(route, RK_WIDE_PLUS_POINTS);
    ondrava::fuzz::CheckRuns(route, RK_SUPER_ELE_POINTS);
    ondrava::fuzz::QueryRoute(route, ondrava::fuzz::QueryPoints(data, size));
    return 0;
}
