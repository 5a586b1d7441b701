/*
 * Drives a prompt loop over the CAD link: each round turns a picked point into chainage and
 * offset, draws its label and appends one row to the table. Only the point name and the table
 * carry over from one round to the next. Prompts and drawn text go to the link as UTF-8, while the
 * name, the formats and the table are GBK, so text is converted at each crossing.
 */
#include "document/acad_chainage_labels.h"

#include "drawing/acad_link.h"
#include "files/record_file.h"
#include "model/records.h"
#include "model/route.h"
#include "model/route_project.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"
#include "platform/text_utilities.h"

#include <algorithm>
#include <cstring>

namespace ondrava {
namespace {

// Counted in GBK bytes without the terminator: twelve ASCII characters, or six Chinese ones at two
// bytes each.
constexpr int kNameBytes = 12;

// The text without blanks, tabs and line ends at either end.
std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Characters as the text's width counts them.
std::size_t CharacterCount(const std::string& gbk) {
    return GbkToUtf16(gbk).size();
}

} // namespace

double LabelTextHeight(const std::string& answer) {
    const double height = ParseDoubleC(answer);
    return height > 0 ? height : 3.0;
}

std::string LabelChainages(CAcadLink& link, CRouteProject& project) {
    std::string table = Utf8ToAnsi("点名,坐标X,坐标Y,设计高,点高,桩号,偏距\r\n");
    const CRoute* route = project.GetCurrentRoute();
    if (route == nullptr) return table;

    const double h = LabelTextHeight(link.GetString("请输入标注文字大小<3.0>:"));
    char name[kNameBytes + 1] = "0";
    // The formats are GBK because the name put into them is GBK; a line must hold one encoding
    // before it is converted for the link.
    const std::string line1Format = Utf8ToAnsi("%s:X=%7.3f Y=%7.3f");
    const std::string line2Format = Utf8ToAnsi("桩号=%s 偏距=%5.3f ");
    const std::string line3Format = Utf8ToAnsi("设计高=%5.3f 点高=%5.3f");

    AcadPoint p;
    while (link.GetPoint("请选取待标注点:", nullptr, &p) == 1) {
        double chainage = 0.0, offset = 0.0;
        COORDINATE picked{};
        picked.X = p.y; // north
        picked.Y = p.x; // east
        picked.Z = p.z;
        // The route's own inverse: labelling must not move the project's current point.
        if (route->ComputeChainageOffset(&chainage, &offset, picked, -kNoValue, kNoValue) < 0) continue;

        AcadPoint t;
        // Stopping here drops the picked point whole: nothing is drawn, no row is added and the
        // name has not advanced.
        if (link.GetPoint("请输入文字定位点:", &p, &t) != 1) break;

        IncrementPointName(name, kNameBytes);
        const std::string typed = Trimmed(link.GetString(FormatC("请输入点名<%s>:", AnsiToUtf8(name).c_str())));
        if (!typed.empty()) {
            // The cut keeps the copy and its terminator inside the name buffer.
            const std::string gbk = CutGbk(Utf8ToAnsi(typed), kNameBytes);
            std::memcpy(name, gbk.data(), gbk.size());
            name[gbk.size()] = '\0';
        }

        const std::string station = route->FormatChainage(chainage, 20, true);
        // Both heights come from the same call: without an offset for the design height, with the
        // point's offset for its own.
        double design = 0.0, elevation = 0.0;
        route->ComputeDesignElevation(chainage, kNoValue, &design, 0);
        route->ComputeDesignElevation(chainage, offset, &elevation, 0);

        const std::string line1 = FormatC(line1Format.c_str(), name, p.y, p.x);
        const std::string line2 = FormatC(line2Format.c_str(), station.c_str(), offset);
        const std::string line3 = FormatC(line3Format.c_str(), design, elevation);
        // A character is taken as 0.7 of the height wide: 20 characters at height 3 give 42. The
        // third line is not measured.
        const double width = static_cast<double>(std::max(CharacterCount(line1), CharacterCount(line2))) * h * 0.7;
        const bool toTheRight = p.x <= t.x;
        const double x0 = toTheRight ? t.x : t.x - width;
        // With height 3 the lines sit at +1, -4 and -8 from T, so the horizontal line runs between
        // the first and second.
        link.AddText(AnsiToUtf8(line1), AcadPoint{x0, t.y + h / 3, t.z}, h);
        link.AddText(AnsiToUtf8(line2), AcadPoint{x0, t.y - h - h / 3, t.z}, h);
        link.AddText(AnsiToUtf8(line3), AcadPoint{x0, t.y - 2 * h - 2 * h / 3, t.z}, h);
        link.AddLine(p, t);
        link.AddLine(t, AcadPoint{toTheRight ? t.x + width : t.x - width, t.y, t.z});

        double shown = chainage;
        route->ToDisplayChainage(shown);
        table += FormatC("%s,%7.3f,%7.3f,%5.3f,%5.3f,%5.3f,%5.3f\r\n", name, p.y, p.x, design, elevation, shown, offset);
    }
    return table;
}

} // namespace ondrava
