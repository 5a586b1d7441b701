#pragma once
// The route records as they are stored: one plain struct per record kind, byte for byte the image a
// route holds (scrambled) and the project file writes. Numbers are little-endian, floats stay float,
// texts are GBK bytes. The packing is 4 because JD_POINT has its doubles at offset 28.
//
// Packing leaves many doubles on 4-byte boundaries: read and write fields by value only. Never bind a
// reference or a pointer to one (std::min, std::max and gtest's EXPECT_EQ take references; copy the
// field into a local first).
//
// The list-pointer slots of SIDE_SLOPE, BRIDGE, BRIDGE_MODEL, TUNNEL and TUNNEL_MODEL are filler that
// stays zero: a route keeps the sub-lists beside the image (model/record_storage.h).

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the record images are little-endian, as the stored files expect");

// The record kind: selects a container of a route and the scrambling of its records. Kind 8 has
// neither. The enum is unscoped with an int base so that any int a caller passes is a value of it.
enum RouteKind : int {
    RK_JDS = 0,
    RK_SECTIONS = 1,
    RK_PROFILE_DATAS = 2,
    RK_BREAK_PILES = 3,
    RK_TRANSECTS = 4,
    RK_SLOPE_DATAS = 5,
    RK_SIDE_SLOPES = 6,
    RK_SLOPE_FACTORS = 7,
    RK_WIDE_PLUS_POINTS = 9,
    RK_SUPER_ELE_POINTS = 10,
    RK_CONTROL_POINTS = 11,
    RK_CONSTRUCTS = 12,
    RK_BRIDGES = 13,
    RK_BRIDGE_ITEMS = 14,
    RK_BRIDGE_MODELS = 15,
    RK_BRIDGE_AXES = 16,
    RK_TUNNELS = 17,
    RK_TUNNEL_MODELS = 18,
    RK_TUNNEL_POINTS = 19,
    RK_MODEL_ITEMS = 20,
    RK_TUNNEL_SECTIONS = 21,
    RK_TUNNEL_MILES = 22,
    RK_TUNNEL_OFFSETS = 23,
};

// Side of a cross-section plate (TRANSECT_PLATE::Direction). A walk over one side takes any value
// other than SS_LEFT as the right side.
enum SectionSide : std::int16_t {
    SS_LEFT = 1,
    SS_RIGHT = 2,
};

// Step of a side-slope template (SLOPE_FACTOR::Type). Steps of other types are kept and exchanged but
// skipped by the computations.
enum SlopeFactorType : std::int32_t {
    SFT_PLATFORM = 0,           // "平台": p1 width, p2 cross slope in percent (positive rises outward)
    SFT_RECT_DITCH = 1,         // "矩形边沟": p1 inner wall height, p2 bottom width, p3 outer wall height
    SFT_TRAPEZOID_DITCH = 2,    // "梯形边沟": p1 inner height, p2 inner width, p3 bottom width,
                                // p4 outer height, p5 outer width
    SFT_FIXED_HEIGHT_SLOPE = 3, // "定高放坡": p1 height, p2 ratio n of 1:n
    SFT_FREE_SLOPE = 4,         // "自由放坡": p1 ratio n of 1:n, down or up to the ground
};

// Structure type (CONSTRUCT::Type). The cone slopes sweep their toe to the left (5, 6) or to the
// right (7, 8) of the main axis; the forward ones (5, 7) have their apex toward smaller chainage.
enum ConstructType : std::uint16_t {
    CT_SLAB_CULVERT = 0,       // "盖板涵"
    CT_PIPE_CULVERT = 1,       // "圆管涵"
    CT_PASSAGE = 2,            // "通道"
    CT_OVERPASS = 3,           // "天桥"
    CT_WING_WALL = 4,          // "八字墙"
    CT_FORWARD_LEFT_CONE = 5,  // "正向左幅锥坡"
    CT_REVERSE_LEFT_CONE = 6,  // "逆向左幅锥坡"
    CT_FORWARD_RIGHT_CONE = 7, // "正向右幅锥坡"
    CT_REVERSE_RIGHT_CONE = 8, // "逆向右幅锥坡"
};

