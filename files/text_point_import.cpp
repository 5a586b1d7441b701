/*
 * Reads a text list of measured points into rows, groups the rows into cross sections by chainage,
 * and writes the result as point, inverse or section files. ReadPointText splits each line, picks
 * its columns and hands the row to the Grouper, which files it under a section or among the
 * unassigned rows. The editing functions then change that PointImport in place, and
 * SaveImportedPoints checks the request and passes it to the writer for the chosen kind. Points
 * refer to rows by index, so rows may only be removed through DeletePointRows, which renumbers the
 * references.
 */
#include "files/text_point_import.h"

#include "files/record_file.h"
#include "files/section_file.h"
#include "model/alignment.h"
#include "model/geometry.h"
#include "model/measured_section.h"
#include "model/records.h"
#include "model/route.h"
#include "model/route_project.h"
#include "model/side_slope.h"
#include "model/tunnel_contour.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"
#include "platform/text_utilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

namespace ondrava {

namespace {

// Field positions of the fixed formats (the order of PointFieldNames).
constexpr int kName = 0;
// These are positions in a stored row, not columns of the text: ReadPointText has already put the
// columns in this order. With the Cass columns {1, 4, 3, 5, 2}, position kX holds what the line
// had in its fourth column.
constexpr int kX = 1, kY = 2, kZ = 3, kAttribute = 4; // coordinate formats
constexpr int kChainage = 1, kOffset = 2, kHeight = 3, kRemark = 4; // offset formats

bool IsOffsetFormat(PointFileFormat format) {
    return format == PointFileFormat::OffsetElevation || format == PointFileFormat::OffsetHeightDifference;
}

// The grouper works in mode 0 with a chainage method only.
bool Groups(const PointImportSettings& settings) {
    // When this is false the rows are still read, but no sections are made and no row is listed as
    // unassigned.
    return settings.mode == 0 && settings.method != ChainageMethod::None && settings.format != PointFileFormat::Custom;
}

// A row may have fewer fields than the format names, so a missing one reads as empty. The empty
// string is static because a reference to it leaves the function.
const std::string& Field(const std::vector<std::string>& row, int index) {
    static const std::string empty;
    return index >= 0 && index < static_cast<int>(row.size()) ? row[index] : empty;
}

double Number(const std::vector<std::string>& row, int index) {
    return ParseDoubleC(Field(row, index));
}

// SectionChainage builds the same text again to tell a name given here from one the user typed, so
// the format must stay the same for both. 1234.5678 becomes "1234.568".
std::string SectionName(double chainage) {
    return CutGbk(FormatC("%4.3f", chainage), kSectionNameBytes);
}

// The line without its blanks at either end, but for `kept`: a separator that is a blank still ends
// a field there, so an empty first field keeps its column.
std::string_view TrimBlanksKeeping(std::string_view text, char kept) {
    // strchr also finds the terminator of its search string, so without the test for '\0' a zero
    // byte would count as a blank.
    auto trimmed = [kept](char c) { return c != kept && c != '\0' && std::strchr(" \t\n\v\f\r", c) != nullptr; };
    while (!text.empty() && trimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && trimmed(text.back())) text.remove_suffix(1);
    return text;
}

double ParseStation(const CRoute* route, std::string_view text) {
    return route != nullptr ? route->ParseChainage(text) : ParseDoubleC(text);
}

// Whole route as the inverse window.
int InverseOnRoute(const CRoute& route, double x, double y, double* chainage, double* offset) {
    COORDINATE point{};
    point.X = x;
    point.Y = y;
    const int found = route.ComputeChainageOffset(chainage, offset, point, route.GetStartChainage(),
                                                  route.GetEndChainage());
    // A result counts only when both numbers are finite, so callers can compare and sort them
    // without further checks.
    return found >= 0 && std::isfinite(*chainage) && std::isfinite(*offset) ? 1 : 0;
}

// The stake of the interval nearest to a chainage (stations, so broken chains count).
double NearestStake(const CRoute& route, double chainage, double interval) {
    // Steps back from the chainage to one stake, then forward from that stake and forward from the
    // chainage itself. If these give 40, 60 and 60 for a chainage of 47, 40 wins by 7 against 13.
    const double before = route.GetNextStakeChainage(false, true, -interval, chainage);
    const double candidates[] = {before, route.GetNextStakeChainage(false, true, interval, before),
                                 route.GetNextStakeChainage(false, true, interval, chainage)};
    // The comparison below is strict, so at equal distances the earlier candidate, the stake
    // before the chainage, is kept.
    double best = candidates[0];
    for (double c : candidates)
        if (std::fabs(c - chainage) < std::fabs(best - chainage)) best = c;
    return best;
}

// Sorts rows into sections while the text is read. Header and Row must be called in the order of
// the lines, because a row without a chainage of its own takes the one last set. Finish comes
// last: it reorders the sections, after which currentSection_ no longer names the section it did.
class Grouper {
public:
    Grouper(PointImport* import, const PointImportSettings& settings, const CRoute* route)
        : import_(*import), settings_(settings), route_(route) {}

    // A "~<station>" line.
    void Header(std::string_view station) {
        const double chainage = ParseStation(route_, station);
        // An unreadable station is ignored, and the rows after it go on under the chainage set
        // before.
        if (!std::isfinite(chainage)) return;
        // A header that repeats the current chainage leaves the current section alone. For a new
        // one Find is asked first, so a station that returns further down the text continues its
        // earlier section instead of opening a second one.
        if (std::fabs(chainage - current_) > kSectionMergeDistance && Groups(settings_)) {
            const int found = Find(chainage);
            currentSection_ = found >= 0 ? found : Add(chainage, {});
        }
        // Set even when no section was looked up, since ByAttribute rows with an empty chainage
        // field fall back on it.
        current_ = chainage;
    }

