#include "drawing/layer_table.h"

#include <cstring>

namespace ondrava {
namespace {

// GBK bytes; what each layer holds is named beside it.
constexpr const char* kLayerNames[kDrawingLayerCount] = {
    "\xBD\xBB\xB5\xE3\xCF\xDF", //  0 交点线
    "\xCF\xDF\xD4\xAA", //  1 线元
    "\xB5\xE3\xCE\xBB", //  2 点位
    "\xCE\xC4\xD7\xD6\xB1\xEA\xD7\xA2", //  3 文字标注
    "\xB6\xD5\xC9\xED", //  4 墩身
    "\xD7\xAE\xB5\xE3", //  5 桩点
    "\xD6\xE1\xCF\xDF", //  6 轴线
    "\xC2\xB7\xBB\xF9\xCF\xDF", //  7 路基线
    "\xC2\xB7\xC3\xE6\xCF\xDF", //  8 路面线
    "\xB8\xDF\xB3\xCC", //  9 高程
    "\xB1\xDF\xC6\xC2", // 10 边坡
    "\xBF\xAA\xCD\xDA\xC2\xD6\xC0\xAA\xCF\xDF", // 11 开挖轮廓线
    "\xB3\xF5\xD6\xA7\xC2\xD6\xC0\xAA\xCF\xDF", // 12 初支轮廓线
    "\xB6\xFE\xB3\xC4\xC2\xD6\xC0\xAA\xCF\xDF", // 13 二衬轮廓线
    "\xCC\xD8\xD5\xF7\xB5\xE3", // 14 特征点
    "\xC6\xBD\xC3\xE6\xC9\xE8\xBC\xC6\xCF\xDF", // 15 平面设计线
    "\xB5\xC0\xC2\xB7\xB1\xDF\xCF\xDF", // 16 道路边线
    "\xB9\xB9\xD6\xFE\xCE\xEF", // 17 构筑物
    "\xBF\xD8\xD6\xC6\xB5\xE3", // 18 控制点
    "\xCB\xED\xB5\xC0\xCA\xB5\xB2\xE2\xCF\xDF", // 19 隧道实测线
    "\xB3\xAC\xC7\xB7\xCD\xDA", // 20 超欠挖
    "\xCA\xB5\xB2\xE2\xBA\xE1\xB6\xCF\xC3\xE6", // 21 实测横断面
    "\xB6\xCF\xC3\xE6\xB1\xEA\xD7\xA2", // 22 断面标注
    "\xB9\xDB\xB2\xE2\xB1\xDF\xB3\xA4", // 23 观测边长
    "\xB9\xDB\xB2\xE2\xBD\xC7\xB6\xC8\xB7\xBD\xCF\xF2", // 24 观测角度方向
    "\xB9\xDB\xB2\xE2\xB7\xBD\xCE\xBB\xBD\xC7", // 25 观测方位角
    "\xB3\xD0\xCC\xA8\xBD\xC7\xB5\xE3", // 26 承台角点
    "\xBB\xF9\xB4\xA1", // 27 基础
    "\xCA\xFA\xC7\xFA\xCF\xDF", // 28 竖曲线
    "\xB3\xAC\xB8\xDF\xCD\xBC", // 29 超高图
    "\xBC\xC6\xCB\xE3\xBD\xE1\xB9\xFB", // 30 计算结果
};

} // namespace

char* GetLayerName(unsigned index, char* dst) {
    if (dst == nullptr || index >= static_cast<unsigned>(kDrawingLayerCount)) return dst;
    std::memcpy(dst, kLayerNames[index], std::strlen(kLayerNames[index]) + 1);
    return dst;
}

std::string_view LayerName(unsigned index) {
    return index < static_cast<unsigned>(kDrawingLayerCount) ? std::string_view(kLayerNames[index]) : std::string_view();
}

std::int32_t CadColourIndex(std::int32_t rgb) {
    switch (rgb) {
    case 0x0000FF: return 1; // red
    case 0x00FFFF: return 2; // yellow
    case 0x00FF00: return 3; // green
    case 0xFFFF00: return 4; // cyan
    case 0xFF0000: return 5; // blue
    case 0xFF00FF: return 6; // magenta
    case 0xFFFFFF: return 7; // white
    default: return rgb;
    }
}

const char* CadLineType(int penStyle) {
    switch (penStyle) {
    case 1: return "DASHED";
    case 3: return "DASHDOT";
    default: return "Continuous";
    }
}

} // namespace ondrava
