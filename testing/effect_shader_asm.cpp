#include "testing/effect_shader_asm.h"

#include <map>

namespace testsupport {

namespace {

// ---------------------------------------------------------------- shadow casters

// 0x2: the static caster seen from the light. c0-c3 world × light
// view-projection (columns); oT0 hands the light-space position on.
const char kShadowStaticVs[] = R"(vs_2_0
def c4, 1, 0, 0, 0
dcl_position v0
// p = (position, 1)
mov r0.xyz, v0
mov r0.w, c4.x
m4x4 r1, r0, c0
mov oPos, r1
mov oD0, c4.x
mov oD1, c4.x
mov oT0, r1
)";

// 0x4002: the skinned caster. The bone palette from c4 on (rotation of slot
// n in c4 + 2n, dual part in c5 + 2n) may fill every register up to c255,
// so no constant is defined: the program makes its own from the position
// compared with itself.
const char kShadowSkinnedVs[] = R"(vs_2_0
dcl_position v0
dcl_blendindices v1
dcl_blendweight v2
sge r11, v0, v0
slt r10, v0, v0
add r11.y, r11.x, r11.x
mad r11.z, r11.y, r11.y, r11.x
mul r11.w, r11.z, r11.z
mul r11.w, r11.w, r11.z
// r10 = 0; r11 = (1, 2, 5, 125)
// palette offsets: 2 x slot, the slots clamped to 0..125
max r1, v1, r10
min r1, r1, r11.w
mul r1, r1, r11.y
// the first slot's rotation decides each entry's side
mova a0.x, r1.x
mov r2, c4[a0.x]
mov r7, r10
mov r8, r10
// entry 0: w = weight, negated when rotation . first < 0
dp4 r6.x, c4[a0.x], r2
slt r6.x, r6.x, r10.x
mad r6.x, r6.x, -r11.y, r11.x
mul r6.x, r6.x, v2.x
mad r7, c4[a0.x], r6.x, r7
mad r8, c5[a0.x], r6.x, r8
// entry 1
mova a0.x, r1.y
dp4 r6.x, c4[a0.x], r2
slt r6.x, r6.x, r10.x
mad r6.x, r6.x, -r11.y, r11.x
mul r6.x, r6.x, v2.y
mad r7, c4[a0.x], r6.x, r7
mad r8, c5[a0.x], r6.x, r8
// entry 2
mova a0.x, r1.z
dp4 r6.x, c4[a0.x], r2
slt r6.x, r6.x, r10.x
mad r6.x, r6.x, -r11.y, r11.x
mul r6.x, r6.x, v2.z
mad r7, c4[a0.x], r6.x, r7
mad r8, c5[a0.x], r6.x, r8
// entry 3
mova a0.x, r1.w
dp4 r6.x, c4[a0.x], r2
slt r6.x, r6.x, r10.x
mad r6.x, r6.x, -r11.y, r11.x
mul r6.x, r6.x, v2.w
mad r7, c4[a0.x], r6.x, r7
mad r8, c5[a0.x], r6.x, r8
// both parts over |real|; left as they are when that is 0
dp4 r6.x, r7, r7
sge r6.y, r10.x, r6.x
add r6.x, r6.x, r6.y
rsq r6.x, r6.x
mul r7, r7, r6.x
mul r8, r8, r6.x
// translation 2 (real.w dual.xyz - dual.w real.xyz + real.xyz x dual.xyz)
crs r9.xyz, r7, r8
mad r9.xyz, r7.w, r8, r9
mad r9.xyz, -r8.w, r7, r9
mul r9.xyz, r9, r11.y
// rotation p + 2 real.xyz x (real.xyz x p + real.w p)
crs r4.xyz, r7, v0
mad r4.xyz, r7.w, v0, r4
crs r5.xyz, r7, r4
mad r4.xyz, r5, r11.y, v0
add r0.xyz, r4, r9
mov r0.w, r11.x
m4x4 r1, r0, c0
mov oPos, r1
mov oD0, r11.x
mov oD1, r11.x
mov oT0, r1
)";