    // Fills a point from the row according to the format, then lets the chainage method choose its
    // section. Within the switch, return means that the point has been placed, while break leads
    // to the list of unassigned rows at the end.
    void Row(int rowIndex) {
        const std::vector<std::string>& row = import_.rows[rowIndex];
        SectionPoint point;
        point.row = rowIndex;
        point.name = CutGbk(Field(row, kName), kSectionNameBytes);
        const bool offsetFormat = IsOffsetFormat(settings_.format);
        if (!offsetFormat) {
            point.text = CutGbk(Field(row, kAttribute), kSectionNameBytes);
            point.x = Number(row, kX);
            point.y = Number(row, kY);
            point.z = Number(row, kZ);
        } else {
            // In the height-difference format this field holds the centre elevation, so it is not
            // taken as a remark.
            if (settings_.format == PointFileFormat::OffsetElevation)
                point.text = CutGbk(Field(row, kRemark), kSectionNameBytes);
            point.offset = Number(row, kOffset);
            point.z = Number(row, kHeight);
            // The height field is a difference from the centre line there: -1.25 with a centre
            // elevation of 100.5 gives the elevation 99.25.
            if (settings_.format == PointFileFormat::OffsetHeightDifference) point.z += Number(row, kRemark);
        }
        if (!std::isfinite(point.z)) point.z = 0;

        switch (settings_.method) {
        case ChainageMethod::ByAttribute: {
            const std::string& text = Field(row, offsetFormat ? kChainage : kAttribute);
            // Both an empty field and a station that is not finite fall back on the current
            // chainage, so a row is never left unassigned by this method.
            double chainage = text.empty() ? current_ : ParseStation(route_, text);
            if (!std::isfinite(chainage)) chainage = current_;
            point.chainage = chainage;
            if (route_ != nullptr) {
                if (offsetFormat) {
                    COORDINATE at{};
                    // Offset rows carry no coordinates, so the route supplies them from chainage
                    // and offset. When it cannot, x and y keep their initial values and the point
                    // is still placed.
                    if (route_->ComputeCoordinate(&at, point.offset, 90, chainage, kLengthTolerance) >= 0) {
                        point.x = at.X;
                        point.y = at.Y;
                    }
                } else {
                    double c = 0, offset = 0;
                    if (InverseOnRoute(*route_, point.x, point.y, &c, &offset)) {
                        point.chainage = c;
                        point.offset = offset;
                    }
                }
            }
            // The section follows the stated chainage, even when the route gave the point another
            // one. A point stated at 100 but projected at 100.4 joins section 100 and is later
            // written with a chainage difference of 0.400.
            Place(chainage, point, row);
            return;
        }
        case ChainageMethod::InverseStakes: {
            double c = 0, offset = 0;
            // Offset formats have no coordinates to project, and a point the route cannot locate
            // has no stake; both end up unassigned.
            if (route_ == nullptr || offsetFormat || !InverseOnRoute(*route_, point.x, point.y, &c, &offset))
                break;
            // An interval of zero, below zero or NaN is replaced by 20.
            const double interval = settings_.interval > 0 ? settings_.interval : 20.0;
            const double stake = NearestStake(*route_, c, interval);
            // Written as a negated comparison so that a NaN tolerance rejects the point as well.
            // The sign of the tolerance does not matter.
            if (!(std::fabs(c - stake) <= std::fabs(settings_.tolerance))) break;
            point.chainage = c;
            point.offset = offset;
            // The section sits at the stake while the point keeps its own chainage. With interval
            // 20 and tolerance 0.5, a point at 120.3 joins section 120, and one at 121 stays
            // unassigned.
            Place(stake, point, row);
            return;
        }
        case ChainageMethod::InverseAuto: {
            double c = 0, offset = 0;
            if (route_ == nullptr || offsetFormat || !InverseOnRoute(*route_, point.x, point.y, &c, &offset))
                break;
            point.chainage = c;
            point.offset = offset;
            // The current section when the point lies within the tolerance of it, else one already
            // at the point's chainage.
            int joined = currentSection_;
            if (joined < 0 || !(std::fabs(c - import_.sections[joined].chainage) <= std::fabs(settings_.tolerance)))
                joined = Find(c);
            if (joined >= 0) {
                // Makes this the section the next row is compared with first, which keeps
                // consecutive points of one measured section together.
                currentSection_ = joined;
                PointSection& section = import_.sections[currentSection_];
                section.points.push_back(point);
                // The running mean of the points' chainages, with the name that shows it.
                ++section.meanCount;
                // Points at 100.0, 100.2 and 100.4 move a section opened by the first one to 100.1
                // and then to 100.2. The tolerance test for the next row is made against this
                // moved value, not against the first point.
                section.chainage += (c - section.chainage) / section.meanCount;
                section.name = SectionName(section.chainage);
            } else {
                // This branch is closed to the offset formats, so Add puts no centre entry in
                // front of the point and the count starts at 1 with the point itself.
                currentSection_ = Add(c, row);
                import_.sections[currentSection_].points.push_back(point);
                import_.sections[currentSection_].meanCount = 1;
            }
            // Follows the mean, so a header is compared with where the section lies now.
            current_ = import_.sections[currentSection_].chainage;
            return;
        }
        case ChainageMethod::None:
            break;
        }
        // Reached by the breaks above. The row itself stays in the list; just its index is noted
        // here.
        import_.unassignedRows.push_back(rowIndex);
    }

