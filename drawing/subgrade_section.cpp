/*
 * Turns a copy of a subgrade record file into a column of cross-section sketches. The entry point
 * accepts the file and its layout, then SubgradeDrawing::Run reads the plate definitions once and
 * steps through the stations. For each station ReadPlates refills the shared buffers, and
 * DrawStation walks the plates from left to right with a running point (x, y) that carries the end
 * of one plate to the start of the next. The level markers come last, since they need the left
 * width and the first right plate found on the way.
 */
#include "drawing/subgrade_section.h"

#include "drawing/drawing_look.h"
#include "files/record_file.h"
#include "files/subgrade_layout.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace ondrava {

namespace {

using namespace drawing_look;

constexpr int kTag = 1;
// Stations count from 0 to 1000, so the highest base is 20000.
constexpr int kMostStations = 1001;
constexpr double kStationSpacing = 20.0;
// Restarts closer than this to the previous plate's end join it without a step.
constexpr double kStepTolerance = 1e-9;

// Layers of the drawing layer table.
constexpr int kLayerSubgrade = 7;
constexpr int kLayerPavement = 8;
constexpr int kLayerLevel = 9;
constexpr int kLayerDesignLine = 15;
constexpr int kLayerSectionMarks = 22;

// A station's plate as drawn: kept values, others 0.
struct Plate {
    bool left = false;
    double width = 0.0;
    double slope = 0.0; // percent, as stored
    double start = 0.0; // start height
    double thickness = 0.0; // of the plate's definition: it moves with the plate
};

// Serves a single Run and keeps references to the build and the caller's layout, so both must
// outlive it.
class SubgradeDrawing {
public:
    SubgradeDrawing(GraphBuild& build, const SubgradeLayout& layout)
        : build_(build), out_(build.out), file_(build.snapshot.records), layout_(layout),
          n_(layout.plates) {}

    int Run() {
        // The definitions must be read before any station, and back() below needs at least one of
        // them.
        plates_ = ReadSubgradePlates(file_, layout_);
        // The last definition's two characters; one alone comes after a blank.
        const COORDINATE& last = plates_.definitions.back();
        const std::string_view text = FieldText(last.Text, sizeof last.Text);
        // An empty text leaves a prefix of one blank.
        prefix_ = text.size() >= 2 ? std::string(text.substr(0, 2)) : " " + std::string(text);
        records_.resize(static_cast<std::size_t>(n_));
        if (build_.Cancelled()) return 1;
        const long long count = file_.GetRecordCount();
        for (int g = 0; g < kMostStations; ++g) {
            // Record 0 is the header and records 1 to n the definitions. With six plates station 0
            // starts at record 7 and station 1 at 13; a file of 19 records holds exactly these
            // two, as the next would need records up to 24. The sum is in long long so that a
            // large plate count cannot overflow it.
            const long long first = 1 + static_cast<long long>(n_) * (g + 1);
            if (first + n_ > count) break;
            DrawStation(static_cast<std::size_t>(first), kStationSpacing * g);
            if (build_.Cancelled()) return 1;
        }
        return 0;
    }

private:
    // A slot that cannot be read counts as zeros.
    COORDINATE Record(std::size_t index) const {
        COORDINATE record;
        file_.GetRecord(&record, static_cast<int>(index));
        return record;
    }

    // The station's plates from the left edge to the right one, with their kept values.
    void ReadPlates(std::size_t first) {
        for (std::size_t i = 0; i < records_.size(); ++i)
            records_[i] = Record(first + i);
        const std::vector<SubgradeStationPlate> station = ReadSubgradeStation(plates_, records_);
        drawn_.clear();
        auto add = [this](const SubgradeStationPlate& read) {
            Plate plate;
            plate.left = !read.right;
            // Values too small to matter become exactly 0, which the later test s != 0.0 relies
            // on. NaN fails the comparison and becomes 0 as well.
            plate.width = std::fabs(read.width) >= 0.001 ? read.width : 0.0;
            plate.slope = std::fabs(read.slope) >= 0.01 ? read.slope : 0.0;
            plate.start = std::fabs(read.height) >= 0.001 ? read.height : 0.0;
            plate.thickness = plates_.definitions[static_cast<std::size_t>(read.plate)].Z;
            drawn_.push_back(plate);
        };
        // The left plates are held from the centre line outwards.
        for (auto read = station.rbegin(); read != station.rend(); ++read)
            if (!read->right) add(*read);
        for (const SubgradeStationPlate& read : station)
            if (read.right) add(read);
    }

