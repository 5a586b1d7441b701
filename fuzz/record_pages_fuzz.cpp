// Any bytes loaded as a record file, with any number of slots and with fixed slots, then read as each
// record page reads it under each kind the pages take: every row function gives its page's column
// count, texts stay within their bounds, the subgrade layout keeps every plate inside its n column
// groups, no record past the last is read, and the subgrade drawing of the file finishes.

#include "drawing/graph_build.h"
#include "drawing/subgrade_section.h"
#include "files/record_file.h"
#include "files/record_rows.h"
#include "files/subgrade_layout.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* why) {
    std::fprintf(stderr, "broken: %s\n", why);
    std::abort();
}

// The longest text a cell may show: a "%8.4f" of the largest double, with room to spare.
constexpr std::size_t kLongestCell = 400;

void CheckCells(const ondrava::RecordCells& cells, std::size_t columns) {
    if (cells.size() != columns) Fail("a row of the wrong width");
    for (const std::string& cell : cells)
        if (cell.size() > kLongestCell) Fail("a cell too long");
}

// Reads the file as a page does: whole groups of `perRow` records from `first`, up to the row limit.
template <typename Row> void ForEachRow(const CPointFile& file, int first, int perRow, Row row) {
    const int count = ondrava::PageRecordCount(file);
    std::vector<COORDINATE> records(perRow);
    int shown = 0;
    for (int index = first; index <= count - perRow && shown < ondrava::kLastRecordRow;
         index += perRow, ++shown) {
        for (int k = 0; k < perRow; ++k)
            file.GetRecord(&records[k], index + k);
        row(std::span<const COORDINATE>(records), shown == 0);
    }
}

void ReadStations(const CPointFile& file, int kind) {
    const int perRow = ondrava::StationRecordsPerRow(kind);
    if (perRow == 0) return;
    const auto columns = static_cast<std::size_t>(ondrava::StationColumnCount(kind));
    ForEachRow(file, 0, perRow, [&](std::span<const COORDINATE> r, bool firstRow) {
        const ondrava::RecordCells cells = ondrava::StationRecordCells(kind, r, firstRow);
        CheckCells(cells, columns);
        // A station is the name with at most its prefix, "0+", "+" and three zeros added.
        if (cells[0].size() > 12 + 2 + 2 + 3) Fail("a station too long");
    });
}

void ReadSubgrade(const CPointFile& file) {
    ondrava::SubgradePage page;
    if (!ondrava::ReadSubgradePage(file, &page)) return;
    const int plates = page.layout.plates;
    if (plates < 1 || plates > ondrava::kMaxSubgradePlates || 1 + plates > ondrava::PageRecordCount(file))
        Fail("a layout the file cannot hold");
    if (page.plates.groups.size() != static_cast<std::size_t>(plates) ||
        page.plates.definitions.size() != page.plates.groups.size())
        Fail("plate tables of the wrong size");
    for (int group : page.plates.groups)
        if (group < -1 || group >= plates) Fail("a plate outside its groups");
    const auto columns = static_cast<std::size_t>(ondrava::SubgradeColumnCount(page));
    CheckCells(ondrava::SubgradeNameCells(page), columns);
    CheckCells(ondrava::SubgradeStandardCells(page), columns);
    ForEachRow(file, 1 + plates, plates, [&](std::span<const COORDINATE> r, bool) {
        CheckCells(ondrava::SubgradeStationCells(page, r), columns);
        // A short last station gives no row.
        if (!ondrava::SubgradeStationCells(page, r.first(r.size() - 1)).empty())
            Fail("a short station shown");
    });

    // The subgrade design drawing of the same file, from its copy as the generator takes it.
    GraphSnapshot snapshot;
    snapshot.mode = ondrava::DM_SUBGRADE;
    if (!ondrava::CopyRecordFile(file, &snapshot.records)) return;
    CGraphData list;
    ondrava::GraphBuild build(snapshot, list);
    if (ondrava::DrawSubgradeSections(build) == 1) Fail("a build that nobody cancelled reported cancelled");
}

void ReadPages(CPointFile& file) {
    // Under each kind the record pages take.
    for (int kind : {DFK_POINTS_XYZ, DFK_POINTS_CHAINAGE_OFFSET, DFK_STATIONS, DFK_STATIONS_WITH_EDGES,
                     DFK_STATIONS_PLAIN, DFK_STATIONS_TEN_COLUMNS, DFK_COORDINATE_INVERSE, DFK_SLOPE_INVERSE,
                     DFK_TUNNEL_INVERSE, DFK_SUBGRADE_DESIGN}) {
        file.SetKind(kind);
        switch (kind) {
        case DFK_POINTS_XYZ:
        case DFK_POINTS_CHAINAGE_OFFSET:
            ForEachRow(file, 0, 1, [](std::span<const COORDINATE> r, bool) {
                CheckCells(ondrava::PointRecordCells(r[0]), 5);
                if (ondrava::RecordName(r[0]).size() > 12 || ondrava::RecordText(r[0]).size() > 12)
                    Fail("a field read past its end");
            });
            break;
        case DFK_COORDINATE_INVERSE:
            ForEachRow(file, 0, 2, [](std::span<const COORDINATE> r, bool) {
                CheckCells(ondrava::InverseRecordCells(r[0], r[1]), 9);
            });
            break;
        case DFK_SLOPE_INVERSE:
            ForEachRow(file, 0, 3, [](std::span<const COORDINATE> r, bool) {
                CheckCells(ondrava::SlopeRecordCells(r[0], r[1], r[2]), 14);
            });
            break;
        case DFK_TUNNEL_INVERSE:
            ForEachRow(file, 0, 4, [](std::span<const COORDINATE> r, bool) {
                CheckCells(ondrava::TunnelRecordCells(r[0], r[1], r[2], r[3]), 18);
            });
            break;
        case DFK_SUBGRADE_DESIGN:
            ReadSubgrade(file);
            break;
        default:
            ReadStations(file, kind);
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const unsigned char> input(data, size);
    // The bytes as a path, against every pattern.
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    for (int kind = -1; kind <= 9; ++kind) {
        char pattern[8];
        ondrava::GetDataFilePattern(pattern, kind);
        const bool fits = ondrava::PathFitsPattern(path, pattern);
        if (fits && path.size() + 1 < std::string_view(pattern).size())
            Fail("a path shorter than its pattern fits");
    }
    for (int fixedSlots : {-1, 7}) {
        CPointFile file(fixedSlots);
        if (file.LoadFromMemory(input, true) < 0) continue;
        ReadPages(file);
    }
    return 0;
}
