#pragma once
// What the JSON writer and reader of a route share: the form's names and constants, and how names
// go into and come out of the records' fixed fields.

#include "model/geometry.h"
#include "platform/text_codec.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <cstring>
#include <string_view>

namespace ondrava::route_json {

using JsonValue = rapidjson::Value;

inline constexpr int kRoad2Mode = 1;
inline constexpr int kRoad2Version = 1;
inline constexpr double kRadiansPerDegree = ondrava::kPi / 180.0;
// Names in the records: at most 12 bytes, whatever the field's size.
inline constexpr std::size_t kNameBytes = 12;
// A free slope goes out as one segment of this height.
inline constexpr double kFreeSlopeHeight = 20.0;

inline constexpr const char* kPlatformName = "平台";
inline constexpr const char* kRectDitchName = "矩形边沟";
inline constexpr const char* kTrapezoidDitchName = "梯形边沟";
inline constexpr const char* kFixedHeightName = "定高放坡";
inline constexpr const char* kFreeSlopeName = "自由放坡";

// Segment types of the "Factors" arrays.
inline constexpr int kSegmentSlope = 0;
inline constexpr int kSegmentPlatform = 1;
inline constexpr int kSegmentDitchIn = 21;
inline constexpr int kSegmentDitchBottom = 22;
inline constexpr int kSegmentDitchOut = 23;

template <std::size_t N> std::string_view FieldText(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

template <std::size_t N> void StoreName(char (&field)[N], std::string_view gbk) {
    ondrava::CopyName(field, N, ondrava::CutGbk(gbk, kNameBytes));
}

} // namespace ondrava::route_json
