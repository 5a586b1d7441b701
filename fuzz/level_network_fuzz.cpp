// Any bytes loaded as a ".lev" levelling file: no crash, hang or undefined conversion. A failed load
// leaves the store empty; a small job goes on through the field-book arithmetic, the preparation and
// the adjustment (which never reports success with a height it computed that is not finite), and whatever loads
// saves to an image that loads again and saves to the same bytes.

#include "adjust/level_network.h"
#include "platform/message_sink.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

constexpr std::size_t kMostSections = 200;
constexpr std::size_t kMostStations = 4000;

void Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Messages are answered as a cautious user would, without writing them anywhere.
    static const bool quiet = [] {
        ondrava::InstallMessageHandler([](const ondrava::MessageRequest& m) { return ondrava::CautiousAnswer(m.type); });
        return true;
    }();
    (void)quiet;

    CLevelNetwork net;
    const int loaded = net.LoadFromMemory(std::span<const unsigned char>(data, size));
    if (loaded < 0) {
        Check(net.Sections().empty() && net.GetRecordCount() == 0 && net.ModifiedFlags() == 0);
        return 0;
    }

    std::size_t stations = 0;
    for (const LevelSectionEntry& entry : net.Sections())
        stations += entry.stations.size();
    if (net.Sections().size() <= kMostSections && stations <= kMostStations) {
        for (int s = 0; s < static_cast<int>(net.Sections().size()); ++s) {
            LEVEL_SECTION_TOTALS totals;
            Check(net.GetSectionTotals(&totals, s) == 1);
            LEVEL_STATION_RESULT result;
            if (totals.StationCount > 0) Check(net.ComputeStation(&result, s, totals.StationCount - 1, 1e9) == 1);
        }
        const int observations = net.PrepareAdjustment();
        CLevelAdjust& engine = net.Engine();
        if (observations > 0 && engine.PointCount() <= 400 && engine.Adjust() == 1) {
            // Known heights are the file's own values; every height the engine computed is finite.
            Check(std::isfinite(engine.Sigma0()));
            for (int i = engine.KnownCount(); i < engine.PointCount(); ++i)
                Check(std::isfinite(engine.Heights()[i]));
        }
    }

    std::vector<unsigned char> first;
    const int saved = net.SaveToMemory(&first);
    if (saved == -11) return 0; // a name or grade the file could not keep: refused, nothing written
    Check(saved > 0 && first.size() == static_cast<std::size_t>(saved));
    CLevelNetwork again;
    Check(again.LoadFromMemory(first) == saved);
    Check(again.Sections().size() == net.Sections().size());
    std::vector<unsigned char> second;
    Check(again.SaveToMemory(&second) == saved && second == first);
    return 0;
}
