// Any record values go through the cross-section plates, the profile and the side slopes without a
// crash, a hang or an undefined conversion, as the route holds them, unsorted. The same queries on
// the sorted route are the section_profile_sorted target's: the two in one made each input a double
// round of some two thousand queries. The input is described in fuzz/section_queries.h.

#include "fuzz/section_queries.h"
#include "model/route.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CRoute route(nullptr);
    ondrava::fuzz::BuildSectionRoute(route, data, size);
    ondrava::fuzz::QueryRoute(route, ondrava::fuzz::QueryPoints(data, size));
    return 0;
}
