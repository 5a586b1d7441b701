#pragma once
// The drawing's 31 named layers, and how an entity's colour and pen style become a CAD colour index
// and line type. The DXF file and the drawing sent to a CAD program share them.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ondrava {

inline constexpr int kDrawingLayerCount = 31;
// A layer name's slot: at most 20 GBK bytes and the terminating zero.
inline constexpr std::size_t kLayerNameBytes = 21;

// Copies the GBK name of layer `index` with its terminating zero into dst (at least kLayerNameBytes)
// and returns dst. A null dst or an index above 30 copies nothing.
char* GetLayerName(unsigned index, char* dst);
// The GBK name of layer `index`; empty above 30.
std::string_view LayerName(unsigned index);

// The CAD colour index of a Windows RGB value (0x00BBGGRR): the seven named colours 1 to 7, any other
// value itself (black is 0).
std::int32_t CadColourIndex(std::int32_t rgb);
// The line type of a pen style: 1 "DASHED", 3 "DASHDOT", anything else "Continuous".
const char* CadLineType(int penStyle);

} // namespace ondrava
