/*
 * Turns the records of a subgrade design into plates with a side, a column and a distance from the
 * centre line. ReadSubgradeLayout checks the header and yields the plate count, ReadSubgradePlates
 * takes that many definitions and finds where the right side begins, and ReadSubgradeStation uses
 * both to place the plates of one station.
 */
#include "files/subgrade_layout.h"

#include "platform/number_text.h"
#include "platform/text_codec.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace ondrava {

namespace {

// The integer part of a stored count, when it is a number an int can hold.
bool IntegerPart(double value, int* out) {
    // Casting a double outside the int range is undefined, so such counts are refused first; 7.9
    // passes and gives 7.
    if (!std::isfinite(value) || std::fabs(value) >= 2147483647.0) return false;
    *out = static_cast<int>(value);
    return true;
}

} // namespace

bool ReadSubgradeLayout(const COORDINATE& header, int recordCount, SubgradeLayout* layout) {
    *layout = SubgradeLayout{};
    // Filled apart from the caller's layout, which so stays zeroed when a later check refuses the
    // header.
    SubgradeLayout read;
    if (!IntegerPart(header.Y, &read.plates) || !IntegerPart(header.Z, &read.mode)) return false;
    if (read.plates < 1 || read.plates > kMaxSubgradePlates || recordCount - 1 < read.plates) return false;
    read.markerType = ParseIntC(std::string_view(header.Text, strnlen(header.Text, sizeof header.Text)));
    read.designLineOffset = header.X;
    *layout = read;
    return true;
}

SubgradePlates ReadSubgradePlates(std::vector<COORDINATE> definitions) {
    static const std::string right = Utf8ToGbk("右");
    SubgradePlates plates;
    const int n = static_cast<int>(definitions.size());
    plates.groups.assign(definitions.size(), -1);
    for (int i = 0; i < n; ++i) {
        const COORDINATE& plate = definitions[static_cast<std::size_t>(i)];
        const std::string_view text = FieldText(plate.Text, sizeof plate.Text);
        // The shift follows the two prefix characters: "AB2" on plate 3 gives group 5. The sum is
        // a long long so that a huge shift cannot overflow before the range test.
        const long long group = static_cast<long long>(i) + (text.size() > 2 ? ParseIntC(text.substr(2)) : 0);
        if (group >= 0 && group < n) plates.groups[static_cast<std::size_t>(i)] = static_cast<int>(group);
        if (plates.firstRight < 0 && FieldText(plate.Name, sizeof plate.Name).starts_with(right))
            plates.firstRight = i;
    }
    plates.definitions = std::move(definitions);
    return plates;
}

std::vector<SubgradeStationPlate> ReadSubgradeStation(const SubgradePlates& plates, std::span<const COORDINATE> records) {
    const std::size_t n = plates.definitions.size();
    if (n == 0 || records.size() < n) return {};
    std::vector<SubgradeStationPlate> station(n);
    double fromCentre = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const int index = static_cast<int>(i);
        SubgradeStationPlate& plate = station[i];
        plate.plate = index;
        plate.right = plates.IsRight(index);
        // The right side starts again at the centre line.
        if (index == plates.firstRight) fromCentre = 0.0;
        plate.width = records[i].X;
        plate.slope = records[i].Y;
        plate.height = records[i].Z;
        // Left widths 2 and 3 followed by a right width 4 give the distances 2, 5 and 4.
        fromCentre += plate.width;
        plate.fromCentre = fromCentre;
    }
    return station;
}

} // namespace ondrava