// 0x6: the moments (d, d^2) of the light-space depth d = z / w (z alone
// when w is 0).
const char kShadowPs[] = R"(ps_2_0
def c0, 0, 1, 0, 0
dcl t0
rcp r0.w, t0.w
mul r0.x, t0.z, r0.w
mul r1.x, t0.w, t0.w
cmp r0.x, -r1.x, t0.z, r0.x
mul r0.y, r0.x, r0.x
mov r0.z, c0.x
mov r0.w, c0.y
mov oC0, r0
)";

// ---------------------------------------------------------------- material, lit

// 0x83 and 0x100083: a lit draw without texture or fog. c0-c3 world W,
// c4-c7 W x view, c8-c11 W x view x projection, c12-c15 W x shadow texture
// matrix (columns); c16 colour A, c17 colour B. The shadow key adds oT6.
const char kLitVs[] = R"(vs_2_0
def c31, 1, 0, 0, 0
dcl_position v0
dcl_normal v1
dcl_tangent v2
dcl_color0 v3
dcl_color1 v4
dcl_texcoord0 v5
dcl_texcoord1 v6
dcl_texcoord2 v7
// p = (position, 1)
mov r0.xyz, v0
mov r0.w, c31.x
m4x4 oPos, r0, c8
// world position, view z
m4x3 r1.xyz, r0, c0
dp4 r1.w, r0, c6
mov oT4, r1
// world normal and tangent, normalised (left as they are at length 0)
m3x3 r2.xyz, v1, c0
dp3 r2.w, r2, r2
sge r3.x, c31.y, r2.w
add r3.x, r2.w, r3.x
rsq r3.x, r3.x
mul oT2.xyz, r2, r3.x
mov oT2.w, c31.y
m3x3 r2.xyz, v2, c0
dp3 r2.w, r2, r2
sge r3.x, c31.y, r2.w
add r3.x, r2.w, r3.x
rsq r3.x, r3.x
mul oT3.xyz, r2, r3.x
mov oT3.w, c31.y
// colours: vertex colour with alpha x colour A's; colour A, second alpha
mov oD0.xyz, v3
mul oD0.w, v3.w, c16.w
mov oD1.xyz, c16
mov oD1.w, v4.w
// UV sets, no scroll without a texture
mov oT0.xy, v5
mov oT0.zw, c31.y
mov oT1.xy, v6
mov oT1.zw, v7.xyxy
// colour B, no fog (E = 1)
mov oT5.xyz, c17
mov oT5.w, c31.x
)";

const char kLitShadowVs[] = R"(vs_2_0
def c31, 1, 0, 0, 0
dcl_position v0
dcl_normal v1
dcl_tangent v2
dcl_color0 v3
dcl_color1 v4
dcl_texcoord0 v5
dcl_texcoord1 v6
dcl_texcoord2 v7
// p = (position, 1)
mov r0.xyz, v0
mov r0.w, c31.x
m4x4 oPos, r0, c8
// world position, view z
m4x3 r1.xyz, r0, c0
dp4 r1.w, r0, c6
mov oT4, r1
// world normal and tangent, normalised (left as they are at length 0)
m3x3 r2.xyz, v1, c0
dp3 r2.w, r2, r2
sge r3.x, c31.y, r2.w
add r3.x, r2.w, r3.x
rsq r3.x, r3.x
mul oT2.xyz, r2, r3.x
mov oT2.w, c31.y
m3x3 r2.xyz, v2, c0
dp3 r2.w, r2, r2
sge r3.x, c31.y, r2.w
add r3.x, r2.w, r3.x
rsq r3.x, r3.x
mul oT3.xyz, r2, r3.x
mov oT3.w, c31.y
// colours: vertex colour with alpha x colour A's; colour A, second alpha
mov oD0.xyz, v3
mul oD0.w, v3.w, c16.w
mov oD1.xyz, c16
mov oD1.w, v4.w
// UV sets, no scroll without a texture
mov oT0.xy, v5
mov oT0.zw, c31.y
mov oT1.xy, v6
mov oT1.zw, v7.xyxy
// colour B, no fog (E = 1)
mov oT5.xyz, c17
mov oT5.w, c31.x
// shadow texture coordinates
m4x4 oT6, r0, c12
)";

