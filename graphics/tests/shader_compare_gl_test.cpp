// Direct3D 9 byte code run two ways: translated and drawn by the OpenGL
// device on llvmpipe, and by the CPU reference interpreter of testing/. Each
// row of the table is one instruction case (assembly, inputs, constants, the
// registers to compare); one harness runs it on both sides for each shader
// kind the row names, on the same byte code, and compares the results.
//
// How the GPU side is read exactly:
// - Every value is drawn into a 4 x 4 R32F render texture and read back as
//   floats (glReadPixels on the framebuffer the device drew into), one
//   component a draw. oC0 itself goes to an A16B16G16R16F texture read the
//   same way (its rows use values a half float holds exactly); oDepth and
//   oPos.z/w are read from the 16-bit depth surface.
// - A pixel shader row adds "mov oC0, rN.c" at the end of its main routine,
//   for each component it compares; the interpreter runs that same variant.
//   Its inputs come from a pass-through vs_3_0 that carries texture
//   coordinates 0-7 of the vertex declaration to the usages the row names.
//   The 2 x 2 quad the interpreter runs is the pixels (2..3, 2..3) of the
//   target, so vPos is not trivial and derivatives stay within one quad.
//   Inputs vary linearly across the screen with the gradients a row gives
//   (dyadic values, w = 1), so the interpolated value at each pixel centre
//   is exactly what the interpreter is given.
// - A vertex shader row draws one triangle covering the target with every
//   input equal at its three vertices (interpolation then keeps the value);
//   its outputs reach the target through a ps_3_0 that reads the varying by
//   usage. Registers r# a row compares are moved to texture coordinate k
//   (oT# in 2.0, o# with dcl_texcoord in 3.0) at the end of the main routine.
// - A pixel the interpreter kills must keep the clear value on the GPU.
//
// Tolerance: |gpu - cpu| <= abs + rel * |cpu|, by row:
// - exact (0, 0) where both sides compute the same IEEE operations on
//   dyadic values: moves, swizzles, modifiers, adds, products and sums of
//   small dyadic numbers, selects, comparisons, flow control, relative
//   addressing, derivatives of linear inputs.
// - arith (2^-20, 2^-20): rounding of ordinary arithmetic done in another
//   order or fused (mad as fma, dot products, lrp as mix, divisions, the
//   8-bit texel conversion): a few ulps of the result.
// - approx (2^-17, 2^-17): transcendental functions (exp, log, pow, sin,
//   cos, rsq and what builds on them: nrm, lit) that llvmpipe evaluates by
//   its own polynomials and the interpreter by the C library; Direct3D 9
//   asks about 21 bits of exp/log and less of the partial-precision forms,
//   so a 17-bit agreement stays well inside what either side may give.
// - depth: 1.5 steps of the 16-bit depth buffer.
// Infinities must match exactly, NaN must meet NaN; -0 equals +0.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu/gl_gpu.h"
#include "testing/egl_test_context.h"
#include "testing/shader_assembler.h"
#include "testing/shader_interpreter.h"

