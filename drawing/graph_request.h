#pragma once
// What the document asks the drawing generator for, and the frozen copy a build works from.
//
// The request block belongs to the user-interface thread: the document fills it and the generator
// reads it there. At the hand-over the generator freezes a snapshot of it: the values, the mode, and
// deep copies of what the mode's builder reads (the route, and for some pages the control points,
// the page's record file or the control network). A builder reads only its snapshot, so the user may
// edit or free the live route and files, or adjust the network, while a build runs; snapshots are freed on the user-interface thread, where a
// route's destructor may show a message.

#include "drawing/draw_mode.h"
#include "model/measured_section.h"
#include "model/route.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CControlPointSet;
class CPlaneNetwork;
class CPointFile;

namespace ondrava {

// The sections of a measured-section file as a build reads them: every section, or for a page of
// one section only that one, at its index in the file.
template <typename Section> struct SectionsCopy {
    int count = 0; // sections in the file
    int first = 0; // the file's index of sections[0]
    std::vector<Section> sections;

    // Null for an index that was not copied.
    const Section* At(int index) const {
        const long long i = static_cast<long long>(index) - first;
        return i >= 0 && i < static_cast<long long>(sections.size()) ? &sections[static_cast<std::size_t>(i)]
                                                                     : nullptr;
    }
};

// A record file as a build reads it: its header values and its records as the file holds them,
// scrambled with its version (the build unscrambles what it reads, off the user-interface thread).
struct RecordFileCopy {
    using Stored = std::array<unsigned char, sizeof(COORDINATE)>;

    int kind = 0;
    int version = 0;
    std::vector<Stored> stored; // a missing slot as an empty one (byte 12 is 0xFF)

    int GetRecordCount() const { return static_cast<int>(stored.size()); }
    // As CPointFile::GetRecord: 1 with the record unscrambled; 0, `out` zero-filled, for an index
    // outside the list or an empty slot.
    int GetRecord(COORDINATE* out, int index) const;
};

// Copies the records, kind and version of `file`. False when memory runs out.
bool CopyRecordFile(const CPointFile& file, RecordFileCopy* out);

// The control network as its figure reads it: the store's observation type and current station, the
// plane engine's points and observations, and the closure list the mode selects from. Point numbers
// are the plane engine's, except in the level closures (those of the height engine, named in
// heightNames). Copied as the engines hold them: a number may lie outside the tables and a coordinate
// may be missing (1e29 or more) or not finite; the figure checks.
struct ControlNetworkCopy {
    bool present = false; // a network was given
    int observationType = 0;
    bool hasStation = false; // the current station is one of the store's
    std::string stationName; // its point name
    std::vector<std::string> names;
    std::vector<double> xy; // (X, Y) of each point
    int knownCount = 0;     // the first points are the known ones
    // The plane engine has been sized for its observations; none is copied otherwise.
    bool prepared = false;
    std::vector<int> setStations;      // the station of each direction set
    std::vector<int> setStarts;        // the first direction of each set, then the direction count
    std::vector<int> directionTargets; // the target of each direction
    std::vector<int> distanceFrom, distanceTo;
    std::vector<int> azimuthFrom, azimuthTo;
    // The points of each traverse (DM_NET_TRAVERSES), triangle (DM_NET_TRIANGLES, its three corners),
    // azimuth route (DM_NET_AZIMUTH_CLOSURES) or level closure (DM_NET_LEVEL_CLOSURES, the row's
    // entries after its length, closure and limit); empty for the other modes.
    std::vector<std::vector<int>> routes;
    std::vector<std::string> heightNames; // DM_NET_LEVEL_CLOSURES: the height engine's points
};

} // namespace ondrava

struct GraphRequest {
    double station = 0.0;         // the page's chainage; 1e9 none
    int mode = ondrava::DM_PLAN;  // DrawMode
    int planSwitch1 = 0;          // carriageway edges: 0 none, 1 every plate edge, other the outer edge
    int planSwitch2 = 0;          // stakes and element-start chainages on the plan
    int superelevationSwitch = 0; // DM_SUPERELEVATION: the diagram's argument; 0 the cross section
    float planSetting3 = 0.0f;    // stake interval on the plan; below 0.001 in magnitude means 20
    int profileExaggeration = 0;  // profile heights are drawn this many times their value
    int recordIndex = 0;          // the page's selected record
    int sectionOption = 0;        // tunnel section drawings
    // The page's record file: the data record file, or the CSectionFile of the measured cross-section
    // pages, or the CTunnelSectionFile of the tunnel section pages. The snapshot takes what the mode's
    // builder reads of it, checking the file's type: a file of another type gives nothing to draw.
    const CPointFile* recordFile = nullptr;
    // The control network the network modes draw: the snapshot copies what the figure reads of it.
    CPlaneNetwork* planeNetwork = nullptr;
    CRoute* currentRoute = nullptr; // null: nothing can be drawn
    CControlPointSet* controlPoints = nullptr;
};

struct GraphSnapshot {
    // The request as it stood, with every pointer to live data cleared: a builder must not reach the
    // document's objects.
    GraphRequest values;
    int mode = ondrava::DM_PLAN;
    std::uint64_t generation = 0;
    // The route the builder reads: the snapshot's own copy, or for an edit made in place on the
    // user-interface thread the live route itself.
    const CRoute* route = nullptr;
    std::unique_ptr<CRoute> routeCopy;
    // DM_CONTROL_POINTS: the project's control points as plain records; none for a set in block mode.
    std::vector<COORDINATE> controlPoints;
    // DM_TUNNEL_SECTIONS (all) and DM_TUNNEL_MEASURED (the record index's): the tunnel section file's
    // sections with their points and results.
    ondrava::SectionsCopy<TUNNEL_MEASURED_SECTION> tunnelSections;
    // DM_CROSS_SECTIONS and DM_SECTION_MEASURED: the same of the cross-section file.
    ondrava::SectionsCopy<MEASURED_SECTION> crossSections;
    // DM_SUBGRADE: the data record file.
    ondrava::RecordFileCopy records;
    // DM_NET_STATIONS to DM_NET_LEVEL_CLOSURES: the control network.
    ondrava::ControlNetworkCopy network;
};

namespace ondrava {

// A snapshot of `request` for `mode` with a deep copy of its route and of what the mode reads of the
// control points, the record file or the control network; null without a route or when memory runs out. User-interface
// thread.
std::unique_ptr<GraphSnapshot> FreezeGraphRequest(const GraphRequest& request, int mode,
                                                  std::uint64_t generation);

// A snapshot of `request` for `mode` that reads the live route (for work done at once on the
// user-interface thread).
GraphSnapshot LiveGraphRequest(const GraphRequest& request, int mode);

} // namespace ondrava
