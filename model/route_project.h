#pragma once
// The road part of an open project, as far as its routes reach it: the route list, the side-slope
// templates that all its routes share, and the format version those templates are scrambled with.

#include "model/record_array.h"
#include "model/records.h"

class CRoute;

class CRouteProject {
public:
    CRouteProject() = default;
    // Frees every route and every template.
    ~CRouteProject();
    CRouteProject(const CRouteProject&) = delete;
    CRouteProject& operator=(const CRouteProject&) = delete;

    // The routes: each slot holds a CRoute made with new, whose owner is this project; the project
    // frees it.
    CRecordArray& Routes() { return routes_; }
    int GetRouteCount() const { return routes_.count; }
    // Null for a bad index or an empty slot.
    CRoute* GetRoute(int index) const;
    // Takes route index out of the list, clears and frees it. 1, or 0 for a bad index or an empty slot.
    int RemoveRoute(int index);

    // Side-slope templates (kind 6, each with its kind 7 steps) of every route owned by the project,
    // held as the route store holds them and scrambled with FormatVersion().
    CRecordArray& SideSlopes() { return sideSlopes_; }
    const CRecordArray& SideSlopes() const { return sideSlopes_; }
    void ClearSideSlopes();

    int FormatVersion() const { return formatVersion_; }
    // Changes only the number: whoever re-scrambles the templates for another version sets it.
    void SetFormatVersion(int version) { formatVersion_ = version; }

private:
    CRecordArray routes_;
    int formatVersion_ = ondrava::kCurrentFormatVersion;
    CRecordArray sideSlopes_;
};
