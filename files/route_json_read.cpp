// The route as a JSON document, read: CRoute::ReadJson. Its writer, with the same keys, is
// files/route_json.cpp.
//
// One reader per record kind. The reader takes whatever a document holds: a member of the wrong type
// is missing, and every element of an array read gives one record (an element that is not an object
// an empty one). A number that does not fit its field refuses the whole document: a value silently
// put in its place would be a wrong number the user never sees.
//
// Numbers are parsed to the nearest double: the writer gives the shortest text that reads back as
// the same double, and only a correctly rounded parse gives that double back. The library's default
// parse is one unit in the last place off for some texts, and its full-precision parse turns a long
// run of zero digits ("0.000000000000000000000") into a tiny nonzero number; so the library hands
// each number over as its text, and the C library's strtod (correctly rounded) reads it.

#include "files/route_json_keys.h"
#include "model/cross_section.h"
#include "model/geometry.h"
#include "model/route.h"
#include "platform/number_text.h"
#include "platform/result_codes.h"
#include "platform/text_codec.h"

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

using ondrava::ComputeDistanceAzimuth;
using ondrava::DistanceAzimuth;
using ondrava::kLengthTolerance;
using ondrava::kPi;

namespace {

using namespace ondrava::route_json;

// ---- Reading ----

// The parser's events, passed on to the document that is built, but for numbers: those come as their
// JSON text and are read here. A number beyond the double range ends the parse, as the library's own
// reading of it did.
class ExactNumbers {
public:
    // Only a reference is kept, so the document must outlive the handler; both live within one
    // parse in ParseExactly.
    explicit ExactNumbers(rapidjson::Document& document) : document_(document) {}

    // The parser calls this for each number because of kParseNumbersAsStringsFlag. Returning false
    // ends the parse with an error, and the document then stays null.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        const std::string_view number(text, length);
        // A text without point or exponent is tried as an integer first, so that the value answers
        // IsInt, which "Version" and "nSection" are tested with.
        if (number.find_first_of(".eE") == std::string_view::npos) {
            std::int64_t signedValue = 0;
            const auto [end, error] =
                std::from_chars(number.data(), number.data() + number.size(), signedValue);
            // The end check makes sure the whole text was used. A value above 9223372036854775807
            // fails here and is tried as unsigned; above 18446744073709551615 it is read as a
            // double below.
            if (error == std::errc() && end == number.data() + number.size())
                return document_.Int64(signedValue);
            std::uint64_t unsignedValue = 0;
            const auto [uend, uerror] =
                std::from_chars(number.data(), number.data() + number.size(), unsignedValue);
            if (uerror == std::errc() && uend == number.data() + number.size())
                return document_.Uint64(unsignedValue);
        }
        const std::optional<double> value = ondrava::ParseWholeNumberC(number);
        return value && document_.Double(*value);
    }

    // The other events go through unchanged. With numbers delivered as text the typed number
    // events are not raised, but the parser's code still names them, so the handler has to offer
    // them.
    bool Null() { return document_.Null(); }
    bool Bool(bool b) { return document_.Bool(b); }
    bool Int(int i) { return document_.Int(i); }
    bool Uint(unsigned u) { return document_.Uint(u); }
    bool Int64(std::int64_t i) { return document_.Int64(i); }
    bool Uint64(std::uint64_t u) { return document_.Uint64(u); }
    bool Double(double d) { return document_.Double(d); }
    // The copy flag is handed on, so the document keeps its own copy of strings that lie in the
    // parser's temporary storage.
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return document_.String(text, length, copy);
    }
    bool StartObject() { return document_.StartObject(); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) {
        return document_.Key(text, length, copy);
    }
    bool EndObject(rapidjson::SizeType members) { return document_.EndObject(members); }
    bool StartArray() { return document_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return document_.EndArray(elements); }

private:
    rapidjson::Document& document_;
};

