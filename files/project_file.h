#pragma once
// The project file (".rod"): a whole project, its control points and its routes, in the stored
// images of the records. The program writes version 116 and reads versions 94 to 116.
//
// Layout (big-endian; "masked": each stored byte XORed with the mask byte of the file's version):
//   version (4, not masked); password text (12, plain GBK); 4 reserved zero bytes; project name (24,
//   masked and reversed); tolerance (double, masked); control point count (masked) and the points
//   (52 bytes each, scrambled as COORDINATE); route count and the route sections (WriteRouteData in
//   files/route_section.h; the scratch route "~Manual" is never written); from version 101 the shared
//   side-slope templates: count, then per template name (12), type (4), factor count and factors
//   (24 bytes each; 44 bytes with five doubles in versions 101 to 115).
//
// The file is the file layer's own: the model (CRouteProject, CRoute) knows nothing of it, and the
// reader and writer reach the records through the model's public containers. A project read
// from an older file keeps that file's images and version in memory until a save succeeds; a save
// serialises from plain copies, commits the file atomically and only then converts the model to 116.
//
// Results: a version (reading) or 1; -1 cannot open or create; -4 a short or damaged file, or no
// project file at all (a version word of 0 or below, or above 999); -5 no memory; -7 a file too old,
// -8 too new; -9 the save could not be committed (the old file stays as it was); -10 a route holding a
// record in an older form that is not converted. The reader and writer show no message: they return
// the code (and the route a read stopped in), and the caller tells the user.

#include "platform/whole_file.h"

#include <string>

class CControlPointSet;
class CRouteProject;

namespace ondrava {

class ByteReader;
class ByteWriter;

// Where a read that failed stopped: inside a route section (`inRoute`), whose stored name (GBK) is
// `routeName`, so that the caller can say which route could not be read.
struct ProjectReadFailure {
    bool inRoute = false;
    std::string routeName;
};

// Scrambles the project-level records as CRoute::ScrambleRecord does: kind 6 (SIDE_SLOPE), 7
// (SLOPE_FACTOR) and 11 (COORDINATE), for exactly this version; any other kind is left unchanged.
// Returns record.
void* ScrambleProjectRecord(void* record, int kind, int version) noexcept;

// Writes len bytes at offset (negative: at the writer's position) and leaves the position after
// them. len; 0 without a writer; -1 for an offset past the end or a negative len; -5 without memory.
int WriteFileAt(ByteWriter* out, const void* data, int len, int offset);

// Serialises the project into `out` at its position, every record as its version-116 image, changing
// nothing in the model but the order the save sorts give. With a null `out` nothing is written and
// only the conversion a successful save makes is done: every route but "~Manual" and the templates
// are re-stored at version 116, which becomes the project's and the routes' version. A null point
// set writes a count of 0. 1, or -5 when memory runs out.
int WriteProjectFile(CRouteProject& project, ByteWriter* out, const CControlPointSet* controlPoints);

// Reads a project file from the reader's start. The file's version (94 to 116) on success; -7 too
// old, -8 too new; -4 a short or damaged file; -10 an older form that is not converted; -5 no memory;
// -1 for a null reader. A null point set skips the points. `failure`, when given, says where a read
// that failed stopped.
int ReadProjectFile(CRouteProject& project, ByteReader* in, CControlPointSet* controlPoints,
                    ProjectReadFailure* failure = nullptr);

// Reads the project file at path (UTF-8) into the project and the control points. The reader's
// result (the version on success); -1 when the file cannot be opened or read; -4 for a file over
// 2^31-1 bytes or one that is no project file (a version word of 0 or below or above 999, or no
// version word);
// -5 without memory. `bytesRead`, when given, receives the bytes that were read, so that what is
// kept of the file (a backup) is what was read; `failure` as for ReadProjectFile.
int LoadProjectFile(const std::string& path, CRouteProject& project, CControlPointSet* controlPoints,
                    WholeFileBytes* bytesRead = nullptr, ProjectReadFailure* failure = nullptr);

// Saves the project to path: serialises it, commits the file atomically and then converts the model
// (every route but "~Manual", and the templates, re-stored at 116). 1; -1 for a path that cannot be
// created; -9 when the file could not be made or committed, the old file, the model and every
// version then unchanged.
int SaveProjectFile(const std::string& path, CRouteProject& project, const CControlPointSet* controlPoints);

} // namespace ondrava
