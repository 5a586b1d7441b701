#pragma once
// The route section of the project file (files/project_file.h holds the layout of the whole file):
// the route's header, then its lists in a fixed order, each a masked count and the records' stored
// images. The file layer writes and reads it through the route's own containers
// (CRoute::GetContainer), so the model knows nothing of the file.

class CRoute;

namespace ondrava {

class ByteReader;
class ByteWriter;

// Writes the route section at the writer's position: every record as its version-116 image, after
// the sorts a save makes (change points, slope data, tunnel lists, template items by side); nothing
// else in the route changes, current bridge and tunnel included. With a null writer nothing is
// written and only the conversion of a successful save is made: every record of the route's own
// lists is re-stored at version 116, which becomes the route's version. 1, or -5 when memory runs out.
int WriteRouteData(CRoute& route, ByteWriter* out);

// Reads a route section at `offset` into the empty route, for the version already set in it (the
// file's, 94 to 116); the records stay scrambled with it. An intersection-point route gets its line
// elements rebuilt with `tolerance`. The offset just after the section; -4 for a short or damaged
// section, -10 for an older form that is not converted, -5 without memory.
int ReadRouteData(CRoute& route, ByteReader* in, int offset, double tolerance);

} // namespace ondrava