// The document of a text; a null value when the text is no JSON.
void ParseExactly(std::string_view utf8, rapidjson::Document& document) {
    // The stream is bounded by the view's size, so the text needs no terminating zero, and the
    // encoded stream skips a UTF-8 byte order mark at the front.
    auto parse = [utf8](rapidjson::Document& into) {
        rapidjson::MemoryStream memory(utf8.data(), utf8.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(memory);
        ExactNumbers handler(into);
        rapidjson::Reader reader;
        // The iterative mode keeps the nesting on the heap, so a deeply nested text cannot exhaust
        // the call stack. Anything but white space after the root value counts as an error too.
        return !reader
                    .Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag>(stream,
                                                                                                   handler)
                    .IsError();
    };
    // Populate takes over the built value only when the lambda returns true. After an error the
    // document keeps the null it was created with, which ReadJson sees as not an object.
    document.Populate(parse);
}

// Accepts null and gives null for it, so lookups can be chained without a test at each step. The
// result points into the document and lives as long as it does. With a repeated key the first
// member counts.
const JsonValue* Member(const JsonValue* object, const char* key) {
    if (object == nullptr || !object->IsObject()) return nullptr;
    const auto found = object->FindMember(key);
    return found == object->MemberEnd() ? nullptr : &found->value;
}

// Follows the keys one level at a time. Once a step is missing or no object, the null runs through
// the remaining steps.
const JsonValue* Path(const JsonValue& root, std::initializer_list<const char*> keys) {
    const JsonValue* at = &root;
    for (const char* key : keys)
        at = Member(at, key);
    return at;
}

// The elements of an array member; none for a member that is missing or not an array.
std::span<const JsonValue> Elements(const JsonValue* array) {
    if (array == nullptr || !array->IsArray()) return {};
    // The span is a view of the document's own storage; nothing is copied.
    return std::span<const JsonValue>(array->Begin(), array->Size());
}

bool FitsInt(double number) {
    return number > INT_MIN - 1.0 && number < INT_MAX + 1.0;
}

// Only a JSON true counts. A missing member, a number 1 or the text "true" all give false.
bool Bool(const JsonValue& object, const char* key) {
    const JsonValue* value = Member(&object, key);
    return value != nullptr && value->IsBool() && value->GetBool();
}

// An empty view stands for a missing member and for one that is not a string, so callers cannot
// tell these from an empty text.
std::string_view Utf8(const JsonValue& object, const char* key) {
    const JsonValue* value = Member(&object, key);
    if (value == nullptr || !value->IsString()) return {};
    return std::string_view(value->GetString(), value->GetStringLength());
}

// The comparison is exact and case sensitive. A missing member is no match for "R", "L" and the
// like, which is how the callers get their default side or type.
bool TextIs(const JsonValue& object, const char* key, std::string_view expected) {
    return Utf8(object, key) == expected;
}

// A string member in GBK, cut to a record name.
std::string GbkName(const JsonValue& object, const char* key) {
    // StoreName applies the same limit of 12 bytes, so a name from the document can be compared
    // directly with the stored ones. In GBK that is six two-byte characters.
    return ondrava::CutGbk(ondrava::Utf8ToGbk(Utf8(object, key)), kNameBytes);
}

// Turns the groups of a document into records appended to one route. A number that does not fit is
// replaced by 0 and noted in outOfRange_, and reading goes on; the caller asks OutOfRange at the
// end. By then records have been added, so a refusal does not mean an unchanged route.
class JsonReader {
public:
    explicit JsonReader(CRoute& route) : route_(route) {}

    // A number of the document did not fit its field: what was read is not to be kept.
    bool OutOfRange() const { return outOfRange_; }

    // The number of a member; 0 when it is missing or not a number. One that is not finite once
    // scaled is out of range.
    double Number(const JsonValue& object, const char* key, double scale = 1.0) {
        const JsonValue* value = Member(&object, key);
        if (value == nullptr || !value->IsNumber()) return 0.0;
        // The test comes after scaling because scaling can overflow: 1e307 with a scale of 100 is
        // infinite, although the number itself is a valid double.
        return Finite(value->GetDouble() * scale);
    }

    // Scaling happens in double and only the result is narrowed, so a value is rounded to float
    // just once and the range test sees the final number.
    float Float(const JsonValue& object, const char* key, double scale = 1.0) {
        return Narrow(Number(object, key, scale));
    }

    // An integer member; a double counts when it lies in the range of int (its fraction dropped).
    int Int(const JsonValue& object, const char* key) {
        const JsonValue* value = Member(&object, key);
        if (value == nullptr || !value->IsNumber()) return 0;
        // Exact integers are taken as they are. What is left is a fraction or a larger integer:
        // 3.7 gives 3, while 3000000000 sets the flag and gives 0.
        if (value->IsInt()) return value->GetInt();
        const double number = value->GetDouble();
        if (FitsInt(number)) return static_cast<int>(number);
        outOfRange_ = true;
        return 0;
    }

    // An integer member of a 16-bit unsigned field.
    std::uint16_t Word(const JsonValue& object, const char* key) {
        const int number = Int(object, key);
        // Both ends are tested before the cast, which would otherwise wrap: 65536 would become 0
        // and -1 would become 65535 without notice.
        if (number >= 0 && number <= UINT16_MAX) return static_cast<std::uint16_t>(number);
        outOfRange_ = true;
        return 0;
    }

    // A displayed station with its "Dir" back to the continuous chainage.
    double Mile(const JsonValue& object) {
        // The station goes through text because ParseChainage takes the repeated zone from the
        // first character. A station of 1234.5 becomes " 1234.500", or "+1234.500" when "Dir" is
        // "B". The format keeps three decimals, so finer digits are rounded away.
        const double station = Number(object, "Mile");
        std::string text = ondrava::FormatC(" %4.3f", station);
        if (TextIs(object, "Dir", "B")) text[0] = '+';
        // The parsed chainage is tested again, since the conversion could yield a value that is
        // not finite even from a finite station.
        return Finite(route_.ParseChainage(text));
    }

    // Read before any group that calls Mile, because that conversion runs through the route and
    // the stations depend on its breaks. The two stations here are plain numbers and need no
    // conversion.
    void BreakChains(const JsonValue& root) {
        const auto rows = Elements(Path(root, {"BreakChain", "BreakPiles"}));
        MakeRoom(RK_BREAK_PILES, rows.size());
        for (const JsonValue& element : rows) {
            BREAK_CHAIN chain{};
            if (element.IsObject()) {
                chain.FrontMile = Number(element, "FrontMile");
                chain.BackMile = Number(element, "BackMile");
            }
            // Added even when the element was no object, as a zero record, so that record
            // positions keep matching array positions. The other groups work the same way unless
            // noted.
            route_.AddRecord(RK_BREAK_PILES, chain);
        }
    }

    void Jds(const JsonValue& root) {
        const auto rows = Elements(Path(root, {"JDLine", "Jds"}));
        MakeRoom(RK_JDS, rows.size());
        for (const JsonValue& element : rows) {
            JD_POINT jd{};
            if (element.IsObject()) {
                StoreName(jd.Name, GbkName(element, "Name"));
                jd.N = Number(element, "N");
                jd.E = Number(element, "E");
                jd.Mile = Number(element, "Mile");
                // The turn is not taken from the sign of the radius, and a negative one would be
                // read as the mark of a virtual point. That mark is set only by "VirtualTag"
                // below.
                jd.Radius = std::fabs(Number(element, "Radius"));
                jd.SpiralInLength = std::fabs(Number(element, "SpiralIn"));
                jd.SpiralOutLength = std::fabs(Number(element, "SpiralOut"));
                // Length and radius must be set before this, since StoredParameter compares A²
                // with their product.
                jd.SpiralInStartRadius =
                    StoredParameter(Number(element, "ParameterIn"), jd.SpiralInLength, jd.Radius);
                jd.SpiralOutEndRadius =
                    StoredParameter(Number(element, "ParameterOut"), jd.SpiralOutLength, jd.Radius);
                // Comes last so that it overrides what was read above: a virtual point keeps its
                // name, position and chainage but has no curve.
                if (Bool(element, "VirtualTag")) {
                    jd.Radius = -1.0;
                    jd.SpiralInLength = jd.SpiralOutLength = 0.0;
                    jd.SpiralInStartRadius = jd.SpiralOutEndRadius = 0.0;
                }
            }
            route_.AddRecord(RK_JDS, jd);
        }
    }

    // One record variable runs through the loop. It enters with the start point's values, so the
    // first section gets them; afterwards it is cleared and each later section starts from zeros.
    // ReadJson then calls RecomputeElementStarts for the starts that are still unset.
    void SectionLine(const JsonValue& root) {
        ROAD_ELEMENT element{};
        if (const JsonValue* start = Path(root, {"SectionLine", "Start"});
            start != nullptr && start->IsObject()) {
            element.N = Number(*start, "N");
            element.E = Number(*start, "E");
            element.Mile = Number(*start, "Mile");
            // Radians back to degrees by the inverse of the writer's factor.
            element.Azimuth = Number(*start, "StartAzi", 1.0 / kRadiansPerDegree);
        }
        element.AzimuthEntered = 1;
        const auto rows = Elements(Path(root, {"SectionLine", "Sections"}));
        MakeRoom(RK_SECTIONS, rows.size());
        for (const JsonValue& section : rows) {
            if (section.IsObject()) {
                // The turn applies to both radii, so 300 at both ends with "L" becomes -300 and
                // -300.
                const bool left = TextIs(section, "Direction", "L");
                element.StartRadius = SignedRadius(Number(section, "RadiusIN"), left);
                element.EndRadius = SignedRadius(Number(section, "RadiusOut"), left);
                element.LateralOffset = Number(section, "Offset");
                element.Length = Number(section, "Length");
                // A section without the flag keeps what the record already holds: the start
                // azimuth for the first one, zero for the others.
                if (Bool(section, "UserDefinedAzi")) {
                    element.Azimuth = Number(section, "StartAzi", 1.0 / kRadiansPerDegree);
                    element.AzimuthEntered = 1;
                }
            }
            route_.AddRecord(RK_SECTIONS, element);
            // Without this reset each section would repeat the start point, its azimuth and the
            // entered mark, and a section that is no object would repeat the radii and length
            // before it.
            element = ROAD_ELEMENT{};
        }
    }

    // The alignment as a chain of end points. false for an arc whose chord exceeds its diameter.
    bool CoordLine(const JsonValue& root) {
        const JsonValue* start = Path(root, {"CoordLine", "Start"});
        // The start may stand in "SectionLine" while the end points stand in "CoordLine". With
        // neither, the chain starts at zero.
        if (start == nullptr || !start->IsObject()) start = Path(root, {"SectionLine", "Start"});
        double n = 0.0, e = 0.0, chainage = 0.0;
        if (start != nullptr && start->IsObject()) {
            n = Number(*start, "N");
            e = Number(*start, "E");
            chainage = Number(*start, "Mile");
        }
        const auto rows = Elements(Path(root, {"CoordLine", "Sections"}));
        MakeRoom(RK_SECTIONS, rows.size());
        for (const JsonValue& end : rows) {
            // Skipped, not stored as an empty record: without an end point there is no element,
            // and the next one has to join the last valid point.
            if (!end.IsObject()) continue;
            const double endN = Number(end, "N"), endE = Number(end, "E");
            // A missing radius reads as 0 and a radius of -1 also becomes 0; both give a straight
            // piece.
            double r = SignedRadius(Number(end, "Radius"), TextIs(end, "Direction", "L"));
            const DistanceAzimuth chord = ComputeDistanceAzimuth(endN - n, endE - e);
            ROAD_ELEMENT element{};
            element.N = n;
            element.E = e;
            element.Mile = chainage;
            // The start of each element is known exactly from the chain, so each carries its own
            // azimuth as an entered one.
            element.AzimuthEntered = 1;
            if (std::fabs(r) < kLengthTolerance) {
                r = 0.0;
                element.Azimuth = chord.azimuth;
                element.Length = chord.distance;
            } else {
                // The chord meets the arc's tangent at half the central angle, whose sine is chord
                // / diameter. With a radius of 100 and a chord of 100 that is asin(0.5) = 30
                // degrees. The arc sine ends at 90 degrees, so the arc is never more than a half
                // circle.
                const double diameter = 2.0 * std::fabs(r);
                double half;
                if (chord.distance <= diameter) {
                    half = std::asin(chord.distance / diameter) / kRadiansPerDegree;
                } else if (chord.distance - diameter <= kLengthTolerance) {
                    half = 90.0; // a half circle up to rounding
                } else {
                    // No circle of this radius passes through both points. ReadJson then refuses
                    // the document.
                    return false;
                }
                // For a left turn the tangent lies on the other side of the chord. In the example
                // the azimuth is the chord's minus 30 for a right turn and plus 30 for a left one.
                if (r < 0.0) half = -half;
                element.Azimuth = chord.azimuth - half;
                // Radius times central angle in radians: 100 * 30 * pi / 90 = 104.72. In a left
                // turn both r and half are negative, so the length stays positive.
                element.Length = r * half * kPi / 90.0;
            }
            element.StartRadius = element.EndRadius = r;
            // Far apart coordinates can overflow in the differences although each number is
            // finite. Testing before the record is added keeps infinities and NaN out of the route
            // and out of the running chainage.
            if (!std::isfinite(element.Azimuth) || !std::isfinite(element.Length) ||
                !std::isfinite(chainage + element.Length))
                return false;
            route_.AddRecord(RK_SECTIONS, element);
            // The next element starts at the given end point itself, not at one computed from the
            // arc, so rounding does not build up along the chain.
            chainage += element.Length;
            n = endN;
            e = endE;
        }
        return true;
    }

    // Needs the breaks in place, because the stations go through Mile.
    void Profile(const JsonValue& root) {
        const auto rows = Elements(Path(root, {"RoadProfile", "ProfileDatas"}));
        MakeRoom(RK_PROFILE_DATAS, rows.size());
        for (const JsonValue& element : rows) {
            GRADE_POINT point{};
            if (element.IsObject()) {
                point.Mile = Mile(element);
                point.Elevation = Number(element, "H");
                point.Radius = Number(element, "Radius");
            }
            route_.AddRecord(RK_PROFILE_DATAS, point);
        }
    }

    // The plates have to be complete before the change points are read, since ChangePoints checks
    // its indexes against their count and searches them by name.
    void Transects(const JsonValue& root) {
        // A missing group gives null here, and the three lookups below then yield no elements.
        const JsonValue* group = Member(&root, "RoadTransect");
        const auto rows = Elements(Member(group, "Transects"));
        MakeRoom(RK_TRANSECTS, rows.size());
        for (const JsonValue& element : rows) {
            TRANSECT_PLATE plate{};
            if (element.IsObject()) {
                StoreName(plate.Name, GbkName(element, "Name"));
                plate.Wide = Float(element, "Wide");
                // Ratio back to percent: 0.02 is stored as 2.
                plate.Slope = Float(element, "Slope", 100.0);
                plate.Thick = Float(element, "Thick");
                plate.Curb = Float(element, "Curb");
                // Anything other than "R", a missing text included, counts as left.
                plate.Direction = TextIs(element, "Direction", "R") ? SS_RIGHT : SS_LEFT;
                plate.Main = Bool(element, "Main") ? 1 : 0;
            }
            route_.AddRecord(RK_TRANSECTS, plate);
        }
        ChangePoints(Member(group, "SuperElePoints"), RK_SUPER_ELE_POINTS);
        ChangePoints(Member(group, "WidePlusPoints"), RK_WIDE_PLUS_POINTS);
    }

    void SideSlopes(const JsonValue& root) {
        const JsonValue* group = Member(&root, "RoadSideSlope");
        const auto templates = Elements(Member(group, "SideSlopes"));
        MakeRoom(RK_SIDE_SLOPES, templates.size());
        // The templates come before the rows, which refer to them by name.
        for (const JsonValue& element : templates)
            SideSlope(element);
        const auto rows = Elements(Member(group, "SlopeDatas"));
        // The records lie in two lists, so the right rows are counted first to reserve each list
        // once. The test must agree with the loop below: a row that is no object or has no "R"
        // goes to the left, side 1. Of five rows with two "R", three are reserved on side 1 and
        // two on side 2.
        const auto right =
            static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [](const JsonValue& element) {
                return element.IsObject() && TextIs(element, "Direction", "R");
            }));
        MakeRoom(RK_SLOPE_DATAS, rows.size() - right, 1);
        MakeRoom(RK_SLOPE_DATAS, right, 2);
        for (const JsonValue& element : rows) {
            SLOPE_DATA data{};
            int side = 1;
            if (element.IsObject()) {
                data.Gradient = Int(element, "Gradient");
                data.Mile = Mile(element);
                side = TextIs(element, "Direction", "R") ? 2 : 1;
                // From the name to the index of the first template that has it, in this route,
                // which may already have held templates before the document was read.
                data.FillTemplate = SideSlopeIndex(GbkName(element, "Tian"));
                data.CutTemplate = SideSlopeIndex(GbkName(element, "Wa"));
            }
            route_.AddRecord(RK_SLOPE_DATAS, data, side);
        }
    }

    void Constructs(const JsonValue& root) {
        const auto rows = Elements(Path(root, {"RoadConstruct", "Constructs"}));
        MakeRoom(RK_CONSTRUCTS, rows.size());
        for (const JsonValue& element : rows) {
            CONSTRUCT construct{};
            if (element.IsObject()) {
                construct.Mile = Mile(element);
                construct.Angle = Number(element, "Angle", 1.0 / kRadiansPerDegree);
                construct.FrontWidth = Float(element, "FrontWidth");
                construct.BackWidth = Float(element, "BackWidth");
                construct.LeftLength = Float(element, "LeftLength");
                construct.RightLength = Float(element, "RightLength");
                construct.CenterHeight = Float(element, "CenterHeight");
                // Ratio to percent, as with the cross slope of a plate.
                construct.Slope = Float(element, "Slope", 100.0);
                // The field is 16 bits wide and unsigned, so a type above 65535 or below 0 refuses
                // the document.
                construct.Type = Word(element, "Type");
                construct.MakeType = TextIs(element, "MakeType", "V") ? CM_SQUARE : CM_SKEW;
            }
            route_.AddRecord(RK_CONSTRUCTS, construct);
        }
    }

    void Bridges(const JsonValue& root) {
        // The current bridge is state of the route that this method moves for its own needs. It is
        // put back at the end so that the caller's selection does not change.
        const int previous = route_.CurrentBridge();
        const auto rows = Elements(Path(root, {"RoadBridge", "Bridges"}));
        MakeRoom(RK_BRIDGES, rows.size());
        for (const JsonValue& element : rows) {
            BRIDGE bridge{};
            if (const JsonValue* info = Member(&element, "Info"); info != nullptr && info->IsObject()) {
                bridge.Mile = Mile(*info);
                StoreName(bridge.Name, GbkName(*info, "Name"));
                bridge.Type = Int(*info, "Type");
                bridge.Length = Number(*info, "Length");
                bridge.leftWidth = Number(*info, "leftWidth");
                bridge.rightWidth = Number(*info, "rightWidth");
                bridge.Offset = Number(*info, "Offset");
            }
            const int b = route_.AddRecord(RK_BRIDGES, bridge);
            // The record was not taken, so there is no index under which its models and items
            // could be stored.
            if (b < 0) continue;
            // Axis entries go to a model of the current bridge.
            route_.SetCurrentBridge(b);
            // Models and their axes are added before the items, because an item looks its model up
            // among the stored ones.
            const auto models = Elements(Member(&element, "Models"));
            MakeRoom(RK_BRIDGE_MODELS, models.size(), b);
            for (const JsonValue& modelElement : models) {
                BRIDGE_MODEL model{};
                if (const JsonValue* info = Member(&modelElement, "Info");
                    info != nullptr && info->IsObject()) {
                    StoreName(model.Name, GbkName(*info, "Name"));
                    model.Type = Int(*info, "Type");
                }
                const int m = route_.AddRecord(RK_BRIDGE_MODELS, model, b);
                if (m < 0) continue;
                const auto axes = Elements(Member(&modelElement, "Axis"));
                MakeRoom(RK_BRIDGE_AXES, axes.size(), m);
                for (const JsonValue& axisElement : axes) {
                    BRIDGE_AXIS axis{};
                    if (axisElement.IsObject()) {
                        StoreName(axis.Name, GbkName(axisElement, "Name"));
                        axis.Type = Int(axisElement, "Type");
                        axis.dx = Number(axisElement, "dx");
                        axis.dy = Number(axisElement, "dy");
                        axis.diameter = Number(axisElement, "diameter");
                        axis.z = Number(axisElement, "z");
                    }
                    route_.AddRecord(RK_BRIDGE_AXES, axis, m);
                }
            }
            const auto items = Elements(Member(&element, "Items"));
            MakeRoom(RK_BRIDGE_ITEMS, items.size(), b);
            for (const JsonValue& itemElement : items) {
                BRIDGE_ITEM item{};
                if (itemElement.IsObject()) {
                    item.Mile = Mile(itemElement);
                    StoreName(item.Name, GbkName(itemElement, "Name"));
                    const std::string modelName = GbkName(itemElement, "Axis");
                    // The first model of this bridge with that name wins. Without a match the item
                    // keeps Model 0 from its empty record, and the document is not refused for it.
                    for (int m = 0, n = route_.GetRecordCount(RK_BRIDGE_MODELS, b); m < n; ++m) {
                        BRIDGE_MODEL model{};
                        if (route_.GetBridgeModelOfBridge(&model, b, m) &&
                            FieldText(model.Name) == modelName) {
                            item.Model = static_cast<std::uint16_t>(m);
                            break;
                        }
                    }
                    item.Angle = Number(itemElement, "Angle", 1.0 / kRadiansPerDegree);
                    item.Distance = Number(itemElement, "Distance");
                    item.Z = Number(itemElement, "Z");
                    item.Type = Word(itemElement, "Type");
                }
                route_.AddRecord(RK_BRIDGE_ITEMS, item, b);
            }
        }
        route_.SetCurrentBridge(previous);
    }

    // Three levels are filled in order: the models with their outline items, then each tunnel,
    // then the tunnel's own lists, stored under the index that AddRecord returned for it.
    void Tunnels(const JsonValue& root) {
        const JsonValue* group = Member(&root, "RoadTunnel");
        // Templates first: the change points name them.
        const auto models = Elements(Member(group, "Models"));
        MakeRoom(RK_TUNNEL_MODELS, models.size());
        for (const JsonValue& element : models) {
            TUNNEL_MODEL model{};
            if (const JsonValue* info = Member(&element, "Info"); info != nullptr && info->IsObject()) {
                StoreName(model.Name, GbkName(*info, "Name"));
                model.Type = Int(*info, "Type");
                model.Distance = Number(*info, "Distance");
                model.Height = Number(*info, "Height");
            }
            const int m = route_.AddRecord(RK_TUNNEL_MODELS, model);
            // A model that was not taken has no index, so its items are passed over.
            if (m < 0) continue;
            const auto items = Elements(Member(&element, "Items"));
            MakeRoom(RK_MODEL_ITEMS, items.size(), m);
            for (const JsonValue& itemElement : items) {
                MODEL_ITEM item{};
                if (itemElement.IsObject()) {
                    item.dx = Number(itemElement, "dx");
                    item.dy = Number(itemElement, "dy");
                    item.radius = Number(itemElement, "radius");
                    // Taken without scaling, just as the writer puts it out; most other angles of
                    // the document are in radians.
                    item.angle = Number(itemElement, "angle");
                }
                route_.AddRecord(RK_MODEL_ITEMS, item, m);
            }
        }
        const auto tunnels = Elements(Member(group, "Tunnels"));
        MakeRoom(RK_TUNNELS, tunnels.size());
        for (const JsonValue& element : tunnels) {
            TUNNEL tunnel{};
            if (const JsonValue* info = Member(&element, "Info"); info != nullptr && info->IsObject()) {
                StoreName(tunnel.Name, GbkName(*info, "Name"));
                tunnel.Mile = Mile(*info);
                tunnel.Length = Number(*info, "Length");
            }
            const int t = route_.AddRecord(RK_TUNNELS, tunnel);
            if (t < 0) continue;
            const auto miles = Elements(Member(&element, "Miles"));
            const auto offsets = Elements(Member(&element, "Offsets"));
            const auto points = Elements(Member(&element, "Points"));
            // All three lists belong to tunnel t, so room is made only once its index is known.
            MakeRoom(RK_TUNNEL_MILES, miles.size(), t);
            MakeRoom(RK_TUNNEL_OFFSETS, offsets.size(), t);
            MakeRoom(RK_TUNNEL_POINTS, points.size(), t);
            for (const JsonValue& mileElement : miles) {
                TUNNEL_MILE mile{};
                if (mileElement.IsObject()) {
                    mile.Mile = Mile(mileElement);
                    mile.Gradient = Int(mileElement, "Gradient");
                    mile.upHeight = Float(mileElement, "upHeight");
                    mile.downHeight = Float(mileElement, "downHeight");
                    // The names resolve against the models read above and any the route already
                    // held. An empty name normally means no template and gives -1.
                    mile.nWaTemplate = TunnelModelIndex(GbkName(mileElement, "nWaTemplate"));
                    mile.nOneTemplate = TunnelModelIndex(GbkName(mileElement, "nOneTemplate"));
                    mile.nTwoTemplate = TunnelModelIndex(GbkName(mileElement, "nTwoTemplate"));
                }
                route_.AddRecord(RK_TUNNEL_MILES, mile, t);
            }
            for (const JsonValue& offsetElement : offsets) {
                TUNNEL_OFFSET offset{};
                if (offsetElement.IsObject()) {
                    offset.Mile = Mile(offsetElement);
                    offset.Gradient = Int(offsetElement, "Gradient");
                    offset.Offset = Float(offsetElement, "Offset");
                }
                route_.AddRecord(RK_TUNNEL_OFFSETS, offset, t);
            }
            for (const JsonValue& pointElement : points) {
                TUNNEL_POINT point{};
                if (pointElement.IsObject()) {
                    StoreName(point.Name, GbkName(pointElement, "name"));
                    point.x = Number(pointElement, "x");
                    point.y = Number(pointElement, "y");
                }
                route_.AddRecord(RK_TUNNEL_POINTS, point, t);
            }
        }
    }

