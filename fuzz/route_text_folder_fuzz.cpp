// Any bytes read as a route text folder: no crash; the reader says whether it was given anything or
// refuses a number beyond its field; the route written back keeps one line a record with its fields
// in place whatever the names hold, and reads back into as many records.
//
// Input: the first byte's bit 0 asks for the plates, bit 1 for the plan as elements; the bytes after
// it are the texts in file order, separated by 0xFF (a byte GBK never uses); texts past the last
// separator are absent.

#include "model/route.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

CRoute::TextFolder CutTexts(std::string_view bytes) {
    CRoute::TextFolder texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::size_t end = bytes.find('\xFF');
        texts[i] = std::string(bytes.substr(0, end));
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return texts;
}

std::size_t LineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Every line of the text ends in LF and has one of the field counts given.
void CheckLines(const std::string& text, std::initializer_list<std::size_t> fieldCounts) {
    Check(text.empty() || text.back() == '\n');
    Check(text.find('\r') == std::string::npos);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line(text.data() + start, end - start);
        const std::size_t fields = static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1;
        Check(std::find(fieldCounts.begin(), fieldCounts.end(), fields) != fieldCounts.end());
        start = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool plates = (data[0] & 1) != 0;
    const bool elements = (data[0] & 2) != 0;
    const CRoute::TextFolder texts =
        CutTexts(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

    CRoute route(nullptr);
    const int read = route.ReadTextFolder(texts, plates);
    // A number beyond its field refuses the folder: the route is discarded.
    if (read == -4) return 0;
    bool given = false;
    for (std::size_t i = 0; i < texts.size(); ++i)
        given = given || (texts[i].has_value() && (i != 5 || plates));
    Check(read == (given ? 1 : 0));

    const CRoute::TextFolder written = route.WriteTextFolder(elements, true);
    for (std::size_t i = 0; i < written.size(); ++i)
        Check(written[i].has_value());
    const bool asElements = elements || route.alignmentMethod != 0;
    CheckLines(*written[0], {4});
    CheckLines(*written[1], {7});
    CheckLines(*written[2], {2});
    if (asElements)
        CheckLines(*written[3], {8});
    else
        CheckLines(*written[3], {2, 3, 8, 11});
    CheckLines(*written[4], {2, 3});
    CheckLines(*written[5], {4, 6});
    Check(LineCount(*written[1]) == static_cast<std::size_t>(route.GetRecordCount(RK_CONTROL_POINTS)));
    Check(LineCount(*written[4]) == static_cast<std::size_t>(route.GetRecordCount(RK_PROFILE_DATAS)));

    CRoute back(nullptr);
    Check(back.ReadTextFolder(written, true) == 1);
    for (RouteKind kind : {RK_CONTROL_POINTS, RK_BREAK_PILES, RK_PROFILE_DATAS, RK_TRANSECTS})
        Check(back.GetRecordCount(kind) == route.GetRecordCount(kind));
    // Points of one plate whose stations meet once rounded to the millimetre become one.
    for (RouteKind kind : {RK_WIDE_PLUS_POINTS, RK_SUPER_ELE_POINTS})
        Check(back.GetRecordCount(kind) <= route.GetRecordCount(kind));
    if (asElements) {
        Check(back.alignmentMethod == 1);
        Check(back.GetRecordCount(RK_SECTIONS) == route.GetRecordCount(RK_SECTIONS));
    }
    return 0;
}
