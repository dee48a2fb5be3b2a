#include "testing/material_shader_asm.h"

#include <initializer_list>

namespace testsupport {

namespace {

// ---- Vertex shaders (vs_2_0).
//
// Registers as the renderer uploads them: c0-c3 world W, c4-c7 W x view,
// c8-c11 W x view x projection (one column a register), c16 colour A, c17
// colour B, c18 eye, c19-c24 fog, c25 UV scroll, c32 onwards the bone
// palette (rotation and dual part of slot n in c32 + 2n and c33 + 2n). c31
// is the one register no draw uploads, so it holds the constants.
//
// Outputs (what the pixel shader reads):
//   oD0  vertex colour, alpha x colour A alpha
//   oD1  colour A rgb, second vertex colour's alpha
//   oT0  first UV set, UV scroll
//   oT2  world normal (normalised), environment u (0)
//   oT4  world position, view z
//   oT5  colour B after fog plus the in-scattered light, fog extinction

constexpr const char* kVertexVersion = R"(vs_2_0
def c31, 0, 1, 2, 111
)";
constexpr const char* kVertexInputs = R"(dcl_position v0
dcl_normal v1
dcl_color0 v2
dcl_color1 v3
dcl_texcoord0 v4
)";

// The model position (w 1) and normal as they stand.
constexpr const char* kStaticModel = R"(mov r7, v0
mov r8, v1
)";

// Dual-quaternion blend of the four palette slots, each entry turned to the
// first one's side (q and -q are one rotation), divided by the length of the
// blended rotation (a zero length divides by 1); the model position and
// normal rotated by it, the position moved by its translation.
constexpr const char* kSkinInputs = R"(dcl_blendindices v5
dcl_blendweight v6
)";
constexpr const char* kSkinnedModel = R"(// a0 = 2 x the four slots clamped to 0-111
max r0, v5, c31.x
min r0, r0, c31.w
mul r0, r0, c31.z
mova a0, r0
// slot 0: r2 the blended rotation, r3 the blended dual part
mov r1, c[a0.x + 32]
mul r2, r1, v6.x
mul r3, c[a0.x + 33], v6.x
// slot 1: the weight negated when the rotation lies on the other side
mov r4, c[a0.y + 32]
dp4 r5.x, r4, r1
sge r5.y, r5.x, c31.x
slt r5.z, r5.x, c31.x
add r5.w, r5.y, -r5.z
mul r5.w, r5.w, v6.y
mad r2, r4, r5.w, r2
mad r3, c[a0.y + 33], r5.w, r3
// slot 2
mov r4, c[a0.z + 32]
dp4 r5.x, r4, r1
sge r5.y, r5.x, c31.x
slt r5.z, r5.x, c31.x
add r5.w, r5.y, -r5.z
mul r5.w, r5.w, v6.z
mad r2, r4, r5.w, r2
mad r3, c[a0.z + 33], r5.w, r3
// slot 3
mov r4, c[a0.w + 32]
dp4 r5.x, r4, r1
sge r5.y, r5.x, c31.x
slt r5.z, r5.x, c31.x
add r5.w, r5.y, -r5.z
mul r5.w, r5.w, v6.w
mad r2, r4, r5.w, r2
mad r3, c[a0.w + 33], r5.w, r3
// both divided by the rotation's length
dp4 r4.x, r2, r2
sge r4.y, c31.x, r4.x
add r4.x, r4.x, r4.y
rsq r4.x, r4.x
mul r2, r2, r4.x
mul r3, r3, r4.x
// translation 2 (real.w dual.xyz - dual.w real.xyz + real.xyz x dual.xyz)
mul r5.xyz, r3, r2.w
mad r5.xyz, r2, -r3.w, r5
crs r6.xyz, r2, r3
add r5.xyz, r5, r6
add r5.xyz, r5, r5
// position: p + 2 q x (q x p + q.w p) + translation, w 1
crs r6.xyz, r2, v0
mad r6.xyz, v0, r2.w, r6
crs r7.xyz, r2, r6
mad r7.xyz, r7, c31.z, v0
add r7.xyz, r7, r5
mov r7.w, c31.y
// normal: rotated alone
crs r6.xyz, r2, v1
mad r6.xyz, v1, r2.w, r6
crs r8.xyz, r2, r6
mad r8.xyz, r8, c31.z, v1
)";

// From the model position r7 and normal r8: the clip position, the world
// position and view z, the world normal, the colours and the UV set.
constexpr const char* kVertexBody = R"(dp4 oPos.x, r7, c8
dp4 oPos.y, r7, c9
dp4 oPos.z, r7, c10
dp4 oPos.w, r7, c11
dp4 r0.x, r7, c0
dp4 r0.y, r7, c1
dp4 r0.z, r7, c2
dp4 r0.w, r7, c6
mov oT4, r0
// world normal, normalised (a zero normal stays zero)
dp3 r1.x, r8, c0
dp3 r1.y, r8, c1
dp3 r1.z, r8, c2
dp3 r1.w, r1, r1
sge r2.w, c31.x, r1.w
add r1.w, r1.w, r2.w
rsq r1.w, r1.w
mul oT2.xyz, r1, r1.w
mov oT2.w, c31.x
// colours
mov oD0.xyz, v2
mul oD0.w, v2.w, c16.w
mov oD1.xyz, c16
mov oD1.w, v3.w
// first UV set and the scroll
mov oT0.xy, v4
mov oT0.zw, c25.xyxy
)";

