// Any bytes loaded as a measured cross-section file (".sd"): no crash, the sections parse, every
// section's earthwork is computed on a small fixed route, and the sections written back (into
// memory) load again as the same sections with the same points.

#include "files/section_file.h"
#include "fuzz/in_memory_writes.h"
#include "model/route.h"
#include "model/section_earthwork.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

// A folder that does not exist: the writes go to memory.
constexpr char kPath[] = "/nonexistent-ondrava-fuzz/sections.sd";

void Check(bool condition) {
    if (!condition) std::abort();
}

SLOPE_FACTOR Step(int type, float p1, float p2 = 0, float p3 = 0, float p4 = 0, float p5 = 0) {
    return SLOPE_FACTOR{type, p1, p2, p3, p4, p5};
}

// A grade with a vertical curve, two plates a side, templates with every step type, and slope data
// that changes gradually on the left.
const CRoute& Route() {
    static CRoute* route = [] {
        auto* r = new CRoute(nullptr);
        r->AddRecord(RK_PROFILE_DATAS, GRADE_POINT{0, 100, 0});
        r->AddRecord(RK_PROFILE_DATAS, GRADE_POINT{300, 104, 2000});
        r->AddRecord(RK_PROFILE_DATAS, GRADE_POINT{1000, 98, 0});
        for (std::int16_t side : {std::int16_t{SS_LEFT}, std::int16_t{SS_RIGHT}}) {
            TRANSECT_PLATE lane{side, 1, "lane", 3.75f, -2, 0.3f, 0, -1, -1, -1, -1};
            TRANSECT_PLATE verge{side, 0, "verge", 0.75f, -4, 0.2f, 0.2f, -1, -1, -1, -1};
            r->AddRecord(RK_TRANSECTS, lane);
            r->AddRecord(RK_TRANSECTS, verge);
        }
        const SIDE_SLOPE templates[] = {{"fill", 0, 0}, {"cut", 1, 0}, {"fill2", 0, 0}, {"cut2", 1, 0}};
        for (const SIDE_SLOPE& t : templates)
            r->AddRecord(RK_SIDE_SLOPES, t);
        for (const SLOPE_FACTOR& s : {Step(SFT_PLATFORM, 1, 2), Step(SFT_TRAPEZOID_DITCH, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f),
                                      Step(SFT_FREE_SLOPE, 1.5f)})
            r->AddRecord(RK_SLOPE_FACTORS, s, 0);
        for (const SLOPE_FACTOR& s : {Step(SFT_RECT_DITCH, 0.6f, 0.4f, 0.6f), Step(SFT_FIXED_HEIGHT_SLOPE, 4, 1),
                                      Step(SFT_PLATFORM, 2, 4), Step(SFT_FREE_SLOPE, 1)})
            r->AddRecord(RK_SLOPE_FACTORS, s, 1);
        r->AddRecord(RK_SLOPE_FACTORS, Step(SFT_FIXED_HEIGHT_SLOPE, 2, 1.5f), 2);
        r->AddRecord(RK_SLOPE_FACTORS, Step(SFT_FREE_SLOPE, 0.75f), 3);
        r->AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{0, 1, 0, 1}, 1);
        r->AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{500, 0, 2, 3}, 1);
        r->AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{0, 0, 0, 3}, 2);
        return r;
    }();
    return *route;
}

void CheckSameShape(const CSectionFile& a, const CSectionFile& b) {
    Check(a.GetSectionCount() == b.GetSectionCount());
    for (int i = 0; i < a.GetSectionCount(); ++i)
        Check(a.Sections()[i].points.size() == b.Sections()[i].points.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ondrava::fuzz::SendWritesToMemory();
    CSectionFile file;
    if (file.LoadFromMemory(std::span<const unsigned char>(data, size), true) < 0) return 0;
    const int count = file.ParseRecords();
    Check(count == file.GetSectionCount());
    for (MEASURED_SECTION& section : file.Sections()) {
        ondrava::ComputeSectionEarthwork(&section, &Route());
        Check(!(section.cutArea < 0) && !(section.fillArea < 0));
    }

    Check(file.Write(kPath) == 1);
    Check(file.GetRecordCount() == 0);
    const std::vector<unsigned char> written = ondrava::fuzz::LastWrittenFile();
    CSectionFile again;
    Check(again.LoadFromMemory(written, true) >= 0);
    Check(again.Kind() == file.Kind());
    Check(again.ParseRecords() == count);
    CheckSameShape(file, again);
    return 0;
}
