/*
 * Builds the GLSL source text of vertex and pixel programs by wrapping a body between a fixed
 * prelude and a fixed main. The prelude declares inputs, registers and samplers; the body must
 * define VertexMain or PixelMain, which main calls before it applies the coordinate conversion or
 * the alpha test. Fixed-function drawing uses the same route: FixedVertexBody and FixedPixelBody
 * return bodies for VertexStage and PixelStage. Nothing here calls OpenGL or keeps state, so
 * compiling, linking and setting the uniforms are left to the caller.
 */
#include "platform/gpu/gl_programs.h"

namespace platform::gpu::glsl {
namespace {

// What every vertex program sees: the vertex elements at their usage's
// location, the constant registers c0 to c255 and the outputs the pixel
// stage reads (colours and eight texture coordinate sets).
constexpr const char* kVertexPrelude = R"(#version 330 core
layout(location = 0) in vec4 vr_inPosition;
layout(location = 1) in vec4 vr_inNormal;
layout(location = 2) in vec4 vr_inTangent;
layout(location = 3) in vec4 vr_inColor0;
layout(location = 4) in vec4 vr_inColor1;
layout(location = 5) in vec4 vr_inBlendIndices;
layout(location = 6) in vec4 vr_inBlendWeight;
layout(location = 7) in vec4 vr_inTexCoord0;
layout(location = 8) in vec4 vr_inTexCoord1;
layout(location = 9) in vec4 vr_inTexCoord2;
layout(location = 10) in vec4 vr_inTexCoord3;
layout(location = 11) in vec4 vr_inTexCoord4;
layout(location = 12) in vec4 vr_inTexCoord5;
layout(location = 13) in vec4 vr_inTexCoord6;
layout(location = 14) in vec4 vr_inTexCoord7;
layout(location = 15) in vec4 vr_inBinormal;
uniform vec4 vr_vsConst[256];
#define vr_c vr_vsConst
out vec4 vr_Color0;
out vec4 vr_Color1;
out vec4 vr_T0;
out vec4 vr_T1;
out vec4 vr_T2;
out vec4 vr_T3;
out vec4 vr_T4;
out vec4 vr_T5;
out vec4 vr_T6;
out vec4 vr_T7;
uniform vec2 vr_halfPixel;
)";

// After the program's own stage: pixel centres on integers (half a pixel of
// the viewport right and down), rows top first (y negated), depth 0..w to
// OpenGL's -w..w.
constexpr const char* kVertexMain = R"(
void main() {
    vr_Color0 = vec4(0.0);
    vr_Color1 = vec4(0.0);
    vr_T0 = vec4(0.0); vr_T1 = vec4(0.0); vr_T2 = vec4(0.0); vr_T3 = vec4(0.0);
    vr_T4 = vec4(0.0); vr_T5 = vec4(0.0); vr_T6 = vec4(0.0); vr_T7 = vec4(0.0);
    vec4 p = VertexMain();
    gl_Position = vec4(p.x + p.w * vr_halfPixel.x, -p.y + p.w * vr_halfPixel.y, 2.0 * p.z - p.w, p.w);
}
)";

// The inputs must keep the names and types of the vertex prelude's outputs, since the two stages
// link by name. Both preludes map vr_c to their own register array, so a body writes vr_c in
// either stage. For a target 480 rows high stored bottom first, vr_fragRow = (480, -1) turns
// gl_FragCoord.y 479.5 into 0.5, the top row; (0, 1) leaves y as it is.
constexpr const char* kPixelPrelude = R"(#version 330 core
in vec4 vr_Color0;
in vec4 vr_Color1;
in vec4 vr_T0;
in vec4 vr_T1;
in vec4 vr_T2;
in vec4 vr_T3;
in vec4 vr_T4;
in vec4 vr_T5;
in vec4 vr_T6;
in vec4 vr_T7;
uniform vec4 vr_psConst[224];
#define vr_c vr_psConst
uniform sampler2D vr_s0;
uniform sampler2D vr_s1;
uniform sampler2D vr_s2;
uniform sampler2D vr_s3;
uniform sampler2D vr_s4;
uniform sampler2D vr_s5;
uniform sampler2D vr_s6;
uniform sampler2D vr_s7;
uniform int vr_alphaFunc;
uniform int vr_alphaRef;
uniform vec2 vr_fragRow;
layout(location = 0) out vec4 vr_FragColor;
// The pixel's window position with rows counted from the top of the render
// target, whichever way the target stores them (vr_fragRow: y = x + y * row).
vec4 vr_FragCoord() {
    return vec4(gl_FragCoord.x, vr_fragRow.x + vr_fragRow.y * gl_FragCoord.y, gl_FragCoord.zw);
}
)";

