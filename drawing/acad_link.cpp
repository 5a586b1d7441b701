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
    void Disconnect() override {}
    int GetPoint(const std::string&, const AcadPoint*, AcadPoint*) override { return 0; }
    std::string GetString(const std::string&) override { return {}; }
    void AddLine(const AcadPoint&, const AcadPoint&) override {}
    void AddText(const std::string&, const AcadPoint&, double) override {}
};

std::mutex& FactoryMutex() {
    static std::mutex mutex;
    return mutex;
}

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
        factory = CurrentFactory();
    }
    if (factory) {
        if (std::unique_ptr<CAcadLink> link = factory()) return link;
    }
    return std::make_unique<CNoCadLink>();
}

} // namespace ondrava