constexpr const char* kNoFog = R"(mov oT5.xyz, c17
mov oT5.w, c31.y
)";

// Extinction E over the scaled distance from the eye and the in-scattered
// light by the view ray's angle to the sun c22 (world position in r0).
// The palette's registers are free in an unskinned shader.
constexpr const char* kFogConstants = R"(def c32, 0.000001, 1.5, 1.44269504, 0
)";
constexpr const char* kFog = R"(// the view ray: its length in r3.x, its direction in r2 (zero stays zero)
add r2.xyz, r0, -c18
dp3 r2.w, r2, r2
sge r3.w, c31.x, r2.w
add r3.w, r2.w, r3.w
rsq r3.w, r3.w
mul r3.x, r2.w, r3.w
mul r2.xyz, r2, r3.w
// E = e^(c24.y x length x c21.w), as a power of 2
mul r3.x, r3.x, c21.w
mul r3.x, r3.x, c24.y
mul r3.x, r3.x, c32.z
exp r3.x, r3.x
// phase = c23.x (1 + mu^2) + c23.w / max(c23.z + c23.y mu, 1e-6)^1.5
dp3 r3.y, r2, c22
mul r3.z, r3.y, c23.y
add r3.z, r3.z, c23.z
max r3.z, r3.z, c32.x
pow r3.z, r3.z, c32.y
rcp r3.z, r3.z
mul r3.z, r3.z, c23.w
mad r3.y, r3.y, r3.y, c31.y
mad r3.y, r3.y, c23.x, r3.z
// in-scattered: phase x c24.x x c19 x (1 - E), tinted by c20
mul r3.y, r3.y, c24.x
add r3.z, c31.y, -r3.x
mul r3.y, r3.y, r3.z
mul r4.xyz, c19, r3.y
mul r4.xyz, r4, c20
mad oT5.xyz, c17, r3.x, r4
mov oT5.w, r3.x
)";

// ---- Pixel shader (ps_2_0), lit and textured.
//
// Registers: c0 direction towards the light, c1 light colour, c2 sky and c3
// ground ambient, c4 (direct scale, ambient scale, -, wrap), c7 texture
// factors of the first UV set. Stage 0 the base texture. c31 the constants.
// Fog needs nothing here: the vertex shader hands over E and the light
// added (1 and colour B without fog).
constexpr const char* kLitTexturedPixel = R"(ps_2_0
def c31, 0.5, 1, 0, 0.000001
dcl v0
dcl v1
dcl t0
dcl t2
dcl t5
dcl_2d s0
// N: the world normal normalised (a zero normal stays zero)
dp3 r0.w, t2, t2
cmp r1.w, -r0.w, c31.y, c31.z
add r0.w, r0.w, r1.w
rsq r0.w, r0.w
mul r0.xyz, t2, r0.w
// C = stage 0 at (first UV set x c7.xy + scroll) x vertex colour
mov r1.x, t0.z
mov r1.y, t0.w
mad r1.xy, t0, c7, r1
texld r4, r1, s0
mul r4, r4, v0
// d = saturate((N.L + wrap) / max(1 + wrap, 1e-6))
dp3 r2.x, r0, c0
add r2.x, r2.x, c4.w
add r2.y, c4.w, c31.y
max r2.y, r2.y, c31.w
rcp r2.y, r2.y
mul_sat r2.x, r2.x, r2.y
// ambient: from the ground's to the sky's by N.y x 0.5 + 0.5
mad r2.y, r0.y, c31.x, c31.x
lrp r3.xyz, r2.y, c2, c3
// C.rgb x (light colour x d x direct scale + ambient x ambient scale)
mul r2.x, r2.x, c4.x
mul r3.xyz, r3, c4.y
mad r3.xyz, c1, r2.x, r3
mul r4.xyz, r4, r3
// x colour A, then through the fog: x E + what it adds
mul r4.xyz, r4, v1
mad r4.xyz, r4, t5.w, t5
mov oC0, r4
)";

std::string Join(std::initializer_list<const char*> parts) {
    std::string text;
    for (const char* part : parts)
        text += part;
    return text;
}

}  // namespace

std::string MaterialShaderAssembly(std::uint32_t key) {
    switch (key) {
        case 0x93:
            return Join({kVertexVersion, kVertexInputs, kStaticModel, kVertexBody, kNoFog});
        case 0x2093:
            return Join({kVertexVersion, kFogConstants, kVertexInputs, kStaticModel, kVertexBody, kFog});
        case 0x4093:
            return Join({kVertexVersion, kVertexInputs, kSkinInputs, kSkinnedModel, kVertexBody, kNoFog});
        case 0x97:
        case 0x2097:
        case 0x4097:
            return kLitTexturedPixel;
        default:
            return {};
    }
}

std::vector<std::uint32_t> MaterialShaderAssemblyKeys() {
    return {0x93, 0x97, 0x2093, 0x2097, 0x4093, 0x4097};
}

}  // namespace testsupport