// The alpha test runs after every pixel stage, as the render states say. A
// stage made for draws without the test leaves it out: a program that may
// discard loses the rasteriser's fast paths.
constexpr const char* kPixelMain = R"(
bool vr_AlphaPasses(float alpha) {
    int a = int(floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5));
    switch (vr_alphaFunc) {
    case 0: return false;
    case 1: return a < vr_alphaRef;
    case 2: return a == vr_alphaRef;
    case 3: return a <= vr_alphaRef;
    case 4: return a > vr_alphaRef;
    case 5: return a != vr_alphaRef;
    case 6: return a >= vr_alphaRef;
    default: return true;
    }
}
void main() {
    vec4 colour = PixelMain();
#if VR_ALPHA_TEST
    if (!vr_AlphaPasses(colour.a)) discard;
#endif
    vr_FragColor = colour;
}
)";

// Pre-transformed positions arrive in pixels with the reciprocal of w in their w. They are turned
// into clip coordinates by undoing the viewport and multiplying by w, so that the later divide
// gives the same place back and interpolation stays perspective correct. With viewport (0, 0, 640,
// 480), x = 320, y = 120 and w = 0.5, the real w is 2, ndc is (0, 0.5) and pos is (0, 1, 2z, 2). A
// stored w of 0 counts as 1 to avoid dividing by zero. Here y still points up; the shared main
// negates it.
constexpr const char* kFixedVertex = R"(
uniform int vr_ffPretransformed;
uniform mat4 vr_ffMatrix;
uniform vec4 vr_ffViewport;
uniform int vr_ffLighting;
uniform int vr_ffHasColor0;
vec4 VertexMain() {
    vec4 pos;
    if (vr_ffPretransformed != 0) {
        float w = vr_inPosition.w != 0.0 ? 1.0 / vr_inPosition.w : 1.0;
        vec2 ndc = vec2((vr_inPosition.x - vr_ffViewport.x) / vr_ffViewport.z * 2.0 - 1.0,
                        1.0 - (vr_inPosition.y - vr_ffViewport.y) / vr_ffViewport.w * 2.0);
        pos = vec4(ndc * w, vr_inPosition.z * w, w);
    } else {
        pos = vr_ffMatrix * vec4(vr_inPosition.xyz, 1.0);
    }
    vr_Color0 = vr_inColor0;
    vr_Color1 = vr_inColor1;
    // Lighting without lights: emissive and ambient are black; the alpha
    // comes from the vertex colour (the diffuse material source).
    if (vr_ffLighting != 0 && vr_ffPretransformed == 0)
        vr_Color0 = vec4(0.0, 0.0, 0.0, vr_ffHasColor0 != 0 ? vr_inColor0.a : 0.0);
    vr_T0 = vr_inTexCoord0;
    vr_T1 = vr_inTexCoord1;
    vr_T2 = vr_inTexCoord2;
    // Pixel programs behind pre-transformed vertices may read every set.
    vr_T3 = vr_inTexCoord3;
    vr_T4 = vr_inTexCoord4;
    vr_T5 = vr_inTexCoord5;
    vr_T6 = vr_inTexCoord6;
    vr_T7 = vr_inTexCoord7;
    return pos;
}
)";

// Three texture stages. Operations: 0 disable, 1 select arg1, 2 select arg2,
// 3 modulate, 4 add, 5 blend by current alpha. Arguments: 0 current,
// 1 diffuse, 2 texture, 3 texture factor; 32 replicates alpha. The stage
// table (vr_ffColorOp, vr_ffAlphaOp, vr_ffTexBound) comes in as constants,
// so that each configuration compiles to only the work it does.
constexpr const char* kFixedPixel = R"(
uniform vec4 vr_ffTFactor;
// Point sampling takes texel floor(u × size). A pixel whose coordinate lies
// on a texel edge (a quad whose corners sit on pixel centres) would get the
// texel before it whenever interpolation lands a hair short, so the
// coordinate is first rounded to 1/256 of a texel, the sub-texel precision of
// Direct3D 9 hardware, and then sampled at its texel's centre.
vec2 vr_PointTexel(sampler2D s, vec2 uv) {
    vec2 size = vec2(textureSize(s, 0));
    return (floor(floor(uv * size * 256.0 + 0.5) / 256.0) + 0.5) / size;
}
vec4 vr_FFSample(int stage) {
    if (vr_ffTexBound[stage] == 0) return vec4(1.0);
    if (stage == 0) return texture(vr_s0, vr_ffTexBound[0] == 2 ? vr_PointTexel(vr_s0, vr_T0.xy) : vr_T0.xy);
    if (stage == 1) return texture(vr_s1, vr_ffTexBound[1] == 2 ? vr_PointTexel(vr_s1, vr_T1.xy) : vr_T1.xy);
    return texture(vr_s2, vr_ffTexBound[2] == 2 ? vr_PointTexel(vr_s2, vr_T2.xy) : vr_T2.xy);
}
vec4 vr_FFArg(int arg, vec4 current, vec4 tex) {
    int kind = arg & 15;
    vec4 v = kind == 0 ? current : kind == 1 ? vr_Color0 : kind == 2 ? tex : vr_ffTFactor;
    if ((arg & 32) != 0) v = vec4(v.a);
    return v;
}
vec4 vr_FFOp(ivec3 op, vec4 current, vec4 tex) {
    vec4 a1 = vr_FFArg(op.y, current, tex);
    vec4 a2 = vr_FFArg(op.z, current, tex);
    if (op.x == 1) return a1;
    if (op.x == 2) return a2;
    if (op.x == 3) return a1 * a2;
    if (op.x == 4) return a1 + a2;
    if (op.x == 5) return mix(a2, a1, current.a);
    return current;
}
vec4 PixelMain() {
    vec4 current = vr_Color0;
    for (int stage = 0; stage < 3; ++stage) {
        if (vr_ffColorOp[stage].x == 0) break;
        vec4 tex = vr_FFSample(stage);
        vec3 rgb = vr_FFOp(vr_ffColorOp[stage], current, tex).rgb;
        float a = vr_ffAlphaOp[stage].x == 0 ? current.a : vr_FFOp(vr_ffAlphaOp[stage], current, tex).a;
        current = vec4(rgb, a);
        bool last = stage == 2 || vr_ffColorOp[min(stage + 1, 2)].x == 0;
        if (!last || vr_ffClampLast)
            current = clamp(current, 0.0, 1.0);
    }
    return current;
}
)";

}  // namespace