    void Finish() {
        // The sort is stable, so sections at equal chainages keep the order in which they were
        // opened.
        std::stable_sort(import_.sections.begin(), import_.sections.end(),
                         [](const PointSection& a, const PointSection& b) { return IsLessNanLast(a.chainage, b.chainage); });
    }

private:
    // Returns the first section closer than the merge distance, not the closest one. The search is
    // linear and works on sections that are still unsorted.
    int Find(double chainage) const {
        for (int i = 0; i < static_cast<int>(import_.sections.size()); ++i)
            if (std::fabs(import_.sections[i].chainage - chainage) < kSectionMergeDistance) return i;
        return -1;
    }

    // A new section; with "偏距+高差" it starts with the centre-line entry of the row.
    int Add(double chainage, const std::vector<std::string>& row) {
        // The centre entry made below keeps a negative row number, which is how Place,
        // DeletePointRows and HasSectionPoints tell it from a measured point.
        PointSection section;
        section.chainage = chainage;
        section.name = SectionName(chainage);
        if (settings_.format == PointFileFormat::OffsetHeightDifference) {
            SectionPoint centre;
            centre.chainage = chainage;
            centre.z = Number(row, kRemark);
            if (route_ != nullptr) {
                COORDINATE at{};
                // Offset 0 is the centre line itself. Without a route, or when the route cannot
                // compute the point, the entry keeps its initial coordinates.
                if (route_->ComputeCoordinate(&at, 0, 90, chainage, kLengthTolerance) >= 0) {
                    centre.x = at.X;
                    centre.y = at.Y;
                }
            }
            section.points.push_back(centre);
        }
        import_.sections.push_back(std::move(section));
        return static_cast<int>(import_.sections.size()) - 1;
    }

    // Puts the point in the section at this chainage, opening one if needed. The row is handed on
    // because a new section takes its centre elevation from it. current_ is left alone, so a row
    // that states its own chainage does not change the fallback for later rows.
    void Place(double chainage, const SectionPoint& point, const std::vector<std::string>& row) {
        int index = Find(chainage);
        if (index < 0) index = Add(chainage, row);
        PointSection& section = import_.sections[index];
        // A section a header made holds only its centre entry, without an elevation: the first row
        // gives it.
        if (settings_.format == PointFileFormat::OffsetHeightDifference && section.points.size() == 1 &&
            section.points[0].row < 0)
            section.points[0].z = Number(row, kRemark);
        section.points.push_back(point);
        currentSection_ = index;
    }

    // The import and the settings are held by reference, and the route by pointer, so all three
    // must outlive the grouper.
    PointImport& import_;
    const PointImportSettings& settings_;
    const CRoute* route_;
    // The last chainage set by a header or, with InverseAuto, by the section last joined.
    double current_ = 0;
    // An index rather than a pointer, because adding a section can move the others in memory; -1
    // until a section has been chosen.
    int currentSection_ = -1;
};

} // namespace

// The names stand in the order of the field positions kName to kRemark; changing one order without
// the other would put values under the wrong heading.
std::vector<std::string> PointFieldNames(PointFileFormat format) {
    switch (format) {
    case PointFileFormat::Cass:
    case PointFileFormat::Xyz: return {"点名", "坐标X", "坐标Y", "坐标Z", "属性"};
    case PointFileFormat::OffsetElevation: return {"点名", "桩号", "偏距", "点高程", "备注"};
    case PointFileFormat::OffsetHeightDifference: return {"点名", "桩号", "偏距", "与中桩高差", "中桩高程"};
    case PointFileFormat::Custom: break;
    }
    return {};
}

// Entry f is the one-based text column that feeds field f. With the Cass order the line
// "P1,road,500,300,12" gives X 300, Y 500, Z 12 and the attribute "road". The Custom format has no
// defaults and starts without columns.
std::vector<int> DefaultPointColumns(PointFileFormat format) {
    switch (format) {
    case PointFileFormat::Cass: return {1, 4, 3, 5, 2};
    case PointFileFormat::Xyz:
    case PointFileFormat::OffsetElevation:
    case PointFileFormat::OffsetHeightDifference: return {1, 2, 3, 4, 5};
    case PointFileFormat::Custom: break;
    }
    return {};
}

// An offset format states its chainage in the row, so it forces ByAttribute. The other formats
// leave the method as it was; IsChainageMethodAvailable tells whether it still fits.
void SelectPointFormat(PointImportSettings* settings, PointFileFormat format) {
    if (settings == nullptr) return;
    settings->format = format;
    settings->columns = DefaultPointColumns(format);
    if (IsOffsetFormat(format)) {
        settings->method = ChainageMethod::ByAttribute;
        settings->output = PointOutputForm::ChainageOffset;
    } else {
        settings->output = PointOutputForm::Coordinates;
    }
}

// The two inverse methods project coordinates onto a route, so they need both a coordinate format
// and a route.
bool IsChainageMethodAvailable(ChainageMethod method, PointFileFormat format, const CRoute* route) {
    if (format == PointFileFormat::Custom) return method == ChainageMethod::None;
    if (IsOffsetFormat(format)) return method == ChainageMethod::ByAttribute;
    if (method == ChainageMethod::InverseStakes || method == ChainageMethod::InverseAuto) return route != nullptr;
    return true;
}

// Neighbouring separators give empty fields, so columns keep their numbers: "a,,b" has three
// fields and an empty line has one. Quotes have no special meaning.
std::vector<std::string> SplitPointLine(std::string_view line, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find(separator, start);
        if (end == std::string_view::npos) {
            fields.emplace_back(line.substr(start));
            return fields;
        }
        fields.emplace_back(line.substr(start, end - start));
        start = end + 1;
    }
}