namespace {

using namespace platform::gpu;
using testsupport::ShaderFloat4;
using testsupport::ShaderInputs;
using testsupport::ShaderTextureLookup;
using testsupport::ShaderTextureRequest;
using testsupport::ShaderUsage;

using F4 = ShaderFloat4;

// RunVertex relies on this size being at least 4: it puts the four components of a varying in four
// columns and four varyings in four rows. The corner tables in Corners and ScreenOfCorner are
// chosen for it too, as their triangle reaches x + y < 12 while the farthest pixel, (3, 3), sums
// to 6.
constexpr int kScSize = 4;                 // the target: 4 x 4 pixels
// Both must stay even. The rasteriser takes derivatives over 2 x 2 blocks that start on even
// pixels, so with an odd start the GPU's dsx and dsy would mix pixels from outside the block the
// interpreter runs.
constexpr int kScQuadX = 2, kScQuadY = 2;  // the interpreter's quad within it
// Stands for "no level of detail" when the gradients are zero in ScSample, and for an unbounded
// excess in ScClose when an exact comparison fails.
constexpr float kScInf = std::numeric_limits<float>::infinity();

// The shader kinds a row runs on.
enum ScKind : unsigned {
    // The order of the bits matters. The test walks them by shifting from the lowest up to kPs30
    // and takes a kind up to kVs30 as a vertex shader, so a new vertex kind has to sit below the
    // pixel kinds and a new pixel kind needs the end of that loop moved.
    kVs20 = 1u << 0,
    kVs2x = 1u << 1,
    kVs30 = 1u << 2,
    kPs20 = 1u << 3,
    kPs2x = 1u << 4,
    kPs30 = 1u << 5,
};
// Leaves out the two 2.x kinds. A row that needs arbitrary swizzles, gradients or predicates names
// them itself or uses one of the flow control sets below.
constexpr unsigned kScAll = kVs20 | kVs30 | kPs20 | kPs30;
constexpr unsigned kScVs = kVs20 | kVs30;
constexpr unsigned kScPs = kPs20 | kPs30;
constexpr unsigned kScFlow2x = kVs2x | kVs30 | kPs2x | kPs30;  // dynamic flow control and predicates
// Differs between the stages because vs_2_0 already has if, rep and call on constants, while pixel
// shaders get them from ps_2_x on.
constexpr unsigned kScStatic = kVs20 | kVs30 | kPs2x | kPs30;  // static flow control

// Selects the allowance in ScClose. The oDepth and pos comparisons do not consult it: they use a
// fixed absolute limit of 1.5 / 65535 whatever the row says.
enum class ScTol { kExact, kArith, kApprox };

enum ScFlags : unsigned {
    // Read by RunPixel alone. It swaps two corners of the triangle and gives the interpreter a
    // face value of -1 in place of 1, so both sides have to change together.
    kScBackFace = 1u << 0,    // the triangle is wound counter-clockwise on screen
    // Read by RunVertex alone. With it set, the harness adds neither its own declaration of v0 nor
    // its own position write, so the body must do both.
    kScOwnPosition = 1u << 1, // a vertex row that writes its own oPos from v0 (the corner)
};

// One float constant of a row. The register number indexes arrays of 256 entries in SetConstants,
// so it must lie in 0..255. Registers a row does not list are set to 0, and when a number is
// listed twice the later value wins.
struct ScConst {
    int reg;
    F4 value;
};

// A shader input: vertex rows feed it to every vertex; pixel rows give pixel
// (i, j) of the quad value + dx * i + dy * j.
struct ScInput {
    // In a vertex row the usage picks the vertex element, through ScElementUsage. In a pixel row
    // it names the output of the pass-through vertex shader, so usages such as Fog that have no
    // element of their own work there.
    ShaderUsage usage;
    int index;
    F4 value;
    // The gradients count from the first pixel of the quad, not from the corner of the screen.
    // With value 1.5 and dx 0.5, quad pixels 0 and 1 get 1.5 and 2.0. Left out, they are zero and
    // the input is constant over the target. Vertex rows do not read them.
    F4 dx{};
    F4 dy{};
};

// A row is pure data: RunVertex and RunPixel build the shader text from the body, and the test
// picks which of the two to call from the kinds. The trailing members have defaults, so a row may
// stop after its compare string.
struct ScRow {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    unsigned kinds;
    // Instructions separated by newlines, with the dcl and def lines first, because the harness
    // splits the text after that prologue. In vertex rows without their own position v0 is taken
    // by the harness, and in vs_3_0 so is o11. A row that compares temporaries there also gives up
    // o0 and the registers after it, one per temporary.
    const char* body;  // the shader without its version line
    std::vector<ScConst> constants;
    // What to compare, separated by spaces: r#[.mask] (a temporary at the
    // end of the main routine), an output of a vertex shader by register
    // (oD1, oT3.xy, oFog.x, o4) or by usage (texcoord1.zw), oC0[.mask],
    // oDepth, pos (own-position rows: the pixels the triangle covers and
    // their depth).
    const char* compare;
    // Covers the whole row, so one approximate instruction loosens the check of its neighbours.
    // That is a reason to keep exact instructions in rows of their own.
    ScTol tolerance = ScTol::kExact;
    // The position in this list matters for pixel rows: input k travels as texture coordinate k of
    // the vertex declaration and through registers v(k+1) and o(k+1) of the pass-through shader.
    std::vector<ScInput> inputs = {};
    unsigned flags = 0;
    // A row whose disagreement is a known fault: which side and why. The
    // harness then requires the disagreement (a fix shows up as a failure
    // asking to remove the mark).
    const char* knownFailure = nullptr;
};

// ---- the table -------------------------------------------------------------

// The constants of the 2.0 sincos macro (its series coefficients).
const ScConst kScSinCos1{30, {-1.5500992e-6f, -2.1701389e-5f, 0.0026041667f, 0.00026041668f}};
// The register numbers here must agree with the c30 and c31 that the SinCos2 row spells out in its
// text. A row using the 2.0 form has to list both constants, since unlisted registers read 0.
const ScConst kScSinCos2{31, {-0.020833334f, -0.125f, 1.0f, 0.5f}};

// Builds the table on the first call and returns the same vector from then on, so references to
// its rows stay good until the program ends. A test's parameter is an index into it, which makes
// adding or moving rows harmless to the harness.
const std::vector<ScRow>& ScRows() {
    // Constants are picked so that a wrong register shows in the sum. In LoopRelative i0 is count
    // 3, start 2, step 2, so aL takes 2, 4, 6 and r0.x becomes 1 + 10 + 100 = 111, while c8 = -1
    // would betray a fourth pass. In MovaRoundsToNearest 1.4, 1.6, -0.4 and -1.6 round to 1, 2, 0
    // and -2, which select c11, c12, c10 and c8.
    static const std::vector<ScRow> rows = {
        // ---- moves, swizzles, write masks --------------------------------
        {"MovSwizzlesWriteMasks", kScAll,
         "mov r0, c0.wzyx\nmov r1, c1\nmov r1.xz, c0.yzxw\nmov r2, c1.zxyw\nmov r2.y, c0.w\nnop\nmov r3, c0.z",
         {{0, {1, 2, 3, 4}}, {1, {5, 6, 7, 8}}}, "r0 r1 r2 r3"},
        {"ArbitrarySwizzles", kVs20 | kVs30 | kPs2x | kPs30,
         "mov r0, c0.xxyz\nmov r1, c1\nmov r1.yw, c0.wwxy\nmov r2.xzw, c1.zxyx\nmov r2.y, c0.yw",
         {{0, {1, 2, 3, 4}}, {1, {5, 6, 7, 8}}}, "r0 r1 r2"},
        // ---- arithmetic ----------------------------------------------------
        {"AddSubMulMad", kScAll,
         "add r0, c0, -c1\nsub r1, c0, c1.wzyx\nmul r2, c0, -c1.x\nmad r3, c0, c1, -c2\nmad r4.yz, -c0, c2.w, c1",
         {{0, {1.5f, -2, 0.25f, 3}}, {1, {0.5f, 4, -8, 0.125f}}, {2, {1, 1, -1, 0.5f}}}, "r0 r1 r2 r3 r4.yz"},
        {"Dp3Dp4", kScAll, "dp3 r0.x, c0, c1\ndp4 r0.yw, c0, -c1\ndp3 r1, c0.wzyx, c2\ndp4 r2, c2, c2",
         {{0, {1.5f, -2, 0.25f, 3}}, {1, {0.5f, 4, -8, 0.125f}}, {2, {1, 2, -1, 0.5f}}}, "r0.xyw r1 r2",
         ScTol::kArith},
        {"Dp2add", kScPs, "dp2add r0, c0, c1, c2.x\ndp2add r1.y, c0.zw, -c1, c2.w",
         {{0, {1.5f, -2, 0.25f, 3}}, {1, {0.5f, 4, -8, 0.125f}}, {2, {10, 1, 2, -0.5f}}}, "r0 r1.y", ScTol::kArith},
        {"MinMax", kScAll, "min r0, c0, c1\nmax r1, c0, -c1\nmin r2.xw, c1.x, c0",
         {{0, {1.5f, -2, 0.25f, -3}}, {1, {0.5f, -2, -8, 3}}}, "r0 r1 r2.xw"},
        {"SltSge", kScVs, "slt r0, c0, c1\nsge r1, c0, c1\nslt r2.zw, c1, c0",
         {{0, {1, 2, 3, -4}}, {1, {2, 2, 2, -5}}}, "r0 r1 r2.zw"},
        {"Sgn", kScVs, "sgn r0, c0, r1, r2\nsgn r3.yz, -c0, r1, r2", {{0, {-3, 0, 2, -0.5f}}}, "r0 r3.yz"},
        {"AbsFrc", kScAll, "abs r0, c0\nfrc r1, c1\nfrc r2.xy, -c1.zw", {{0, {-1.5f, 2, -0.25f, 0}}, {1, {1.25f, -0.25f, -3, 1048576.5f}}},
         "r0 r1 r2.xy"},
        {"Cmp", kScPs, "cmp r0, c0, c1, c2\ncmp r1, -c0, c1, c2\ncmp r2.yz, c0.x, c2, c1",
         {{0, {-1, 0, 2, -0.5f}}, {1, {1, 2, 3, 4}}, {2, {5, 6, 7, 8}}}, "r0 r1 r2.yz"},
        {"Lrp", kScAll, "lrp r0, c0, c1, c2\nlrp r1.xw, c0.x, c2, c1",
         {{0, {0.25f, 0.5f, 1, 0}}, {1, {4, 4, 4, 4}}, {2, {0, 2, 8, 1}}}, "r0 r1.xw", ScTol::kArith},
        {"Crs", kScAll, "crs r0.xyz, c0, c1\nmov r0.w, c2.x\nmov r1, c2\ncrs r1.xz, c1, c0",
         {{0, {1, 2, 3, 0}}, {1, {4, 5, -6, 0}}, {2, {9, 9, 9, 9}}}, "r0 r1", ScTol::kArith},
        {"Nrm", kScAll, "nrm r0, c0\nnrm r1.xyz, c1", {{0, {3, 0, 4, 10}}, {1, {-1, 2, 2, 7}}}, "r0 r1.xyz",
         ScTol::kApprox},
        {"RcpRsq", kScAll,
         "rcp r0.x, c0.x\nrcp r0.y, c0.y\nrsq r0.z, c0.z\nrsq r0.w, c0.w\nrcp r1.x, c1.x\nrsq r1.y, c1.x\nrcp r1.zw, c1.y",
         {{0, {4, -0.5f, 16, -0.25f}}, {1, {1, 3, 0, 0}}}, "r0 r1", ScTol::kApprox},
        {"ExpLog", kScAll, "exp r0.x, c0.x\nexp r0.y, c0.y\nlog r0.z, c0.z\nlog r0.w, c0.w\nexp r1, c1.x\nlog r2, c1.y",
         {{0, {3, -0.5f, 10, -0.125f}}, {1, {1.5f, 0.7f, 0, 0}}}, "r0 r1 r2", ScTol::kApprox},
        {"ExppLogp", kScVs, "expp r0.xy, c0.x\nlogp r0.zw, c0.y\nexpp r1, c0.z\nlogp r2, c0.w",
         {{0, {-1, -0.25f, 0.3f, 5}}}, "r0 r1 r2", ScTol::kApprox},
        {"Pow", kScAll,
         "pow r0.x, c0.x, c0.y\npow r0.y, c0.z, c0.y\npow r0.z, c0.w, c1.x\npow r0.w, c1.y, c1.z\npow r1, c1.w, c0.w",
         {{0, {2, 3, -2, 0.5f}}, {1, {0, 9, 0.5f, 3}}}, "r0 r1", ScTol::kApprox},
        // Division by zero and the logarithm of zero keep their infinities
        // only in pixel rows: a vertex output carries finite values.
        {"ZeroRules", kScPs,
         "rcp r0.x, c0.x\nrcp r0.y, -c0.x\nrsq r0.z, c0.x\nlog r0.w, c0.x\nrsq r1.x, -c0.x\nlog r1.y, -c0.x\n"
         "pow r1.z, c0.x, c0.y\nmov r1.w, c0.y",
         {{0, {0, -1, 0, 0}}}, "r0 r1", ScTol::kApprox},
        {"Lit", kScVs, "lit r0, c0\nlit r1, c1\nlit r2, c2\nlit r3, c3",
         {{0, {0.5f, 0.25f, 0, 2}}, {1, {-1, 0.5f, 0, 2}}, {2, {0.5f, -0.1f, 0, 2}}, {3, {1, 0.5f, 0, -200}}},
         "r0 r1 r2 r3", ScTol::kApprox},
        {"Dst", kScVs, "dst r0, c0, c1\ndst r1.yz, c1, c0", {{0, {9, 2, 3, 4}}, {1, {7, 5, 6, 8}}}, "r0 r1.yz"},
        {"SinCos2", kVs20 | kPs20,
         "sincos r0.xy, c0.x, c30, c31\nmov r1, c2\nsincos r1.x, c0.y, c30, c31\nmov r2, c2\nsincos r2.y, c0.z, c30, c31",
         {{0, {0.5f, -2.5f, 3.0f, 0}}, {2, {7, 7, 7, 7}}, kScSinCos1, kScSinCos2}, "r0.xy r1 r2", ScTol::kApprox},
        {"SinCos3", kVs30 | kPs30,
         "sincos r0.xy, c0.x\nmov r1, c2\nsincos r1.x, c0.y\nmov r2, c2\nsincos r2.y, -c0.z",
         {{0, {0.5f, -2.5f, 3.0f, 0}}, {2, {7, 7, 7, 7}}}, "r0.xy r1 r2", ScTol::kApprox},
        {"MatrixMacros", kScAll,
         "m4x4 r0, c0, c1\nm4x3 r1.xyz, c0, c1\nm3x4 r2, c0, c1\nm3x3 r3.xyz, c0, c1\nmov r4, c5\nm3x2 r4.xy, c0, c1",
         {{0, {1, 2, 3, 4}}, {1, {1, 0, 0, 1}}, {2, {0, 2, 0, 0.5f}}, {3, {0, 0, 3, -1}}, {4, {1, 1, 1, 1}},
          {5, {5, 6, 7, 8}}},
         "r0 r1.xyz r2 r3.xyz r4"},
        // ---- instruction modifiers ----------------------------------------
        {"Saturate", kPs20 | kPs30 | kVs30, "add_sat r0, c0, c1\nmul_sat r1, c0, -c1\nmov_sat r2, c2\nmov_sat r3.yw, c0",
         {{0, {1.5f, -0.5f, 0.25f, 1}}, {1, {0.5f, 0.25f, 0.5f, -2}}, {2, {2, -1, 0.5f, 0}}}, "r0 r1 r2 r3.yw"},
        {"PartialPrecision", kScPs,
         "mul_pp r0, c0, c1\nrcp_pp r1.x, c2.x\nnrm_pp r2.xyz, c3\nmad_pp r3, c0, c1, c2\nexp_pp r1.y, c2.y",
         {{0, {1.5f, -0.5f, 0.25f, 1}}, {1, {0.5f, 0.25f, 0.5f, -2}}, {2, {4, 0.5f, 1, 0}}, {3, {3, 0, 4, 0}}},
         "r0 r1.xy r2.xyz r3", ScTol::kApprox},
        // ---- source modifiers ----------------------------------------------
        {"SourceModifiers", kScAll,
         "mov r0, c0_bias\nmov r1, -c0_bias\nmov r2, c0_bx2\nmov r3, -c0_bx2\nmov r4, 1-c0\nmov r5, c0_x2\n"
         "mov r6, -c0_x2\nadd r7, c0_bx2.wzyx, -c1",
         {{0, {0.25f, 0.75f, -1, 2}}, {1, {1, 2, 3, 4}}}, "r0 r1 r2 r3 r4 r5 r6 r7"},
        {"AbsModifier", kVs30 | kPs30, "add r0, c0_abs, -c1_abs\nmov r1, -c0_abs.wzyx\nmul r2, c1_abs.y, c0",
         {{0, {-1.5f, 2, -0.25f, 0}}, {1, {3, -4, 0.5f, -8}}}, "r0 r1 r2"},
        {"DivideModifiers", kScPs, "mov r0, c0_dz\nmov r1, c0_dw\nmov r2, c1_dz", {{0, {1, 3, 4, 8}}, {1, {-2, 6, 0.5f, 1}}},
         "r0 r1 r2", ScTol::kArith},
        // ---- relative addressing ----------------------------------------
        {"MovaRoundsToNearest", kScVs,
         "mova a0, c0\nmov r0, c[a0.x + 10]\nmov r1, c[a0.y + 10]\nmov r2, c[a0.z + 10]\nmov r3, c10[a0.w]",
         {{0, {1.4f, 1.6f, -0.4f, -1.6f}}, {8, {8, 8, 8, 8}}, {9, {9, 9, 9, 9}}, {10, {10, 10, 10, 10}},
          {11, {11, 11, 11, 11}}, {12, {12, 12, 12, 12}}},
         "r0 r1 r2 r3"},
        {"MovaHalves", kScVs,
         "mova a0, c0\nmov r0, c[a0.x + 10]\nmov r1, c[a0.y + 10]\nmov r2, c[a0.z + 10]\nmov r3, c10[a0.w]",
         {{0, {1.5f, 2.5f, -0.5f, -1.5f}}, {8, {8, 8, 8, 8}}, {9, {9, 9, 9, 9}}, {10, {10, 10, 10, 10}},
          {11, {11, 11, 11, 11}}, {12, {12, 12, 12, 12}}, {13, {13, 13, 13, 13}}},
         "r0 r1 r2 r3"},
        {"RelativeReadsOutOfRange", kScVs,
         "mova a0.xy, c0\nmov r0, c[a0.x + 5]\nmov r1, c[a0.x + 6]\nmov r2, c[a0.y + 2]\nmov r3, c[a0.y + 3]\n"
         "add r4, c[a0.x + 100], c1",
         {{0, {250, -3, 0, 0}}, {1, {1, 2, 3, 4}}, {255, {5, 6, 7, 8}}}, "r0 r1 r2 r3 r4"},
        {"RelativeMacroAndDef", kScVs,
         "def c7, 70, 71, 72, 73\nmova a0.x, c0.x\nm4x4 r0, c1, c[a0.x + 1]\nmov r1, c[a0.x + 5]\nmov r2, c7",
         {{0, {2, 0, 0, 0}}, {1, {1, 2, 3, 4}}, {3, {1, 0, 0, 1}}, {4, {0, 2, 0, 0}}, {5, {0, 0, 3, 0}},
          {6, {1, 1, 1, 1}}, {7, {-1, -1, -1, -1}}},
         "r0 r1 r2"},
        // ---- integer and boolean constants, loops, branches, subroutines --
        {"LoopRelative", kVs20 | kVs30 | kPs30,
         "defi i0, 3, 2, 2, 0\nmov r0, c0\nmov r1, c0\nloop aL, i0\nadd r0, r0, c[aL]\nadd r1.x, r1.x, c1.y\nendloop",
         {{0, {0, 0, 0, 0}}, {1, {0, 1, 0, 0}}, {2, {1, 2, 3, 4}}, {4, {10, 20, 30, 40}}, {6, {100, 200, 300, 400}},
          {8, {-1, -1, -1, -1}}},
         "r0 r1.x"},
        {"LoopNegativeStepAndNesting", kVs30 | kPs30,
         "defi i0, 3, 6, -2, 0\ndefi i1, 2, 10, 1, 0\nmov r0, c0\nmov r1, c0\nloop aL, i0\nadd r0, r0, c[aL]\n"
         "loop aL, i1\nadd r1, r1, c[aL + 1]\nendloop\nadd r1.w, r1.w, c[aL].x\nendloop",
         {{0, {0, 0, 0, 0}}, {2, {1, 0, 0, 0}}, {4, {0, 1, 0, 0}}, {6, {0, 0, 1, 0}}, {11, {1, 2, 3, 4}},
          {12, {10, 20, 30, 40}}},
         "r0 r1"},
        {"LoopPastTheVertexFile", kScVs,
         "defi i0, 4, 254, 1, 0\nmov r0, c0\nmov r1, c0\nloop aL, i0\nadd r0, r0, c[aL]\nadd r1, r1, c[aL + 1]\nendloop",
         {{0, {0, 0, 0, 0}}, {4, {1, 1, 1, 1}}, {5, {2, 2, 2, 2}}, {6, {3, 3, 3, 3}}, {7, {4, 4, 4, 4}},
          {254, {1, 2, 3, 4}}, {255, {10, 20, 30, 40}}},
         "r0 r1"},
        {"LoopPastThePixelFile", kPs30,
         "defi i0, 5, 221, 1, 0\ndef c222, 0.5, 0.5, 0.5, 0.5\nmov r0, c0\nloop aL, i0\nadd r0, r0, c[aL]\nendloop",
         {{0, {0, 0, 0, 0}}, {221, {1, 2, 3, 4}}, {222, {100, 100, 100, 100}}, {223, {10, 20, 30, 40}}}, "r0"},
        {"Rep", kScStatic,
         "defi i0, 5, 0, 0, 0\ndefi i1, 0, 0, 0, 0\ndefi i2, 3, 0, 0, 0\nmov r0, c0\nrep i0\nadd r0.x, r0.x, c1.x\nendrep\n"
         "rep i1\nadd r0.y, r0.y, c1.x\nendrep\nrep i2\nrep i2\nadd r0.z, r0.z, c1.x\nendrep\nadd r0.w, r0.w, c1.y\nendrep",
         {{0, {0, 0, 0, 0}}, {1, {1, 0.5f, 0, 0}}}, "r0"},
        {"IfBoolElse", kScStatic,
         "defb b0, true\ndefb b1, false\nmov r0, c0\nif b0\nadd r0.x, r0.x, c1.x\nelse\nadd r0.x, r0.x, c1.y\nendif\n"
         "if b1\nadd r0.y, r0.y, c1.x\nelse\nadd r0.y, r0.y, c1.y\nendif\nif b2\nadd r0.z, r0.z, c1.x\nendif\n"
         "if b0\nif b1\nmov r0.w, c1.x\nelse\nmov r0.w, c1.z\nendif\nendif",
         {{0, {0, 0, 0, 0}}, {1, {1, 2, 3, 0}}}, "r0"},
        {"IfCompare", kScFlow2x,
         "mov r0, c0\nmov r1, c0\nif_gt c1.x, c1.y\nmov r0.x, c2.x\nendif\nif_lt c1.x, c1.y\nmov r0.y, c2.x\nelse\n"
         "mov r0.y, c2.y\nendif\nif_ge c1.x, c1.z\nmov r0.z, c2.x\nendif\nif_le c1.x, c1.z\nmov r0.w, c2.x\nendif\n"
         "if_eq c1.y, c1.w\nmov r1.x, c2.x\nendif\nif_ne c1.y, c1.w\nmov r1.y, c2.x\nelse\nmov r1.y, c2.z\nendif",
         {{0, {0, 0, 0, 0}}, {1, {3, 2, 3, -2}}, {2, {1, 5, 9, 0}}}, "r0 r1"},
        {"CallCallnzLabelRet", kScStatic,
         "defb b0, true\ndefb b1, false\nmov r0, c0\ncall l1\ncallnz l2, b0\ncallnz l3, b1\nmov r1, r0\nret\n"
         "label l1\nadd r0.x, r0.x, c1.x\ncall l4\nret\nlabel l2\nadd r0.y, r0.y, c1.y\nret\n"
         "label l3\nadd r0.z, r0.z, c1.z\nret\nlabel l4\nmul r0.w, r0.x, c1.w\nret",
         {{0, {1, 1, 1, 1}}, {1, {2, 3, 4, 5}}}, "r0 r1"},
        {"BreakAndBreakCompare", kScFlow2x,
         "defi i0, 10, 0, 0, 0\nmov r0, c0\nrep i0\nadd r0.x, r0.x, c1.x\nbreak_ge r0.x, c1.y\nendrep\n"
         "rep i0\nadd r0.y, r0.y, c1.x\nif_ge r0.y, c1.z\nbreak\nendif\nendrep\n"
         "rep i0\nbreak_eq r0.z, c1.w\nadd r0.z, r0.z, c1.x\nendrep\nrep i0\nadd r0.w, r0.w, c1.x\nbreak_ne r0.w, c1.x\nendrep\n"
         "mov r1, c0\nrep i0\nadd r1.x, r1.x, c1.x\nbreak_gt r1.x, c1.y\nendrep\nrep i0\nbreak_lt r1.x, r1.y\n"
         "add r1.y, r1.y, c1.x\nendrep\nrep i0\nadd r1.z, r1.z, c1.x\nbreak_le c1.w, r1.z\nendrep",
         {{0, {0, 0, 0, 0}}, {1, {1, 3, 5, 2}}}, "r0 r1"},
        // ---- predicates ------------------------------------------------
        {"SetpAndPredicatedInstructions", kScFlow2x,
         "setp_gt p0, c0, c1\nmov r0, c2\n(p0) mov r0, c3\nmov r1, c2\n(!p0) mov r1, c3\nmov r2, c2\n(p0.x) add r2, c2, c3\n"
         "mov r3, c2\n(!p0.w) mov r3.yz, c3\nsetp_le p0.xy, c0, c1\nsetp_eq p0.z, c0, c1\nsetp_ne p0.w, c0, c1\n"
         "mov r4, c2\n(p0) mov r4, c3\nsetp_lt p0, c1, c0\nmov r5, c2\n(p0.yzwx) mov r5, c3\nsetp_ge p0, c0.x, c1\n"
         "mov r6, c2\n(p0) mov r6, c3",
         {{0, {1, 2, 3, 4}}, {1, {2, 2, 2, 5}}, {2, {10, 20, 30, 40}}, {3, {-1, -2, -3, -4}}},
         "r0 r1 r2 r3 r4 r5 r6"},
        {"IfPredicateCallnzPredicateBreakp", kScFlow2x,
         "defi i0, 10, 0, 0, 0\nsetp_lt p0, c0, c1\nmov r0, c2\nif p0.x\nadd r0.x, r0.x, c3.x\nendif\nif !p0.y\n"
         "add r0.y, r0.y, c3.x\nelse\nadd r0.y, r0.y, c3.y\nendif\ncallnz l1, p0.z\ncallnz l2, !p0.w\nmov r1, c2\n"
         "rep i0\nadd r1.x, r1.x, c3.x\nbreakp p0.x\nendrep\nrep i0\nadd r1.y, r1.y, c3.x\nbreakp !p0.x\nbreak_ge r1.y, c3.z\n"
         "endrep\nret\nlabel l1\nadd r0.z, r0.z, c3.x\nret\nlabel l2\nadd r0.w, r0.w, c3.x\nret",
         {{0, {1, 3, 1, 4}}, {1, {2, 2, 2, 2}}, {2, {10, 20, 30, 40}}, {3, {1, 2, 4, 0}}}, "r0 r1"},
        // ---- pixel inputs, derivatives, vPos, vFace ------------------------
        {"PixelInputs20", kPs20,
         "dcl t0\ndcl_centroid t1\ndcl t7.xy\ndcl v0\ndcl v1\nadd r0, t0, t1\nmov r1.xy, t7\nadd r2, v0, v1\nmul r3, v1, t0",
         {}, "r0 r1.xy r2 r3", ScTol::kExact,
         {{ShaderUsage::TexCoord, 0, {1.5f, -2, 0.25f, 3}, {0.5f, 0, 1, 0}, {0, -0.25f, 0, 2}},
          {ShaderUsage::TexCoord, 1, {4, 5, 6, 7}},
          {ShaderUsage::TexCoord, 7, {-8, 16, 0, 1}, {0, 0.125f, 0, 0}},
          {ShaderUsage::Color, 0, {0.25f, 0.5f, 0.75f, 1}},
          {ShaderUsage::Color, 1, {0.125f, 0.0625f, 0.5f, 0.25f}, {0.25f, 0, 0, 0}, {0, 0, 0.25f, 0}}}},
        {"PixelInputsByUsage30", kPs30,
         "dcl_texcoord3 v0\ndcl_color1 v1\ndcl_normal v2\ndcl_fog v3.x\ndcl_texcoord0_centroid v4\ndcl_tangent1 v5.xy\n"
         "add r0, v0, v1\nmov r1, v2\nmov r2.x, v3.x\nmov r3, v4\nmul r4.xy, v5, v0",
         {}, "r0 r1 r2.x r3 r4.xy", ScTol::kExact,
         {{ShaderUsage::TexCoord, 3, {1.5f, -2, 0.25f, 3}, {0.5f, 0, 1, 0}, {0, -0.25f, 0, 2}},
          {ShaderUsage::Color, 1, {0.25f, 0.5f, 0.75f, 1}},
          {ShaderUsage::Normal, 0, {-1, 2, -3, 4}, {1, 0, 0, 0}},
          {ShaderUsage::Fog, 0, {0.75f, 0, 0, 0}, {0, 0, 0, 0}, {0.125f, 0, 0, 0}},
          {ShaderUsage::TexCoord, 0, {7, 6, 5, 4}},
          {ShaderUsage::Tangent, 1, {0.5f, 2, 0, 0}, {0.5f, 0.5f, 0, 0}}}},
        {"Derivatives2x", kPs2x, "dcl t0\ndsx r0, t0\ndsy r1, t0\nmad r2, t0, c0, c1\ndsx r3, r2\ndsy r4.xz, r2",
         {{0, {2, -1, 0.5f, 4}}, {1, {1, 1, 1, 1}}}, "r0 r1 r3 r4.xz", ScTol::kExact,
         {{ShaderUsage::TexCoord, 0, {1.5f, -2, 0.25f, 3}, {0.25f, -1, 2, 0.5f}, {1, 0.125f, -3, 0}}}},
        {"Derivatives30", kPs30,
         "dcl_texcoord0 v0\ndsx r0, v0\ndsy r1, v0\nmad r2, v0, c0, c1\ndsx r3, r2\ndsy r4.xz, r2\ndsx r5.y, -v0.z",
         {{0, {2, -1, 0.5f, 4}}, {1, {1, 1, 1, 1}}}, "r0 r1 r3 r4.xz r5.y", ScTol::kExact,
         {{ShaderUsage::TexCoord, 0, {1.5f, -2, 0.25f, 3}, {0.25f, -1, 2, 0.5f}, {1, 0.125f, -3, 0}}}},
        {"PixelPosition", kPs30, "dcl vPos.xy\nmov r0.xy, vPos\nadd r1.xy, vPos, c0\nmul r2.xy, vPos.yx, c0",
         {{0, {0.5f, -4, 0, 0}}}, "r0.xy r1.xy r2.xy"},
        {"FaceFront", kPs30,
         "dcl vFace\nmov r0, c0\nif_gt vFace, c0.x\nmov r0.x, c1.x\nendif\ncmp r1, vFace, c1, c2\nmul r2.x, vFace, c1.y",
         {{0, {0, 0, 0, 0}}, {1, {1, 2, 3, 4}}, {2, {5, 6, 7, 8}}}, "r0 r1 r2.x"},
        {"FaceBack", kPs30,
         "dcl vFace\nmov r0, c0\nif_gt vFace, c0.x\nmov r0.x, c1.x\nendif\ncmp r1, vFace, c1, c2\nmul r2.x, vFace, c1.y",
         {{0, {0, 0, 0, 0}}, {1, {1, 2, 3, 4}}, {2, {5, 6, 7, 8}}}, "r0 r1 r2.x", ScTol::kExact, {}, kScBackFace},
        // ---- pixel outputs -------------------------------------------------
        {"ColourOutputSaturated", kScPs, "add_sat oC0, c0, c1", {{0, {1.5f, -0.25f, 0.25f, 0.5f}}, {1, {0, 0, 0.25f, 0.25f}}},
         "oC0"},
        {"DepthOutput20", kPs20, "dcl t0\nmov r0, t0\nmov oDepth, r0.x\nmov oC0, c0", {{0, {1, 1, 1, 1}}}, "oDepth",
         ScTol::kExact, {{ShaderUsage::TexCoord, 0, {0.25f, 0, 0, 0}, {0.125f, 0, 0, 0}, {0.25f, 0, 0, 0}}}},
        {"DepthOutput30", kPs30, "dcl_texcoord2 v1\nmad r0.x, v1.y, c0.x, c0.y\nmov oDepth, r0.x\nmov oC0, c0",
         {{0, {0.5f, 0.125f, 0, 0}}}, "oDepth", ScTol::kExact,
         {{ShaderUsage::TexCoord, 2, {0, 0.5f, 0, 0}, {0, 0.25f, 0, 0}, {0, 0.5f, 0, 0}}}},
        // ---- textures --------------------------------------------------------
        // Stage 0 and stage 5 hold 4 x 4 textures of three levels with a
        // distinct colour in every texel of every level; point sampling, and
        // coordinates well inside the texels of the level they should pick.
        {"TexldLevelsFromGradients20", kPs20,
         "dcl t0\ndcl t1\ndcl_2d s0\ndcl_2d s5\ntexld r0, t0, s0\ntexld r1, t1, s0\ntexld r2, t0, s5",
         {}, "r0 r1 r2", ScTol::kArith,
         {{ShaderUsage::TexCoord, 0, {0.125f, 0.375f, 0, 1}, {0.25f, 0, 0, 0}, {0, 0.25f, 0, 0}},
          {ShaderUsage::TexCoord, 1, {0.25f, 0.75f, 0, 1}, {0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}}}},
        {"TexldLevelsFromGradients30", kPs30,
         "dcl_texcoord0 v0\ndcl_texcoord1 v1\ndcl_2d s0\ndcl_2d s5\ntexld r0, v0, s0\ntexld r1, v1, s5\n"
         "add r2, v0, c0\ntexld r2, r2, s0",
         {{0, {0.25f, 0.5f, 0, 0}}}, "r0 r1 r2", ScTol::kArith,
         {{ShaderUsage::TexCoord, 0, {0.125f, 0.375f, 0, 1}, {0.25f, 0, 0, 0}, {0, 0.25f, 0, 0}},
          {ShaderUsage::TexCoord, 1, {0.25f, 0.75f, 0, 1}, {0, 0.5f, 0, 0}, {1, 0, 0, 0}}}},
        {"Texldp", kPs20 | kPs30,
         "dcl_texcoord0 v0\ndcl_2d s0\ntexldp r0, v0, s0\nmul r1, v0, c0\ntexldp r1, r1, s0", {{0, {1, 1, 1, 0.5f}}},
         "r0 r1", ScTol::kArith,
         {{ShaderUsage::TexCoord, 0, {0.25f, 0.75f, 0, 2}, {0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}}}},
        {"Texldb", kPs20 | kPs30,
         "dcl_texcoord0 v0\ndcl_texcoord1 v1\ndcl_2d s0\ntexldb r0, v0, s0\ntexldb r1, v1, s0\nmov r2, v0\n"
         "mov r2.w, c0.x\ntexldb r2, r2, s0",
         {{0, {2, 0, 0, 0}}}, "r0 r1 r2", ScTol::kArith,
         {{ShaderUsage::TexCoord, 0, {0.125f, 0.375f, 0, 1}, {0.25f, 0, 0, 0}, {0, 0.25f, 0, 0}},
          {ShaderUsage::TexCoord, 1, {0.125f, 0.125f, 0, -1}, {0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}}}},
        {"Texldl", kPs30,
         "dcl_texcoord0 v0\ndcl_2d s0\ndcl_2d s5\nmov r3, v0\nmov r3.w, c0.x\ntexldl r0, r3, s0\nmov r3.w, c0.y\n"
         "texldl r1, r3, s5\nmov r3.w, c0.z\ntexldl r2, r3, s0",
         {{0, {1, 2, 0, 0}}}, "r0 r1 r2", ScTol::kArith,
         {{ShaderUsage::TexCoord, 0, {0.125f, 0.625f, 0, 0}, {0.25f, 0, 0, 0}, {0, 0.25f, 0, 0}}}},
        {"Texldd", kPs2x | kPs30,
         "dcl_texcoord0 v0\ndcl_2d s0\ntexldd r0, v0, s0, c0, c1\ntexldd r1, v0, s0, c1, c2\ntexldd r2, v0, s0, c2, c2",
         {{0, {0.5f, 0, 0, 0}}, {1, {0, 0, 0, 0}}, {2, {0, 1, 0, 0}}}, "r0 r1 r2", ScTol::kArith,
         {{ShaderUsage::TexCoord, 0, {0.125f, 0.375f, 0, 1}, {0.25f, 0, 0, 0}, {0, 0.25f, 0, 0}}}},
        {"SamplerSwizzle", kPs2x | kPs30, "dcl_texcoord0 v0\ndcl_2d s5\ntexld r0, v0, s5.wzyx\ntexld r1.yw, v0, s5.xxyz",
         {}, "r0 r1.yw", ScTol::kArith,
         {{ShaderUsage::TexCoord, 0, {0.625f, 0.125f, 0, 1}, {0.25f, 0, 0, 0}, {0, 0.25f, 0, 0}}}},
        // texkill: pixel 1 has x below 0, pixel 3 y below 0.
        {"TexkillXyz20", kPs20, "dcl t0\ntexkill t0\nmov r0, t0", {}, "r0", ScTol::kExact,
         {{ShaderUsage::TexCoord, 0, {0.5f, 0.5f, 0.5f, 0.5f}, {-1, -0.375f, 0, 0}, {2, -0.375f, 0, 0}}}},
        {"TexkillRegister30", kPs30, "dcl_texcoord0 v0\nadd r1, v0, c0\ntexkill r1\nmov r0, v0", {{0, {0, 0, 0.25f, 0}}},
         "r0", ScTol::kExact,
         {{ShaderUsage::TexCoord, 0, {0.5f, 0.5f, -0.125f, 0.5f}, {-1, -0.375f, 0, 0}, {2, -0.375f, 0, 0}}}},
        // Only pixel 2 has a negative component, and only in w: texkill tests
        // the first three components (x, y, z), as the instruction is
        // documented, so nothing is killed.
        {"TexkillW", kPs20 | kPs30, "dcl_texcoord0 v0\nmov r0, v0\ntexkill r0", {}, "r0", ScTol::kExact,
         {{ShaderUsage::TexCoord, 0, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 2}, {0, 0, 0, -1}}}},
        // ---- vertex inputs and outputs -------------------------------------
        {"VertexInputsByUsage", kScVs,
         "dcl_normal v1\ndcl_tangent v2\ndcl_binormal v3\ndcl_blendweight v4\ndcl_blendindices v5\ndcl_color v6\n"
         "dcl_color1 v7\ndcl_texcoord3 v8\ndcl_texcoord5 v9\nmov r0, v1\nmov r1, v2\nmov r2, v3\nmov r3, v4\nmov r4, v5\n"
         "mov r5, v6\nmov r6, v7\nadd r7, v8, v9",
         {}, "r0 r1 r2 r3 r4 r5 r6 r7", ScTol::kExact,
         {{ShaderUsage::Normal, 0, {1, -2, 3, 0}},
          {ShaderUsage::Tangent, 0, {4, 5, -6, 1}},
          {ShaderUsage::Binormal, 0, {-7, 8, 9, 1}},
          {ShaderUsage::BlendWeight, 0, {0.25f, 0.75f, 0, 0}},
          {ShaderUsage::BlendIndices, 0, {3, 2, 1, 0}},
          {ShaderUsage::Color, 0, {0.25f, 0.5f, 0.75f, 1}},
          {ShaderUsage::Color, 1, {1, 0.5f, 0.25f, 0.125f}},
          {ShaderUsage::TexCoord, 3, {10, 20, 30, 40}}}},
        {"VertexOutputs20", kVs20,
         "mov oD0, c0\nmov oD1, c1\nmov oT0, c2\nmov oT1.xy, c3\nmov oT2, c4\nmov oT3, c5\nmov oT4, c6\nmov oT5, c7\n"
         "mov oT6, c8\nmov oT7.zw, c9\nmov oFog, c10.x\nmov oPts, c10.y",
         {{0, {0.25f, 0.5f, 0.75f, 1}}, {1, {1, 0, 0.125f, 0.5f}}, {2, {1, 2, 3, 4}}, {3, {-5, 6, 7, 8}},
          {4, {9, 10, 11, 12}}, {5, {13, 14, 15, 16}}, {6, {17, 18, 19, 20}}, {7, {21, 22, 23, 24}},
          {8, {25, 26, 27, 28}}, {9, {29, 30, 31, 32}}, {10, {0.625f, 3, 0, 0}}},
         "oD0 oD1 oT0 oT1.xy oT2 oT3 oT4 oT5 oT6 oT7.zw oFog.x"},
        {"VertexOutputsByUsage30", kVs30,
         "dcl_color0 o0\ndcl_color1 o1\ndcl_texcoord0 o2\ndcl_fog o3.x\ndcl_psize o4.x\ndcl_normal o5\n"
         "dcl_texcoord7 o6\ndcl_tangent o7\nmov o0, c0\nmov o1, c1\nmov o2, c2\nmov o3.x, c10.x\nmov o4.x, c10.y\n"
         "mov o5, c3\nmov o6.xz, c4\nmov o7, -c5",
         {{0, {0.25f, 0.5f, 0.75f, 1}}, {1, {1, 0, 0.125f, 0.5f}}, {2, {1, 2, 3, 4}}, {3, {-5, 6, 7, 8}},
          {4, {9, 10, 11, 12}}, {5, {13, 14, 15, 16}}, {10, {0.625f, 3, 0, 0}}},
         "o0 o1 o2 o3.x o5 o6.xz o7"},
        // Two usages in one register, each in its own components (3.0
        // declares a register once per usage with disjoint masks); an input
        // takes the components under its mask from the same components of
        // its usage, so the values outside them must not show.
        {"PackedOutputRegister30", kVs30,
         "dcl_texcoord0 o2.xy\ndcl_texcoord1 o2.zw\nmov o2, c0",
         {{0, {1, 2, 3, 4}}}, "texcoord0.xy texcoord1.zw"},
        {"PackedInputRegister30", kPs30, "dcl_texcoord0 v0.xy\ndcl_texcoord1 v0.zw\nmov r0, v0\nadd r1, v0, c0",
         {{0, {0.5f, 0.5f, 0.5f, 0.5f}}}, "r0 r1", ScTol::kExact,
         {{ShaderUsage::TexCoord, 0, {1, 2, -5, -6}, {0.5f, 0, 0, 0}}, {ShaderUsage::TexCoord, 1, {-7, -8, 3, 4}}}},
        {"PositionFromAMatrix", kScVs, "dcl_position v0\nm4x4 oPos, v0, c0",
         {{0, {0.5f, 0, 0, 0.125f}}, {1, {0, 0.5f, 0, -0.3125f}}, {2, {0.03125f, 0.03125f, 0, 0.5f}}, {3, {0, 0, 0, 1}}},
         "pos",
         ScTol::kExact, {}, kScOwnPosition},
        {"PositionWithW", kScVs, "dcl_position v0\nmul r0, v0, c0\nadd r0.z, r0.z, c1.x\nmov oPos, r0",
         {{0, {0.5f, 0.5f, 0, 2}}, {1, {0.75f, 0, 0, 0}}}, "pos", ScTol::kExact, {}, kScOwnPosition},
        // ---- relative inputs and outputs; what the device refuses ---------
        {"VertexTexldl", kVs30,
         "dcl_2d s0\nmov r1, c0\ntexldl r0, r1, s0",
         {{0, {0.125f, 0.375f, 0, 1}}}, "r0", ScTol::kArith, {}, 0,
         "device: refuses samplers in vertex shaders (vs_3_0 texldl on s0-s3 is valid byte code)"},
        {"RelativeOutputRegister30", kVs30,
         "defi i0, 2, 1, 1, 0\ndcl_texcoord0 o1\ndcl_texcoord1 o2\ndcl_texcoord2 o3\nmov o3, c0\nloop aL, i0\n"
         "mov o[aL + 0], c[aL]\nadd o[aL + 1].yw, c[aL], c3\nendloop",
         {{0, {9, 9, 9, 9}}, {1, {1, 2, 3, 4}}, {2, {5, 6, 7, 8}}, {3, {0.5f, 0.5f, 0.5f, 0.5f}}}, "o1 o2 o3"},
        // v[aL] past the input file (v0-v9) reads 0.
        {"RelativeInputRegister30", kPs30,
         "defi i0, 2, 0, 1, 0\ndefi i1, 4, 8, 1, 0\ndcl_texcoord0 v0\ndcl_texcoord1 v1\ndcl_texcoord2 v8\n"
         "dcl_texcoord3 v9\nmov r0, c0\nloop aL, i0\nadd r0, r0, v[aL]\nendloop\nmov r1, c0\nloop aL, i1\n"
         "add r1, r1, v[aL]\nendloop\nmov r2, c0\nloop aL, i0\nadd r2, r2, v[aL + 8]\nendloop",
         {}, "r0 r1 r2", ScTol::kExact,
         {{ShaderUsage::TexCoord, 0, {1, 2, 3, 4}, {0.5f, 0, 0, 0}},
          {ShaderUsage::TexCoord, 1, {10, 20, 30, 40}},
          {ShaderUsage::TexCoord, 2, {100, 200, 300, 400}, {0, 0, 0.5f, 0}},
          {ShaderUsage::TexCoord, 3, {-1, -2, -3, -4}}}},
    };
    return rows;
}