// How a structure is made (CONSTRUCT::MakeType).
enum ConstructMake : std::uint16_t {
    CM_SKEW = 0,   // "斜做": a parallelogram, front and back edges along the road
    CM_SQUARE = 1, // "正做": a rectangle square to the main axis
};

// Layer of a tunnel contour (TUNNEL_MODEL::Type, and the layer a contour is built for).
enum TunnelLayer : std::int32_t {
    TL_EXCAVATION = 0,       // excavation line
    TL_PRIMARY_SUPPORT = 1,  // primary support
    TL_SECONDARY_LINING = 2, // secondary lining
};

#pragma pack(push, 4)

// Kind 0: intersection point.
struct JD_POINT {
    char Name[13];
    char Text[13];
    char Unused[2];
    double N;      // northing (X)
    double E;      // easting (Y)
    double Z;      // kept, not used by the alignment
    double Mile;   // chainage of the point
    double Radius; // circular radius; negative marks a virtual intersection point
    double SpiralInLength;
    double SpiralOutLength;
    double SpiralInStartRadius; // 0: from the tangent; negative: minus the spiral parameter A
    double SpiralOutEndRadius;  // same convention
    double Spare1;              // kept and scrambled, not used by the alignment
    double Spare2;
};

// Kind 1: line element.
struct ROAD_ELEMENT {
    char Name[13]; // start-point name: "QD", or the type letters of the previous and this element
    char Text[13];
    char Unused[2];
    double N;
    double E;
    double Z;
    std::int32_t AzimuthEntered; // 1 when the user typed the start azimuth
    double Mile;                 // start chainage
    double Length;
    double Azimuth;       // start azimuth, degrees clockwise from north
    double LateralOffset; // start point beside the previous element's end, positive to the right
    double StartRadius;   // 0 straight; negative turns left
    double EndRadius;
};

// Kind 2: vertical grade point.
struct GRADE_POINT {
    double Mile;
    double Elevation;
    double Radius; // vertical-curve radius
};

// Kind 3: broken chain.
struct BREAK_CHAIN {
    double FrontMile; // where the chainage breaks, read on the incoming side
    double BackMile;  // where counting resumes
};

// Kind 4: cross-section plate.
struct TRANSECT_PLATE {
    std::int16_t Direction; // 1 left, any other value right
    std::int16_t Main;      // non-zero: the main plate of its side
    char Name[12];
    float Wide;
    float Slope; // percent, positive raises the surface outward
    float Thick;
    float Curb;
    std::int16_t FirstWidePlusPoint; // -1 none
    std::int16_t LastWidePlusPoint;
    std::int16_t FirstSuperElePoint;
    std::int16_t LastSuperElePoint;
};

// Kinds 9 (widening) and 10 (superelevation).
struct PLATE_CHANGE_POINT {
    double Mile;
    std::int16_t nSection; // index of the plate it changes
    std::int16_t Gradient; // transition law to the next point of the plate
    float value;           // width in metres, or cross slope in percent
};

// Kind 5: side-slope assignment along one side.
struct SLOPE_DATA {
    double Mile;
    std::int32_t Gradient;     // non-zero: changes gradually to the next assignment
    std::int32_t FillTemplate; // SIDE_SLOPE index; -1 take it from the neighbouring assignments
    std::int32_t CutTemplate;
};

// Kind 6: side-slope template; its steps are kind 7.
struct SIDE_SLOPE {
    char Name[16];
    std::int32_t Type; // 0 fill, other cut
    std::uint32_t FactorsSlot;
};

// Kind 7: one step of a side-slope template.
struct SLOPE_FACTOR {
    std::int32_t Type;
    float p1;
    float p2;
    float p3;
    float p4;
    float p5;
};

// Kind 11, and the record of the point files.
struct COORDINATE {
    char Name[13];
    char Text[13];
    char Unused[2];
    double X;
    double Y;
    double Z;
};

// Kind 12: structure.
struct CONSTRUCT {
    std::uint16_t Type;
    std::uint16_t MakeType; // 1 square make, 0 skew make
    double Mile;
    double Angle;
    float LeftLength;
    float RightLength;
    float FrontWidth;
    float BackWidth;
    float CenterHeight;
    float Slope;
};