PointImport ReadPointText(std::string_view gbk, const PointImportSettings& settings, const CRoute* route) {
    PointImport import;
    Grouper grouper(&import, settings, route);
    const bool groups = Groups(settings);
    const std::size_t fieldCount = std::min<std::size_t>(settings.columns.size(), kMaxPointFields);

    std::size_t position = 0;
    // Blank lines and headers count as lines too, so startLine refers to the text as an editor
    // shows it. The test for position 0 lets an empty text make one pass, whose line is then
    // skipped as empty; each pass moves the position on by at least one, which ends the loop.
    for (long long lineNumber = 1; position < gbk.size() || position == 0; ++lineNumber) {
        std::size_t end = gbk.find_first_of("\r\n", position);
        if (end == std::string_view::npos) end = gbk.size();
        const std::string_view raw = gbk.substr(position, end - position);
        // CR LF, LF and CR each end a line.
        position = end + (end < gbk.size() && gbk[end] == '\r' && end + 1 < gbk.size() && gbk[end + 1] == '\n' ? 2 : 1);
        // Skipped lines are not looked at, so a header before startLine sets no station.
        if (lineNumber < settings.startLine) continue;
        const std::string_view line = TrimBlanksC(raw);
        if (line.empty()) continue;
        if (line.front() == '~') {
            grouper.Header(TrimBlanksC(line.substr(1)));
            continue;
        }
        // With tabs as separators the raw line is split, since trimming a leading tab would move
        // the later columns by one: "\t12\t34" must keep 12 in column 2.
        const std::vector<std::string> fields =
            SplitPointLine(settings.separator == '\t' ? TrimBlanksKeeping(raw, '\t') : line, settings.separator);
        // Each row gets the same number of fields; one whose column is zero, out of range or
        // absent from the line stays empty.
        std::vector<std::string> row(fieldCount);
        for (std::size_t f = 0; f < fieldCount; ++f) {
            const int column = settings.columns[f];
            if (column >= 1 && column <= kMaxPointColumn && column <= static_cast<int>(fields.size()))
                row[f] = std::string(TrimBlanksC(fields[column - 1]));
        }
        import.rows.push_back(std::move(row));
        // The row is stored before this call because the grouper reads it back from the import by
        // its index.
        if (groups) grouper.Row(static_cast<int>(import.rows.size()) - 1);
    }
    grouper.Finish();
    return import;
}

// nullopt means that the file could not be read. A readable file without points gives an empty
// import instead, so callers can tell the two apart.
std::optional<PointImport> ReadPointFile(const std::string& path, const PointImportSettings& settings,
                                         const CRoute* route) {
    const std::optional<std::string> text = ReadTextFileAsAnsi(path);
    if (!text) return std::nullopt;
    return ReadPointText(*text, settings, route);
}

// Each field is followed by a tab, the last one included, before the line end.
std::string PointRowsText(const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    for (const auto& row : rows) {
        for (const auto& field : row) {
            text += field;
            text += '\t';
        }
        text += "\r\n";
    }
    return text;
}

// A measured point shows its list row as it was read. A centre entry has no row, so five fields
// are made up in the order of the offset formats: chainage 120 and elevation 35.5 give " 120.000",
// "0", "0.0" and " 35.5000" after the name. An index outside the lists gives no fields.
std::vector<std::string> SectionPointFields(const PointImport& import, int section, int point) {
    if (section < 0 || section >= static_cast<int>(import.sections.size())) return {};
    const std::vector<SectionPoint>& points = import.sections[section].points;
    if (point < 0 || point >= static_cast<int>(points.size())) return {};
    const SectionPoint& p = points[point];
    if (p.row >= 0 && p.row < static_cast<int>(import.rows.size())) return import.rows[p.row];
    return {p.name, FormatC("%8.3f", p.chainage), "0", "0.0", FormatC("%8.4f", p.z)};
}

// ---- Editing ----

bool RenamePointSection(PointImport* import, int section, std::string_view gbkName) {
    // Just the name changes here. If it reads as a station, SectionChainage applies it when a
    // section file is saved.
    if (import == nullptr || section < 0 || section >= static_cast<int>(import->sections.size())) return false;
    import->sections[section].name = CutGbk(gbkName, kSectionNameBytes);
    return true;
}

// The section's rows stay in the list and are not added to the unassigned ones, so
// RowsOutsideSections does not count them.
bool DeletePointSection(PointImport* import, int section) {
    if (import == nullptr || section < 0 || section >= static_cast<int>(import->sections.size())) return false;
    import->sections.erase(import->sections.begin() + section);
    return true;
}

// Works from the highest index down so that an erased point does not shift those still to be
// erased. Duplicates are dropped first: otherwise {2, 2} would also remove the point that moved
// into place 2.
void DeleteSectionPoints(PointImport* import, int section, std::vector<int> points) {
    if (import == nullptr || section < 0 || section >= static_cast<int>(import->sections.size())) return;
    std::vector<SectionPoint>& list = import->sections[section].points;
    std::sort(points.begin(), points.end(), std::greater<>());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    for (int p : points)
        if (p >= 0 && p < static_cast<int>(list.size())) list.erase(list.begin() + p);
}