// ---- text and numbers --------------------------------------------------------

const char* ScVersion(unsigned kind) {
    // Takes a single bit, not a set of kinds: a combination of bits would fall through to the
    // default and be run as ps_3_0.
    switch (kind) {
        case kVs20: return "vs_2_0";
        case kVs2x: return "vs_2_x";
        case kVs30: return "vs_3_0";
        case kPs20: return "ps_2_0";
        case kPs2x: return "ps_2_x";
        default: return "ps_3_0";
    }
}

const char* ScUsageName(ShaderUsage usage) {
    // Indexed by the numeric value of the usage, so the order must follow the enumeration.
    // RunVertex also searches the names from 0 up to Sample, which therefore has to be the last
    // entry. The spelling serves as the suffix of dcl_ in the pass-through shader and, in upper
    // case, as part of GLSL names.
    static const char* const names[] = {"position", "blendweight", "blendindices", "normal",  "psize",
                                         "texcoord", "tangent",     "binormal",     "tessfactor", "positiont",
                                         "color",    "fog",         "depth",        "sample"};
    return names[static_cast<int>(usage)];
}

std::vector<std::string> ScLines(std::string_view body) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    // Runs once more when a text ends in a newline and at equals the size. That pass yields an
    // empty line, which is dropped below, and then at becomes size + 1 and the loop ends.
    while (at <= body.size()) {
        std::size_t end = body.find('\n', at);
        if (end == std::string_view::npos)
            end = body.size();
        std::string line(body.substr(at, end - at));
        // Blank lines are dropped so that the prologue scan and the test for a closing ret see
        // instructions only: "a\n\nb" gives two lines.
        if (!line.empty())
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// Searching backwards from position 0 can match nowhere but at the start, so the rest of the line
// is not scanned.
bool ScStartsWith(const std::string& line, std::string_view word) { return line.rfind(word, 0) == 0; }

// The declarations and constant definitions that open a body.
std::size_t ScPrologueEnd(const std::vector<std::string>& lines) {
    std::size_t n = 0;
    // The prefixes cover the longer forms as well: dcl_2d and dcl_texcoord0, defi and defb. The
    // scan stops at the first other line, so a declaration placed after an instruction would be
    // left in the main part.
    while (n < lines.size() && (ScStartsWith(lines[n], "dcl") || ScStartsWith(lines[n], "def")))
        ++n;
    return n;
}

// Inserts lines at the end of the main routine: before the ret that closes
// it when subroutines follow, else at the end.
void ScInsertAtMainEnd(std::vector<std::string>& lines, const std::vector<std::string>& insert) {
    // Without subroutines the lines go at the very end, after the last instruction.
    std::size_t at = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (ScStartsWith(lines[i], "label")) {
            at = i;
            while (at > 0 && lines[at - 1] != "ret")
                --at;
            // Steps onto the ret itself, since code added after it would not be reached. In the
            // example at goes from 8 to 7 and the new moves push the ret down.
            if (at > 0)
                --at;
            break;
        }
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), insert.begin(), insert.end());
}

