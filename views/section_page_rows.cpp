/*
 * Turns section records and end-area volumes into rows of cell text, holding no state between
 * calls. The volume path runs from AverageEndAreaVolumes, whose steps feed the section rows,
 * through SumVolumes to the total rows. Step i - 1 belongs to section i, so the first section has
 * no step and its row function takes a null pointer. Record text is copied as it stands, while
 * literals pass through Label so that one row never mixes encodings.
 */
#include "views/section_page_rows.h"

#include "model/records.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"

#include <cmath>
#include <cstring>

namespace ondrava {

namespace {

// A zero-terminated field, never read past its size.
template <std::size_t N> std::string Field(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// A label of the pages, in GBK as the cells around it.
std::string Label(const char* utf8) {
    return Utf8ToGbk(utf8);
}

// A measured result that nothing was found for still holds ±1e9: it shows as 0.
double Shown(double value) {
    return std::fabs(value) >= kNoValue ? 0.0 : value;
}

std::string Number(const char* format, double value) {
    return FormatShownC(format, value);
}

// A deviation: empty when it was not found.
std::string Deviation(double value) {
    // Unlike Shown, this leaves a blank, so a missing deviation can't be mistaken for a measured
    // 0.000. The test is on the magnitude, so callers may negate the value first.
    return std::fabs(value) >= kNoValue ? std::string() : Number("%8.3f", value);
}

} // namespace

std::vector<VolumeStep> AverageEndAreaVolumes(std::span<const SectionAreas> sections) {
    std::vector<VolumeStep> steps;
    // Starting at 1 keeps sections[i - 1] in range, and gives no steps for an empty list or a
    // single section.
    for (std::size_t i = 1; i < sections.size(); ++i) {
        const SectionAreas& before = sections[i - 1];
        const SectionAreas& here = sections[i];
        VolumeStep step;
        // The absolute value keeps volumes positive when chainages descend. Chainages 120 then 100
        // with cuts 10 and 14 give spacing 20 and cut (10 + 14) × 20 × 0.5 = 240.
        step.spacing = std::fabs(here.chainage - before.chainage);
        step.cut = (before.cut + here.cut) * step.spacing * 0.5;
        step.fill = (before.fill + here.fill) * step.spacing * 0.5;
        steps.push_back(step);
    }
    return steps;
}

// An empty list gives zeros, since VolumeStep's members start at 0.
VolumeStep SumVolumes(std::span<const VolumeStep> steps) {
    VolumeStep total;
    for (const VolumeStep& step : steps) {
        total.spacing += step.spacing;
        total.cut += step.cut;
        total.fill += step.fill;
    }
    return total;
}

SectionCells CrossSectionCells(const MEASURED_SECTION& section, const VolumeStep* step) {
    SectionCells cells{Field(section.chainageText), Number("%8.3f", section.cutArea),
                       Number("%8.3f", section.fillArea)};
    if (step != nullptr) {
        cells.push_back(Number("%5.3f", step->spacing));
        cells.push_back(Number("%7.3f", step->cut));
        cells.push_back(Number("%7.3f", step->fill));
    } else {
        // Pads with empty strings, so that a row without a step still has six cells, as the total
        // row does.
        cells.resize(6);
    }
    return cells;
}

SectionCells CrossSectionTotalCells(const VolumeStep& total) {
    return {Label("合计"), std::string(), std::string(), Number("%6.3f", total.spacing), Number("%8.3f", total.cut),
            Number("%8.3f", total.fill)};
}

SectionCells EarthworkHeaderCells() {
    return {Label("桩号"), Label("挖方断面面积"), Label("填方断面面积"),
            Label("间距"), Label("挖方量"),       Label("填方量")};
}

SectionCells EarthworkSectionCells(const EARTHWORK_SECTION& section, const VolumeStep* step, bool withVolumes) {
    SectionCells cells{Field(section.name), Number("%8.3f", section.cutArea), Number("%8.3f", section.fillArea)};
    // The row must reach six cells before indexes 3 to 5 are assigned below; whatever isn't
    // assigned stays empty.
    cells.resize(6);
    if (step != nullptr) {
        cells[3] = Number("%8.3f", step->spacing);
        // The spacing shows as soon as there is a step; only the volumes wait for the flag.
        if (withVolumes) {
            cells[4] = Number("%8.3f", step->cut);
            cells[5] = Number("%8.3f", step->fill);
        }
    }
    return cells;
}

SectionCells EarthworkTotalCells(const VolumeStep& total) {
    return {Label("合计"), std::string(), std::string(), Number("%8.3f", total.spacing), Number("%8.3f", total.cut),
            Number("%8.3f", total.fill)};
}

SectionCells TunnelSectionCells(const TUNNEL_MEASURED_SECTION& section) {
    // Shown runs first, so a result still at ±1e9 becomes 0 rather than a huge magnitude.
    auto magnitude = [](double value) { return Number("%5.3f", std::fabs(Shown(value))); };
    // Forces the minus sign whatever sign is stored: 0.12 and -0.12 both read "-0.120". A missing
    // result becomes -0.0 here, and FormatShownC keeps its sign from showing.
    auto negative = [](double value) { return Number("%5.3f", -std::fabs(Shown(value))); };
    return {Field(section.chainageText),
            magnitude(section.designArea),
            magnitude(section.measuredArea),
            magnitude(section.overBreakArea),
            magnitude(section.maxOverBreak),
            magnitude(section.meanOverBreak),
            magnitude(section.underBreakArea),
            negative(section.maxUnderBreak),
            negative(section.meanUnderBreak),
            Number("%5.3f", section.layerThickness)};
}

std::string TunnelLayerText(int layer, double thickness) {
    std::string text = Label(layer == TL_PRIMARY_SUPPORT ? "初支" : layer == TL_SECONDARY_LINING ? "二衬" : "开挖");
    // A negative thickness brings its own minus sign, while the plus is a literal in the other
    // format.
    if (thickness < 0)
        text += FormatShownC("(%5.3f)", thickness);
    else if (thickness > 0)
        text += FormatShownC("(+%5.3f)", thickness);
    return text;
}

SectionCells TunnelSectionInfoCells(const TUNNEL_MEASURED_SECTION& section) {
    return {TunnelLayerText(section.layer, section.layerThickness),
            Label("断面桩号"),
            Field(section.chainageText),
            Label("开始模板名"),
            Field(section.startTemplate),
            Label("结束模板名"),
            Field(section.endTemplate),
            Label("隧中偏移"),
            Number("%8.3f", section.designLineOffset),
            Label("拱高"),
            Number("%8.3f", section.archHeight)};
}

// The radial value is negated before Deviation sees it: -0.05 shows as 0.050, and a missing -1e9
// turned to 1e9 still gives a blank.
SectionCells TunnelPointCells(const TUNNEL_MEASURED_POINT& point) {
    return {Field(point.name),
            Number("%8.3f", point.sectionHeight),
            Number("%8.3f", point.sectionOffset),
            Number("%8.3f", point.X),
            Number("%8.3f", point.Y),
            Number("%8.3f", point.Z),
            Number("%8.3f", point.offset),
            Number("%5.3f", point.chainageDifference),
            Deviation(-point.radialBreak),
            Deviation(point.horizontalBreak),
            Deviation(point.verticalBreak)};
}

double ShownCentreElevation(double centre) {
    return std::fabs(centre) >= kNoValue ? 0.0 : centre;
}

SectionCells CrossSectionInfoCells(std::string_view routeName, const MEASURED_SECTION& section) {
    return {Label("路线名"),
            std::string(routeName),
            Label("断面桩号"),
            Field(section.chainageText),
            Label("中桩地面高程"),
            Number("%7.3f", ShownCentreElevation(section.centerGroundElevation))};
}

// With Z 101.2, centre 100 and design elevation 102.5, the height above centre is 1.200 and the
// last cell 1.300, a fill. An unknown centre blanks only the height cell; CrossSectionInfoCells
// shows 0 for it instead.
SectionCells CrossPointCells(const MEASURED_POINT& point, double centre) {
    return {Field(point.name),
            Number("%8.3f", point.offset),
            Number("%8.3f", point.Z),
            Number("%8.3f", point.X),
            Number("%8.3f", point.Y),
            Number("%8.3f", point.chainageDifference),
            // Without a centre ground elevation there is no height difference to show.
            std::fabs(centre) >= kNoValue ? std::string() : Number("%8.3f", point.Z - centre),
            Number("%8.3f", point.designElevation),
            Number("%8.3f", point.designElevation - point.Z)};
}

} // namespace ondrava
