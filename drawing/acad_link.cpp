/*
 * Hands out CAD links without tying callers to one CAD program. One process-wide factory, guarded
 * by one mutex, is swapped by InstallAcadLinkFactory and copied by CreateAcadLink, which runs the
 * copy. When no factory is installed, or the factory yields nothing, the caller gets a link on
 * which every operation fails, so it need not check for a null link.
 */
#include "drawing/acad_link.h"

#include "platform/message_sink.h"

#include <mutex>

namespace ondrava {
namespace {

// What this platform offers: no CAD program to attach to.
class CNoCadLink final : public CAcadLink {
public:
    int Connect(int) override {
        ondrava::ShowUtf8Message("请先打开AutoCAD, 再进行操作.", MB_OK);
        return 0;
    }
    // Nothing is attached: every operation fails and changes nothing.
    void Disconnect() override {}
    int GetPoint(const std::string&, const AcadPoint*, AcadPoint*) override { return 0; }
    std::string GetString(const std::string&) override { return {}; }
    std::vector<AcadEntity> SelectOnScreen(const std::string&) override { return {}; }
    int AddLayer(const std::string&) override { return 0; }
    int LoadLineType(const std::string&, const std::string&) override { return 0; }
    int AddLine(const AcadPoint&, const AcadPoint&) override { return 0; }
    int AddPolyline(const std::vector<double>&) override { return 0; }
    int AddCircle(const AcadPoint&, double) override { return 0; }
    int AddArc(const AcadPoint&, double, double, double) override { return 0; }
    int AddText(const std::string&, const AcadPoint&, double) override { return 0; }
    void SetColour(int) override {}
    void SetLayer(const std::string&) override {}
    void SetLineType(const std::string&) override {}
    void SetLineTypeScale(double) override {}
    void SetTextRotation(double) override {}
    void SetTextWidthFactor(double) override {}
    void SetVisible(bool) override {}
    void SendCommand(const std::string&) override {}
    void Regenerate() override {}
};

std::mutex& FactoryMutex() {
    static std::mutex mutex;
    return mutex;
}

// Built on first use, so a factory can be installed even while other static objects are still
// being initialised. Read or change it only with FactoryMutex held.
AcadLinkFactory& CurrentFactory() {
    static AcadLinkFactory factory;
    return factory;
}

} // namespace

AcadLinkFactory InstallAcadLinkFactory(AcadLinkFactory factory) {
    std::lock_guard lock(FactoryMutex());
    AcadLinkFactory previous = std::move(CurrentFactory());
    CurrentFactory() = std::move(factory);
    return previous;
}

std::unique_ptr<CAcadLink> CreateAcadLink() {
    AcadLinkFactory factory;
    {
        std::lock_guard lock(FactoryMutex());
        // The copy is called after the lock is released: a factory that itself installs a factory
        // or creates a link would otherwise lock the same mutex twice.
        factory = CurrentFactory();
    }
    if (factory) {
        if (std::unique_ptr<CAcadLink> link = factory()) return link;
    }
    return std::make_unique<CNoCadLink>();
}

} // namespace ondrava
