// Doubles and element lists from the bytes through the curve tools' computations (transition curve,
// ordinary and switchback curve decomposition, element chain): no crash, hang or undefined
// conversion, and no infinite or NaN number in a result text. Results that come with a text carry
// finite values; a switchback's deflection lies between 180 and 360 degrees; converted intersection
// points are finite.

#include "fuzz/fuzz_numbers.h"
#include "tools/element_chain.h"
#include "tools/ovate_curve.h"
#include "tools/switchback_curve.h"
#include "tools/transition_curve.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

using namespace ondrava;
using fuzz::Check;

// printf writes non-finite numbers as inf or nan, in either case; names are made of digits here.
void CheckText(std::string_view text) {
    // Adding 3 to i, rather than subtracting it from the size, keeps the unsigned arithmetic from
    // wrapping on texts shorter than three characters, which simply skip the loop.
    for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
        char word[3];
        // Setting bit 0x20 folds ASCII capitals to lower case: 'N' (0x4E) becomes 'n' (0x6E), so
        // one comparison catches both NAN and nan.
        for (int k = 0; k < 3; ++k) word[k] = static_cast<char>(text[i + k] | 0x20);
        Check(std::memcmp(word, "inf", 3) != 0 && std::memcmp(word, "nan", 3) != 0);
    }
}

// The values that most often break a computation.
constexpr double kAwkward[] = {0.0, -0.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), 1e-300, 1e300,
                               0.001, -0.001, 0.0010000001, 1e154, 1.0, -1.0,
                               std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::denorm_min()};

using fuzz::Numbers;

// The range binds only the scaled draws. Numbers::Next may also return a raw double or one of
// kAwkward, so a coordinate can be NaN, infinite or huge.
PlanePoint Point(Numbers& in) {
    const double x = in.Next(-1e6, 1e6);
    return {x, in.Next(-1e6, 1e6)};
}

// Gives JD0 to JD255. Letters such as "inf" or "nan" in a name would set off CheckText if the name
// were printed in a result.
std::string Name(Numbers& in) {
    return "JD" + std::to_string(in.Byte());
}

// The order of the draws decides which input bytes feed which field, so reordering them changes
// what saved inputs exercise.
void TransitionCurve(Numbers& in) {
    TransitionCurveInput input;
    input.mode = static_cast<TransitionCurveMode>(in.Byte() % 4);
    input.length = in.Next(-500, 500);
    input.startRadius = in.Next(-5000, 5000);
    input.endRadius = in.Next(-5000, 5000);
    input.parameter = in.Next(-2000, 2000);
    input.startSmaller = in.Byte() % 2 == 0;
    const TransitionCurveResult r = ComputeTransitionCurve(input);
    CheckText(r.text);
    // An empty text means there is no result, and the numeric fields are then left unchecked. A
    // text rules out both a message and the equalRadii flag.
    if (!r.text.empty()) {
        Check(std::isfinite(r.length) && std::isfinite(r.startRadius) && std::isfinite(r.endRadius) &&
              std::isfinite(r.parameter));
        Check(r.message.empty() && !r.equalRadii);
    }
}

void SwitchbackCurve(Numbers& in) {
    SwitchbackCurveInput input;
    input.start = Point(in);
    input.jd = Point(in);
    input.end = Point(in);
    input.jdName = Name(in);
    input.radius = in.Next(-2000, 2000);
    input.spiralIn = in.Next(0, 300);
    input.spiralOut = in.Next(0, 300);
    // Keeps the multiple within 1 to 10; a byte of 25 gives 6.
    input.multiple = 1 + in.Byte() % 10;
    input.jdAfterStart = in.Byte() % 2 == 0;
    input.jdBeforeEnd = in.Byte() % 2 == 0;
    const SwitchbackCurveResult r = ComputeSwitchbackCurve(input);
    CheckText(r.text);
    CheckText(r.deflectionText);
    // Holds in both directions: a computed result must have a text, and one not computed must have
    // none.
    Check(r.computed == !r.text.empty());
    if (r.computed) {
        // The deflection may carry either sign, so its size is compared. A NaN fails too, since
        // its comparisons are false.
        Check(std::fabs(r.deflection) >= 180.0 && std::fabs(r.deflection) <= 360.0);
        Check(std::isfinite(r.firstJd.x) && std::isfinite(r.firstJd.y) && std::isfinite(r.secondJd.x) &&
              std::isfinite(r.secondJd.y));
    }
}