std::string ScJoin(const std::vector<std::string>& lines) {
    std::string text;
    // The last line gets its newline too, so callers can append more text directly. The joined
    // text is also the key of the shader cache, so equal rows give equal keys.
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

// One item of a compare string. Bit 0 of the mask is x and bit 3 is w, and an item without a
// suffix compares all four components.
struct ScOutput {
    std::string reg;
    unsigned mask = 0xF;
};

std::vector<ScOutput> ScParseCompare(const char* compare) {
    std::vector<ScOutput> outputs;
    std::istringstream in(compare);
    std::string item;
    while (in >> item) {
        ScOutput out;
        // When there is no dot the position is npos, and taking a substring of that length returns
        // the whole item, so the register name comes out right in both cases.
        const auto dot = item.find('.');
        out.reg = item.substr(0, dot);
        if (dot != std::string::npos) {
            out.mask = 0;
            // The place of the letter in "xyzw" is the bit to set, so "r4.yz" gives register r4
            // and mask 2 | 4 = 6. Only these four letters may appear, because the search result is
            // used directly as a shift count.
            for (char c : item.substr(dot + 1))
                out.mask |= 1u << std::string_view("xyzw").find(c);
        }
        outputs.push_back(out);
    }
    return outputs;
}

bool ScClose(float gpu, float cpu, ScTol tolerance, float* excess) {
    *excess = 0;
    // NaN has to be dealt with first, as it compares false with everything and would otherwise
    // reach the subtraction. An infinity comes next because inf - inf is NaN. These early results
    // leave the excess at 0, so the worst difference printed for a row speaks of finite values
    // only.
    if (std::isnan(cpu))
        return std::isnan(gpu);
    if (std::isinf(cpu))
        return gpu == cpu;
    // Reached when the interpreter's value is finite, so a GPU infinity or NaN is a disagreement
    // under every tolerance.
    if (!std::isfinite(gpu))
        return false;
    float absolute = 0, relative = 0;
    switch (tolerance) {
        case ScTol::kExact: break;
        case ScTol::kArith: absolute = relative = std::ldexp(1.0f, -20); break;
        case ScTol::kApprox: absolute = relative = std::ldexp(1.0f, -17); break;
    }
    // The absolute part keeps the limit above zero for results near 0, where a relative one would
    // vanish. For kArith and an interpreter value of 4 the limit is 2^-20 * (1 + 4), about 4.8e-6.
    // For kExact it is 0, and since the difference of -0 and +0 is 0 the two still pass.
    const float difference = std::fabs(gpu - cpu), allowed = absolute + relative * std::fabs(cpu);
    *excess = allowed > 0 ? difference / allowed : (difference > 0 ? kScInf : 0);
    return difference <= allowed;
}

// Nine significant digits are enough to tell any two floats apart, so a reported mismatch does not
// print the same number twice.
std::string ScFloat(float value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// ---- textures on stages 0 and 5 ------------------------------------------

constexpr int kScLevels = 3;
// Any stage added here also changes the number of textures made, which SetUp compares with 2
// before it lets a test run.
constexpr int kScTextureStages[] = {0, 5};

// Bytes blue, green, red, alpha of a texel: distinct for every stage, level
// and texel.
std::array<std::uint8_t, 4> ScTexelBytes(int stage, int level, int x, int y) {
    // The factors keep each channel inside a byte. The largest red is 16 + 48 * 3 + 8 * 5 = 200
    // and the largest blue 40 + 90 * 2 = 220, while the smallest alpha is 250 - 12 * 15 - 5 = 65.
    // Blue alone identifies the level and red and green the texel, so a wrong pick can be
    // recognised from the reported values.
    const int red = 16 + 48 * x + 8 * stage, green = 16 + 48 * y, blue = 40 + 90 * level,
              alpha = 250 - 12 * (x + 4 * y) - stage;
    // This order is how an A8R8G8B8 texel lies in memory on a little-endian machine.
    // SetUpTestSuite uploads the bytes as they are, and ScSample swaps them back to red, green,
    // blue, alpha.
    return {static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(red),
            static_cast<std::uint8_t>(alpha)};
}

// The interpreter's sampler: point sampling with the nearest level, wrapping.
F4 ScSample(const ShaderTextureRequest& request) {
    // Both sides must choose the same texel without sharing code: the GPU samples the textures
    // made in SetUpTestSuite, while this function recomputes the level and texel and asks
    // ScTexelBytes for the colour.
    const int stage = request.stage;
    float u = request.coordinate[0], v = request.coordinate[1];
    F4 ddx = request.ddx, ddy = request.ddy;
    if (request.lookup == ShaderTextureLookup::Projected) {
        const float w = request.coordinate[3];
        // The division comes before the level is chosen because a projected lookup takes its
        // gradients from the divided coordinates. In the Texldp row w is 2, so a step of 0.5
        // becomes 0.25, which is one texel of level 0.
        u /= w;
        v /= w;
        for (int k = 0; k < 2; ++k) {
            ddx[k] /= w;  // the quad's w is constant in the rows that project
            ddy[k] /= w;
        }
    }
    float lod;
    if (request.lookup == ShaderTextureLookup::Lod) {
        // An explicit level takes w as it stands and ignores the gradients. The other lookups
        // derive the level from them, with Bias adding w afterwards.
        lod = request.coordinate[3];
    } else {
        const float size = 4.0f;
        // Gradients are turned into texels of level 0, and the longer of the two screen directions
        // counts. A step of 0.5 in u for each pixel is 2 texels, so rho is 2 and the level 1. A
        // step of 0.25 gives rho 1 and level 0.
        const float rho = std::max(std::hypot(ddx[0] * size, ddx[1] * size), std::hypot(ddy[0] * size, ddy[1] * size));
        // Zero gradients stand for unlimited magnification. The infinity survives an added bias
        // and selects level 0 below.
        lod = rho > 0 ? std::log2(rho) : -kScInf;
        if (request.lookup == ShaderTextureLookup::Bias)
            lod += request.coordinate[3];
    }
    // Rounds to the nearest level with ties going to the larger image: 0.5 gives 0, 1.0 gives
    // ceil(1.5) - 1 = 1, 1.5 gives 1 and 1.6 gives 2. The first test also keeps minus infinity
    // away from the conversion to int, and the minimum holds large values at the last level.
    const int level = lod <= 0.5f ? 0 : std::min(kScLevels - 1, static_cast<int>(std::ceil(lod + 0.5f)) - 1);
    // Levels 0, 1 and 2 are 4, 2 and 1 texels wide, so on the last one wrap returns 0 for every
    // coordinate.
    const int n = 4 >> level;
    auto wrap = [n](float t) {
        // The remainder of a negative number is negative or zero in C++, hence the correction on
        // the next line. With n = 4, t = -0.25 gives floor(-1) = -1 and then 3, while t = 1.25
        // gives 5 % 4 = 1.
        int i = static_cast<int>(std::floor(t * static_cast<float>(n))) % n;
        return i < 0 ? i + n : i;
    };
    const auto b = ScTexelBytes(stage, level, wrap(u), wrap(v));
    // Dividing by 255 is the standard conversion of an 8-bit normalised channel. The GPU may round
    // it differently in the last bits, which is why the texture rows use kArith.
    return {b[2] / 255.0f, b[1] / 255.0f, b[0] / 255.0f, b[3] / 255.0f};
}

// Used for vertex rows, whose inputs reach the shader under their own usage. Usages without a case
// here are sent as texture coordinates, so a row that needs another one must add it first. Pixel
// rows bypass this function.
ElementUsage ScElementUsage(ShaderUsage usage) {
    switch (usage) {
        case ShaderUsage::Normal: return ElementUsage::kNormal;
        case ShaderUsage::Tangent: return ElementUsage::kTangent;
        case ShaderUsage::Binormal: return ElementUsage::kBinormal;
        case ShaderUsage::Color: return ElementUsage::kColor;
        case ShaderUsage::BlendWeight: return ElementUsage::kBlendWeight;
        case ShaderUsage::BlendIndices: return ElementUsage::kBlendIndices;
        case ShaderUsage::Position: return ElementUsage::kPosition;
        default: return ElementUsage::kTexCoord;
    }
}

// ---- the fixture -------------------------------------------------------

// A value drawn into the float target by an unkilled pixel never equals the
// clear value (no row produces 171/255).
float g_scClearValue = std::numeric_limits<float>::quiet_NaN();
// Plain equality is enough because the reference value was read back from the same float target in
// the same way. Until it has been measured it is NaN, which equals nothing, so no pixel counts as
// untouched.
bool ScIsClearValue(float value) { return value == g_scClearValue; }

// A vertex shader output the pass-through pixel body reads.
struct ScVaryingRead {
    // RunVertex first collects these from all items of the compare string and then draws them in
    // groups of four. Usage and index form the name under which the pixel body reads the varying,
    // while the label appears only in messages.
    std::string label;  // as the row names it
    std::string usage;  // the dcl usage, lower case
    int index = 0;
    unsigned mask = 0xF;
    // Holds a meaningful value only when present is set. Otherwise the varying is still drawn, and
    // the GPU's value is reported without a comparison.
    F4 expected{};
    bool present = false;  // whether the interpreter has an output of that usage
};

// What one shader kind of one row gave on the two sides.
struct ScRun {
    // An empty list means that the two sides agree. Problems in building or drawing the shader are
    // recorded here as well, so a row cannot pass by failing to run.
    std::vector<std::string> mismatches;
    float worstExcess = 0;  // the largest |gpu - cpu| over the allowed difference
};

// The context, the device, the targets, the textures and the shader cache are static and shared by
// all rows. A test therefore finds whatever state the previous one left, and Draw and SetConstants
// set what they depend on afresh. The parameter is the index of a row in ScRows.
class ShaderCompareGlTest : public ::testing::TestWithParam<std::size_t> {
protected:
    // Cannot fail a test by itself. It returns at the first object that cannot be made and leaves
    // the later ones null or the texture list short, and SetUp turns that into a skip or a
    // failure.
    static void SetUpTestSuite() {
        s_context = std::make_unique<testsupport::CEglTestContext>(kScSize, kScSize);
        if (!s_context->IsValid())
            return;
        s_gpu = CreateOpenGLGpu(s_context.get());
        if (!s_gpu)
            return;
        s_device = s_gpu->CreateDevice(VertexProcessing::kHardware, PresentParameters{});
        if (!s_device)
            return;
        IGpuDevice& d = *s_device;
        // Culling has to be off because the vFace row draws its triangle with the opposite
        // winding, and a culled triangle would leave the target at the clear value.
        d.SetRenderState(RenderState::kCullMode, static_cast<std::uint32_t>(Cull::kNone));
        d.SetRenderState(RenderState::kLighting, 0);
        // One 32-bit float channel stores a component without rounding. That is why the harness
        // draws one component at a time instead of four.
        s_floatTarget = d.CreateTexture(kScSize, kScSize, 1, TextureFormat::kR32F, true, false);
        s_halfTarget = d.CreateTexture(kScSize, kScSize, 1, TextureFormat::kA16B16G16R16F, true, false);
        s_depth = d.CreateDepthStencilSurface(kScSize, kScSize, 0);
        for (int stage : kScTextureStages) {
            auto texture = d.CreateTexture(4, 4, kScLevels, TextureFormat::kA8R8G8B8, false, false);
            if (!texture)
                return;
            // Goes through the levels at 4, 2 and 1 texels a side, down to the smallest one, so
            // that ScSample and the device agree about which levels exist.
            for (int level = 0, n = 4; level < kScLevels; ++level, n /= 2) {
                std::vector<std::uint8_t> bytes;
                for (int y = 0; y < n; ++y)
                    for (int x = 0; x < n; ++x)
                        for (std::uint8_t b : ScTexelBytes(stage, level, x, y))
                            bytes.push_back(b);
                // The bytes are packed row after row, x running fastest, so the pitch is n * 4
                // with no padding.
                if (!texture->Write(level, Rect{0, 0, n, n}, bytes.data(), n * 4))
                    return;
            }
            d.SetTexture(stage, texture.get());
            // Point filtering between levels and within them makes a lookup return one unblended
            // texel. That lets ScSample predict it by picking a single level and texel.
            for (auto [state, value] : {std::pair{SamplerState::kMinFilter, Filter::kPoint},
                                        {SamplerState::kMagFilter, Filter::kPoint},
                                        {SamplerState::kMipFilter, Filter::kPoint}})
                d.SetSamplerState(stage, state, static_cast<std::uint32_t>(value));
            d.SetSamplerState(stage, SamplerState::kAddressU, static_cast<std::uint32_t>(Address::kWrap));
            d.SetSamplerState(stage, SamplerState::kAddressV, static_cast<std::uint32_t>(Address::kWrap));
            // Moving the owner leaves the texture object where it is, so the pointer given to the
            // device above stays valid. The vector then keeps it alive until TearDownTestSuite.
            s_textures.push_back(std::move(texture));
        }
        // What a pixel nothing wrote reads as.
        std::vector<float> cleared;
        // The value is measured instead of computed as 171 / 255, so that whatever rounding the
        // clear applies is included. If the clear or the read fails, the reference stays NaN and
        // ScIsClearValue answers false for everything.
        if (d.SetRenderTarget(s_floatTarget->GetSurfaceLevel0()) && d.Clear(1, kScClearColour, 1.0f) &&
            ReadBack(false, cleared))
            g_scClearValue = cleared[0];
    }
    static void TearDownTestSuite() {
        // Released in the reverse order of creation: shaders, textures and surfaces belong to the
        // device, the device to the GPU object, and their OpenGL names can be deleted only while
        // the context still exists.
        s_shaders.clear();
        s_textures.clear();
        s_depth.reset();
        s_halfTarget.reset();
        s_floatTarget.reset();
        s_device.reset();
        s_gpu.reset();
        s_context.reset();
    }

    void SetUp() override {
        // A machine without a usable context skips the tests. Once there is a context, a missing
        // device, target or texture counts as a failure, so a broken device cannot hide behind a
        // skip.
        if (!s_context || !s_context->IsValid())
            GTEST_SKIP() << "no EGL context on this machine";
        ASSERT_TRUE(s_device && s_floatTarget && s_halfTarget && s_depth && s_textures.size() == 2)
            << "the device, its targets or its textures could not be made";
    }

    // A shader of the device (assembly, or a GLSL body of ours), made once
    // per text; null with `log` set when the device refuses it.
    static IGpuShader* Shader(bool vertex, const std::string& text, std::string& log) {
        // The prefix keeps a vertex and a pixel shader of the same text apart. The whole text is
        // the key, so two rows that build the same shader, such as FaceFront and FaceBack, share
        // one object.
        const std::string key = std::string(vertex ? "v:" : "p:") + text;
        // Refusals are found here too: such an entry has a null shader and the reason in its log,
        // so a bad text is not compiled a second time and reports the same message.
        if (auto it = s_shaders.find(key); it != s_shaders.end()) {
            log = it->second.log;
            return it->second.shader.get();
        }
        std::string error;
        // Assembly starts with its version; anything else is a GLSL body of ours.
        const bool assembly = text.rfind("vs_", 0) == 0 || text.rfind("ps_", 0) == 0;
        // A GLSL body is handed to the device as its plain characters. Telling the two apart by
        // the first three letters means that such a body must not begin with "vs_" or "ps_".
        const auto bytes = assembly ? testsupport::AssembleShaderBytes(text, &error)
                                    : std::vector<std::uint8_t>(text.begin(), text.end());
        ScShader entry;
        // An empty result is how a refused text shows up, and the device is not called for it.
        if (bytes.empty()) {
            entry.log = "the assembler refused it: " + error;
        } else {
            entry.shader = vertex ? s_device->CreateVertexShader(bytes.data(), bytes.size())
                                  : s_device->CreatePixelShader(bytes.data(), bytes.size());
            if (!entry.shader)
                entry.log = "the device refused it: " + s_device->GetShaderLog();
        }
        // Written on success as well, where it is empty, so a message from an earlier call does
        // not linger in the caller's string.
        log = entry.log;
        // The cache keeps ownership. Callers may hold the returned pointer until TearDownTestSuite
        // clears the map and must not delete it.
        return s_shaders.emplace(key, std::move(entry)).first->second.shader.get();
    }

    static std::vector<std::uint32_t> Tokens(const std::string& text) {
        std::string error;
        auto tokens = testsupport::AssembleShader(text, &error);
        // Recorded as a test failure right here, even for a row with a known-failure mark, because
        // a text that cannot be assembled is a mistake in the table. The caller also gets an empty
        // vector and gives up on that text.
        EXPECT_FALSE(tokens.empty()) << error << "\n" << text;
        return tokens;
    }

    // Reads the colour attachment (four floats a pixel) or the depth of the
    // framebuffer the device drew into, rows top first.
    static bool ReadBack(bool depth, std::vector<float>& values) {
        GLint drawn = 0, reading = 0;
        // The device's own idea of the current target is not asked for. Reading the binding back
        // works because the device leaves the framebuffer it drew into bound, so this function
        // must run before anything else rebinds it.
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &reading);
        // Binding 0 is the context's default framebuffer, not one of the textures. Reading it
        // would return unrelated pixels, so the call fails instead.
        if (drawn == 0)
            return false;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(drawn));
        // The device may have left other packing state behind. A row length of 0 means tightly
        // packed rows, which the index arithmetic of the callers assumes.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        // Sized for 16 values of depth or 64 of colour. Callers find pixel (x, y) at y * 4 + x,
        // and at four times that for its red channel.
        values.assign(static_cast<std::size_t>(kScSize * kScSize * (depth ? 1 : 4)), 0.0f);
        if (depth) {
            glReadPixels(0, 0, kScSize, kScSize, GL_DEPTH_COMPONENT, GL_FLOAT, values.data());
        } else {
            glReadBuffer(GL_COLOR_ATTACHMENT0);
            glReadPixels(0, 0, kScSize, kScSize, GL_RGBA, GL_FLOAT, values.data());
        }
        // Restored so that the device's next operation finds the read binding it set itself. The
        // draw binding was not touched.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(reading));
        // OpenGL keeps an error until it is asked for, so an error raised earlier, for instance by
        // the draw, also makes the read fail.
        return glGetError() == GL_NO_ERROR;
    }

    // One draw of a triangle covering the target (its corners at screen
    // (-2, -2), (14, -2), (-2, 14), pixel centres on integers: dyadic, so
    // that the rasteriser's plane equations are exact), each vertex a
    // clip position followed by the attribute values of `attributes`.
    struct DrawSetup {
        IGpuShader* vs = nullptr;
        IGpuShader* ps = nullptr;
        // Must run parallel to the attributes below, with offsets 16, 32, 48 and so on, because
        // Draw interleaves four floats for each attribute in that order after the position.
        std::vector<VertexElement> elements;  // after the position at offset 0
        std::vector<std::array<F4, 3>> attributes;  // per element, per vertex
        std::array<F4, 3> positions{};
        // The half target holds four channels and serves rows that write oC0 themselves. It stays
        // off for kill and coverage checks, whose reference value was measured on the float
        // target.
        bool halfTarget = false;
        bool depth = false;
    };
    static bool Draw(const DrawSetup& s, std::vector<float>& colour, std::vector<float>* depthValues) {
        IGpuDevice& d = *s_device;
        IGpuTexture* target = s.halfTarget ? s_halfTarget.get() : s_floatTarget.get();
        // The depth surface is detached when a draw does not read depth, so that one left by an
        // earlier draw has no influence.
        if (!d.SetRenderTarget(target->GetSurfaceLevel0()) || !d.SetDepthStencilSurface(s.depth ? s_depth.get() : nullptr))
            return false;
        d.SetRenderState(RenderState::kZEnable, s.depth ? 1 : 0);
        d.SetRenderState(RenderState::kZWriteEnable, s.depth ? 1 : 0);
        // With this function each drawn pixel stores its depth whatever the buffer holds. A
        // less-than test would lose the values a row places at or beyond the clear depth of 1.
        d.SetRenderState(RenderState::kZFunc, static_cast<std::uint32_t>(CompareFunc::kAlways));
        // Bit 1 clears the colour and bit 2 the depth, so 3 does both. The clear must come before
        // the draw, since pixels that keep its colour are how killed and uncovered ones are
        // recognised.
        if (!d.Clear(s.depth ? 3 : 1, kScClearColour, 1.0f))
            return false;
        std::vector<VertexElement> elements = {{0, ElementType::kFloat4, ElementUsage::kPosition, 0}};
        elements.insert(elements.end(), s.elements.begin(), s.elements.end());
        auto declaration = d.CreateVertexDeclaration(elements);
        if (!declaration)
            return false;
        std::vector<float> vertices;
        // Builds the three vertices interleaved: position first, then one group of four floats for
        // each attribute, in the order of the declaration.
        for (int v = 0; v < 3; ++v) {
            vertices.insert(vertices.end(), s.positions[v].begin(), s.positions[v].end());
            for (const auto& attribute : s.attributes)
                vertices.insert(vertices.end(), attribute[v].begin(), attribute[v].end());
        }
        // Each element is four floats, or 16 bytes, and the count includes the position. A row
        // with two inputs has three elements and a stride of 48.
        const auto stride = static_cast<std::uint32_t>(16 * elements.size());
        auto buffer = d.CreateVertexBuffer(static_cast<std::uint32_t>(vertices.size() * sizeof(float)), false);
        if (!buffer)
            return false;
        void* data = buffer->Lock(false);
        if (data == nullptr)
            return false;
        std::memcpy(data, vertices.data(), vertices.size() * sizeof(float));
        // The chain stops at the first step the device refuses, so nothing is drawn with only half
        // of the bindings in place.
        const bool drawn = buffer->Unlock() && d.SetVertexDeclaration(declaration.get()) &&
                           d.SetVertexShader(s.vs) && d.SetPixelShader(s.ps) && d.SetStreamSource(buffer.get(), stride) &&
                           d.DrawPrimitive(Primitive::kTriangleList, 0, 1);
        // Has to happen before the bindings are undone, while the framebuffer of this draw is
        // still current. The depth is read only when the caller passed a vector for it.
        const bool read = drawn && ReadBack(false, colour) && (!depthValues || ReadBack(true, *depthValues));
        // The buffer and the declaration are local and are destroyed on return, so the device must
        // let go of them first. These calls run after a failed draw too.
        d.SetStreamSource(nullptr, 0);
        d.SetVertexShader(nullptr);
        d.SetPixelShader(nullptr);
        d.SetVertexDeclaration(nullptr);
        return read;
    }

    // The clip positions of the covering triangle's corners; `back` winds it
    // the other way round.
    static std::array<F4, 3> Corners(bool back) {
        std::array<F4, 3> corners;
        // Screen coordinates, with the same numbers as in ScreenOfCorner. The two tables must stay
        // equal: positions come from this one and the attribute values of pixel rows from the
        // other.
        const float screen[3][2] = {{-2, -2}, {14, -2}, {-2, 14}};
        for (int v = 0; v < 3; ++v) {
            // Exchanges vertices 1 and 2 and leaves vertex 0 alone. The covered area is the same
            // and only the winding changes.
            const int from = back && v > 0 ? 3 - v : v;
            // Maps x = 0..4 to clip -1..1 and turns y over, because screen y grows downwards and
            // clip y upwards. The corner (14, -2) becomes (14 * 2 / 4 - 1, 1 + 1) = (6, 2). With w
            // = 1 the interpolation is linear on the screen.
            corners[v] = {screen[from][0] * 2.0f / kScSize - 1.0f, 1.0f - screen[from][1] * 2.0f / kScSize, 0.5f, 1.0f};
        }
        return corners;
    }
    // Gives the place where vertex v really lies after the swap for a back face. Taking the
    // unswapped corner would attach the gradients to the wrong vertices.
    static std::array<float, 2> ScreenOfCorner(bool back, int v) {
        const float screen[3][2] = {{-2, -2}, {14, -2}, {-2, 14}};
        const int from = back && v > 0 ? 3 - v : v;
        return {screen[from][0], screen[from][1]};
    }

    static void SetConstants(bool vertex, const ScRow& row, testsupport::ShaderConstants& constants) {
        // Starts from zeros and sends the whole file, so values of an earlier row cannot remain on
        // the device. The interpreter gets the same numbers through constants.
        std::vector<float> registers(static_cast<std::size_t>(4 * 256), 0.0f);
        constants.floats.assign(256, F4{});
        for (const ScConst& c : row.constants) {
            constants.floats[static_cast<std::size_t>(c.reg)] = c.value;
            std::copy(c.value.begin(), c.value.end(), registers.begin() + 4 * c.reg);
        }
        // A pixel shader has 224 float registers where a vertex shader has 256. A pixel row must
        // therefore keep its constants below c224, as higher ones would reach the interpreter
        // alone.
        if (vertex)
            s_device->SetVertexShaderConstantF(0, registers.data(), 256);
        else
            s_device->SetPixelShaderConstantF(0, registers.data(), 224);
    }

    static ScRun RunVertex(const ScRow& row, unsigned kind);
    static ScRun RunPixel(const ScRow& row, unsigned kind);

    static constexpr std::uint32_t kScClearColour = 0x00AB0000;  // red 171/255: a pixel nothing wrote

    // A cache entry holds either a shader or the reason why there is none.
    struct ScShader {
        std::unique_ptr<IGpuShader> shader;
        std::string log;
    };
    static inline std::unique_ptr<testsupport::CEglTestContext> s_context;
    static inline std::unique_ptr<IGpu> s_gpu;
    static inline std::unique_ptr<IGpuDevice> s_device;
    static inline std::unique_ptr<IGpuTexture> s_floatTarget, s_halfTarget;
    static inline std::unique_ptr<IGpuSurface> s_depth;
    static inline std::vector<std::unique_ptr<IGpuTexture>> s_textures;
    static inline std::map<std::string, ScShader> s_shaders;
};