// Kind 13: bridge; its items are kind 14 and its models kind 15.
struct BRIDGE {
    char Name[16];
    std::int32_t Type; // 1: items on the tangent at the bridge's middle
    double Mile;
    double Length;
    double leftWidth;
    double rightWidth;
    double Offset;
    std::uint32_t ItemsSlot;
    std::uint32_t ModelsSlot;
};

// Kind 14: pier or abutment of a bridge.
struct BRIDGE_ITEM {
    char Name[16];
    double Mile;
    double Angle;
    double Distance;
    double Z;
    std::uint16_t Model; // index of its BRIDGE_MODEL in the same bridge
    std::uint16_t Type;  // 1: square to the route
};

// Kind 15: foundation model of a bridge; its entries are kind 16.
struct BRIDGE_MODEL {
    char Name[16];
    std::int32_t Type; // 1: entries are absolute coordinates
    std::uint32_t AxesSlot;
};

// Kind 16: pile or corner point of a foundation model.
struct BRIDGE_AXIS {
    char Name[16];
    std::int32_t Type;
    double dx;
    double dy;
    double diameter;
    double z;
};

// Kind 17: tunnel; its lists are kinds 21, 22, 19 and 23.
struct TUNNEL {
    char Name[16];
    double Mile;
    double Length;
    std::int32_t FirstWord; // kept and stored, not read by the computations
    std::int32_t SlopePlate;
    std::int32_t ThirdWord; // kept and stored, not read by the computations
    std::uint32_t SectionsSlot;
    std::uint32_t MilesSlot;
    std::uint32_t PointsSlot;
    std::uint32_t OffsetsSlot;
};

// Kind 18: tunnel contour template; its items are kind 20.
struct TUNNEL_MODEL {
    char Name[16];
    std::int32_t Type; // 0 excavation, 1 primary support, 2 secondary lining
    double Distance;
    double Height;
    std::uint32_t ItemsSlot;
};

// Kind 19: named feature point of a tunnel.
struct TUNNEL_POINT {
    char Name[16];
    double x;
    double y;
};

// Kind 20: line or arc of a tunnel template.
struct MODEL_ITEM {
    double dx;
    double dy;
    double radius;
    double angle;
};

// Kind 21: section design of a tunnel, chosen by cross slope.
struct TUNNEL_SECTION {
    double Slope;
    std::int32_t nWaTemplate;  // excavation template, -1 none
    std::int32_t nOneTemplate; // primary support
    std::int32_t nTwoTemplate; // secondary lining
    double Offset;             // centre-line offset
    double UpperBench;
    double LowerBench;
};

// Kind 22: template change point of a tunnel.
struct TUNNEL_MILE {
    double Mile;
    std::int32_t Gradient; // 1: changes gradually to the next point
    std::int32_t nWaTemplate;
    std::int32_t nOneTemplate;
    std::int32_t nTwoTemplate;
    float upHeight;
    float downHeight;
};

// Kind 23: centre-line offset change point of a tunnel.
struct TUNNEL_OFFSET {
    double Mile;
    std::int32_t Gradient; // 1 linear to the next point, other a step
    float Offset;
};

#pragma pack(pop)