// 0x87 and 0x100087: c0 towards the light, c1 light colour, c2 sky and c3
// ground ambient, c4 (direct scale, ambient scale, -, wrap), c9.x shadow
// strength. The shadow key scales the direct light by the variance test
// on stage 5.
const char kLitPs[] = R"(ps_2_0
def c31, 1, 0.5, 0.000001, 0
dcl v0
dcl v1
dcl t2.xyz
dcl t5
// N = T2 normalised (as it is at length 0)
dp3 r0.w, t2, t2
rsq r1.w, r0.w
mul r1.xyz, t2, r1.w
cmp r0.xyz, -r0.w, t2, r1
// d = saturate((N.L + wrap) / max(1 + wrap, 1e-6))
dp3 r1.x, r0, c0
add r1.x, r1.x, c4.w
add r1.y, c31.x, c4.w
max r1.y, r1.y, c31.z
rcp r1.y, r1.y
mul_sat r1.x, r1.x, r1.y
// direct light: colour x d x direct scale
mul r2.xyz, c1, r1.x
mul r2.xyz, r2, c4.x
// + ambient from ground to sky by N.y, x ambient scale
mad r1.z, r0.y, c31.y, c31.y
lrp r3.xyz, r1.z, c2, c3
mad r2.xyz, r3, c4.y, r2
// x vertex colour (no texture), x colour A, x E, + colour B
mul r2.xyz, v0, r2
mul r2.xyz, r2, v1
mad r2.xyz, r2, t5.w, t5
mov r2.w, v0.w
mov oC0, r2
)";

const char kLitShadowPs[] = R"(ps_2_0
def c31, 1, 0.5, 0.000001, 0
def c30, 0.00001, 0, 0, 0
dcl v0
dcl v1
dcl t2.xyz
dcl t5
dcl t6
dcl_2d s5
// N = T2 normalised (as it is at length 0)
dp3 r0.w, t2, t2
rsq r1.w, r0.w
mul r1.xyz, t2, r1.w
cmp r0.xyz, -r0.w, t2, r1
// d = saturate((N.L + wrap) / max(1 + wrap, 1e-6))
dp3 r1.x, r0, c0
add r1.x, r1.x, c4.w
add r1.y, c31.x, c4.w
max r1.y, r1.y, c31.z
rcp r1.y, r1.y
mul_sat r1.x, r1.x, r1.y
// direct light: colour x d x direct scale
mul r2.xyz, c1, r1.x
mul r2.xyz, r2, c4.x
// the map at (x/w, y/w), depth min(z/w, 1)
rcp r4.w, t6.w
mul r4.xyz, t6, r4.w
min r4.z, r4.z, c31.x
mov r4.w, c31.w
texld r5, r4, s5
// variance max(m2 - m1^2, 1e-5); lit = var / (var + (d - m1)^2)
mad r6.x, -r5.x, r5.x, r5.y
max r6.x, r6.x, c30.x
add r6.y, r4.z, -r5.x
mad r6.z, r6.y, r6.y, r6.x
rcp r6.z, r6.z
mul r6.z, r6.x, r6.z
// lit = 1 where d <= m1
add r6.w, r5.x, -r4.z
cmp r6.w, r6.w, c31.x, r6.z
// lit = 1 off the map (x or y outside 0..1)
cmp r6.w, r4.x, r6.w, c31.x
add r7.x, c31.x, -r4.x
cmp r6.w, r7.x, r6.w, c31.x
cmp r6.w, r4.y, r6.w, c31.x
add r7.y, c31.x, -r4.y
cmp r6.w, r7.y, r6.w, c31.x
// lit = 1 where w is 0
mul r7.z, t6.w, t6.w
cmp r6.w, -r7.z, c31.x, r6.w
// s = 1 - c9.x (1 - lit) scales the direct light
add r6.w, r6.w, -c31.x
mad r6.w, c9.x, r6.w, c31.x
mul r2.xyz, r2, r6.w
// + ambient from ground to sky by N.y, x ambient scale
mad r1.z, r0.y, c31.y, c31.y
lrp r3.xyz, r1.z, c2, c3
mad r2.xyz, r3, c4.y, r2
// x vertex colour (no texture), x colour A, x E, + colour B
mul r2.xyz, v0, r2
mul r2.xyz, r2, v1
mad r2.xyz, r2, t5.w, t5
mov r2.w, v0.w
mov oC0, r2
)";