// Assembles one text for both sides, runs the interpreter at the three corners, and then draws:
// once for a "pos" item and once for every four varyings. It returns early where the rest would
// have nothing to compare with, and otherwise collects the mismatches of the whole row.
ScRun ShaderCompareGlTest::RunVertex(const ScRow& row, unsigned kind) {
    ScRun run;
    const bool model3 = kind == kVs30;
    const bool own = row.flags & kScOwnPosition;
    const auto outputs = ScParseCompare(row.compare);
    auto lines = ScLines(row.body);
    // Has to happen before the prologue is measured, because the declaration inserted here belongs
    // to it. The table can then spell the position one way for both shader models.
    if (model3 && own) {
        // A row that writes its own position spells it oPos; 3.0 has o#.
        for (auto& line : lines)
            if (const auto at = line.find("oPos"); at != std::string::npos)
                line.replace(at, 4, "o11");
        lines.insert(lines.begin(), "dcl_position o11");
    }
    const std::size_t prologueEnd = ScPrologueEnd(lines);

    // The text: the harness's position, the row, the temporaries it compares
    // moved to texture coordinates.
    std::vector<std::string> head = {ScVersion(kind)};
    // The harness's position takes o11, the last output register of vs_3_0, which leaves the low
    // numbers to the row and to the moved temporaries.
    if (!own) {
        head.push_back("dcl_position v0");
        if (model3)
            head.push_back("dcl_position o11");
    }
    std::vector<std::string> moves;
    // Counts the compared temporaries. The variable next further down counts them again over the
    // same list, and the two must advance in step, since the number is the texture coordinate on
    // which a temporary travels.
    int mapped = 0;
    for (const ScOutput& out : outputs) {
        if (out.reg[0] != 'r')
            continue;
        if (model3) {
            head.push_back("dcl_texcoord" + std::to_string(mapped) + " o" + std::to_string(mapped));
            // The whole register is moved whatever the row's mask says, and the mask is applied
            // when the values are compared. The 2.0 form has oT0 to oT7, so a row can compare at
            // most eight temporaries there.
            moves.push_back("mov o" + std::to_string(mapped) + ", " + out.reg);
        } else {
            moves.push_back("mov oT" + std::to_string(mapped) + ", " + out.reg);
        }
        ++mapped;
    }
    // Declarations and constant definitions must precede the first instruction, so the row's
    // prologue goes in before the position move that follows.
    head.insert(head.end(), lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(prologueEnd));
    if (!own)
        head.push_back(model3 ? "mov o11, v0" : "mov oPos, v0");
    std::vector<std::string> rest(lines.begin() + static_cast<std::ptrdiff_t>(prologueEnd), lines.end());
    // Applied to the part after the prologue, which still contains the subroutines, so the moves
    // land in front of the main routine's ret and see the final values.
    ScInsertAtMainEnd(rest, moves);
    head.insert(head.end(), rest.begin(), rest.end());
    const std::string text = ScJoin(head);

    const auto tokens = Tokens(text);
    if (tokens.empty()) {
        run.mismatches.push_back("cannot be assembled");
        return run;
    }
    testsupport::ShaderConstants constants;
    SetConstants(true, row, constants);
    const auto corners = Corners(false);
    std::array<testsupport::VertexShaderResult, 3> cpu;
    for (int v = 0; v < 3; ++v) {
        ShaderInputs inputs;
        // The corner is given to the interpreter as the Position input, as it is to the GPU in the
        // vertex buffer. Rows with their own position transform it, and for the others the harness
        // copies it.
        inputs.Set(ShaderUsage::Position, 0, corners[static_cast<std::size_t>(v)]);
        for (const ScInput& input : row.inputs)
            inputs.Set(input.usage, input.index, input.value);
        cpu[static_cast<std::size_t>(v)] = testsupport::RunVertexShader(tokens, inputs, constants, ScSample);
        if (!cpu[static_cast<std::size_t>(v)].ok) {
            run.mismatches.push_back("the interpreter refused it: " + cpu[static_cast<std::size_t>(v)].error);
            return run;
        }
    }
    std::string log;
    IGpuShader* vs = Shader(true, text, log);
    if (!vs) {
        run.mismatches.push_back(log);
        return run;
    }

    DrawSetup setup;
    setup.vs = vs;
    setup.positions = corners;
    for (const ScInput& input : row.inputs) {
        // The position occupies the first 16 bytes, so the first input starts at 16 and the second
        // at 32. The size is read before the new element is added.
        setup.elements.push_back({static_cast<int>(16 * (1 + setup.elements.size())), ElementType::kFloat4,
                                  ScElementUsage(input.usage), input.index});
        // Equal values at the three corners make the result independent of the interpolation
        // weights. It also allows the comparison below to look at vertex 0 only.
        setup.attributes.push_back({input.value, input.value, input.value});
    }

    int next = 0;
    std::vector<ScVaryingRead> reads;
    for (const ScOutput& out : outputs) {
        if (out.reg == "pos") {
            // The pixels whose centres lie inside the triangle the
            // interpreter's positions make, and their depth z / w.
            std::array<std::array<float, 3>, 3> screen{};
            for (int v = 0; v < 3; ++v) {
                const auto* p = cpu[static_cast<std::size_t>(v)].Find(ShaderUsage::Position, 0);
                if (!p) {
                    run.mismatches.push_back("the interpreter wrote no position");
                    return run;
                }
                const F4& c = p->value;
                // Perspective division and viewport transform. In PositionWithW the corner (-2, 2,
                // 0.5, 1) becomes (-1, 1, 0.75, 2), so x / w = -0.5 and y / w = 0.5. The screen
                // position is (1, 1) and the depth 0.375.
                screen[static_cast<std::size_t>(v)] = {(c[0] / c[3] + 1.0f) * kScSize / 2.0f,
                                                       (1.0f - c[1] / c[3]) * kScSize / 2.0f, c[2] / c[3]};
            }
            // The drawn red of 1 differs from the clear value, so covered pixels can be told from
            // the others.
            setup.ps = Shader(false, "ps_3_0\ndef c0, 1, 1, 1, 1\nmov oC0, c0\n", log);
            setup.depth = true;
            std::vector<float> colour, depth;
            if (!setup.ps || !Draw(setup, colour, &depth)) {
                run.mismatches.push_back("pos: the draw failed " + log);
                return run;
            }
            const auto& a = screen[0];
            const auto& b = screen[1];
            const auto& c = screen[2];
            // Twice the signed area. Dividing the edge functions by it cancels the winding, so the
            // three weights are positive inside for either orientation and add up to 1.
            const float area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
            int insideCount = 0, outsideCount = 0;
            for (int y = 0; y < kScSize; ++y) {
                for (int x = 0; x < kScSize; ++x) {
                    auto edge = [&](const std::array<float, 3>& p, const std::array<float, 3>& q) {
                        return ((q[0] - p[0]) * (static_cast<float>(y) - p[1]) -
                                (q[1] - p[1]) * (static_cast<float>(x) - p[0])) / area;
                    };
                    // Each weight belongs to the corner opposite its edge. In PositionWithW the
                    // triangle is (1, 1), (5, 1), (1, 5), so pixel (2, 2) has the weights 0.5,
                    // 0.25 and 0.25, while (3, 3) lies on an edge with wa = 0 and is skipped.
                    const float wa = edge(b, c), wb = edge(c, a), wc = edge(a, b);
                    if (std::min({std::fabs(wa), std::fabs(wb), std::fabs(wc)}) < 0.02f)
                        continue;  // a centre next to an edge: either answer is right
                    const bool inside = wa > 0 && wb > 0 && wc > 0;
                    ++(inside ? insideCount : outsideCount);
                    const std::size_t at = static_cast<std::size_t>(y * kScSize + x);
                    const bool covered = !ScIsClearValue(colour[at * 4]);
                    std::string where = "pos at pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                    if (covered != inside) {
                        run.mismatches.push_back(where + (inside ? ": not drawn" : ": drawn outside the triangle"));
                        // The depth is not looked at after a coverage mismatch, as an undrawn
                        // pixel still holds the cleared depth and would add a second message for
                        // the same cause.
                        continue;
                    }
                    if (inside) {
                        // Depth after the division by w is linear on the screen, so the plain
                        // weights apply with no perspective correction, even when w is not 1.
                        const float z = wa * a[2] + wb * b[2] + wc * c[2];
                        if (std::fabs(depth[at] - z) > 1.5f / 65535.0f)
                            run.mismatches.push_back(where + ": depth " + ScFloat(depth[at]) + ", interpreter " + ScFloat(z));
                    }
                }
            }
            // Guards the row itself: a triangle that covers everything or nothing would pass the
            // checks above without testing the edges.
            if (insideCount == 0 || outsideCount == 0)
                run.mismatches.push_back("pos: the row should cover some pixels and leave others");
            // Reset because the same setup object is used for the varying draws that follow.
            setup.depth = false;
            continue;
        }
        // A varying, read by usage: the interpreter's register of that usage.
        ScVaryingRead read;
        read.label = out.reg;
        read.mask = out.mask;
        const testsupport::ShaderOutputRegister* value = nullptr;
        if (out.reg[0] == 'r') {
            // The temporary was moved to the texture coordinate of this number, so it is looked up
            // by usage and not by the name the row gave it.
            value = cpu[0].Find(ShaderUsage::TexCoord, next++);
        } else if (out.reg[0] == 'o') {
            value = cpu[0].Find(out.reg);
        } else {
            // Splits a usage item into name and index: "texcoord1" gives texcoord and 1, and a
            // name without digits means index 0.
            const auto digits = out.reg.find_first_of("0123456789");
            const std::string usageName = out.reg.substr(0, digits);
            const int index = digits == std::string::npos ? 0 : std::stoi(out.reg.substr(digits));
            for (int u = 0; u <= static_cast<int>(ShaderUsage::Sample); ++u)
                if (usageName == ScUsageName(static_cast<ShaderUsage>(u)))
                    value = cpu[0].Find(static_cast<ShaderUsage>(u), index);
            // Set before it is known whether the interpreter has such an output, so the GPU can
            // still be read and its value shown in the message.
            read.usage = usageName;
            read.index = index;
        }
        if (value) {
            // The register's declared usage replaces whatever the row wrote. An item such as o5
            // learns here that it carries normal 0, which the pixel body needs to read it.
            read.usage = ScUsageName(value->usage);
            read.index = value->usageIndex;
            read.expected = value->value;
            read.present = true;
        }
        // Happens for r# and o# items the interpreter did not find. No varying name can be formed
        // without a usage, so only the mismatch is kept.
        if (read.usage.empty()) {
            run.mismatches.push_back(out.reg + ": the interpreter has no such output");
            continue;
        }
        reads.push_back(read);
    }

    // Four varyings a draw: the pass-through pixel body writes component c
    // of varying k to pixel (c, k).
    for (std::size_t first = 0; first < reads.size(); first += 4) {
        std::string declarations, list;
        for (std::size_t k = 0; k < 4; ++k) {
            // Fills the unused places of the last group, so the GLSL array below has four elements
            // for any number of outputs.
            std::string name = "vec4(0.0)";
            if (first + k < reads.size()) {
                const ScVaryingRead& read = reads[first + k];
                std::string upper = read.usage;
                for (char& ch : upper)
                    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                // Colours 0 and 1 and texture coordinates 0 to 7 are read under names that need no
                // declaration in the body. Any other usage is declared here, for example
                // vr_x_NORMAL0 or vr_x_FOG0.
                if (read.usage == "color" && read.index < 2) {
                    name = "vr_Color" + std::to_string(read.index);
                } else if (read.usage == "texcoord" && read.index < 8) {
                    name = "vr_T" + std::to_string(read.index);
                } else {
                    name = "vr_x_" + upper + std::to_string(read.index);
                    declarations += "in vec4 " + name + ";\n";
                }
            }
            list += (k ? ", " : "") + name;
        }
        // The chosen component is copied to the whole output, of which the float target keeps red.
        // One draw thus brings back 16 numbers, four varyings of four components.
        setup.ps = Shader(false,
                          declarations + "vec4 PixelMain() {\n    ivec2 p = ivec2(floor(vr_FragCoord().xy));\n"
                                         "    vec4 v[4] = vec4[4](" + list + ");\n    return vec4(v[p.y][p.x]);\n}\n",
                          log);
        std::vector<float> colour;
        if (!setup.ps || !Draw(setup, colour, nullptr)) {
            run.mismatches.push_back(reads[first].label + ": the draw failed " + log);
            return run;
        }
        for (std::size_t k = 0; k < 4 && first + k < reads.size(); ++k) {
            const ScVaryingRead& read = reads[first + k];
            for (std::size_t c = 0; c < 4; ++c) {
                if (!(read.mask & (1u << c)))
                    continue;
                // Red of pixel (c, k). For the second varying's z, k = 1 and c = 2, which is pixel
                // 6 and float 24 of the read values.
                const float got = colour[(k * kScSize + c) * 4];
                const std::string what = read.label + "." + "xyzw"[c];
                if (!read.present) {
                    run.mismatches.push_back(what + ": gpu " + ScFloat(got) + ", the interpreter has no such output");
                    continue;
                }
                float excess = 0;
                const bool close = ScClose(got, read.expected[c], row.tolerance, &excess);
                run.worstExcess = std::max(run.worstExcess, excess);
                if (!close)
                    run.mismatches.push_back(what + ": gpu " + ScFloat(got) + ", interpreter " + ScFloat(read.expected[c]));
            }
        }
    }
    return run;
}

