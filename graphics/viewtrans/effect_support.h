#pragma once

#include <cstdint>
#include <numbers>
#include <vector>

#include "graphics/viewtrans/vertex_buffer.h"

// Small helpers shared by the effects.
namespace viewtrans::effect {

using Layout = CVertexBuffer::Layout;

inline constexpr double kDegree = std::numbers::pi / 180.0;

// part / whole, and 0 for an empty screen (whose shapes are never drawn), so
// that no effect divides by a size of 0.
template <class T>
inline T Fraction(T part, T whole) {
    return whole != 0 ? part / whole : T(0);
}

inline std::uint32_t White(int alpha) {
    return static_cast<std::uint32_t>(alpha) << 24 | 0x00FFFFFFu;
}

inline std::vector<ColourVertex> WithColour(const std::vector<PlainVertex>& plain, std::uint32_t colour) {
    std::vector<ColourVertex> out;
    for (const PlainVertex& p : plain)
        out.push_back({p.x, p.y, p.z, p.rhw, colour, p.u, p.v});
    return out;
}

}  // namespace viewtrans::effect