static_assert(sizeof(JD_POINT) == 116);
static_assert(offsetof(JD_POINT, N) == 28);
static_assert(offsetof(JD_POINT, Mile) == 52);
static_assert(offsetof(JD_POINT, Radius) == 60);
static_assert(offsetof(JD_POINT, SpiralInStartRadius) == 84);
static_assert(offsetof(JD_POINT, Spare2) == 108);
static_assert(sizeof(ROAD_ELEMENT) == 104);
static_assert(offsetof(ROAD_ELEMENT, AzimuthEntered) == 52);
static_assert(offsetof(ROAD_ELEMENT, Mile) == 56);
static_assert(offsetof(ROAD_ELEMENT, Length) == 64);
static_assert(offsetof(ROAD_ELEMENT, Azimuth) == 72);
static_assert(offsetof(ROAD_ELEMENT, LateralOffset) == 80);
static_assert(offsetof(ROAD_ELEMENT, StartRadius) == 88);
static_assert(offsetof(ROAD_ELEMENT, EndRadius) == 96);
static_assert(sizeof(GRADE_POINT) == 24);
static_assert(sizeof(BREAK_CHAIN) == 16);
static_assert(sizeof(TRANSECT_PLATE) == 40);
static_assert(offsetof(TRANSECT_PLATE, Wide) == 16);
static_assert(offsetof(TRANSECT_PLATE, FirstWidePlusPoint) == 32);
static_assert(sizeof(PLATE_CHANGE_POINT) == 16);
static_assert(offsetof(PLATE_CHANGE_POINT, nSection) == 8);
static_assert(offsetof(PLATE_CHANGE_POINT, value) == 12);
static_assert(sizeof(SLOPE_DATA) == 20);
static_assert(offsetof(SLOPE_DATA, FillTemplate) == 12);
static_assert(offsetof(SLOPE_DATA, CutTemplate) == 16);
static_assert(sizeof(SIDE_SLOPE) == 24);
static_assert(offsetof(SIDE_SLOPE, Type) == 16);
static_assert(offsetof(SIDE_SLOPE, FactorsSlot) == 20);
static_assert(sizeof(SLOPE_FACTOR) == 24);
static_assert(sizeof(COORDINATE) == 52);
static_assert(offsetof(COORDINATE, X) == 28);
static_assert(sizeof(CONSTRUCT) == 44);
static_assert(offsetof(CONSTRUCT, Mile) == 4);
static_assert(offsetof(CONSTRUCT, LeftLength) == 20);
static_assert(sizeof(BRIDGE) == 68);
static_assert(offsetof(BRIDGE, Mile) == 20);
static_assert(offsetof(BRIDGE, ItemsSlot) == 60);
static_assert(offsetof(BRIDGE, ModelsSlot) == 64);
static_assert(sizeof(BRIDGE_ITEM) == 52);
static_assert(offsetof(BRIDGE_ITEM, Mile) == 16);
static_assert(offsetof(BRIDGE_ITEM, Model) == 48);
static_assert(sizeof(BRIDGE_MODEL) == 24);
static_assert(offsetof(BRIDGE_MODEL, AxesSlot) == 20);
static_assert(sizeof(BRIDGE_AXIS) == 52);
static_assert(offsetof(BRIDGE_AXIS, dx) == 20);
static_assert(sizeof(TUNNEL) == 60);
static_assert(offsetof(TUNNEL, Mile) == 16);
static_assert(offsetof(TUNNEL, FirstWord) == 32);
static_assert(offsetof(TUNNEL, SectionsSlot) == 44);
static_assert(offsetof(TUNNEL, OffsetsSlot) == 56);
static_assert(sizeof(TUNNEL_MODEL) == 40);
static_assert(offsetof(TUNNEL_MODEL, ItemsSlot) == 36);
static_assert(sizeof(TUNNEL_POINT) == 32);
static_assert(sizeof(MODEL_ITEM) == 32);
static_assert(sizeof(TUNNEL_SECTION) == 44);
static_assert(offsetof(TUNNEL_SECTION, nWaTemplate) == 8);
static_assert(offsetof(TUNNEL_SECTION, nOneTemplate) == 12);
static_assert(offsetof(TUNNEL_SECTION, nTwoTemplate) == 16);
static_assert(offsetof(TUNNEL_SECTION, Offset) == 20);
static_assert(sizeof(TUNNEL_MILE) == 32);
static_assert(offsetof(TUNNEL_MILE, nWaTemplate) == 12);
static_assert(offsetof(TUNNEL_MILE, nOneTemplate) == 16);
static_assert(offsetof(TUNNEL_MILE, nTwoTemplate) == 20);
static_assert(sizeof(TUNNEL_OFFSET) == 16);
// Fields the structure, bridge and tunnel computations read at their stored places.
static_assert(offsetof(CONSTRUCT, Angle) == 12 && offsetof(CONSTRUCT, Slope) == 40);
static_assert(offsetof(BRIDGE, Type) == 16 && offsetof(BRIDGE, Offset) == 52);
static_assert(offsetof(BRIDGE_ITEM, Angle) == 24 && offsetof(BRIDGE_ITEM, Type) == 50);
static_assert(offsetof(BRIDGE_MODEL, Type) == 16);
static_assert(offsetof(BRIDGE_AXIS, Type) == 16 && offsetof(BRIDGE_AXIS, z) == 44);
static_assert(offsetof(TUNNEL, Length) == 24 && offsetof(TUNNEL, SlopePlate) == 36);
static_assert(offsetof(TUNNEL_MODEL, Type) == 16 && offsetof(TUNNEL_MODEL, Distance) == 20 &&
              offsetof(TUNNEL_MODEL, Height) == 28);