    void DrawStation(std::size_t first, double base) {
        ReadPlates(first);
        // The left widths are summed first so that the walk starts at the outer edge and reaches x
        // = 0 at the centre line: left plates of 0.75 and 3.75 start it at -4.5.
        double leftWidth = 0.0;
        for (const Plate& plate : drawn_)
            if (plate.left) leftWidth += plate.width;
        const Plate* firstRightPlate = nullptr;

        double x = -leftWidth, y = base;
        bool any = false;
        for (const Plate& plate : drawn_) {
            const bool left = plate.left;
            const double w = plate.width;
            // A left plate is drawn inwards, against the direction of its stored slope. A stored
            // -2 becomes +2, so a plate 3.75 wide rises 0.075 towards the centre.
            const double s = left ? -plate.slope : plate.slope;
            // For a left plate the stored height is that of its outer edge, where drawing begins.
            // A right plate that opens the section also starts at its own height, having nothing
            // to go on from.
            double start = base + plate.start;
            if (any && !left) {
                // The first right plate goes on from the centre; a later one ends at its height.
                start = firstRightPlate == nullptr ? y : base + plate.start - w * s / 100.0;
            }
            // Set only after the start height is worked out, because the test above takes a null
            // pointer to mean that this is the first right plate. A later one of width 3, slope -2
            // and height -0.2 starts at -0.14 and ends at -0.2.
            if (!left && firstRightPlate == nullptr) firstRightPlate = &plate;
            const double end = start + w * s / 100.0;
            out_.AddLine(kRed, 2, kSolid, kLayerPavement, kTag, x, start, x + w, end);
            const double t = plate.thickness;
            // The right side, bottom and left side of the layer; its top is the red line already
            // drawn. The bottom lies a constant thickness below and so keeps the cross slope.
            if (t > 0.001) {
                out_.AddLine(kGreen, 1, kSolid, kLayerSubgrade, kTag, x + w, end, x + w, end - t);
                out_.AddLine(kGreen, 1, kSolid, kLayerSubgrade, kTag, x + w, end - t, x, start - t);
                out_.AddLine(kGreen, 1, kSolid, kLayerSubgrade, kTag, x, start - t, x, start);
            }
            // Joins the end of the previous plate to this start with an upright line where the
            // heights differ. The first plate has no predecessor and gets none.
            if (any && std::fabs(start - y) > kStepTolerance)
                out_.AddLine(kRed, 2, kSolid, kLayerPavement, kTag, x, y, x, start);
            if (w > 0.001 && s != 0.0) DrawSlopeArrow(x, start, w, s, plate.slope);
            x += w;
            y = end;
            any = true;
        }

        out_.AddLine(kBlack, 1, kDashDot, kLayerDesignLine, kTag, 0.0, base + 1.0, 0.0, base - 1.0);
        // The station's first record carries the chainage as text in Name and the design elevation
        // in Text.
        const COORDINATE head = Record(first);
        const double chainage = ParseDoubleC(FieldText(head.Name, sizeof head.Name));
        // Split on whole millimetres, so that 999.9996 reads 1+  0.000, not 0+1000.000.
        const double millimetres = std::round(chainage * 1000.0);
        // A chainage of 12345.678 is 12345678 millimetres, which gives 12 kilometres and a rest of
        // 345.678.
        const double km = std::trunc(millimetres / 1e6);
        const std::string chainageText =
            prefix_ + FormatShownC("%.0f+%7.3f", km, (millimetres - km * 1e6) / 1000.0);
        const std::string elevation =
            FormatShownC("H=%6.3f", ParseDoubleC(FieldText(head.Text, sizeof head.Text)));
        // Half the character width of 0.4 times the length shifts each text left to centre it: 12
        // characters start at -2.4.
        for (const auto& [text, dy] : {std::pair{&chainageText, 2.0}, std::pair{&elevation, 3.0}})
            out_.AddText(kBlack, kLayerSectionMarks, kTag, 0.8f, 0.4f, *text, 0,
                         -0.2 * static_cast<double>(text->size()), base - dy, 0.0);
        DrawLevelMarkers(base, leftWidth, firstRightPlate);
    }

