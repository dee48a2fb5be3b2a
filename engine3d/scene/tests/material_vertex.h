#pragma once

// The vertex the material tests draw with, and their camera's projection.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "foundation/vector_math.h"

namespace scenetest {

// Every element the material programs read; element codes 1 to 10.
struct MaterialVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = -1;
    float tx = 1, ty = 0, tz = 0;
    std::uint32_t colour = 0xFFFFFFFF;
    std::uint32_t colour2 = 0x00000000;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0, u2 = 0, v2 = 0;
    std::uint8_t bones[4] = {0, 0, 0, 0};
    float weights[4] = {1, 0, 0, 0};
};
static_assert(sizeof(MaterialVertex) == 88);
inline constexpr std::uint32_t kMaterialVertexKinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// A 60-degree perspective, near 0.5 and far 200, square.
inline math::Matrix PerspectiveSixty() {
    const float zn = 0.5f, zf = 200.0f, ys = 1.0f / std::tan(std::numbers::pi_v<float> / 6.0f);
    return math::Matrix{{{ys, 0, 0, 0}, {0, ys, 0, 0}, {0, 0, zf / (zf - zn), 1}, {0, 0, -zn * zf / (zf - zn), 0}}};
}

}  // namespace scenetest