// ---------------------------------------------------------------- blurs

// One direction of the separable blur on stage 0. Tap i is c_i = (offset,
// vertical offset, weight, 0); a weight of 0 counts as 1. The sum of the
// weighted samples over the sum of the weights, all four channels.

// 0xF5 "ps_shadeoff5g.fx": five taps, also weighed by 1 4 6 4 1.
const char kBlur5gPs[] = R"(ps_2_0
def c16, 1, 4, 6, 0
dcl t0.xy
dcl_2d s0
mov r4.zw, c16.w
// tap 0 (x 1) starts the sums: r2 samples, r3.x weights
add r4.xy, t0, c0
texld r0, r4, s0
mul r1.x, c0.z, c0.z
cmp r1.x, -r1.x, c16.x, c0.z
mul r2, r0, r1.x
mov r3.x, r1.x
// tap 1 (x 4)
add r4.xy, t0, c1
texld r0, r4, s0
mul r1.x, c1.z, c1.z
cmp r1.x, -r1.x, c16.x, c1.z
mul r1.x, r1.x, c16.y
mad r2, r0, r1.x, r2
add r3.x, r3.x, r1.x
// tap 2 (x 6)
add r4.xy, t0, c2
texld r0, r4, s0
mul r1.x, c2.z, c2.z
cmp r1.x, -r1.x, c16.x, c2.z
mul r1.x, r1.x, c16.z
mad r2, r0, r1.x, r2
add r3.x, r3.x, r1.x
// tap 3 (x 4)
add r4.xy, t0, c3
texld r0, r4, s0
mul r1.x, c3.z, c3.z
cmp r1.x, -r1.x, c16.x, c3.z
mul r1.x, r1.x, c16.y
mad r2, r0, r1.x, r2
add r3.x, r3.x, r1.x
// tap 4 (x 1)
add r4.xy, t0, c4
texld r0, r4, s0
mul r1.x, c4.z, c4.z
cmp r1.x, -r1.x, c16.x, c4.z
mad r2, r0, r1.x, r2
add r3.x, r3.x, r1.x
rcp r3.x, r3.x
mul r2, r2, r3.x
mov oC0, r2
)";

// 0xB5 "ps_shadeoff3w.fx": three taps, weights as uploaded (2, 1, 2).
const char kBlur3wPs[] = R"(ps_2_0
def c16, 1, 0, 0, 0
dcl t0.xy
dcl_2d s0
mov r4.zw, c16.y
// tap 0 starts the sums: r2 samples, r3.x weights
add r4.xy, t0, c0
texld r0, r4, s0
mul r1.x, c0.z, c0.z
cmp r1.x, -r1.x, c16.x, c0.z
mul r2, r0, r1.x
mov r3.x, r1.x
// tap 1
add r4.xy, t0, c1
texld r0, r4, s0
mul r1.x, c1.z, c1.z
cmp r1.x, -r1.x, c16.x, c1.z
mad r2, r0, r1.x, r2
add r3.x, r3.x, r1.x
// tap 2
add r4.xy, t0, c2
texld r0, r4, s0
mul r1.x, c2.z, c2.z
cmp r1.x, -r1.x, c16.x, c2.z
mad r2, r0, r1.x, r2
add r3.x, r3.x, r1.x
rcp r3.x, r3.x
mul r2, r2, r3.x
mov oC0, r2
)";

const std::map<std::uint32_t, const char*>& Table() {
    static const std::map<std::uint32_t, const char*> table = {
        {0x2, kShadowStaticVs},     {0x4002, kShadowSkinnedVs}, {0x6, kShadowPs},
        {0x83, kLitVs},             {0x87, kLitPs},             {0x100083, kLitShadowVs},
        {0x100087, kLitShadowPs},   {0xB5, kBlur3wPs},          {0xF5, kBlur5gPs},
    };
    return table;
}

}  // namespace

const char* EffectShaderAssembly(std::uint32_t key) {
    const auto found = Table().find(key);
    return found == Table().end() ? nullptr : found->second;
}

std::vector<std::uint32_t> EffectShaderKeys() {
    std::vector<std::uint32_t> keys;
    for (const auto& [key, text] : Table())
        keys.push_back(key);
    return keys;
}

}  // namespace testsupport