// Builds a pass-through vertex shader for the row's inputs and then runs the row once for an oC0
// or oDepth item, or once for each compared component of a temporary. The quad, the constants and
// the triangle are prepared once and shared by these runs, and a mismatch in one does not stop the
// next.
ScRun ShaderCompareGlTest::RunPixel(const ScRow& row, unsigned kind) {
    ScRun run;
    const bool back = row.flags & kScBackFace;
    const auto outputs = ScParseCompare(row.compare);
    auto lines = ScLines(row.body);
    // 2.0 rows name their inputs t# / v#; the 3.0 spelling of a texture
    // coordinate is written in both when a row runs on both models.
    if (kind != kPs30) {
        // For Texldp, "dcl_texcoord0 v0" becomes "dcl t0" and "texldp r0, v0, s0" becomes "texldp
        // r0, t0, s0". Rows already written with t# have no such declaration and pass unchanged.
        for (auto& line : lines) {
            if (ScStartsWith(line, "dcl_texcoord")) {
                // Position 12 is the character right after "dcl_texcoord". One digit is read,
                // which is enough for the eight texture coordinates of 2.0.
                const int index = line[12] - '0';
                const std::string reg = line.substr(line.find(' ') + 1);
                line = "dcl t" + std::to_string(index);
                for (auto& other : lines) {
                    for (std::size_t at = other.find(reg); at != std::string::npos; at = other.find(reg, at + 1)) {
                        // A following digit means a longer register number: v1 must not match the
                        // start of v10. The next test does the same for a letter or digit in front
                        // of the name.
                        if (at + reg.size() < other.size() && std::isdigit(static_cast<unsigned char>(other[at + reg.size()])))
                            continue;
                        if (at > 0 && std::isalnum(static_cast<unsigned char>(other[at - 1])))
                            continue;
                        if (&other == &line)
                            continue;
                        other.replace(at, reg.size(), "t" + std::to_string(index));
                    }
                }
            }
        }
    }
    const std::string version = ScVersion(kind);

    // The interpreter's quad: pixel i of row j gets value + dx * i + dy * j.
    std::array<ShaderInputs, 4> quad;
    for (int p = 0; p < 4; ++p) {
        // Pixel 0 is the upper left, 1 is to its right and 2 below it, so p = 3 gives i = 1 and j
        // = 1, which is pixel (3, 3) of the target.
        const int i = p & 1, j = p >> 1;
        ShaderInputs& in = quad[static_cast<std::size_t>(p)];
        for (const ScInput& input : row.inputs) {
            F4 v;
            for (int k = 0; k < 4; ++k)
                v[k] = input.value[k] + input.dx[k] * static_cast<float>(i) + input.dy[k] * static_cast<float>(j);
            in.Set(input.usage, input.index, v);
        }
        // The position is given in whole pixels, matching Direct3D 9, where pixel centres lie on
        // integers and vPos has no half-pixel offset.
        in.position = {static_cast<float>(kScQuadX + i), static_cast<float>(kScQuadY + j), 0, 0};
        in.face = back ? -1.0f : 1.0f;
    }

    // The pass-through vertex shader: texture coordinate k of the vertex
    // declaration to the usage of input k.
    std::string passText = "vs_3_0\ndcl_position v0\ndcl_position o0\n";
    // Kept apart from the declarations, which grow in the loop below at the same time. Joining the
    // two afterwards puts every dcl before the first mov.
    std::string passMoves = "mov o0, v0\n";
    DrawSetup setup;
    setup.positions = Corners(back);
    for (std::size_t k = 0; k < row.inputs.size(); ++k) {
        const ScInput& input = row.inputs[k];
        // Register 0 is taken by the position on both sides of the shader, so input k uses v(k+1)
        // and o(k+1).
        const std::string n = std::to_string(k + 1);
        passText += "dcl_texcoord" + std::to_string(k) + " v" + n + "\n";
        passText += std::string("dcl_") + ScUsageName(input.usage) + std::to_string(input.index) + " o" + n + "\n";
        passMoves += "mov o" + n + ", v" + n + "\n";
        setup.elements.push_back({static_cast<int>(16 * (k + 1)), ElementType::kFloat4, ElementUsage::kTexCoord,
                                  static_cast<int>(k)});
        std::array<F4, 3> values;
        for (int v = 0; v < 3; ++v) {
            const auto screen = ScreenOfCorner(back, v);
            // Extends the input's plane from the quad to the far corners. With value 1.5 and dx
            // 0.5, the corner at x = -2 gets -0.5 and the one at x = 14 gets 7.5. Pixel 2 lies a
            // quarter of the way between them, where interpolation gives -0.5 + 8 / 4 = 1.5 again.
            for (int c = 0; c < 4; ++c)
                values[static_cast<std::size_t>(v)][c] = input.value[c] + input.dx[c] * (screen[0] - kScQuadX) +
                                                         input.dy[c] * (screen[1] - kScQuadY);
        }
        setup.attributes.push_back(values);
    }
    std::string log;
    setup.vs = Shader(true, passText + passMoves, log);
    if (!setup.vs) {
        run.mismatches.push_back("the pass-through vertex shader: " + log);
        return run;
    }
    testsupport::ShaderConstants constants;
    SetConstants(false, row, constants);

    // Runs one text on both sides; `check` compares what they gave.
    auto both = [&](const std::string& text, bool half, bool depth, const std::string& what,
                    const std::function<void(const testsupport::PixelQuadResult&, const std::vector<float>&,
                                             const std::vector<float>&)>& check) {
        // The interpreter and the device start from the same text, and the check is called only
        // when both have produced a result. Other outcomes are added to the mismatches under the
        // given label.
        const auto tokens = Tokens(text);
        if (tokens.empty()) {
            run.mismatches.push_back(what + ": cannot be assembled");
            return;
        }
        const auto cpu = testsupport::RunPixelShader(tokens, quad, constants, ScSample);
        if (!cpu.ok) {
            run.mismatches.push_back(what + ": the interpreter refused it: " + cpu.error);
            return;
        }
        setup.ps = Shader(false, text, log);
        setup.halfTarget = half;
        setup.depth = depth;
        std::vector<float> colour, depthValues;
        if (!setup.ps) {
            run.mismatches.push_back(what + ": " + log);
            return;
        }
        // The depth vector stays empty for draws without depth, so a check may index it only if it
        // asked for depth.
        if (!Draw(setup, colour, depth ? &depthValues : nullptr)) {
            run.mismatches.push_back(what + ": the draw failed");
            return;
        }
        check(cpu, colour, depthValues);
    };
    // Index of a quad pixel among the 16 of the target: p = 0 gives 2 * 4 + 2 = 10 and p = 3 gives
    // 15. Colour values need a further factor of 4.
    auto pixelAt = [](int p) {
        return static_cast<std::size_t>((kScQuadY + (p >> 1)) * kScSize + kScQuadX + (p & 1));
    };
    auto compare = [&](const std::string& what, int p, float got, float expected, ScTol tolerance) {
        float excess = 0;
        const bool close = ScClose(got, expected, tolerance, &excess);
        // Updated before the result is judged, so the worst ratio printed at the end covers the
        // passing values as well and shows how much of the tolerance a row uses up.
        run.worstExcess = std::max(run.worstExcess, excess);
        if (!close)
            run.mismatches.push_back(what + " at quad pixel " + std::to_string(p) + ": gpu " + ScFloat(got) +
                                     ", interpreter " + ScFloat(expected));
        return close;
    };

    for (const ScOutput& out : outputs) {
        // The row writes oC0 itself, so its text runs unchanged and the four channels are read
        // from one draw.
        if (out.reg == "oC0") {
            // Values a half float holds exactly.
            both(version + "\n" + ScJoin(lines), true, false, "oC0",
                 [&](const testsupport::PixelQuadResult& cpu, const std::vector<float>& colour, const std::vector<float>&) {
                     for (int p = 0; p < 4; ++p)
                         for (int k = 0; k < 4; ++k)
                             if (out.mask & (1u << k))
                                 compare(std::string("oC0.") + "xyzw"[k], p, colour[pixelAt(p) * 4 + static_cast<std::size_t>(k)],
                                         cpu.pixels[static_cast<std::size_t>(p)].colors[0][static_cast<std::size_t>(k)],
                                         row.tolerance);
                 });
            continue;
        }
        // The text is again unchanged. The colour the row writes is not examined, and the limit is
        // absolute because the steps of a fixed-point depth buffer have the same size everywhere.
        if (out.reg == "oDepth") {
            both(version + "\n" + ScJoin(lines), false, true, "oDepth",
                 [&](const testsupport::PixelQuadResult& cpu, const std::vector<float>&, const std::vector<float>& depth) {
                     for (int p = 0; p < 4; ++p) {
                         const float expected = cpu.pixels[static_cast<std::size_t>(p)].depth, got = depth[pixelAt(p)];
                         if (std::fabs(got - expected) > 1.5f / 65535.0f)
                             run.mismatches.push_back("oDepth at quad pixel " + std::to_string(p) + ": gpu " +
                                                      ScFloat(got) + ", interpreter " + ScFloat(expected));
                     }
                 });
            continue;
        }
        for (int k = 0; k < 4; ++k) {
            if (!(out.mask & (1u << k)))
                continue;
            const std::string what = out.reg + "." + "xyzw"[k];
            // A fresh copy for each component, as the added move must be the only one. Reusing the
            // lines would stack the moves of earlier components.
            auto variant = lines;
            // Naming a single component copies it to all four channels of oC0, so it arrives in
            // red, the one channel the float target stores.
            ScInsertAtMainEnd(variant, {"mov oC0, " + what});
            both(version + "\n" + ScJoin(variant), false, false, what,
                 [&](const testsupport::PixelQuadResult& cpu, const std::vector<float>& colour, const std::vector<float>&) {
                     for (int p = 0; p < 4; ++p) {
                         const auto& pixel = cpu.pixels[static_cast<std::size_t>(p)];
                         const float got = colour[pixelAt(p) * 4];
                         // Both directions are mismatches: a pixel the interpreter kills but the
                         // GPU draws, and the reverse. In TexkillXyz20 quad pixel 1 has x = 0.5 -
                         // 1 and pixel 3 has y = 0.5 - 0.75, so these two must keep the clear
                         // value.
                         if (pixel.killed != ScIsClearValue(got)) {
                             run.mismatches.push_back(what + " at quad pixel " + std::to_string(p) + ": " +
                                                      (pixel.killed ? "the interpreter kills it, the gpu draws " + ScFloat(got)
                                                                    : "the gpu kills it, the interpreter gives " +
                                                                          ScFloat(pixel.colors[0][0])));
                             continue;
                         }
                         // A pixel killed on both sides has no colour to compare and is already in
                         // agreement.
                         if (!pixel.killed)
                             compare(what, p, got, pixel.colors[0][0], row.tolerance);
                     }
                 });
        }
    }
    return run;
}

