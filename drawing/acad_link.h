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

namespace ondrava {

struct AcadPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

class CAcadLink {
public:
    virtual ~CAcadLink() = default;

    // Attaches to the running program; with newDocumentMode 0 no new drawing is opened. 1 attached;
    // 0 after the link has shown its own message.
    virtual int Connect(int newDocumentMode) = 0;
    // Makes the program visible and lets go of it.
    virtual void Disconnect() = 0;
    // Asks for a point on the program's command line, with a rubber line from `base` when given.
    // 1 and the point, or 0 when the user gave none.
    virtual int GetPoint(const std::string& prompt, const AcadPoint* base, AcadPoint* out) = 0;
    // Asks for a text; empty when only Enter was pressed or on cancel.
    virtual std::string GetString(const std::string& prompt) = 0;
    virtual void AddLine(const AcadPoint& from, const AcadPoint& to) = 0;
    virtual void AddText(const std::string& text, const AcadPoint& at, double height) = 0;
};

using AcadLinkFactory = std::function<std::unique_ptr<CAcadLink>()>;

// Installs a factory and returns the one it replaces; an empty factory restores the platform's link.
AcadLinkFactory InstallAcadLinkFactory(AcadLinkFactory factory);

// A new link from the installed factory.
std::unique_ptr<CAcadLink> CreateAcadLink();

} // namespace ondrava
