// Any bytes loaded as a tunnel measured-section file (".td"): no crash, the sections parse, the over-
// and under-break of every section is computed with and without the closing segment (areas never
// negative), and the sections written back (into memory) load again: as many sections, each with the
// same items and points.

#include "files/section_file.h"
#include "fuzz/in_memory_writes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

// A folder that does not exist: the writes go to memory.
constexpr char kPath[] = "/nonexistent-ondrava-fuzz/sections.td";

void Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ondrava::fuzz::SendWritesToMemory();
    CTunnelSectionFile file;
    if (file.LoadFromMemory(std::span<const unsigned char>(data, size), true) < 0) return 0;
    const int count = file.ParseRecords();
    Check(count == file.GetSectionCount());
    for (TUNNEL_MEASURED_SECTION& section : file.Sections()) {
        for (bool closeBreak : {false, true}) {
            CTunnelSectionFile::ComputeOverUnderBreak(&section, closeBreak);
            Check(!(section.overBreakArea < 0) && !(section.underBreakArea < 0));
            // Means and largest values exclude the unmeasured 1e9, so they stay below it.
            for (double value : {section.meanOverBreak, section.meanUnderBreak, section.maxOverBreak,
                                 section.maxUnderBreak})
                Check(std::fabs(value) < 1e9);
        }
    }

    // Write goes to the file's own path.
    file.ClearRecords();
    Check(file.Save(kPath, -1) >= 0);
    Check(file.Write() == 1);
    const std::vector<unsigned char> written = ondrava::fuzz::LastWrittenFile();
    CTunnelSectionFile again;
    Check(again.LoadFromMemory(written, true) >= 0);
    Check(again.ParseRecords() == count);
    for (int i = 0; i < count; ++i) {
        // A point named "~ITEM" that sorts first reads back as a design item: the format cannot tell
        // them apart, so such a section may change its shape.
        const auto& points = file.Sections()[i].points;
        if (std::any_of(points.begin(), points.end(),
                        [](const TUNNEL_MEASURED_POINT& p) { return std::strcmp(p.name, "~ITEM") == 0; }))
            continue;
        Check(again.Sections()[i].items.size() == file.Sections()[i].items.size());
        Check(again.Sections()[i].points.size() == points.size());
    }
    return 0;
}
