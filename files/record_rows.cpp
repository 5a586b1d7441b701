/*
 * Turns fixed-size records into the text cells of one grid row. Doubles go through shared number
 * formats, name and text fields through bounded views, and the row functions put the results in
 * column order. Some fields hold numbers as text, such as chainages, azimuths and distances, and
 * are parsed before they are formatted again. The subgrade rows need a page that ReadSubgradePage
 * has filled: its layout fixes the column count and its plate groups choose the three columns of
 * each shown plate.
 */
#include "files/record_rows.h"

#include "files/record_file.h"
#include "model/chainage.h"
#include "model/geometry.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"

#include <cmath>
#include <cstring>

namespace ondrava {

namespace {

// The measured values of the deviation columns: 1e9 and beyond mean none was measured.
constexpr double kNoMeasurement = 1e9;

// The view points into the record itself, so the record must outlive it. A field that uses its
// full 12 bytes has no zero byte, which is why strlen would not do.
std::string_view Field(const char* field) {
    return std::string_view(field, strnlen(field, 12));
}

std::string Coordinate(double value) {
    return FormatShownC("%8.4f", value);
}
std::string Length(double value) {
    return FormatShownC("%8.3f", value);
}
// A number stored as text, shown as a length.
std::string TextNumber(std::string_view text) {
    return Length(ParseDoubleC(text));
}
std::string Deviation(double value) {
    // The comparison is also false for NaN, so that gives an empty cell too.
    return std::fabs(value) < kNoMeasurement ? Length(value) : std::string();
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The chainage text of a station name, in place: "5.500" -> "0+005.500", "12345.678" ->
// "12+345.678", "-5.000" -> "-0+005.000". False, the text unchanged, for a name that has no "." or
// too few digits for its "+".
bool StationFromName(std::string& name) {
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) return false;
    // All edits go to a copy, and `name` is assigned only at the end, so a false return leaves it
    // untouched.
    std::string text = name;
    // Blanks between sign and digits become digits, one for one, so `dot` stays valid: "- 5.000"
    // reads as "-05.000" and ends as "-0+005.000".
    for (std::size_t i = 0; i < dot; ++i)
        if (IsBlank(text[i])) text[i] = '0';
    const double d = ParseDoubleC(text);
    // A negative station starts with its sign; any other text reads as a positive one.
    const bool signedText = !text.empty() && text[0] == '-';
    if (d < 0 && !signedText) return false;
    if (std::fabs(d) >= 1000.0) {
        // The kilometres end three digits before the ".".
        if (dot < (signedText ? 5u : 4u)) return false;
        // For "12345.678" the dot is at 5, so the "+" goes in at 2. A sign moves both by one:
        // "-12345.678" gives "-12+345.678".
        text.insert(dot - 3, 1, '+');
    } else if (signedText) {
        // The sign counts among the four places.
        if (dot < 4) text.insert(1, 4 - dot, '0');
        // "-5.000" has its dot at 2, so two zeros after the sign make "-005.000" first; inserting
        // "0+" at 1 then gives "-0+005.000".
        text.insert(1, "0+");
    } else {
        // "5.500" has its dot at 1 and gets two zeros, "005.500", before the "0+" goes in front.
        if (dot < 3) text.insert(0, 3 - dot, '0');
        text.insert(0, "0+");
    }
    name = std::move(text);
    return true;
}

} // namespace

std::string_view RecordName(const COORDINATE& record) {
    return Field(record.Name);
}

std::string_view RecordText(const COORDINATE& record) {
    return Field(record.Text);
}

bool PathFitsPattern(std::string_view path, std::string_view pattern) {
    // A lone "*" is refused as well: its extension would be empty and would fit every path.
    if (pattern.size() < 2 || pattern[0] != '*') return false;
    const std::string_view extension = pattern.substr(1);
    // Must come before the subtraction below, which is unsigned and would wrap for a path shorter
    // than the extension.
    if (path.size() < extension.size()) return false;
    const std::string_view end = path.substr(path.size() - extension.size());
    for (std::size_t i = 0; i < extension.size(); ++i) {
        // Only A to Z are folded, so the bytes of non-ASCII characters compare exactly and no
        // locale plays a part.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(end[i]) != lower(extension[i])) return false;
    }
    return true;
}

int PageRecordCount(const CPointFile& file) {
    return file.FixedSlots() > 0 ? file.FixedSlots() : file.GetRecordCount();
}

std::string ChainagePrefix(const COORDINATE& record) {
    // On a whole character: a GBK lead byte alone would take the station's next byte with it.
    std::string prefix;
    for (char c : CutGbk(RecordText(record), 2))
        if (!IsBlank(c)) prefix += c;
    return prefix;
}

std::string RecordStationText(const COORDINATE& centre) {
    // Trimming first puts a minus sign at index 0, where StationFromName and the insertion below
    // look for it.
    std::string text(TrimBlanksC(RecordName(centre)));
    // A name that cannot be split is returned trimmed but without the prefix.
    if (!StationFromName(text)) return text;
    const std::size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    // With the prefix "K", "-0+005.000" becomes "-K0+005.000" and "12+345.678" becomes
    // "K12+345.678".
    text.insert(at, ChainagePrefix(centre));
    return text;
}

std::string SlopePositionText(std::string_view code) {
    static const std::string ditch = Utf8ToGbk("水沟");
    static const std::string platform = Utf8ToGbk("平台");
    static const std::string step = Utf8ToGbk("第");
    static const std::string fixed = Utf8ToGbk("级定高");
    static const std::string free = Utf8ToGbk("级自由");
    const long long n = ParseIntC(code);
    // This code is positive as well, so it has to be tested before the sign picks the wording.
    if (n == 1000000000) return ditch;
    if (n == 0) return platform;
    // The sign only selects the wording and the number is shown without it, padded to two places:
    // 3 gives "第 3级定高", -3 gives "第 3级自由".
    return step + FormatC("%2lld", n > 0 ? n : -n) + (n > 0 ? fixed : free);
}

RecordCells PointRecordCells(const COORDINATE& point) {
    return {std::string(RecordName(point)), Coordinate(point.X), Coordinate(point.Y), Coordinate(point.Z),
            std::string(RecordText(point))};
}

int StationRecordsPerRow(int kind) {
    switch (kind) {
    case DFK_STATIONS:
        return 1;
    case DFK_STATIONS_WITH_EDGES:
        return 3;
    case DFK_STATIONS_TEN_COLUMNS:
        return 2;
    default:
        return 0;
    }
}

// These counts must cover the indexes StationRecordCells writes: five cells for the centre, four
// for each side point, and one more at the end, as in 5 + 4 + 4 + 1 = 14.
int StationColumnCount(int kind) {
    switch (kind) {
    case DFK_STATIONS:
        return 6;
    case DFK_STATIONS_WITH_EDGES:
        return 14;
    case DFK_STATIONS_TEN_COLUMNS:
        return 10;
    default:
        return 0;
    }
}

RecordCells StationRecordCells(int kind, std::span<const COORDINATE> records, bool firstRow) {
    const int perRow = StationRecordsPerRow(kind);
    // Covers an unknown kind and a short last group alike, and makes the fixed indexes into
    // `records` below valid.
    if (perRow == 0 || records.size() < static_cast<std::size_t>(perRow)) return {};
    RecordCells cells(StationColumnCount(kind));
    const COORDINATE& centre = records[0];
    cells[0] = RecordStationText(centre);
    cells[1] = Coordinate(centre.X);
    cells[2] = Coordinate(centre.Y);
    cells[3] = Coordinate(centre.Z);
    // The azimuth follows the two prefix characters.
    const std::string_view text = RecordText(centre);
    // The size test keeps substr within the text; with two bytes or fewer the azimuth cell stays
    // empty.
    if (text.size() > 2) cells[4] = FormatDms(ParseDoubleC(text.substr(2)));
    // Each side point: its distance (the name), X, Y, elevation.
    auto side = [&](const COORDINATE& point, int col) {
        cells[col] = TextNumber(RecordName(point));
        cells[col + 1] = Coordinate(point.X);
        cells[col + 2] = Coordinate(point.Y);
        cells[col + 3] = Coordinate(point.Z);
    };
    // A side point fills four cells from its start column, so the two here take 5 to 8 and 9 to
    // 12.
    if (kind == DFK_STATIONS_WITH_EDGES) {
        side(records[1], 5);
        side(records[2], 9);
    } else if (kind == DFK_STATIONS_TEN_COLUMNS) {
        side(records[1], 5);
        // The single side point ends at column 8, which leaves 9 for the remark. It is the
        // centre's whole text, prefix included.
        if (firstRow) cells[9] = std::string(text);
    }
    return cells;
}

// The last cell is result minus point: 101.5 against a point at 100 shows 1.5. SlopeRecordCells
// subtracts the other way round.
RecordCells InverseRecordCells(const COORDINATE& point, const COORDINATE& result) {
    return {std::string(TrimBlanksC(RecordName(point))),
            Coordinate(point.X),
            Coordinate(point.Y),
            Coordinate(point.Z),
            std::string(RecordName(result)),
            Length(result.X),
            Coordinate(result.Y),
            Coordinate(result.Z),
            Coordinate(result.Z - point.Z)};
}

// The difference here is point minus result, so a point above the result's Z is positive. The
// slope record's fields are spread among the others to follow the column order.
RecordCells SlopeRecordCells(const COORDINATE& point, const COORDINATE& result, const COORDINATE& slope) {
    return {std::string(RecordName(point)),
            Coordinate(point.X),
            Coordinate(point.Y),
            Length(point.Z),
            std::string(RecordName(result)),
            Length(result.X),
            Length(result.Y),
            Length(slope.Y),
            Length(result.Z),
            Length(point.Z - result.Z),
            std::string(RecordName(slope)),
            SlopePositionText(RecordText(slope)),
            Length(slope.X),
            Length(slope.Z)};
}

// Only the three deviations can come out blank, and they are taken in the order Z, X, Y. The name
// and text of `values` are numbers stored as text, hence TextNumber.
RecordCells TunnelRecordCells(const COORDINATE& point, const COORDINATE& result, const COORDINATE& templates,
                              const COORDINATE& values) {
    return {std::string(RecordName(point)),
            Coordinate(point.X),
            Coordinate(point.Y),
            Coordinate(point.Z),
            std::string(RecordName(result)),
            Length(result.X),
            Coordinate(templates.X),
            Coordinate(templates.Y),
            Coordinate(result.Y),
            Deviation(values.Z),
            Deviation(values.X),
            Deviation(values.Y),
            std::string(RecordText(point)),
            std::string(RecordName(templates)),
            std::string(RecordText(templates)),
            Length(result.Z),
            TextNumber(RecordName(values)),
            TextNumber(RecordText(values))};
}

// ---- Subgrade design ----

bool ReadSubgradePage(const CPointFile& file, SubgradePage* page) {
    *page = SubgradePage{};
    const int count = PageRecordCount(file);
    COORDINATE header;
    // The count is tested before record 0 is read. The page has been reset by now, so a failure
    // here leaves it empty, not holding an earlier file's data.
    if (count < 1 || !file.GetRecord(&header, 0)) return false;
    SubgradeLayout layout;
    if (!ReadSubgradeLayout(header, count, &layout)) return false;
    page->layout = layout;
    page->plates = ReadSubgradePlates(file, layout);
    // back() needs at least one definition, so the plates must be read before this and must not be
    // empty.
    page->prefix = ChainagePrefix(page->plates.definitions.back());
    return true;
}

int SubgradeColumnCount(const SubgradePage& page) {
    return 2 + 3 * page.layout.plates;
}

RecordCells SubgradeNameCells(const SubgradePage& page) {
    RecordCells cells(SubgradeColumnCount(page));
    const SubgradePlates& plates = page.plates;
    // `groups` runs parallel to `definitions`: a negative entry marks a plate without columns, and
    // group 1 starts at column 2 + 3 * 1 = 5.
    for (std::size_t i = 0; i < plates.definitions.size(); ++i)
        if (plates.groups[i] >= 0) cells[2 + 3 * plates.groups[i]] = std::string(RecordName(plates.definitions[i]));
    return cells;
}

RecordCells SubgradeStandardCells(const SubgradePage& page) {
    static const std::string thickness = Utf8ToGbk("层厚 ");
    RecordCells cells(SubgradeColumnCount(page));
    const SubgradePlates& plates = page.plates;
    for (std::size_t i = 0; i < plates.definitions.size(); ++i) {
        if (plates.groups[i] < 0) continue;
        const COORDINATE& plate = plates.definitions[i];
        const int col = 2 + 3 * plates.groups[i];
        cells[col] = Length(plate.X);
        cells[col + 1] = Length(plate.Y);
        // The label and the value share one cell: 0.25 gives "层厚 0.250".
        cells[col + 2] = thickness + FormatShownC("%5.3f", plate.Z);
    }
    return cells;
}

std::string SubgradeStationText(std::string_view prefix, double chainage) {
    // The route's station text without its flag columns: "-" before the prefix of a negative one.
    const std::string prefixText(prefix);
    // FormatChainageText takes a C string, and a string_view need not end in a zero byte, hence
    // the copy.
    return std::string(TrimBlanksC(FormatChainageText(false, false, chainage, prefixText.c_str())));
}

RecordCells SubgradeStationCells(const SubgradePage& page, std::span<const COORDINATE> records) {
    const std::vector<SubgradeStationPlate> plates = ReadSubgradeStation(page.plates, records);
    // This return also guards records[0] below, which needs a non-empty span.
    if (plates.empty()) return {};
    RecordCells cells(SubgradeColumnCount(page));
    const COORDINATE& first = records[0];
    cells[0] = SubgradeStationText(page.prefix, ParseDoubleC(RecordName(first)));
    // Without a station text for the chainage, the cell falls back to the record's own name.
    if (cells[0].empty()) cells[0] = std::string(TrimBlanksC(RecordName(first)));
    const double elevation = ParseDoubleC(RecordText(first));
    cells[1] = FormatShownC("%10.3f", elevation);
    const bool ownWidths = SubgradeWidthsAreOwn(page.layout.mode);
    const bool elevations = SubgradeHeightsAreRelative(page.layout.mode);
    for (const SubgradeStationPlate& plate : plates) {
        // `plate.plate` is an index into the definitions, not a column; the group gives the
        // column, and plates without one are skipped.
        const int group = page.plates.groups[static_cast<std::size_t>(plate.plate)];
        if (group < 0) continue;
        const int col = 2 + 3 * group;
        // The layout's mode decides which of the two distances is shown, for the whole row alike.
        cells[col] = Length(ownWidths ? plate.width : plate.fromCentre);
        cells[col + 1] = Length(plate.slope);
        // A relative height is added to the station's elevation: 100.000 and -0.200 show 99.800.
        // In the other modes the height is shown as stored.
        cells[col + 2] = Length(elevations ? elevation + plate.height : plate.height);
    }
    return cells;
}

} // namespace ondrava
