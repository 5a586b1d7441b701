#pragma once
// The cell texts of the measured-section pages of the grid: the list of tunnel sections with their
// over- and under-break, the list of cross sections with their earthwork volumes by the average-end-area
// method, and the information and point rows of one tunnel section or cross section. The grid view
// only lays out the cells these functions return.
//
// Texts are GBK, as the section files hold them (the view converts at its boundary); name fields are
// read up to their first zero byte and never past their size. A number that shows as zero carries no
// minus sign; a measured result still at ±1e9 (nothing found for it) shows as 0.

#include "model/measured_section.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ondrava {

using SectionCells = std::vector<std::string>;

// ---- Earthwork volumes by the average-end-area method ----

struct SectionAreas {
    double chainage = 0;
    double cut = 0;
    double fill = 0;
};
// Between a section and the one before it: the spacing |chainage - previous chainage| and the cut and
// fill volumes (previous area + area) × spacing / 2.
struct VolumeStep {
    double spacing = 0;
    double cut = 0;
    double fill = 0;
};
// One step for each section from the second on, in the order given.
std::vector<VolumeStep> AverageEndAreaVolumes(std::span<const SectionAreas> sections);
// The sum of the steps' spacings and volumes.
VolumeStep SumVolumes(std::span<const VolumeStep> steps);

// ---- The list of cross sections ----

// The chainage text, cut and fill areas ("%8.3f"); with the step from the section before: its spacing
// ("%5.3f") and its cut and fill volumes ("%7.3f"), else three empty cells.
SectionCells CrossSectionCells(const MEASURED_SECTION& section, const VolumeStep* step);
// "合计" under the chainages, the total spacing ("%6.3f") and the total volumes ("%8.3f") under theirs.
SectionCells CrossSectionTotalCells(const VolumeStep& total);

// ---- The earthwork-volume table appended to the grid ----

// Header, section and total rows of six cells: name, cut area, fill area, spacing, cut volume, fill
// volume, all "%8.3f". A section row without a step (the first) or whose volumes do not count yet
// (no spacing so far) leaves those cells empty.
SectionCells EarthworkHeaderCells();
SectionCells EarthworkSectionCells(const EARTHWORK_SECTION& section, const VolumeStep* step, bool withVolumes);
SectionCells EarthworkTotalCells(const VolumeStep& total);

// ---- The list of tunnel sections ----

// The chainage text; design, measured and over-break areas, greatest and mean over-break and the
// under-break area as magnitudes; greatest and mean under-break as negative numbers; the structure
// layer's thickness ("%5.3f").
SectionCells TunnelSectionCells(const TUNNEL_MEASURED_SECTION& section);

// ---- One tunnel section ----

// The layer's name ("开挖", "初支", "二衬"; a layer outside them reads "开挖") and the thickness as
// "(-0.100)" or "(+0.250)", nothing when it is 0.
std::string TunnelLayerText(int layer, double thickness);
// The information row: the layer text, then label and value pairs of the chainage text, the start and
// end templates, the centre-line offset and the arch height ("%8.3f").
SectionCells TunnelSectionInfoCells(const TUNNEL_MEASURED_SECTION& section);
// A measured point: name, section height and offset, X, Y, Z, offset ("%8.3f"), chainage difference
// ("%5.3f"), then the radial deviation with its sign reversed (over-break positive), the horizontal
// and the vertical deviation ("%8.3f"), each empty when it was not found (magnitude 1e9 or more).
SectionCells TunnelPointCells(const TUNNEL_MEASURED_POINT& point);

// ---- One cross section ----

// The centre ground elevation as the information row shows it: 0 while it is unknown (1e9 or more).
double ShownCentreElevation(double centre);
// The information row: "路线名" and the route's name, "断面桩号" and the chainage text, "中桩地面高程"
// and the shown centre ground elevation ("%7.3f").
SectionCells CrossSectionInfoCells(std::string_view routeName, const MEASURED_SECTION& section);
// A measured point: name, offset, Z, X, Y, chainage difference, Z above the centre ground elevation,
// design elevation and design elevation minus Z (fill positive), all "%8.3f".
SectionCells CrossPointCells(const MEASURED_POINT& point, double centre);

} // namespace ondrava