bool Finite(PlanePoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

void OvateCurve(Numbers& in) {
    OvateCurveInput input;
    input.start = Point(in);
    input.jd1 = Point(in);
    input.jd2 = Point(in);
    input.end = Point(in);
    input.singleJd = in.Byte() % 2 == 0;
    input.arc1Given = in.Byte() % 2 == 0;
    input.spiral1 = in.Next(0, 300);
    input.startRadius = in.Next(0, 3000);
    input.radius1 = in.Next(-3000, 3000);
    input.spiral2 = in.Next(0, 300);
    input.radius2 = in.Next(-3000, 3000);
    input.spiral3 = in.Next(0, 300);
    input.endRadius = in.Next(0, 3000);
    // The arc ranges start below zero so that scaled draws also reach negative lengths.
    input.arc1 = in.Next(-100, 1000);
    input.arc2 = in.Next(-100, 1000);
    const OvateCurveResult r = ComputeOvateCurve(input);
    CheckText(r.text);
    if (r.status == OvateCurveStatus::kDone) {
        Check(!r.text.empty());
        Check(Finite(r.njd1) && Finite(r.njd2) && Finite(r.curveStart));
        Check(std::isfinite(r.a1) && std::isfinite(r.a2) && std::isfinite(r.a3));
    } else {
        Check(r.text.empty());
        // Each status other than kDone that turns up must have a non-empty message to show.
        Check(*OvateCurveMessage(r.status) != '\0');
    }
}

// A chain of up to 12 elements typed, inserted and deleted as the dialog's table does, then converted.
void ElementChainCase(Numbers& in) {
    ElementChainStart start;
    start.x = in.Next(-1e6, 1e6);
    start.y = in.Next(-1e6, 1e6);
    start.chainage = in.Next(-1e4, 1e5);
    start.azimuth = in.Next(0, 360);
    ElementChain chain(start);
    const int edits = in.Byte() % 16;
    // Stops when the bytes run out; otherwise the remaining edits would all be made from zeros.
    for (int i = 0; i < edits && !in.AtEnd(); ++i) {
        const int action = in.Byte();
        const int count = chain.Count();
        // The low two bits of the byte pick the edit and the rest pick the row, from 0 to count,
        // one past the last. With 3 rows, 14 gives 14 % 4 = 2 (insert) and 14 / 4 % 4 = 3, the
        // end. An empty chain uses -1.
        const int index = count == 0 ? -1 : action / 4 % (count + 1);
        // Delete and Set need an existing row, so index % count wraps the one-past-the-end index
        // to row 0. An empty chain always gets an insert, whatever the action, and a full one
        // turns inserts into Set.
        if (action % 4 == 3 && count > 0) {
            chain.Delete(index % count);
        } else if (count < 12 && (action % 4 == 2 || count == 0)) {
            chain.Insert(index);
        } else if (count > 0) {
            chain.Set(index % count, in.Next(0, 500), in.Next(-3000, 3000), in.Next(-3000, 3000));
        }
    }
    // These values must be finite for every row after any edits, whether or not the chain then
    // converts.
    for (int i = 0; i < chain.Count(); ++i) {
        CheckText(chain.ChainageText(chain.EndChainage(i), 24, true));
        Check(std::isfinite(chain.EndAzimuth(i)) && std::isfinite(chain.SpiralParameter(i)));
    }
    const ElementConversion conversion = chain.Convert();
    CheckText(conversion.message);
    for (const JD_POINT& point : conversion.points) {
        Check(std::isfinite(point.N) && std::isfinite(point.E) && std::isfinite(point.Mile));
        Check(std::isfinite(point.Radius) && std::isfinite(point.SpiralInLength) && std::isfinite(point.SpiralOutLength));
    }
    // A message means the conversion gave no points and names a row of at least 1. The reverse is
    // not demanded: an empty message may come with no points.
    if (!conversion.message.empty()) Check(conversion.points.empty() && conversion.errorRow >= 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Reads past the end leave zeros, so even an empty input is a valid case: byte 0 picks
    // TransitionCurve, with zero for each number.
    Numbers in(data, size, kAwkward);
    // The first byte picks the computation; the rest feed it.
    switch (in.Byte() % 4) {
    case 0: TransitionCurve(in); break;
    case 1: SwitchbackCurve(in); break;
    case 2: OvateCurve(in); break;
    default: ElementChainCase(in); break;
    }
    return 0;
}
