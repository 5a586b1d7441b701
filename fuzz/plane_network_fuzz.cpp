// Any bytes loaded as a ".con" control network file: no crash, hang or undefined conversion. A failed
// load leaves the store empty; a small job goes on through the two-engine preparation, both
// adjustments (which never report success with a value that is not finite), the result and closure
// report, and whatever loads saves to an image that loads again and saves to the same bytes.

#include "adjust/plane_network.h"
#include "platform/message_sink.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMostStations = 24;
constexpr std::size_t kMostObservations = 60;

void Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        ondrava::InstallMessageHandler([](const ondrava::MessageRequest& m) { return ondrava::CautiousAnswer(m.type); });
        return true;
    }();
    (void)quiet;

    CPlaneNetwork net;
    const int loaded = net.LoadFromMemory(std::span<const unsigned char>(data, size));
    if (loaded < 0) {
        Check(net.Stations().empty() && net.AzimuthList().empty() && net.GetRecordCount() == 0);
        return 0;
    }

    std::size_t observations = 0;
    for (const NetStationEntry& entry : net.Stations())
        observations += entry.observations.size();
    if (net.Stations().size() <= kMostStations && observations <= kMostObservations && net.PrepareAdjustment() == 1) {
        CPlaneAdjust& plane = net.PlaneEngine();
        if (plane.Adjust() == 1) {
            Check(std::isfinite(plane.Sigma0()));
            for (double v : plane.Coordinates())
                Check(std::isfinite(v));
        }
        CLevelAdjust& height = net.HeightEngine();
        if (height.Adjust() == 1) {
            Check(std::isfinite(height.Sigma0()));
            for (int i = height.KnownCount(); i < height.PointCount(); ++i)
                Check(std::isfinite(height.Heights()[i]));
        }
        const std::string report = net.BuildClosureReport();
        Check(report.size() >= 2 && report.compare(report.size() - 2, 2, "\n\n") == 0);
    }

    std::vector<unsigned char> first;
    const int saved = net.SaveToMemory(&first);
    if (saved == -11) return 0; // a station name the file could not keep: refused, nothing written
    Check(saved > 0 && first.size() == static_cast<std::size_t>(saved));
    CPlaneNetwork again;
    Check(again.LoadFromMemory(first) >= 0);
    Check(again.Stations().size() == net.Stations().size());
    std::vector<unsigned char> second;
    Check(again.SaveToMemory(&second) == saved && second == first);
    return 0;
}
