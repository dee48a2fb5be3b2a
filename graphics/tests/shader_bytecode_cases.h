/*
 * Holds a small set of assembly shaders, each paired with fragments its translation must contain,
 * and hands them out through one function. The cases cover vertex and pixel shaders of models 2
 * and 3, with relative addressing, flow control, predicates and texture reads. A user assembles
 * the text and passes the byte code on, so a new case is a new list element and needs no code of
 * its own.
 */
#pragma once

#include <vector>

// Shaders of each model in assembly, for the test assembler (testing/
// shader_assembler.h), and text each translated body must hold: the byte-code
// tests check the translation, the GL tests that it compiles.
struct SbAssembledCase {
    // Must begin with its version, vs_ or ps_, as the first letter tells the OpenGL test which
    // kind of shader to create. It points at a string literal, so nothing has to free it.
    const char* text;
    std::vector<const char*> inBody;
};

// Builds the list on the first call and returns the same one afterwards, so references to it stay
// valid between tests. Some fragments pin down computed details: m4x3 with c[a0.x + 10] takes its
// third row from 10 + 2, hence vr_cRel(12 + vr_a0.x).
inline const std::vector<SbAssembledCase>& SbAssembledCases() {
    static const std::vector<SbAssembledCase> cases = {
        {"vs_2_0\n"
         "def c90, 1, 0.5, 0.25, 0\n"
         "dcl_position v0\ndcl_blendindices v1\ndcl_normal v2\ndcl_texcoord1 v3\n"
         "mova a0.x, v1.x\n"
         "m4x3 r0.xyz, v0, c[a0.x + 10]\n"
         "mov r0.w, c90.x\n"
         "m4x4 oPos, r0, c0\n"
         "dp3 r1.x, v2, c4\n"
         "lit r2, r1\n"
         "mul oD0, r2.y, c5\n"
         "sincos r3.xy, r1.x, c6, c7\n"
         "mov oT0.xy, r3\nmov oT1, v3\nmov oFog, r1.x\nmov oPts, c90.x\n",
         {"vr_cRel(12 + vr_a0.x)", "vr_Lit(", "gl_PointSize", "vr_x_FOG0 = vr_oFog", "vr_inTexCoord1"}},
        {"ps_2_0\n"
         "def c0, 0.5, 0.5, 0.5, 1\n"
         "dcl t0.xy\ndcl_centroid t1\ndcl v0\ndcl_2d s0\ndcl_2d s1\n"
         "texld r0, t0, s0\ntexldp r1, t1, s1\ntexldb_pp r2, t0, s0\n"
         "texkill t1\n"
         "cmp r3, r0_bias, r1, r2\n"
         "lrp_sat r4, c0.x, r3, v0\n"
         "dp2add r4.w, r0, -r1_bx2, c0.w\n"
         "mov oC0, r4\n",
         {"textureProj(vr_s1, vr_T1)", "texture(vr_s0, (vr_T0).xy, (vr_T0).w)", "discard",
          "greaterThanEqual("}},
        {"vs_2_x\n"
         "defi i0, 6, 0, 0, 0\ndefb b1, true\n"
         "dcl_position v0\n"
         "setp_lt p0.x, v0.x, c0.x\n"
         "rep i0\n"
         "(p0.x) add r0, r0, c1\n"
         "break_ge r0.x, c2.x\n"
         "breakp !p0.x\n"
         "endrep\n"
         "if b1\ncallnz l1, !p0.x\nelse\ncall l1\nendif\n"
         "mov oPos, r0\nret\n"
         "label l1\nnrm r0, r0\nret\n",
         {"if (vr_p0.x) vr_r0.x = vr_t.x;", "if ((vr_r0.xxxx).w >= (vr_c[2].xxxx).w) break;",
          "if (!vr_p0.x) vr_L1();"}},
        {"vs_3_0\n"
         "defi i0, 4, 0, 1, 0\n"
         "dcl_position v0\ndcl_tangent v1\ndcl_binormal v2\ndcl_color1 v3\n"
         "dcl_position o0\ndcl_texcoord9 o1\ndcl_color0 o2\ndcl_psize o3.x\n"
         "loop aL, i0\nadd r0, r0, c[aL + 8]\nendloop\n"
         "crs r1.xyz, v1, v2\n"
         "mov o0, v0\nmov o1, r1\nmov o2, v3\nmov o3.x, r0.x\n",
         {"vr_inBinormal", "out vec4 vr_x_TEXCOORD9", "vr_Color0.xyzw = vr_o[2].xyzw",
          "gl_PointSize = vr_o[3].x"}},
        {"ps_3_0\n"
         "def c0, 0, 1, 0.5, 2\n"
         "dcl_texcoord9 v0\ndcl_fog v1.x\ndcl_color0 v2\ndcl vPos.xy\ndcl vFace\ndcl_2d s7\n"
         "if_gt vFace, c0.x\n"
         "texldl r0, v0, s7\n"
         "else\n"
         "texldd r0, v0, s7, v2, v2\n"
         "endif\n"
         "dsx r1, v0\ndsy r2, v0\n"
         "pow r3.x, r1.x, c0.w\nlog r3.y, r2_abs.y\nrcp r3.z, v1.x\nrsq r3.w, vPos.y\n"
         "mad oC0, r0, r3, v1.x\nmov oDepth, c0.z\n",
         {"in vec4 vr_x_TEXCOORD9", "in vec4 vr_x_FOG0", "textureGrad(vr_s7", "gl_FragDepth",
          "* vr_fragRow.y"}},
    };
    return cases;
}