    // The arrow points down the slope s (as drawn) at the plate's middle, with the stored slope's label.
    void DrawSlopeArrow(double x, double start, double w, double s, double stored) {
        const double l = std::min(w, 2.5);
        const double mx = x + w / 2.0, my = start + w * s / 200.0 + 0.2;
        // Half the arrow's rise, applied down at one end and up at the other: slope 2 over a
        // length of 2.5 gives 0.025.
        const double rise = s * l / 200.0;
        out_.AddLine(kBlack, 1, kSolid, kLayerLabels, kTag, mx - l / 2.0, my - rise, mx + l / 2.0, my + rise);
        // With s above 0 the line climbs to the right, so the downhill end that takes the barb is
        // the left one. A level line gets no barb.
        if (std::fabs(s) > 0.01) {
            if (s > 0.0)
                out_.AddLine(kBlack, 1, kSolid, kLayerLabels, kTag, mx - l / 2.0, my - rise, mx - l / 2.0 + 0.1,
                             my - rise + 0.05);
            else
                out_.AddLine(kBlack, 1, kSolid, kLayerLabels, kTag, mx + l / 2.0, my + rise, mx + l / 2.0 - 0.1,
                             my + rise + 0.05);
        }
        // The format's leading blank holds the place for the sign, which comes from the stored
        // slope and not the drawn one: a left plate stored as -2 reads -2.00%.
        std::string label = FormatShownC(" %4.2f%%", std::fabs(stored));
        label[0] = stored > 0.0 ? '+' : stored < 0.0 ? '-' : ' ';
        out_.AddText(kBlack, kLayerLabels, kTag, 0.6f, 0.3f, label, 0, mx - l / 2.5, my + 0.1, 0.0);
    }

    void DrawLevelMarker(double m, double base) {
        // A triangle standing on its tip at the base height, with the first vertex repeated as the
        // fourth.
        const double vertices[] = {m, base, 0, m + 0.4, base + 0.4, 0, m - 0.4, base + 0.4, 0, m, base, 0};
        if (CGraphData::CGraphPline* marker = out_.AddPline(kBlack, 1, kSolid, kLayerLevel, kTag, 4, vertices, 0))
            marker->closed = 1;
    }

    void DrawLevelMarkers(double base, double leftWidth, const Plate* firstRight) {
        const double d = layout_.designLineOffset;
        // Type 0 puts markers on both sides but only one when the offset is 0, type 4 marks the
        // left and type 5 the right. Type 1 measures from plate widths and leaves out the right
        // marker when there is no right plate. Other types draw none.
        switch (layout_.markerType) {
        case 0:
            DrawLevelMarker(d, base);
            if (d > 0.0) DrawLevelMarker(-d, base);
            break;
        case 1:
            DrawLevelMarker(-leftWidth - d, base);
            if (firstRight != nullptr) DrawLevelMarker(d + firstRight->width, base);
            break;
        case 4:
            DrawLevelMarker(-d, base);
            break;
        case 5:
            DrawLevelMarker(d, base);
            break;
        default:
            break;
        }
    }

    GraphBuild& build_;
    CGraphData& out_;
    const RecordFileCopy& file_;
    const SubgradeLayout& layout_;
    const int n_;
    SubgradePlates plates_;
    std::string prefix_;
    std::vector<COORDINATE> records_; // the station's, one a plate
    // DrawStation keeps a pointer into this vector, so it must not change until the station's
    // markers are drawn.
    std::vector<Plate> drawn_;
};

} // namespace

int DrawSubgradeSections(GraphBuild& build) {
    // Clearing before the checks leaves an empty list, not the previous drawing, when the file is
    // refused.
    build.out.Clear();
    const RecordFileCopy& file = build.snapshot.records;
    COORDINATE header;
    if (file.kind != DFK_SUBGRADE_DESIGN || file.GetRecord(&header, 0) != 1) return 0;
    SubgradeLayout layout;
    if (!ReadSubgradeLayout(header, file.GetRecordCount(), &layout)) return 0;
    try {
        return SubgradeDrawing(build, layout).Run();
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

} // namespace ondrava
