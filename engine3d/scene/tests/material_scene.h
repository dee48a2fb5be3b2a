#pragma once

// What the material tests draw with: their vertex, camera projection, light,
// quads and the shadow scene's cube over a plane.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine3d/groundwork/light_param_list.h"
#include "engine3d/drawing/renderer.h"
#include "foundation/maths/vector_math.h"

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

// A vertex at a place with its normal and colour, the rest as a fresh one.
inline MaterialVertex LitVertex(float x, float y, float z, float nx, float ny, float nz, std::uint32_t colour) {
    MaterialVertex v;
    v.x = x, v.y = y, v.z = z, v.nx = nx, v.ny = ny, v.nz = nz, v.colour = colour;
    return v;
}

// Two triangles of a quad from its four corners (top left, top right,
// bottom left, bottom right) with UVs 0 to 1.
inline void AddQuad(std::vector<MaterialVertex>& out, MaterialVertex tl, MaterialVertex tr, MaterialVertex bl,
                    MaterialVertex br) {
    tl.u0 = bl.u0 = 0;
    tr.u0 = br.u0 = 1;
    tl.v0 = tr.v0 = 0;
    bl.v0 = br.v0 = 1;
    for (const MaterialVertex& v : {tl, tr, bl, tr, br, bl})
        out.push_back(v);
}

// The shadow scene: an orange cube of side 0.6 whose centre stands 0.6 above
// a grey 3 x 3 plane at y = 0, faces seen from outside.
struct CubeOverPlane {
    std::vector<MaterialVertex> cube, plane;
};
inline CubeOverPlane MakeCubeOverPlane() {
    CubeOverPlane scene;
    auto& cube = scene.cube;
    const auto vertex = LitVertex;
    const float h = 0.3f, cy = 0.6f;
    const std::uint32_t c = 0xFFC08040;
    // Faces as (top left, top right, bottom left, bottom right) seen from outside.
    AddQuad(cube, vertex(-h, cy + h, h, 0, 1, 0, c), vertex(h, cy + h, h, 0, 1, 0, c),
            vertex(-h, cy + h, -h, 0, 1, 0, c), vertex(h, cy + h, -h, 0, 1, 0, c));
    AddQuad(cube, vertex(-h, cy - h, -h, 0, -1, 0, c), vertex(h, cy - h, -h, 0, -1, 0, c),
            vertex(-h, cy - h, h, 0, -1, 0, c), vertex(h, cy - h, h, 0, -1, 0, c));
    AddQuad(cube, vertex(-h, cy + h, -h, 0, 0, -1, c), vertex(h, cy + h, -h, 0, 0, -1, c),
            vertex(-h, cy - h, -h, 0, 0, -1, c), vertex(h, cy - h, -h, 0, 0, -1, c));
    AddQuad(cube, vertex(h, cy + h, h, 0, 0, 1, c), vertex(-h, cy + h, h, 0, 0, 1, c),
            vertex(h, cy - h, h, 0, 0, 1, c), vertex(-h, cy - h, h, 0, 0, 1, c));
    AddQuad(cube, vertex(-h, cy + h, h, -1, 0, 0, c), vertex(-h, cy + h, -h, -1, 0, 0, c),
            vertex(-h, cy - h, h, -1, 0, 0, c), vertex(-h, cy - h, -h, -1, 0, 0, c));
    AddQuad(cube, vertex(h, cy + h, -h, 1, 0, 0, c), vertex(h, cy + h, h, 1, 0, 0, c),
            vertex(h, cy - h, -h, 1, 0, 0, c), vertex(h, cy - h, h, 1, 0, 0, c));
    const std::uint32_t g = 0xFFB0B0B0;
    AddQuad(scene.plane, vertex(-1.5f, 0, 1.5f, 0, 1, 0, g), vertex(1.5f, 0, 1.5f, 0, 1, 0, g),
            vertex(-1.5f, 0, -1.5f, 0, 1, 0, g), vertex(1.5f, 0, -1.5f, 0, 1, 0, g));
    return scene;
}

// The renderer's light: from the upper right on the camera's side, sky and
// ground ambient, and a fog that thickens over some tens of units; `wrap`
// is how far round the lit side reaches (P3).
inline void SetTestLight(sealengine::CRenderer& renderer, float wrap) {
    auto* light = new sealengine::CLightParamList;
    auto& P = light->Values();
    std::fill(P.begin(), P.end(), 0.0f);
    const float values[33] = {
        1.0f, 1.0f, 0.0f, wrap,    // P0-P3: direct, ambient, -, wrap
        0.0f, 0.0f, 0.0f, 0.0f,    // P4-P7
        -0.5f, -1.0f, 0.5f,        // P8-P10: the light's direction
        1.0f, 0.95f, 0.9f,         // P11-P13: light colour
        0.30f, 0.35f, 0.45f,       // P14-P16: sky
        0.15f, 0.12f, 0.10f,       // P17-P19: ground
        0.02f, 0.01f, 0.6f, 1.0f,  // P20-P23: Rayleigh, Mie, g, distance unit
        0.0f, 0.3f, 1.0f,          // P24-P26: sun direction
        1.0f, 0.9f, 0.8f,          // P27-P29: sun colour
        1.0f, 1.0f, 1.0f,          // P30-P32: in-scattering colour
    };
    std::copy(values, values + 33, P.begin());
    renderer.m_param.SetLightParamList(light);
    sealengine::ReleaseShared(light);
}

}  // namespace scenetest