static_assert(offsetof(TUNNEL_POINT, x) == 16);
static_assert(offsetof(MODEL_ITEM, radius) == 16 && offsetof(MODEL_ITEM, angle) == 24);
static_assert(offsetof(TUNNEL_SECTION, UpperBench) == 28 && offsetof(TUNNEL_SECTION, LowerBench) == 36);
static_assert(offsetof(TUNNEL_MILE, Gradient) == 8 && offsetof(TUNNEL_MILE, upHeight) == 24);
static_assert(offsetof(TUNNEL_OFFSET, Gradient) == 8 && offsetof(TUNNEL_OFFSET, Offset) == 12);

namespace ondrava {

// Version of the images a route or project creates (and of every file the program writes).
inline constexpr int kCurrentFormatVersion = 116;

// The records' "no value": a chainage, offset, distance or template value that is not given or was
// not found, the radius of a straight, and (as ±kNoValue) the ends of a search window that has none;
// a magnitude of this or more is none. It is a number, not
// NaN, so that it survives the files and every comparison of the program.
inline constexpr double kNoValue = 1e9;

// Kinds run from 0 to kRouteKindCount - 1; kind 8 is unused.
inline constexpr int kRouteKindCount = 24;

// Size of a record of the kind in bytes; 0 for kind 8 and any value outside 0 to 23.
constexpr int RouteRecordSize(RouteKind kind) noexcept {
    switch (kind) {
    case RK_JDS:
        return sizeof(JD_POINT);
    case RK_SECTIONS:
        return sizeof(ROAD_ELEMENT);
    case RK_PROFILE_DATAS:
        return sizeof(GRADE_POINT);
    case RK_BREAK_PILES:
        return sizeof(BREAK_CHAIN);
    case RK_TRANSECTS:
        return sizeof(TRANSECT_PLATE);
    case RK_SLOPE_DATAS:
        return sizeof(SLOPE_DATA);
    case RK_SIDE_SLOPES:
        return sizeof(SIDE_SLOPE);
    case RK_SLOPE_FACTORS:
        return sizeof(SLOPE_FACTOR);
    case RK_WIDE_PLUS_POINTS:
    case RK_SUPER_ELE_POINTS:
        return sizeof(PLATE_CHANGE_POINT);
    case RK_CONTROL_POINTS:
        return sizeof(COORDINATE);
    case RK_CONSTRUCTS:
        return sizeof(CONSTRUCT);
    case RK_BRIDGES:
        return sizeof(BRIDGE);
    case RK_BRIDGE_ITEMS:
        return sizeof(BRIDGE_ITEM);
    case RK_BRIDGE_MODELS:
        return sizeof(BRIDGE_MODEL);
    case RK_BRIDGE_AXES:
        return sizeof(BRIDGE_AXIS);
    case RK_TUNNELS:
        return sizeof(TUNNEL);
    case RK_TUNNEL_MODELS:
        return sizeof(TUNNEL_MODEL);
    case RK_TUNNEL_POINTS:
        return sizeof(TUNNEL_POINT);
    case RK_MODEL_ITEMS:
        return sizeof(MODEL_ITEM);
    case RK_TUNNEL_SECTIONS:
        return sizeof(TUNNEL_SECTION);
    case RK_TUNNEL_MILES:
        return sizeof(TUNNEL_MILE);
    case RK_TUNNEL_OFFSETS:
        return sizeof(TUNNEL_OFFSET);
    }
    return 0;
}

} // namespace ondrava