private:
    double Finite(double number) {
        // Zero is put in the place only so that reading can go on; the flag makes sure the
        // document is refused in the end.
        if (std::isfinite(number)) return number;
        outOfRange_ = true;
        return 0.0;
    }

    float Narrow(double number) {
        // An empty result means that the number does not fit a float, for instance 1e300. It is
        // treated like an infinite number: zero, and the flag set.
        const std::optional<float> narrowed = ondrava::FloatInRange(number);
        if (!narrowed) outOfRange_ = true;
        return narrowed.value_or(0.0f);
    }

    // Room for `count` records before a loop appends them one at a time.
    void MakeRoom(RouteKind kind, std::size_t count, int sub = -1) {
        // The count is capped before the cast, so a huge array cannot turn into a negative number.
        // The sub index names the parent record; its default of -1 is for kinds that have none.
        route_.ReserveRecords(kind, static_cast<int>(std::min<std::size_t>(count, INT_MAX)), sub);
    }

    // The stored start (end) radius of a spiral from its parameter A: 0 for a full spiral from the
    // tangent (A² = L R within 0.05), else -|A|.
    static double StoredParameter(double a, double length, double radius) {
        // With L = 50 and R = 200, A = 100 gives 10000 - 10000 and stores 0. With L = 48 and R =
        // 200, A = 120 gives 14400 - 9600 and stores -120; the minus sign tells such a parameter
        // from a real radius.
        return std::fabs(a * a - length * radius) < 0.05 ? 0.0 : -std::fabs(a);
    }

    // A radius as exchanged (-1 none, its magnitude) with the turn of Direction.
    static double SignedRadius(double radius, bool left) {
        // Only exactly -1 means no radius; other negative values are taken by magnitude. So -1
        // gives 0, and 300 gives -300 to the left and 300 to the right. A zero turned left is
        // -0.0, which still compares equal to 0.
        const double magnitude = radius == -1.0 ? 0.0 : std::fabs(radius);
        return left ? -magnitude : magnitude;
    }

    void ChangePoints(const JsonValue* array, RouteKind kind) {
        const bool widening = kind == RK_WIDE_PLUS_POINTS;
        // A plate past the field's range cannot be referred to.
        const int plates = std::min(route_.GetRecordCount(RK_TRANSECTS), INT16_MAX + 1);
        const auto rows = Elements(array);
        MakeRoom(kind, rows.size());
        for (const JsonValue& element : rows) {
            PLATE_CHANGE_POINT point{};
            if (element.IsObject()) {
                point.Mile = Mile(element);
                const JsonValue* index = Member(&element, "nSection");
                // An integer index within the plates is trusted over the name. A fraction, a
                // negative number or one past the end falls back to name and side: with 4 plates 3
                // is used and 4 is not.
                if (index != nullptr && index->IsInt() && index->GetInt() >= 0 && index->GetInt() < plates) {
                    point.nSection = static_cast<std::int16_t>(index->GetInt());
                } else {
                    point.nSection = static_cast<std::int16_t>(PlateByName(
                        GbkName(element, "Name"), TextIs(element, "Direction", "R") ? SS_RIGHT : SS_LEFT));
                }
                // A widening is a length and taken as it is; a slope comes back from ratio to
                // percent.
                point.value = widening ? Float(element, "Wide") : Float(element, "Slope", 100.0);
                const int gradient = Int(element, "Gradient");
                // The inverse of the writer's codes: 2 becomes 1, 3 becomes 2, and 1 or anything
                // else becomes 0.
                point.Gradient = gradient == 2 ? 1 : gradient == 3 ? 2 : 0;
            }
            route_.AddRecord(kind, point);
        }
    }

    // The first plate of the side with that name; 0 when none.
    int PlateByName(const std::string& name, int side) const {
        for (int i = 0, n = route_.GetRecordCount(RK_TRANSECTS); i < n && i <= INT16_MAX; ++i) {
            TRANSECT_PLATE plate{};
            // The stored side is folded to right or left first, so a plate with any other value is
            // found as a left one, matching how the caller derives its side.
            if (route_.GetTransect(&plate, i) && (plate.Direction == SS_RIGHT ? SS_RIGHT : SS_LEFT) == side &&
                FieldText(plate.Name) == name)
                return i;
        }
        return 0;
    }

    // A template reference by name: the first template of that name; without one, -1 (no template:
    // the writer's name for an unset reference) for an empty name, else 0.
    static int Unmatched(const std::string& name) { return name.empty() ? -1 : 0; }

    // Searches from the front, so of several templates with the same name the first is used. The
    // names on both sides have been cut to the same 12 bytes.
    int SideSlopeIndex(const std::string& name) const {
        for (int i = 0, n = route_.GetRecordCount(RK_SIDE_SLOPES); i < n; ++i) {
            SIDE_SLOPE slope{};
            if (route_.GetSideSlope(&slope, i) && FieldText(slope.Name) == name) return i;
        }
        return Unmatched(name);
    }

    // The same search for the tunnel models; it depends on Tunnels having added them already.
    int TunnelModelIndex(const std::string& name) const {
        for (int i = 0, n = route_.GetRecordCount(RK_TUNNEL_MODELS); i < n; ++i) {
            TUNNEL_MODEL model{};
            if (route_.GetTunnelModel(&model, i) && FieldText(model.Name) == name) return i;
        }
        return Unmatched(name);
    }

    // One template with its segments turned back into steps; skipped when the route already has a
    // template of that name.
    void SideSlope(const JsonValue& element) {
        SIDE_SLOPE slope{};
        const JsonValue* info = Path(element, {"Slope", "Info"});
        if (info != nullptr && info->IsObject()) {
            StoreName(slope.Name, GbkName(*info, "Name"));
            slope.Type = TextIs(*info, "Type", "Cut") ? 1 : 0;
        }
        // The name is compared after cutting, so two names that differ only past 12 bytes count as
        // the same. The first one stays, and the segments of the later one are not even looked at.
        for (int i = 0, n = route_.GetRecordCount(RK_SIDE_SLOPES); i < n; ++i) {
            SIDE_SLOPE existing{};
            if (route_.GetSideSlope(&existing, i) && FieldText(existing.Name) == FieldText(slope.Name))
                return;
        }
        // A fill template was written running down: its rises come back with the sign turned.
        const double d = slope.Type != 0 ? 1.0 : -1.0;
        std::vector<SLOPE_FACTOR> steps;
        int previousType = -1;
        const std::span<const JsonValue> segments = Elements(Path(element, {"Slope", "Factors"}));
        for (std::size_t s = 0; s < segments.size(); ++s) {
            const JsonValue& segment = segments[s];
            if (!segment.IsObject()) {
                // An empty step keeps the place in the list, and the reset below it stops a
                // following ditch part from being joined to it.
                steps.push_back(SLOPE_FACTOR{});
                previousType = -1;
                continue;
            }
            const int type = Int(segment, "Type");
            // Only differences are used, so the line may start anywhere, and a gap between two
            // segments has no effect.
            const double dx = Finite(Number(segment, "Ex") - Number(segment, "Sx"));
            const double dy = Finite(Number(segment, "Ey") - Number(segment, "Sy"));
            // For a fill segment falling by 8, dy is -8 and rise is 8. A positive rise thus means
            // the template's usual direction, up in a cut and down in a fill.
            const double width = std::fabs(dx), rise = d * dy;
            auto narrow = [this](double value) { return Narrow(value); };
            // A bottom completes the step its inner wall opened. It needs that wall directly
            // before it; otherwise it falls through to the last case and opens a step of its own.
            if (type == kSegmentDitchBottom && previousType == kSegmentDitchIn && !steps.empty()) {
                steps.back().p3 = narrow(width);
            } else if (type == kSegmentDitchOut && previousType == kSegmentDitchBottom && !steps.empty()) {
                steps.back().p4 = narrow(std::fabs(dy));
                steps.back().p5 = narrow(width);
            } else if (type == kSegmentPlatform) {
                // Back to percent: a width of 2 and a rise of 0.06 give 0.06 / 0.02 = 3. A
                // platform without width has no slope to compute, so its rise is kept as the value
                // and the division is avoided.
                const double crossSlope = width == 0.0 ? rise : rise / (width / 100.0);
                steps.push_back(SLOPE_FACTOR{SFT_PLATFORM, narrow(width), narrow(crossSlope), 0, 0, 0});
            } else if (type == kSegmentSlope) {
                // Run per unit of height, 12 / 8 = 1.5. A level segment gives 0 in place of a
                // division by zero, and one against the usual direction gives a negative ratio.
                const double ratio = std::fabs(dy) == 0.0 ? 0.0 : width / rise;
                // The document has one segment type for both kinds of slope, so the position
                // decides: a slope that ends the template is free and its drawn height is dropped,
                // while an earlier one keeps its height as a fixed one.
                if (s + 1 == segments.size()) {
                    steps.push_back(SLOPE_FACTOR{SFT_FREE_SLOPE, narrow(ratio), 0, 0, 0, 0});
                } else {
                    steps.push_back(
                        SLOPE_FACTOR{SFT_FIXED_HEIGHT_SLOPE, narrow(std::fabs(dy)), narrow(ratio), 0, 0, 0});
                }
            } else {
                // Opens a ditch with the inner wall's depth and width; the next two segments fill
                // in the rest. A rectangular ditch comes back as a trapezoid whose walls have zero
                // width, the same shape. Types not known here also end up in this case.
                steps.push_back(
                    SLOPE_FACTOR{SFT_TRAPEZOID_DITCH, narrow(std::fabs(dy)), narrow(width), 0, 0, 0});
            }
            previousType = type;
        }
        // The steps were collected first because they are stored under the template's index, which
        // exists only from here on.
        const int index = route_.AddRecord(RK_SIDE_SLOPES, slope);
        if (index < 0) return;
        MakeRoom(RK_SLOPE_FACTORS, steps.size(), index);
        for (const SLOPE_FACTOR& step : steps)
            route_.AddRecord(RK_SLOPE_FACTORS, step, index);
    }

    CRoute& route_;
    // Set by Finite, Narrow, Int and Word and not reset, so one reader serves one document.
    bool outOfRange_ = false;
};

} // namespace