void DeletePointRows(PointImport* import, std::vector<int> rows) {
    if (import == nullptr) return;
    // One pass: the new index of every row, -1 for those deleted.
    const int count = static_cast<int>(import->rows.size());
    // Zero marks a row to keep until the loop below writes its new index. Deleting rows 1 and 3 of
    // five gives 0, -1, 1, -1, 2.
    std::vector<int> moved(count, 0);
    for (int r : rows)
        if (r >= 0 && r < count) moved[r] = -1;
    int next = 0;
    for (int r = 0; r < count; ++r)
        if (moved[r] == 0) {
            // The new index is never above the old one, so no row still to be read is overwritten.
            // The test avoids moving a row onto itself.
            if (next != r) import->rows[next] = std::move(import->rows[r]);
            moved[r] = next++;
        }
    import->rows.resize(next);
    auto renumber = [&moved, count](int row) { return row >= 0 && row < count ? moved[row] : row; };
    // A section that loses its last measured point stays in the list; HasSectionPoints stops a
    // section save when no section has one left.
    for (PointSection& section : import->sections) {
        // The centre-line entry (row -1) stays with its section.
        std::erase_if(section.points, [&](const SectionPoint& p) { return p.row >= 0 && renumber(p.row) < 0; });
        // Runs after the erasing because both steps look up old row numbers. Once renumbered, a
        // point must not go through the table again.
        for (SectionPoint& p : section.points) p.row = renumber(p.row);
    }
    std::erase_if(import->unassignedRows, [&](int r) { return renumber(r) < 0; });
    for (int& r : import->unassignedRows) r = renumber(r);
}

// ---- Saving ----

const std::array<PointSaveChoice, kPointSaveKinds>& PointSaveChoices() {
    // ChoiceOf takes the entry at the number of the kind, so the entries must keep the order of
    // PointSaveKind. Each success text needs one "%s", which SaveImportedPoints replaces with the
    // path.
    static const std::array<PointSaveChoice, kPointSaveKinds> choices = {{
        {PointSaveKind::Points, "坐标文件(*.pt)", "坐标数据文件(%s)|%s||", "*.pt", "坐标文件生成成功. \n%s",
         "不能建立数据文件"},
        {PointSaveKind::CoordinateInverse, "坐标反算文件(*.ptd)", "坐标反算文件(%s)|%s||", "*.ptd",
         "坐标反算文件生成成功. \n%s", "不能建立数据文件"},
        {PointSaveKind::SlopeInverse, "边坡反算文件(*.pts)", "边坡反算文件(%s)|%s||", "*.pts",
         "坐标反算文件生成成功. \n%s", "不能建立数据文件"},
        {PointSaveKind::TunnelInverse, "隧道反算文件(*.ptt)", "隧道反算文件(%s)|%s||", "*.ptt",
         "坐标反算文件生成成功. \n%s", "不能建立数据文件"},
        {PointSaveKind::Sections, "横断面文件(*.sd)", "断面数据文件(%s)|%s||", "*.sd", "断面数据文件生成成功. \n%s",
         "不能建立断面数据文件"},
        {PointSaveKind::TunnelSections, "隧道超欠断面文件(*.td)", "隧道断面数据文件(%s)|%s||", "*.td",
         "断面数据文件生成成功. \n%s", "不能建立断面数据文件"},
    }};
    return choices;
}

// The inverse files work on the ungrouped list rows and project their coordinates, so they need a
// route, a coordinate format and no chainage method. Section files need a method, because without
// one there are no sections.
bool IsPointSaveEnabled(PointSaveKind kind, const PointImportSettings& settings, const CRoute* route) {
    const bool sections = settings.method != ChainageMethod::None;
    switch (kind) {
    case PointSaveKind::Points: return true;
    case PointSaveKind::CoordinateInverse:
    case PointSaveKind::SlopeInverse:
    case PointSaveKind::TunnelInverse: return !sections && route != nullptr && !IsOffsetFormat(settings.format);
    case PointSaveKind::Sections:
    case PointSaveKind::TunnelSections: return sections;
    }
    return false;
}

// Point files belong here too once a method is set, because WritePoints then goes through the
// sections and leaves out the unassigned rows.
bool PointSaveWritesSections(PointSaveKind kind, const PointImportSettings& settings) {
    return kind == PointSaveKind::Sections || kind == PointSaveKind::TunnelSections ||
           (kind == PointSaveKind::Points && settings.method != ChainageMethod::None);
}

int RowsOutsideSections(const PointImport& import) {
    return static_cast<int>(import.unassignedRows.size());
}

// Centre entries do not count: a section opened by a header alone has nothing measured in it.
bool HasSectionPoints(const PointImport& import) {
    return std::any_of(import.sections.begin(), import.sections.end(), [](const PointSection& section) {
        return std::any_of(section.points.begin(), section.points.end(),
                           [](const SectionPoint& p) { return p.row >= 0; });
    });
}

std::string RowsOutsideSectionsMessage(const PointImport& import) {
    return FormatC("有%d个点不在任何断面内", RowsOutsideSections(import));
}

// Rows that found no section explain the empty result best, so their number is named when there
// are any.
std::string NothingInSectionsMessage(const PointImport& import) {
    return (RowsOutsideSections(import) > 0 ? RowsOutsideSectionsMessage(import)
                                            : std::string("断面内没有点")) +
           ",没有写入文件.";
}

