#pragma once
// Sections measured in the field: cross sections of the ground (".sd" files) and surveyed tunnel
// sections (".td" files). Plain working records owned by their file object (files/section_file.h);
// the earthwork (model/section_earthwork.h) and the over- and under-break (model/tunnel_break.h)
// fill in their results. These are not stored images: the files lay them out record by record.
//
// Names and texts are GBK, zero-terminated; a file holds at most 12 bytes of each.

#include "model/records.h"

#include <cmath>
#include <cstdint>
#include <vector>

// One measured point of a cross section.
struct MEASURED_POINT {
    char name[24] = {};
    char name2[24] = {};                // the name of the point's second record
    double chainageDifference = 0;      // distance along the route from the section
    double secondX = 0;                 // the X of the second record, carried only
    double X = 0;                       // coordinates; Z is the ground elevation
    double Y = 0;
    double Z = 0;
    double offset = 0;                  // from the centre line, left negative
    double designElevation = 0;         // design elevation at the point
};

// One measured cross section: its points in ascending order of offset.
struct MEASURED_SECTION {
    double chainage = 0;                // continuous chainage
    char name[24] = {};
    char chainageText[24] = {};         // the station as it is shown
    double centerGroundElevation = 0;
    std::vector<MEASURED_POINT> points;
    // Earthwork results, not stored in the file.
    double cutArea = 0;
    double fillArea = 0;
    double leftStakeDistance = 0;       // positive
    double rightStakeDistance = 0;
};

// One surveyed point of a tunnel section.
struct TUNNEL_MEASURED_POINT {
    char name[24] = {};
    char name2[24] = {};
    double chainageDifference = 0;
    double X = 0;                       // surveyed coordinates
    double Y = 0;
    double Z = 0;
    double verticalBreak = 0;           // down negative, up positive
    double horizontalBreak = 0;         // left negative, right positive
    double radialBreak = 0;             // negative outside the design outline (over-break), positive
                                        // inside (under-break); 1e9 or more: not measured
    double sectionHeight = 0;           // position in the section frame: height (up) ...
    double sectionOffset = 0;           // ... and offset from the tunnel centre line (right positive)
    double offset = 0;                  // from the route's centre line
    double furtherValue = 0;            // carried through the file
    std::int32_t nearestSegment = 0;    // index of the nearest segment of the design outline
};

// One surveyed tunnel section: the design contour items it was measured against and its points in
// descending order of the azimuth of their section position.
struct TUNNEL_MEASURED_SECTION {
    double chainage = 0;
    char name[24] = {};
    char chainageText[24] = {};
    std::uint8_t layer = 0;             // TunnelLayer
    std::int32_t headerInteger = 0;     // carried: the integer part of the header record's Z
    char startTemplate[24] = {};
    char endTemplate[24] = {};
    double crownHeight = 0;             // X of the contour's crown, where both sides start
    double designLineOffset = 0;
    double archHeight = 0;
    std::vector<MODEL_ITEM> items;      // left items first, as in a contour
    std::vector<TUNNEL_MEASURED_POINT> points;
    // Results of the over- and under-break, not stored in the file. Over-break values are negative
    // (outside the outline), under-break values positive; the areas are magnitudes. The measured area
    // keeps the sign of its outline's winding.
    double designArea = 0;
    double measuredArea = 0;
    double overBreakArea = 0;
    double maxOverBreak = 0;
    double meanOverBreak = 0;
    double maxUnderBreak = 0;
    double underBreakArea = 0;
    double meanUnderBreak = 0;
    // Thickness of the structure layer measured, set by whoever creates the section; not in the file.
    double layerThickness = 0;
};

// One section of the earthwork-volume table the grid appends (the document's m_earthworkSections):
// its name and chainage, and the cut and fill areas found for it. Plain bytes, kept on the heap with
// std::malloc by whoever fills the list.
struct EARTHWORK_SECTION {
    char name[24]; // GBK, zero-terminated
    double chainage;
    double cutArea;
    double fillArea;
};

namespace ondrava {

// Orders of sections by chainage, points by offset and tunnel points by azimuth. A NaN from a damaged
// file comes after every number, so that binary searches keep a strict weak order.
inline bool IsLessNanLast(double a, double b) {
    return !std::isnan(a) && (std::isnan(b) || a < b);
}
inline bool IsGreaterNanLast(double a, double b) {
    return !std::isnan(a) && (std::isnan(b) || a > b);
}

} // namespace ondrava
