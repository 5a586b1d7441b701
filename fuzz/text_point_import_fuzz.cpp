// Any bytes read as a text point file and grouped along a small fixed route (a straight, an arc and a
// broken chain): no crash; every row holds one field per assigned column; every section point and
// unassigned row names a row that exists; sections come in ascending chainage; the rows' paste text
// holds one CR LF per row; the point and section files are written (into memory) and read back with
// their points, unless no row lies in any section, when they are not written.
//
// Input: 11 setting bytes (format, chainage method, separator, start line, interval, tolerance,
// five column numbers), then the file's bytes.

#include "files/record_file.h"
#include "files/section_file.h"
#include "files/text_point_import.h"
#include "fuzz/fuzz_reader.h"
#include "fuzz/in_memory_writes.h"
#include "model/route.h"
#include "model/route_project.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using namespace ondrava;

// A folder that does not exist: the writes go to memory.
constexpr char kFolder[] = "/nonexistent-ondrava-fuzz/";

void Check(bool condition) {
    if (!condition) std::abort();
}

CRouteProject& Project() {
    static CRouteProject* project = [] {
        auto* p = new CRouteProject();
        auto* route = new CRoute("R1", p);
        ROAD_ELEMENT straight{};
        straight.Length = 300;
        route->AddRecord(RK_SECTIONS, straight);
        ROAD_ELEMENT arc{};
        arc.N = 300;
        arc.Mile = 300;
        arc.Length = 200;
        arc.StartRadius = arc.EndRadius = 400;
        route->AddRecord(RK_SECTIONS, arc);
        route->AddRecord(RK_BREAK_PILES, BREAK_CHAIN{150, 140});
        route->AddRecord(RK_PROFILE_DATAS, GRADE_POINT{0, 100, 0});
        route->AddRecord(RK_PROFILE_DATAS, GRADE_POINT{500, 104, 0});
        p->Routes().InsertAt(-1, route);
        p->currentRoute = 0;
        return p;
    }();
    return *project;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ondrava::fuzz::SendWritesToMemory();
    ondrava::fuzz::Reader reader(data, size);
    std::uint8_t s[11];
    if (!reader.Take(s, sizeof s)) return 0;
    static constexpr char kSeparators[] = {',', ';', '\t', ' '};
    PointImportSettings settings;
    settings.format = static_cast<PointFileFormat>(s[0] % 5);
    settings.method = static_cast<ChainageMethod>(s[1] % 4);
    settings.separator = kSeparators[s[2] % 4];
    settings.startLine = s[3] % 6;
    settings.interval = (s[4] % 50) - 5;
    settings.tolerance = ((s[5] % 40) - 10) / 4.0;
    settings.output = (s[2] & 0x80) != 0 ? PointOutputForm::ChainageOffset : PointOutputForm::Coordinates;
    settings.mode = (s[3] & 0x80) != 0 ? 1 : 0;
    for (int i = 6; i < 11; ++i) settings.columns.push_back(static_cast<int>(s[i] % 24) - 1);

    const std::string_view text(reinterpret_cast<const char*>(data) + sizeof s, size - sizeof s);
    CRouteProject& project = Project();
    const CRoute* route = (s[0] & 0x80) != 0 ? nullptr : project.GetCurrentRoute();
    PointImport import = ReadPointText(text, settings, route);

    const int rows = static_cast<int>(import.rows.size());
    for (const auto& row : import.rows) Check(row.size() == settings.columns.size());
    for (int r : import.unassignedRows) Check(r >= 0 && r < rows);
    for (std::size_t i = 0; i < import.sections.size(); ++i) {
        const PointSection& section = import.sections[i];
        Check(section.name.size() <= kSectionNameBytes);
        if (i > 0) Check(!(section.chainage < import.sections[i - 1].chainage));
        for (const SectionPoint& p : section.points) Check(p.row >= -1 && p.row < rows);
    }
    const std::string paste = PointRowsText(import.rows);
    std::size_t rowEnds = 0;
    for (std::size_t at = paste.find("\r\n"); at != std::string::npos; at = paste.find("\r\n", at + 2)) ++rowEnds;
    Check(rowEnds >= static_cast<std::size_t>(rows));

    // The point file holds one record per row, or per section point; a file of the sections with no
    // row in any section is not written.
    std::size_t points = 0;
    for (const PointSection& section : import.sections) points += section.points.size();
    const bool sectionsHoldRows = HasSectionPoints(import);
    const PointSaveResult saved = SaveImportedPoints(PointSaveKind::Points, import, settings,
                                                     route != nullptr ? &project : nullptr,
                                                     std::string(kFolder) + "p.pt");
    const bool byRows = settings.method == ChainageMethod::None;
    Check(saved.written == (byRows || sectionsHoldRows));
    if (saved.written) {
        CPointFile file;
        Check(file.LoadFromMemory(ondrava::fuzz::LastWrittenFile(), true) >= 0);
        Check(static_cast<std::size_t>(file.GetRecordCount()) ==
              (byRows ? static_cast<std::size_t>(rows) : points));
    }

    if (!byRows) {
        const PointSaveResult sd = SaveImportedPoints(PointSaveKind::Sections, import, settings,
                                                      route != nullptr ? &project : nullptr,
                                                      std::string(kFolder) + "s.sd");
        Check(sd.written == sectionsHoldRows);
        if (sd.written) {
            CSectionFile sections;
            Check(sections.LoadFromMemory(ondrava::fuzz::LastWrittenFile(), true) >= 0);
            // A point named "~M..." reads back as a further section header: the format has no escape.
            Check(sections.ParseRecords() >= static_cast<int>(import.sections.size()));
        }
    }
    if (rows > 0) {
        DeletePointRows(&import, {0, rows - 1});
        for (const PointSection& section : import.sections)
            for (const SectionPoint& p : section.points) Check(p.row < static_cast<int>(import.rows.size()));
    }
    return 0;
}