// A point file gets ".pt" unless its path already ends so in either case: "a.PT" stays and "a.txt"
// becomes "a.txt.pt". Setting bit 0x20 folds ASCII capitals to small letters. The other kinds keep
// the path as given.
std::string PointSaveTarget(PointSaveKind kind, const std::string& path) {
    if (kind != PointSaveKind::Points) return path;
    const bool hasExtension = path.size() >= 3 && (path[path.size() - 3] == '.') &&
                              (path[path.size() - 2] | 0x20) == 'p' && (path[path.size() - 1] | 0x20) == 't';
    return hasExtension ? path : path + ".pt";
}

namespace {

COORDINATE Record(std::string_view name, std::string_view text, double x, double y, double z) {
    // Zeroed first, so that nothing undefined from memory can reach the file through a field that
    // is not set.
    COORDINATE record{};
    CopyName(record.Name, sizeof record.Name, name);
    CopyName(record.Text, sizeof record.Text, text);
    record.X = x;
    record.Y = y;
    record.Z = z;
    return record;
}

// The measured point of a list row, as the point file and the inverse files take it.
COORDINATE RowPoint(const std::vector<std::string>& row) {
    return Record(Field(row, kName), Field(row, kAttribute), Number(row, kX), Number(row, kY), Number(row, kZ));
}

// Writes `records` as a record file of `kind`: 1, or 0 when it cannot be created or committed.
bool WriteRecords(const std::string& path, int kind, const std::vector<COORDINATE>& records) {
    CPointFile file;
    file.SetKind(kind);
    // The number of records is capped before the cast, so it cannot overflow an int.
    if (!file.ReserveRecords(static_cast<int>(std::min<std::size_t>(records.size(), CRecordArray::kMaxSlots))))
        return false;
    for (const COORDINATE& record : records)
        if (file.AddRecord(record, -1) < 0) return false;
    if (file.Save(path.c_str(), -1) < 0) {
        file.DiscardOutput();
        return false;
    }
    // The file counts as written only once closing it succeeds, so a failed commit is reported as
    // a failure.
    return file.CloseFile() == 1;
}

bool WritePoints(const PointImport& import, const PointImportSettings& settings, const std::string& path) {
    std::vector<COORDINATE> records;
    int kind = DFK_POINTS_XYZ;
    if (settings.method == ChainageMethod::None) {
        for (const auto& row : import.rows) records.push_back(RowPoint(row));
    } else {
        const bool chainageOffset = settings.output == PointOutputForm::ChainageOffset;
        // The kind must match what goes into X and Y below: chainage and offset with this kind,
        // coordinates with the other. Centre entries are written along with the measured points.
        if (chainageOffset) kind = DFK_POINTS_CHAINAGE_OFFSET;
        for (const PointSection& section : import.sections)
            for (const SectionPoint& p : section.points)
                records.push_back(chainageOffset ? Record(p.name, p.text, p.chainage, p.offset, p.z)
                                                 : Record(p.name, p.text, p.x, p.y, p.z));
    }
    return WriteRecords(path, kind, records);
}

// Zero stands for a design that is absent or cannot be computed, so callers cannot tell that case
// from a design elevation of 0.
double DesignElevation(const CRoute* route, double chainage, double offset) {
    double elevation = 0;
    if (route == nullptr || route->ComputeDesignElevation(chainage, offset, &elevation, 0) <= 0 ||
        !std::isfinite(elevation))
        return 0;
    return elevation;
}

std::string ChainageText(const CRoute* route, double chainage) {
    // Without a route a plain one does the formatting, so the text has the same form either way.
    // It is built once and shared by later calls.
    static const CRoute plain(nullptr);
    return (route != nullptr ? *route : plain).FormatChainage(chainage, 23, true);
}

// A section the user renamed to a station is written at that station. The names the import gives
// are the continuous chainage, which on a route with broken chains is no station text: those
// sections keep the chainage they were grouped at, and so does a name that is no station.
double SectionChainage(const PointSection& section, const CRoute* route) {
    // An untouched name keeps the full value: 1234.56784 is not rounded to the 1234.568 its name
    // shows. Renaming the section to "1240" gives 1240, while a name such as "Bridge" changes
    // nothing.
    if (section.name == SectionName(section.chainage)) return section.chainage;
    const std::optional<double> typed =
        route != nullptr ? route->ReadStation(section.name) : ParseWholeNumberC(section.name);
    return typed && std::isfinite(*typed) ? *typed : section.chainage;
}

bool WriteSections(const PointImport& import, const PointImportSettings& settings, const CRoute* route,
                   const std::string& path) {
    CSectionFile file;
    file.SetKind(settings.output == PointOutputForm::ChainageOffset ? DFK_POINTS_CHAINAGE_OFFSET : DFK_POINTS_XYZ);
    for (const PointSection& section : import.sections) {
        const double chainage = SectionChainage(section, route);
        MEASURED_SECTION out;
        out.chainage = chainage;
        // The header names the route the sections were taken along.
        CopyName(out.name, sizeof out.name,
                 CutGbk(route != nullptr && route->name[0] != '\0' ? std::string_view(route->name) : section.name,
                        kSectionNameBytes));
        CopyName(out.chainageText, sizeof out.chainageText, ChainageText(route, chainage));
        // kNoValue marks the elevation as not yet found. The first point on the centre line,
        // within the length tolerance, then sets it and later ones leave it; without such a point
        // the mark is written.
        out.centerGroundElevation = kNoValue;
        for (const SectionPoint& p : section.points) {
            if (std::fabs(p.offset) < kLengthTolerance && out.centerGroundElevation == kNoValue)
                out.centerGroundElevation = p.z;
            MEASURED_POINT point;
            CopyName(point.name, sizeof point.name, p.name);
            // Taken from the chainage being written, so renaming a section also changes the
            // differences: a point at 120.3 has 0.3 in section 120 and -0.7 after a rename to 121.
            point.chainageDifference = p.chainage - chainage;
            point.X = p.x;
            point.Y = p.y;
            point.Z = p.z;
            point.offset = p.offset;
            // The design is evaluated at the section's chainage, not at the point's own, so the
            // points of a section are compared with one design profile.
            point.designElevation = DesignElevation(route, chainage, p.offset);
            out.points.push_back(point);
        }
        // Orders the points across the section by rising offset. Points at equal offsets keep
        // their order, and NaN offsets go last so that the comparison stays a valid ordering.
        std::stable_sort(out.points.begin(), out.points.end(), [](const MEASURED_POINT& a, const MEASURED_POINT& b) {
            return IsLessNanLast(a.offset, b.offset);
        });
        if (file.AddSection(std::move(out)) < 0) return false;
    }
    return file.Write(path.c_str()) == 1;
}

// UTF-8; records take it as GBK.
const char* LayerLabel(int layer) {
    // Values other than 1 and 2 get the third label.
    return layer == 1 ? "初支" : layer == 2 ? "二衬" : "开挖";
}

// The design contour of the chosen layer, grown by the layer thickness.
bool BuildContour(const CRoute& route, const PointImportSettings& settings, double chainage, TUNNEL_CONTOUR* contour) {
    if (!route.BuildTunnelContour(chainage, contour, settings.tunnelLayer)) return false;
    CompleteContourItems(contour);
    // Applied last, so breaks computed from this contour are measured against the grown outline,
    // which is also the one whose items are written.
    OffsetTunnelContour(contour, settings.layerThickness);
    return true;
}

bool WriteTunnelSections(const PointImport& import, const PointImportSettings& settings, const CRoute* route,
                         const std::string& path) {
    CTunnelSectionFile file;
    for (const PointSection& section : import.sections) {
        const double chainage = SectionChainage(section, route);
        TUNNEL_MEASURED_SECTION out;
        out.chainage = chainage;
        CopyName(out.name, sizeof out.name, section.name);
        CopyName(out.chainageText, sizeof out.chainageText, ChainageText(route, chainage));
        out.layer = static_cast<std::uint8_t>(settings.tunnelLayer);
        out.layerThickness = settings.layerThickness;
        TUNNEL_CONTOUR contour;
        const bool hasContour = route != nullptr && BuildContour(*route, settings, chainage, &contour);
        // Without a contour the templates, heights and items keep their initial values, and the
        // points still go out with kNoValue as their breaks.
        if (hasContour) {
            CopyName(out.startTemplate, sizeof out.startTemplate, contour.name1);
            CopyName(out.endTemplate, sizeof out.endTemplate, contour.name2);
            out.crownHeight = contour.archHeight;
            out.designLineOffset = contour.Distance;
            out.archHeight = contour.archHeight;
            out.items = contour.items;
        }
        const double centre = DesignElevation(route, chainage, 0);
        for (const SectionPoint& p : section.points) {
            TUNNEL_MEASURED_POINT point;
            CopyName(point.name, sizeof point.name, p.name);
            point.chainageDifference = p.chainage - chainage;
            point.X = p.x;
            point.Y = p.y;
            point.Z = p.z;
            point.offset = p.offset;
            // The centre elevation is 0 when the route has no design, so the section height is
            // then the plain elevation.
            point.sectionHeight = p.z - centre;
            // Measured from the design line, which the contour block above must have set already:
            // offset 3.5 with a design line at 0.5 gives 3.0.
            point.sectionOffset = p.offset - out.designLineOffset;
            point.verticalBreak = point.horizontalBreak = point.radialBreak = kNoValue;
            if (hasContour) {
                COORDINATE breaks{};
                route->ComputeTunnelPointBreak(&breaks, &contour, p.offset, p.z, chainage);
                point.verticalBreak = breaks.X;
                point.horizontalBreak = breaks.Y;
                point.radialBreak = breaks.Z;
            }
            out.points.push_back(point);
        }
        if (file.AddSection(std::move(out)) < 0) return false;
    }
    // Write takes no path and stores to the file's own one, so Save is called first with the path.
    // What Save put out is then discarded, because the sections become records only in Write.
    if (file.Save(path.c_str(), -1) < 0) {
        file.DiscardOutput();
        return false;
    }
    file.DiscardOutput();
    return file.Write() == 1;
}

// The inverse files: per list row the measured point and the records computed along the route.
bool WriteInverse(PointSaveKind kind, const PointImport& import, const PointImportSettings& settings,
                  CRouteProject& project, const std::string& path) {
    const CRoute* route = project.GetCurrentRoute();
    if (route == nullptr) return false;
    std::vector<COORDINATE> records;
    for (const auto& row : import.rows) {
        COORDINATE point = RowPoint(row);
        // These stay as the marks for a point the route cannot locate. Such a row still gets its
        // full group of records, so a reader can count on a fixed step: two records a row for
        // coordinates, three for slopes and four for tunnels.
        double chainage = kNoValue, offset = kNoValue;
        const bool found = project.ComputeChainageOffset(&chainage, &offset, point, route->GetStartChainage(),
                                                         route->GetEndChainage()) >= 0;
        const std::string station = found ? project.FormatChainage(chainage) : std::string();
        const double centre = found ? DesignElevation(route, chainage, 0) : kNoValue;
        // In tunnel files the layer label takes the place of the attribute in the measured point's
        // text.
        if (kind == PointSaveKind::TunnelInverse) CopyName(point.Text, sizeof point.Text, Utf8ToGbk(LayerLabel(settings.tunnelLayer)));
        records.push_back(point);
        switch (kind) {
        case PointSaveKind::CoordinateInverse:
            records.push_back(Record(station, "", found ? offset : kNoValue, centre,
                                     found ? DesignElevation(route, chainage, offset) : kNoValue));
            break;
        case PointSaveKind::SlopeInverse: {
            SLOPE_STAKE_RESULT stake{};
            SideSlopeTemplate slope;
            // Only the elevation is passed here, so the project must still hold the position from
            // ComputeChainageOffset above; that call has to come first for each row. The same goes
            // for GetSideSlopeAtPoint and the tunnel break below.
            const bool located = found && project.ComputeSlopeStake(&stake, point.Z) == 1;
            if (located) project.GetSideSlopeAtPoint(point.Z, &slope);
            // The name field may fill its whole width without a terminator, so its length is
            // bounded.
            const std::string templateName(slope.slope.Name, strnlen(slope.slope.Name, sizeof slope.slope.Name));
            const double face = located ? stake.templateHeight : kNoValue;
            records.push_back(Record(station, "", found ? offset : kNoValue, centre, face));
            records.push_back(Record(templateName, located ? FormatC("%d", stake.code) : std::string(),
                                     located ? stake.distance : kNoValue,
                                     located ? std::fabs(offset) + stake.distance : kNoValue, face));
            break;
        }
        case PointSaveKind::TunnelInverse: {
            TUNNEL_CONTOUR contour;
            const bool hasContour = found && BuildContour(*route, settings, chainage, &contour);
            COORDINATE breaks{};
            breaks.X = breaks.Y = breaks.Z = kNoValue;
            COORDINATE centreLine{};
            centreLine.X = centreLine.Y = kNoValue;
            if (hasContour) {
                // Runs only with a contour; otherwise the breaks and the centre-line coordinates
                // keep the kNoValue set above.
                project.ComputeTunnelPointBreak(point.Z, &breaks, &contour);
                route->ComputeCoordinate(&centreLine, contour.Distance, 90, chainage, kLengthTolerance);
            }
            records.push_back(Record(station, "", found ? offset : kNoValue, centre, settings.layerThickness));
            records.push_back(Record(hasContour ? contour.name1 : "", hasContour ? contour.name2 : "",
                                     centreLine.X, centreLine.Y, 0));
            // The design-line offset and the arch height travel as text with three decimals, such
            // as "0.500", because X, Y and Z of this record are taken by the breaks.
            records.push_back(Record(FormatC("%.3f", hasContour ? double{contour.Distance} : 0.0),
                                     FormatC("%.3f", hasContour ? double{contour.archHeight} : 0.0), breaks.X,
                                     breaks.Y, breaks.Z));
            break;
        }
        default: break;
        }
    }
    const int kindByte = kind == PointSaveKind::CoordinateInverse ? DFK_COORDINATE_INVERSE
                         : kind == PointSaveKind::SlopeInverse    ? DFK_SLOPE_INVERSE
                                                                  : DFK_TUNNEL_INVERSE;
    return WriteRecords(path, kindByte, records);
}

const PointSaveChoice& ChoiceOf(PointSaveKind kind) {
    return PointSaveChoices()[static_cast<int>(kind)];
}

} // namespace