TEST_P(ShaderCompareGlTest, GpuAgreesWithTheInterpreter) {
    const ScRow& row = ScRows()[GetParam()];
    std::vector<std::string> problems;
    float worst = 0;
    // Visits the six kinds bit by bit and gathers the problems of all those the row names before
    // judging, so one report shows which shader models disagree.
    for (unsigned kind = 1; kind <= kPs30; kind <<= 1) {
        if (!(row.kinds & kind))
            continue;
        const bool vertex = kind <= kVs30;
        const ScRun run = vertex ? RunVertex(row, kind) : RunPixel(row, kind);
        worst = std::max(worst, run.worstExcess);
        for (const auto& m : run.mismatches)
            problems.push_back(std::string(ScVersion(kind)) + " " + m);
    }
    std::string report;
    for (const auto& p : problems)
        report += "  " + p + "\n";
    // The verdict is turned round for a marked row: the report is printed for information, and the
    // test fails if no kind of the row disagrees. A row marked for one kind should therefore not
    // name others that work.
    if (row.knownFailure) {
        std::printf("[ known failure ] %s: %s\n%s", row.name, row.knownFailure, report.c_str());
        EXPECT_FALSE(problems.empty()) << row.name << " agrees now: remove its known-failure mark (" << row.knownFailure
                                       << ")";
    } else {
        EXPECT_TRUE(problems.empty()) << row.name << " disagrees:\n" << report;
    }
    // Exact rows are left out because their ratio can only be 0 or infinite, which says nothing
    // about the margin.
    if (row.tolerance != ScTol::kExact)
        std::printf("[ tolerance ] %s: worst difference %.3f of the allowed\n", row.name, static_cast<double>(worst));
}

// Makes one test for each row, with the indices running from 0 to one below the size. Rows added
// to the table are picked up without a change here.
INSTANTIATE_TEST_SUITE_P(Table, ShaderCompareGlTest, ::testing::Range<std::size_t>(0, ScRows().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(ScRows()[info.param].name);
                         });

}  // namespace