std::string VertexStage(const std::string& body) {
    return std::string(kVertexPrelude) + "#line 1\n" + body + "\n" + kVertexMain;
}

// VR_ALPHA_TEST is defined in both cases, as 0 or 1, because GLSL treats an undefined name in #if
// as an error. With 0 the vr_alphaFunc and vr_alphaRef uniforms go unread and may have no location
// in the linked program.
std::string PixelStage(const std::string& body, bool alphaTest) {
    std::string prelude = kPixelPrelude;
    // After the #version line, which must come first.
    prelude.insert(prelude.find('\n') + 1,
                   alphaTest ? "#define VR_ALPHA_TEST 1\n" : "#define VR_ALPHA_TEST 0\n");
    return prelude + "#line 1\n" + body + "\n" + kPixelMain;
}

// Points to a string literal: it stays valid for the whole run and must not be freed.
const char* FixedVertexBody() {
    return kFixedVertex;
}
// Each op array holds three stages of three numbers: operation, first argument, second argument.
// The first colour operation of 0 ends the chain, while an alpha operation of 0 only keeps the
// current alpha. In textureBound, 0 makes the stage read white, 2 samples through vr_PointTexel
// and other values sample the plain coordinate. For 2, a coordinate at texel 9.999 is rounded to
// 10 and sampled at 10.5, where plain flooring would pick texel 9.
std::string FixedPixelBody(const int colourOps[9], const int alphaOps[9], const int textureBound[3],
                           bool clampLast) {
    // Writes one table as a GLSL constant array. Colour operations starting 3, 2, 1 with the rest
    // 0 give ivec3(3, 2, 1), ivec3(0, 0, 0), ivec3(0, 0, 0): stage 0 multiplies texture by
    // diffuse, so 0.5 and 0.8 make 0.4, and stage 1 stops the loop.
    auto table = [](const char* name, const int* v) {
        std::string text = std::string("const ivec3 ") + name + "[3] = ivec3[3](";
        for (int stage = 0; stage < 3; ++stage)
            text += (stage ? ", ivec3(" : "ivec3(") + std::to_string(v[stage * 3]) + ", " +
                    std::to_string(v[stage * 3 + 1]) + ", " + std::to_string(v[stage * 3 + 2]) + ")";
        return text + ");\n";
    };
    std::string text = table("vr_ffColorOp", colourOps) + table("vr_ffAlphaOp", alphaOps);
    text += "const int vr_ffTexBound[3] = int[3](" + std::to_string(textureBound[0]) + ", " +
            std::to_string(textureBound[1]) + ", " + std::to_string(textureBound[2]) + ");\n";
    // Stages before the last clamp to 0..1 regardless; this decides only the last active one. An
    // add of 0.8 and 0.7 there leaves the shader as 1.5 when false and as 1.0 when true. With
    // stage 0 disabled the loop ends at once and the vertex colour passes through unclamped either
    // way.
    text += clampLast ? "const bool vr_ffClampLast = true;\n" : "const bool vr_ffClampLast = false;\n";
    // The constants go first because GLSL needs a name declared before the functions that use it.
    return text + kFixedPixel;
}

}  // namespace platform::gpu::glsl
