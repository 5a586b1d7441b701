#pragma once
// Text point files (text, CSV, CASS ".dat") turned into the program's record files: the reader that
// splits lines into fields, the grouper that gives points cross sections along a route, and the
// writers of the six record files the import can save. Plain functions and structs, so that the
// import dialog only shows and edits what they hold.
//
// Texts of the file (fields, names, section names) are GBK, as ReadTextFileAsAnsi gives them; field
// names and messages are UTF-8. Chainages are continuous chainages of the route.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CRoute;
class CRouteProject;

namespace ondrava {

// The input formats; Custom is the plain column import whose field names the opener gives.
enum class PointFileFormat { Cass, Xyz, OffsetElevation, OffsetHeightDifference, Custom };
// How points get their section: none; the chainage field ("桩号", or "属性" for coordinates); the
// nearest stake of the interval from the inverse computation; sections made where points gather.
enum class ChainageMethod { None, ByAttribute, InverseStakes, InverseAuto };
// What the point file holds per point with a chainage method: X, Y, Z (header kind 20) or chainage,
// offset and elevation (21).
enum class PointOutputForm { Coordinates, ChainageOffset };

inline constexpr int kMaxPointColumn = 20;  // file columns that can be assigned
inline constexpr int kMaxPointFields = 20;  // fields the column grid holds
inline constexpr int kSectionNameBytes = 12;
// Chainages closer than this are one section.
inline constexpr double kSectionMergeDistance = 0.001;

// Field names (UTF-8) and default file columns of a format; none for Custom (the opener names them,
// numbered 1, 2, ...).
std::vector<std::string> PointFieldNames(PointFileFormat format);
std::vector<int> DefaultPointColumns(PointFileFormat format);

struct PointImportSettings {
    int mode = 0; // 0 conversion with sections and files; 1 and 2 rows for the opener only
    PointFileFormat format = PointFileFormat::Cass;
    PointOutputForm output = PointOutputForm::Coordinates;
    ChainageMethod method = ChainageMethod::None;
    char separator = ',';
    int startLine = 1;        // lines before it are skipped (0 and 1: none)
    double interval = 20;     // stake interval of InverseStakes; 0 or less means 20
    double tolerance = 1.0;   // chainage tolerance, taken as its magnitude
    std::vector<int> columns; // the file column (from 1) of each field; others give empty fields
    int tunnelLayer = 0;      // 0 excavation, 1 primary support, 2 secondary lining
    double layerThickness = 0;
};

// A point of a section. row: the list row it came from (-1 for the centre-line entry).
struct SectionPoint {
    int row = -1;
    std::string name; // GBK
    std::string text;
    double x = 0, y = 0; // plane coordinates (0 when neither the file nor the route gives them)
    double z = 0;        // point elevation
    double chainage = 0; // the point's own chainage
    double offset = 0;   // left negative
};

struct PointSection {
    double chainage = 0;
    std::string name; // GBK, at most 12 bytes; "%4.3f" of the chainage when made
    std::vector<SectionPoint> points;
    int meanCount = 0; // points the running mean of InverseAuto holds
};

struct PointImport {
    std::vector<std::vector<std::string>> rows; // per row, one trimmed GBK text per field
    std::vector<PointSection> sections;         // ascending chainage
    std::vector<int> unassignedRows;            // rows a chainage method gave no section
};

// Takes a format as choosing it does: its default columns; the offset formats take their chainage
// from the chainage field and give chainage, offset and elevation, the coordinate formats give
// coordinates (their chainage method stays).
void SelectPointFormat(PointImportSettings* settings, PointFileFormat format);
// Whether a chainage method can be chosen: none with the offset formats but the chainage field; the
// inverse methods only for coordinate formats with a route.
bool IsChainageMethodAvailable(ChainageMethod method, PointFileFormat format, const CRoute* route);

// The fields of one line: each separator ends a field ("a  b" with a blank separator is "a", "",
// "b"); numbered from 1 by the caller.
std::vector<std::string> SplitPointLine(std::string_view line, char separator);

// Reads GBK text as the import does. The route (may be null) reads section headers "~<station>"
// and chainage fields and serves the inverse methods; without it chainages are plain numbers and
// the inverse methods give no section.
PointImport ReadPointText(std::string_view gbk, const PointImportSettings& settings, const CRoute* route);
// The same on a file (UTF-8 or GBK); none when it cannot be read.
std::optional<PointImport> ReadPointFile(const std::string& path, const PointImportSettings& settings,
                                         const CRoute* route);

// Rows for the opener's paste: the fields of each row in order, a TAB after each field, CR LF
// after each row.
std::string PointRowsText(const std::vector<std::vector<std::string>>& rows);

// The texts the point list shows for point `point` of a section, one per field: its row, or for the
// centre-line entry of "偏距+高差" the chainage ("%8.3f"), "0", "0.0" and the centre elevation
// ("%8.4f"). Empty for a bad index.
std::vector<std::string> SectionPointFields(const PointImport& import, int section, int point);

// ---- Editing ----

// Renames a section (cut to 12 bytes on a whole character). false for a bad index.
bool RenamePointSection(PointImport* import, int section, std::string_view gbkName);
bool DeletePointSection(PointImport* import, int section);
// Deletes points of a section by their index in it.
void DeleteSectionPoints(PointImport* import, int section, std::vector<int> points);
// Deletes list rows by index; sections lose their points and later rows move up.
void DeletePointRows(PointImport* import, std::vector<int> rows);

// ---- Saving ----

enum class PointSaveKind { Points, CoordinateInverse, SlopeInverse, TunnelInverse, Sections, TunnelSections };
inline constexpr int kPointSaveKinds = 6;

struct PointSaveChoice {
    PointSaveKind kind;
    const char* label;   // the menu item
    const char* filter;  // of the save dialog: "%s" twice for the pattern
    const char* pattern; // "*.pt"
    const char* success; // "%s" for the path
    const char* failure;
};
// In the order of the menu.
const std::array<PointSaveChoice, kPointSaveKinds>& PointSaveChoices();

// Whether a choice is offered: the inverse files only without a chainage method, for a coordinate
// format and with a route (they compute along it); the section files only with a chainage method
// (without a route they hold no design values and no tunnel contour).
bool IsPointSaveEnabled(PointSaveKind kind, const PointImportSettings& settings, const CRoute* route);

// Whether a choice writes the points of the sections (a point file or a section file, with a
// chainage method), so that rows given no section are left out of it.
bool PointSaveWritesSections(PointSaveKind kind, const PointImportSettings& settings);
// How many rows a chainage method gave no section: they are in no file of the sections.
int RowsOutsideSections(const PointImport& import);
// Whether any row lies in a section (the centre-line entries of "偏距+高差" are no rows).
bool HasSectionPoints(const PointImport& import);
// "有%d个点不在任何断面内" with the count of RowsOutsideSections.
std::string RowsOutsideSectionsMessage(const PointImport& import);
// What a save of the sections says when no row lies in any section: that count, or that the
// sections hold no point, and that nothing was written.
std::string NothingInSectionsMessage(const PointImport& import);

// The file a choice writes for the path chosen: ".pt" is added to a point file's name unless it ends
// in ".pt" in any case.
std::string PointSaveTarget(PointSaveKind kind, const std::string& path);

struct PointSaveResult {
    bool written = false;
    std::string path;    // the file written (UTF-8)
    std::string message; // UTF-8, to show
};
// What each file holds (values the route cannot give are 1e9):
//   point file  one record per row (name, attribute, X, Y, Z; kind 20) or, with a chainage method,
//               per section point (X, Y, Z, kind 20; or chainage, offset, elevation, kind 21)
//   ".ptd"      pairs: the point; station text, offset, centre design elevation, design elevation
//               at the point
//   ".pts"      threes: the point; station text, offset, centre design elevation, slope-face
//               elevation at the point; template name, position code, distance out to the level,
//               its distance from the centre line, slope-face elevation
//   ".ptt"      fours: the point with the layer's label as text; station text, offset, centre design
//               elevation, layer thickness; start and end template, plane X and Y of the tunnel's
//               design line; design-line offset and arch height as texts ("%.3f"), vertical,
//               horizontal and radial break against the layer's contour grown by the thickness
//   ".sd"       CSectionFile of kind 20 or 21 (as the point file); section headers name the route
//   ".td"       CTunnelSectionFile; sections keep their names and carry the layer's contour
// Writes one of the six files. The project's current route (may be missing) places the values; the
// inverse files set the project's current point as they go. The old file stays as it was unless the
// whole new one could be committed. A file of the sections with no row in any section is not
// written (an empty file would pass for the survey): the message then says how many rows fell in
// no section and that nothing was written.
PointSaveResult SaveImportedPoints(PointSaveKind kind, const PointImport& import, const PointImportSettings& settings,
                                   CRouteProject* project, const std::string& path);

} // namespace ondrava
