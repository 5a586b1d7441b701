#pragma once
// The link to a running CAD program (AutoCAD on the system this program came from): a command opens
// one for its own length, asks the user to pick points or type texts there, adds lines and texts to
// the open drawing, and always ends with Disconnect.
//
// No CAD program answers such a link on this platform: CreateAcadLink gives a link whose Connect
// tells the user to open AutoCAD first and fails. A build that can reach a CAD program installs a
// factory of its own; tests install one that gives a scripted stand-in.
//
// Texts are UTF-8. Points are the CAD program's: x east, y north, z.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ondrava {

struct AcadPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// An entity the user picked in the CAD program, as its automation interface gives it.
struct AcadEntity {
    static constexpr int kLine = 19;
    static constexpr int kArc = 4;
    static constexpr int kPolyline = 24; // lightweight polyline

    int type = 0;                    // kLine, kArc, kPolyline; anything else is skipped by the readers
    AcadPoint start;                 // line and arc
    AcadPoint end;                   // line and arc (an arc runs counter-clockwise from start to end)
    AcadPoint centre;                // arc
    double radius = 0.0;             // arc
    std::vector<double> coordinates; // polyline: x0, y0, x1, y1, ... as stored
    std::vector<double> bulges;      // polyline: one per vertex (may be shorter: missing ones are 0)
};

class CAcadLink {
public:
    virtual ~CAcadLink() = default;

    // Attaches to the running program. newDocumentMode 0 works in the open drawing (none open: the
    // link says so and fails), 1 always in a new drawing, 2 in the open drawing or a new one when
    // none is open. 1 attached; 0 after the link has shown its own message.
    virtual int Connect(int newDocumentMode) = 0;
    // Makes the program visible and lets go of it.
    virtual void Disconnect() = 0;
    // Asks for a point on the program's command line, with a rubber line from `base` when given.
    // 1 and the point, or 0 when the user gave none.
    virtual int GetPoint(const std::string& prompt, const AcadPoint* base, AcadPoint* out) = 0;
    // Asks for a text; empty when only Enter was pressed or on cancel.
    virtual std::string GetString(const std::string& prompt) = 0;
    // Lets the user pick entities of the types in `filter` ("Line,LWPolyLine", "Line,Arc,LWPolyLine")
    // in the program, in the order picked; empty when nothing was picked or the selection failed.
    virtual std::vector<AcadEntity> SelectOnScreen(const std::string& filter) = 0;

    // ---- Drawing into the open drawing; each add answers 1 added, 0 not ----

    // Adds the layer, or finds it when it exists.
    virtual int AddLayer(const std::string& name) = 0;
    // Loads a line type from a line-type file ("acad.lin"); fails when it is loaded already.
    virtual int LoadLineType(const std::string& name, const std::string& file) = 0;
    virtual int AddLine(const AcadPoint& from, const AcadPoint& to) = 0;
    // A lightweight polyline through x0, y0, x1, y1, ...
    virtual int AddPolyline(const std::vector<double>& xy) = 0;
    virtual int AddCircle(const AcadPoint& centre, double radius) = 0;
    // Angles in radians, counter-clockwise from start to end.
    virtual int AddArc(const AcadPoint& centre, double radius, double startAngle, double endAngle) = 0;
    virtual int AddText(const std::string& text, const AcadPoint& at, double height) = 0;

    // Properties of the entity added last; a property the program refuses leaves it as it was.
    virtual void SetColour(int colourIndex) = 0;
    virtual void SetLayer(const std::string& name) = 0;
    virtual void SetLineType(const std::string& name) = 0;
    virtual void SetLineTypeScale(double scale) = 0;
    virtual void SetTextRotation(double radians) = 0;
    virtual void SetTextWidthFactor(double factor) = 0;

    // ---- The program ----

    virtual void SetVisible(bool visible) = 0;
    // Sends a command line ("zoom e ").
    virtual void SendCommand(const std::string& command) = 0;
    // Regenerates the active viewport.
    virtual void Regenerate() = 0;
};

using AcadLinkFactory = std::function<std::unique_ptr<CAcadLink>()>;

// Installs a factory and returns the one it replaces; an empty factory restores the platform's link.
AcadLinkFactory InstallAcadLinkFactory(AcadLinkFactory factory);

// A new link from the installed factory.
std::unique_ptr<CAcadLink> CreateAcadLink();

} // namespace ondrava