// Returns 1 when the document was read and 0 when it was refused. Nothing is removed here: records
// are appended to what the route holds, and a return of 0 may leave some behind, so the caller has
// to discard the route or prepare it beforehand.
int CRoute::ReadJson(std::string_view utf8, bool transects, bool sideSlopes, bool structures, bool bridges,
                     bool tunnels) {
    try {
        rapidjson::Document document;
        ParseExactly(utf8, document);
        // Covers a text that did not parse, which leaves null, as well as a valid document whose
        // root is an array or a plain value. The route is still untouched at this point.
        if (!document.IsObject()) return 0;
        const JsonValue& root = document;

        const JsonValue* version = Member(&root, "Version");
        const int read = version != nullptr && version->IsInt() ? version->GetInt() : 0;
        // Numbers below 100 are not taken as format versions. That includes the road2 form,
        // written with version 1, and a missing or non-integer "Version", which counts as 0.
        SetVersion(read < 100 ? ondrava::kCurrentFormatVersion : read);

        JsonReader reader(*this);
        reader.BreakChains(root);
        reader.Jds(root);
        // Intersection points take precedence: when there are some, the elements are derived from
        // them and the sections of the document are not read. Of the results only running out of
        // memory stops the reading.
        if (GetRecordCount(RK_JDS) > 0 && JdToElements(0.0, 0.0, -1) == ondrava::kNoMemory) return 0;
        if (GetRecordCount(RK_JDS) == 0) {
            // Without intersection points the route is marked as defined by its elements, the
            // state in which WriteJson writes elements as well.
            alignmentMethod = 1;
            reader.SectionLine(root);
            // The chain of end points is a second choice, tried only when the sections gave no
            // element.
            if (GetRecordCount(RK_SECTIONS) == 0 && !reader.CoordLine(root)) return 0;
            // Sections after the first carry no position of their own, so the starts are computed
            // once the whole list is there.
            RecomputeElementStarts(0.0, 0);
        }
        reader.Profile(root);
        if (transects) reader.Transects(root);
        if (sideSlopes) reader.SideSlopes(root);
        if (structures) reader.Constructs(root);
        if (bridges) reader.Bridges(root);
        if (tunnels) reader.Tunnels(root);
        // Asked once after all groups, since each of them can set the flag and none stops at it.
        if (reader.OutOfRange()) return 0;
        // The points are appended in document order, which need not be the order of stations, so
        // both lists are sorted at the end.
        SortWidePlusPoints();
        SortSuperElePoints();
        return 1;
    } catch (const std::bad_alloc&) {
        // Memory can run out in the middle of a group, so the records added up to then are still
        // in the route.
        return 0;
    }
}