PointSaveResult SaveImportedPoints(PointSaveKind kind, const PointImport& import, const PointImportSettings& settings,
                                   CRouteProject* project, const std::string& path) {
    PointSaveResult result;
    result.path = PointSaveTarget(kind, path);
    // Checked before a file is opened, so a save without section points leaves an existing file as
    // it was.
    if (PointSaveWritesSections(kind, settings) && !HasSectionPoints(import)) {
        result.message = NothingInSectionsMessage(import);
        return result;
    }
    const CRoute* route = project != nullptr ? project->GetCurrentRoute() : nullptr;
    bool written = false;
    // An empty path or a kind that is not available skips the writers and ends with the same
    // failure text as a write that fails.
    if (!result.path.empty() && IsPointSaveEnabled(kind, settings, route)) {
        switch (kind) {
        case PointSaveKind::Points: written = WritePoints(import, settings, result.path); break;
        case PointSaveKind::Sections: written = WriteSections(import, settings, route, result.path); break;
        case PointSaveKind::TunnelSections: written = WriteTunnelSections(import, settings, route, result.path); break;
        // The project can be dereferenced here: the inverse kinds are enabled only with a route,
        // and a route is found only through a project.
        default: written = WriteInverse(kind, import, settings, *project, result.path); break;
        }
    }
    const PointSaveChoice& choice = ChoiceOf(kind);
    result.written = written;
    if (written) {
        std::string message = choice.success;
        // The path is put in by replacement, not as a format argument, so a percent sign in it has
        // no effect.
        message.replace(message.find("%s"), 2, result.path);
        result.message = std::move(message);
    } else {
        result.message = choice.failure;
    }
    return result;
}

} // namespace ondrava
