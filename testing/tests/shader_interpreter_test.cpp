/*
 * Assembles short shader programs from text, runs them through an interpreter on the CPU and
 * compares the registers they leave with values worked out by hand. Single instructions are
 * covered by two tables, one for vertex and one for pixel programs, each walked by one loop.
 * Separate tests cover what a table row cannot show: output and input bindings, differences across
 * a 2x2 quad, flow that differs per pixel, texture callbacks and rejected token streams. Pixel
 * programs run four pixels at a time, in the order upper left, upper right, lower left, lower
 * right. A run reports failure through `ok` and `error`, so the tests look at `ok` before they
 * read any result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "testing/shader_assembler.h"
#include "testing/shader_interpreter.h"

namespace {

using testsupport::AssembleShader;
using testsupport::PixelQuadResult;
using testsupport::RunPixelShader;
using testsupport::RunVertexShader;
using testsupport::ShaderConstants;
using testsupport::ShaderFloat4;
using testsupport::ShaderInputs;
using testsupport::ShaderTextureLookup;
using testsupport::ShaderTextureRequest;
using testsupport::ShaderTextureType;
using testsupport::ShaderUsage;
using testsupport::VertexShaderResult;

// Expected value for the reciprocal and reciprocal square root of 0, and negated for the logarithm
// of 0.
constexpr float kSintInf = std::numeric_limits<float>::infinity();

// The tolerance is relative above 1 and absolute below it: an expected 40 allows an error of 4e-4,
// while an expected 0.25 or 0 allows 1e-5. Without the floor of 1, an expected 0 would demand an
// exact match.
void SintExpectNear(const ShaderFloat4& actual, const ShaderFloat4& expected) {
    for (std::size_t k = 0; k < 4; ++k) {
        // An infinite expectation would make the tolerance infinite too, and infinity minus
        // infinity is NaN, so a nearness check means nothing here. Exact comparison also tells the
        // two signs of infinity apart.
        if (std::isinf(expected[k]))
            EXPECT_EQ(actual[k], expected[k]) << "component " << k;
        else
            EXPECT_NEAR(actual[k], expected[k], 1e-5f * std::max(1.0f, std::fabs(expected[k]))) << "component " << k;
    }
}

// Returns the token stream for `text`. The check is an EXPECT because gtest's ASSERT macros only
// work in functions returning void; after a failed assembly the caller goes on with an empty
// vector, which the interpreter refuses as an "empty stream".
std::vector<std::uint32_t> SintAssemble(const std::string& text) {
    std::string error;
    std::vector<std::uint32_t> tokens = AssembleShader(text, &error);
    EXPECT_FALSE(tokens.empty()) << error << "\n" << text;
    return tokens;
}

// One row of the vertex table. The program has to write all four components of the position
// output, since the test checks the write mask as well as the value; rows about partial writes
// therefore go through r0 and fill the rest from a constant.
struct SintVertexCase {
    const char* name;
    const char* text;  // writes its result to oPos (o0 in 3.0)
    // Element n becomes register cn. Registers beyond the list read 0, which rows with an empty
    // list depend on when they clear r0 from c1 or c2, and a `def` in the text takes precedence
    // over the element given here.
    std::vector<ShaderFloat4> constants;
    ShaderFloat4 expected;
};

// The v0 of every row. The components x, y and z differ so that a swapped row or component shows,
// and w = 1 makes the fourth column count: in "m4x4" the first row (1, 0, 0, 1) gives 1 + 1 = 2,
// while "m3x4" ignores w and gives 1.
const ShaderFloat4 kSintVertex{1, 2, 3, 1};
const float kSintHalfPi = 1.5707963f;

const SintVertexCase kSintVertexCases[] = {
    {"m4x4", "vs_2_0\ndcl_position v0\nm4x4 oPos, v0, c0",
     {{1, 0, 0, 1}, {0, 2, 0, 0}, {0, 0, 3, 0}, {1, 1, 1, 1}}, {2, 4, 9, 7}},
    {"m4x3", "vs_2_0\ndcl_position v0\nm4x3 r0.xyz, v0, c0\nmov r0.w, c4.x\nmov oPos, r0",
     {{1, 0, 0, 1}, {0, 2, 0, 0}, {0, 0, 3, 0}, {1, 1, 1, 1}, {5, 0, 0, 0}}, {2, 4, 9, 5}},
    {"m3x4", "vs_2_0\ndcl_position v0\nm3x4 oPos, v0, c0",
     {{1, 0, 0, 1}, {0, 2, 0, 0}, {0, 0, 3, 0}, {1, 1, 1, 1}}, {1, 4, 9, 6}},
    {"m3x3", "vs_3_0\ndcl_position v0\ndcl_position o0\nm3x3 r0.xyz, v0, c0\nmov r0.w, c4.x\nmov o0, r0",
     {{1, 0, 0, 1}, {0, 2, 0, 0}, {0, 0, 3, 0}, {1, 1, 1, 1}, {5, 0, 0, 0}}, {1, 4, 9, 5}},
    {"m3x2 leaves .zw", "vs_2_0\ndcl_position v0\nmov r0, c4\nm3x2 r0.xy, v0, c0\nmov oPos, r0",
     {{1, 0, 0, 1}, {0, 2, 0, 0}, {0, 0, 3, 0}, {1, 1, 1, 1}, {5, 6, 7, 8}}, {1, 4, 7, 8}},
    {"m4x4 rows through a0", "vs_2_0\ndcl_position v0\nmova a0.x, c0.x\nm4x4 oPos, v0, c[a0.x + 1]",
     {{1, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 1}, {0, 2, 0, 0}, {0, 0, 3, 0}, {1, 1, 1, 1}}, {2, 4, 9, 7}},
    {"lit", "vs_2_0\nlit oPos, c0", {{0.5f, 0.25f, 0, 2}}, {1, 0.5f, 0.0625f, 1}},
    {"lit facing away", "vs_2_0\nlit oPos, c0", {{-1, 0.5f, 0, 2}}, {1, 0, 0, 1}},
    {"lit no highlight", "vs_2_0\nlit oPos, c0", {{0.5f, -0.1f, 0, 2}}, {1, 0.5f, 0, 1}},
    {"lit clamps the power", "vs_2_0\nlit oPos, c0", {{1, 0.5f, 0, -200}}, {1, 1, std::exp2(127.9961f), 1}},
    {"dst", "vs_2_0\ndst oPos, c0, c1", {{9, 2, 3, 4}, {7, 5, 6, 8}}, {1, 10, 3, 8}},
    {"sincos 2.0", "vs_2_0\nsincos r0.xy, c0.x, c1, c2\nmov r0.zw, c3\nmov oPos, r0",
     {{kSintHalfPi, 0, 0, 0}, {}, {}, {0, 0, 7, 8}}, {std::cos(kSintHalfPi), 1, 7, 8}},
    {"sincos 3.0 .y", "vs_3_0\ndcl_position o0\nmov r0, c1\nsincos r0.y, c0.z\nmov o0, r0",
     {{0, 0, kSintHalfPi / 3, 0}, {5, 6, 7, 8}}, {5, 0.5f, 7, 8}},
    {"nrm", "vs_2_0\nnrm oPos, c0", {{3, 0, 4, 10}}, {0.6f, 0, 0.8f, 2}},
    {"crs", "vs_2_0\nmov r0, c2\ncrs r0.xyz, c0, c1\nmov oPos, r0", {{1, 0, 0, 3}, {0, 1, 0, 4}, {0, 0, 0, 9}},
     {0, 0, 1, 9}},
    {"crs order", "vs_2_0\ncrs r0.xyz, c0, c1\nmov r0.w, c1.x\nmov oPos, r0", {{1, 2, 3, 0}, {4, 5, 6, 0}},
     {-3, 6, -3, 4}},
    {"lrp", "vs_2_0\nlrp oPos, c0, c1, c2", {{0.25f, 0.5f, 1, 0}, {4, 4, 4, 4}, {0, 2, 8, 1}}, {1, 3, 4, 1}},
    {"rcp rsq exp log", "vs_2_0\nrcp r0.x, c0.x\nrsq r0.y, c0.y\nexp r0.z, c0.z\nlog r0.w, c0.w\nmov oPos, r0",
     {{0, -4, 3, -8}}, {kSintInf, 0.5f, 8, 3}},
    {"rsq of 0, log of 0", "vs_2_0\nrsq r0.x, c0.x\nlog r0.y, c0.y\nrcp r0.zw, c0.z\nmov oPos, r0", {{0, 0, 4, 0}},
     {kSintInf, -kSintInf, 0.25f, 0.25f}},
    {"expp logp", "vs_2_0\nexpp r0.xy, c0.x\nlogp r0.zw, c0.y\nmov oPos, r0", {{-1, -0.25f, 0, 0}},
     {0.5f, 0.5f, -2, -2}},
    {"pow of |base|", "vs_2_0\npow oPos, c0.x, c0.y", {{-2, 3, 0, 0}}, {8, 8, 8, 8}},
    {"slt sge", "vs_2_0\nslt r0.xy, c0, c1\nsge r0.zw, c0, c1\nmov oPos, r0", {{1, 2, 3, 4}, {2, 2, 2, 5}},
     {1, 0, 1, 0}},
    {"sgn", "vs_2_0\nsgn oPos, c0, r1, r2", {{-3, 0, 2, -0.0f}}, {-1, 0, 1, 0}},
    {"frc abs", "vs_2_0\nfrc r0.xy, c0\nabs r0.zw, c0\nmov oPos, r0", {{1.25f, -0.25f, -3, 2}}, {0.25f, 0.75f, 3, 2}},
    {"min max dp3 dp4 mad",
     "vs_2_0\nmin r0.x, c0.x, c0.y\nmax r0.y, c0.x, c0.y\ndp3 r0.z, c0, c1\ndp4 r1.w, c0, c1\n"
     "mad r0.w, r1.w, c2.x, c2.y\nmov oPos, r0",
     {{1, 2, 3, 4}, {1, 1, 1, 1}, {2, 1, 0, 0}}, {1, 2, 6, 21}},
    {"mova rounds to nearest", "vs_2_0\nmova a0.xy, c0\nmov r0, c[a0.x + 2]\nadd oPos, r0, c3[a0.y]",
     {{1.6f, -0.4f, 0, 0}, {}, {}, {10, 20, 30, 40}, {1, 2, 3, 4}}, {11, 22, 33, 44}},
    {"def overrides the constant", "vs_2_0\ndef c1, 5, 6, 7, 8\nmov oPos, c1", {{0, 0, 0, 0}, {1, 1, 1, 1}},
     {5, 6, 7, 8}},
    {"swizzles and source modifiers", "vs_3_0\ndcl_position o0\nadd o0, -c0.wzyx, c1_abs.y", {{1, 2, 3, 4}, {0, -5, 0, 0}},
     {1, 2, 3, 4}},
    {"loop with aL",
     "vs_2_0\ndefi i0, 4, 2, 3, 0\ndef c1, 0, 1, 0, 0\ndef c2, 2, 0, 0, 0\ndef c5, 5, 0, 0, 0\n"
     "def c8, 8, 0, 0, 0\ndef c11, 11, 0, 0, 0\nmov r0, c0\nloop aL, i0\nadd r0.x, r0.x, c[aL].x\n"
     "add r0.y, r0.y, c1.y\nendloop\nmov oPos, r0",
     {{0, 0, 0, 0}}, {26, 4, 0, 0}},
    {"nested loops: the inner aL",
     "vs_3_0\ndcl_position o0\ndefi i0, 2, 0, 1, 0\ndefi i1, 2, 10, 1, 0\ndef c10, 1, 0, 0, 0\n"
     "def c11, 0, 1, 0, 0\ndef c0, 0, 0, 10, 0\ndef c1, 0, 0, 0, 1\nmov r0, c2\nloop aL, i0\nadd r0, r0, c[aL]\n"
     "loop aL, i1\nadd r0, r0, c[aL]\nendloop\nadd r0, r0, c[aL]\nendloop\nmov o0, r0",
     {}, {2, 2, 20, 2}},
    {"rep capped at 255, break_ge",
     "vs_2_x\ndefi i0, 10, 0, 0, 0\ndefi i1, 300, 0, 0, 0\ndef c0, 0, 1, 0, 3\nmov r0, c0.x\nrep i1\n"
     "add r0.x, r0.x, c0.y\nendrep\nrep i0\nadd r0.y, r0.y, c0.y\nbreak_ge r0.y, c0.w\nendrep\nmov oPos, r0",
     {}, {255, 3, 0, 0}},
    {"predicates",
     "vs_2_x\ndef c0, 1, 2, 3, 4\ndef c1, 2, 2, 2, 2\ndef c2, 9, 9, 9, 9\nsetp_gt p0, c0, c1\nmov r0, c0\n"
     "(p0) mov r0, c2\n(!p0.x) add r0.x, r0.x, c1.x\nif p0.z\nmul r0.w, r0.w, c1.w\nendif\n"
     "callnz l0, !p0.x\nmov oPos, r0\nret\nlabel l0\nadd r0.y, r0.y, c2.y\nret",
     {}, {3, 11, 9, 18}},
    {"breakp",
     "vs_3_0\ndcl_position o0\ndefi i0, 20, 0, 0, 0\ndef c0, 1, 5, 0, 0\nmov r0, c1\nrep i0\n"
     "add r0.x, r0.x, c0.x\nsetp_ge p0.x, r0.x, c0.y\nbreakp p0.x\nendrep\nmov o0, r0",
     {}, {5, 0, 0, 0}},
    {"call, if b#, callnz b#",
     "vs_2_0\ndefb b0, true\ndef c0, 1, 0, 0, 0\nmov r0, c0.y\ncall l1\nif b0\nadd r0.y, r0.y, c0.x\nelse\n"
     "add r0.z, r0.z, c0.x\nendif\nif !b1\nadd r0.w, r0.w, c0.x\nendif\ncallnz l1, b1\nmov oPos, r0\nret\n"
     "label l1\nadd r0.x, r0.x, c0.x\nret",
     {}, {1, 1, 0, 1}},
    {"ret inside a subroutine's if",
     "vs_2_x\ndef c0, 1, 0, 0, 0\nmov r0, c0.y\ncall l2\nmov oPos, r0\nret\nlabel l2\nadd r0.x, r0.x, c0.x\n"
     "if_gt r0.x, c0.y\nret\nendif\nadd r0.y, r0.y, c0.x\nret",
     {}, {1, 0, 0, 0}},
};

// Runs each row as its own program with fresh constants and inputs, so no row can depend on the
// one before it. A new instruction case needs only a new row.
TEST(ShaderInterpreter, VertexInstructionTable) {
    for (const SintVertexCase& row : kSintVertexCases) {
        // Adds the row's name to any failure reported inside this turn, as the assertions below
        // are shared by all rows.
        SCOPED_TRACE(row.name);
        const auto tokens = SintAssemble(row.text);
        ShaderConstants constants;
        constants.floats = row.constants;
        ShaderInputs inputs;
        // Set for every row; programs that declare no position input simply do not read it.
        inputs.Set(ShaderUsage::Position, 0, kSintVertex);
        const VertexShaderResult result = RunVertexShader(tokens, inputs, constants);
        // Fatal, because a failed run may have no position to look at; it ends the test, so rows
        // after a broken one are not tried.
        ASSERT_TRUE(result.ok) << result.error;
        // Looking up by usage rather than by name serves both models: oPos has the position usage
        // by itself, and the 3.0 rows give it to o0 with a dcl.
        const auto* position = result.Find(ShaderUsage::Position);
        ASSERT_NE(position, nullptr);
        // One bit per component, x lowest, so 0xF means x, y, z and w were all written.
        EXPECT_EQ(position->written, 0xF);
        SintExpectNear(position->value, row.expected);
    }
}

// The address register is loaded from c0.x, so one assembled program can reach different constants
// just by changing that value between runs.
TEST(ShaderInterpreter, RelativeReadsOutsideTheConstantFileReadZero) {
    const auto tokens = SintAssemble("vs_2_0\nmova a0.x, c0.x\nmov oPos, c[a0.x + 250]");
    ShaderConstants constants;
    // More constants than the 256 registers of the file, each nonzero. Without the surplus, c256
    // would read 0 merely because nothing was supplied, and the bound itself would go untested.
    constants.floats.assign(300, ShaderFloat4{1, 2, 3, 4});
    // The index is the offset plus 250: 5 gives c255, 6 gives c256 and -251 gives c-1.
    const std::pair<float, ShaderFloat4> cases[] = {
        {5, {1, 2, 3, 4}},  // c255, the last register
        {6, {0, 0, 0, 0}},  // c256: past the file, though the test gave it
        {-251, {0, 0, 0, 0}},  // c-1
    };
    for (const auto& [offset, expected] : cases) {
        // Replaces c0 only, which holds the offset; the other registers keep (1, 2, 3, 4) from one
        // case to the next.
        constants.floats[0] = ShaderFloat4{offset, 0, 0, 0};
        const VertexShaderResult result = RunVertexShader(tokens, ShaderInputs{}, constants);
        ASSERT_TRUE(result.ok) << result.error;
        SintExpectNear(result.Find("oPos")->value, expected);
    }
}

// Follows values from the named inputs through to the named outputs, first for 2.0, where an
// output register implies its usage, then for 3.0, where a dcl assigns it. The same `inputs` serve
// both programs.
TEST(ShaderInterpreter, VertexOutputsAndInputBindings) {
    // 2.0: the fixed output registers with their implied usages; inputs by dcl usage or by register.
    const auto tokens2 = SintAssemble(
        "vs_2_0\ndcl_position v0\ndcl_texcoord2 v1\ndcl_normal v2\nmov oPos, v0\nmov oD1, v1\n"
        "mov oT3.xy, v2\nmov oFog, c0.x\nmov oPts.x, c0.y");
    ShaderInputs inputs;
    // `Set` can be chained. The texcoord index 2 matches `dcl_texcoord2`, not the register number:
    // the program receives it in v1.
    inputs.Set(ShaderUsage::Position, 0, {1, 2, 3, 4}).Set(ShaderUsage::TexCoord, 2, {5, 6, 7, 8});
    inputs.Set(ShaderUsage::Normal, 0, {9, 9, 9, 9});
    inputs.byRegister[2] = {0.5f, 0.25f, 0, 0};  // the register wins over the usage
    ShaderConstants constants;
    // The c0.x written to oFog is spread over all four components, while oPts.x takes only c0.y =
    // 3.
    constants.floats = {{0.75f, 3, 0, 0}};
    const VertexShaderResult result2 = RunVertexShader(tokens2, inputs, constants);
    ASSERT_TRUE(result2.ok) << result2.error;
    // Fatal, since the loop below indexes `outputs` by position and would run past a shorter list.
    ASSERT_EQ(result2.outputs.size(), 5u);
    // The order here is the order the result must have, and it differs from the order of writing:
    // the program writes oD1 and oT3 before oFog and oPts. Components left unwritten are expected
    // to be 0, with their bits clear in the mask, as in oT3.xy with 0x3.
    const struct {
        const char* name;
        ShaderUsage usage;
        int index;
        std::uint8_t written;
        ShaderFloat4 value;
    } expected2[] = {
        {"oPos", ShaderUsage::Position, 0, 0xF, {1, 2, 3, 4}}, {"oFog", ShaderUsage::Fog, 0, 0xF, {0.75f, 0.75f, 0.75f, 0.75f}},
        {"oPts", ShaderUsage::PSize, 0, 0x1, {3, 0, 0, 0}},    {"oD1", ShaderUsage::Color, 1, 0xF, {5, 6, 7, 8}},
        {"oT3", ShaderUsage::TexCoord, 3, 0x3, {0.5f, 0.25f, 0, 0}},
    };
    for (std::size_t i = 0; i < std::size(expected2); ++i) {
        const auto& output = result2.outputs[i];
        SCOPED_TRACE(expected2[i].name);
        EXPECT_EQ(output.name, expected2[i].name);
        EXPECT_EQ(output.usage, expected2[i].usage);
        EXPECT_EQ(output.usageIndex, expected2[i].index);
        EXPECT_EQ(output.written, expected2[i].written);
        SintExpectNear(output.value, expected2[i].value);
    }

    // 3.0: o# with their dcl usages, written through o[aL]; an input nobody gave reads (0, 0, 0, 1).
    const auto tokens3 = SintAssemble(
        "vs_3_0\ndcl_position v0\ndcl_texcoord2 v3\ndcl_color v4\ndcl_position o0\ndcl_texcoord0 o1.xy\n"
        "dcl_texcoord1 o2\ndcl_color o3\ndcl_fog o4\ndefi i0, 2, 1, 1, 0\nmov o0, v0\nmov o1.xy, v3\n"
        "loop aL, i0\nmov o[aL + 1], c[aL]\nendloop\nmov o4, v4");
    // The loop starts aL at 1 and takes two turns, so o[aL + 1] = c[aL] copies c1 to o2 and c2 to
    // o3. These are the second texcoord and the colour, which shows that a relative write lands in
    // the output declared for that register.
    constants.floats = {{}, {1, 1, 1, 1}, {2, 2, 2, 2}};
    const VertexShaderResult result3 = RunVertexShader(tokens3, inputs, constants);
    ASSERT_TRUE(result3.ok) << result3.error;
    ASSERT_EQ(result3.outputs.size(), 5u);
    SintExpectNear(result3.Find(ShaderUsage::Position)->value, {1, 2, 3, 4});
    // o1 was declared and written as .xy, so z and w stay unwritten and the value below carries 0
    // for them.
    EXPECT_EQ(result3.Find(ShaderUsage::TexCoord, 0)->written, 0x3);
    SintExpectNear(result3.Find(ShaderUsage::TexCoord, 0)->value, {5, 6, 0, 0});
    SintExpectNear(result3.Find(ShaderUsage::TexCoord, 1)->value, {1, 1, 1, 1});
    SintExpectNear(result3.Find("o3")->value, {2, 2, 2, 2});
    EXPECT_EQ(result3.Find("o3")->usage, ShaderUsage::Color);
    // v4 is declared as a colour that `inputs` does not hold, so the fog output shows the default
    // of a missing input.
    SintExpectNear(result3.Find(ShaderUsage::Fog)->value, {0, 0, 0, 1});
}

// Takes packed registers in both directions: one vertex output register split into two usages,
// then two usages gathered into one pixel input register.
TEST(ShaderInterpreter, RegistersDeclaredForSeveralUsages) {
    // vs_3_0 packs two usages into o2; each output holds its own components in place.
    const auto vertexTokens = SintAssemble(
        "vs_3_0\ndcl_position o0\ndcl_texcoord0 o2.xy\ndcl_texcoord1 o2.zw\nmov o0, c1\nmov o2, c0");
    ShaderConstants constants;
    constants.floats = {{1, 2, 3, 4}, {0, 0, 0, 1}};
    const VertexShaderResult vertex = RunVertexShader(vertexTokens, ShaderInputs{}, constants);
    ASSERT_TRUE(vertex.ok) << vertex.error;
    // Three outputs from two written registers, because o2 appears once for each usage declared on
    // it.
    ASSERT_EQ(vertex.outputs.size(), 3u);
    const auto* texcoord0 = vertex.Find(ShaderUsage::TexCoord, 0);
    const auto* texcoord1 = vertex.Find(ShaderUsage::TexCoord, 1);
    // Both pointers are dereferenced from here on, also while filling the quad, so a missing
    // output must stop the test.
    ASSERT_TRUE(texcoord0 && texcoord1);
    EXPECT_EQ(texcoord0->name, "o2");
    EXPECT_EQ(texcoord1->name, "o2");
    // 0x3 is xy and 0xC is zw: the single write to o2 is divided by the masks of the declarations.
    EXPECT_EQ(texcoord0->written, 0x3);
    EXPECT_EQ(texcoord1->written, 0xC);
    // Values are not moved down to x: the second texcoord is (0, 0, 3, 4), not (3, 4, 0, 0). The
    // pixel half relies on this, since v3.zw takes z and w of the same value.
    SintExpectNear(texcoord0->value, {1, 2, 0, 0});
    SintExpectNear(texcoord1->value, {0, 0, 3, 4});

    // Those outputs, given to ps_3_0 by usage, arrive in the same components
    // of a register packed in another order; a component no dcl names reads 0.
    std::array<ShaderInputs, 4> quad;
    for (auto& pixel : quad)
        pixel.Set(ShaderUsage::TexCoord, 0, texcoord0->value).Set(ShaderUsage::TexCoord, 1, texcoord1->value);
    const PixelQuadResult pixel = RunPixelShader(
        SintAssemble("ps_3_0\ndcl_texcoord1 v3.zw\ndcl_texcoord0 v3.x\nmov oC0, v3"), quad, ShaderConstants{});
    ASSERT_TRUE(pixel.ok) << pixel.error;
    SintExpectNear(pixel.pixels[0].colors[0], {1, 0, 3, 4});
}

// One row of the pixel table. Its constants are shared by all rows instead of being stored per
// row, so changing them in the test changes the expected value of nearly every row.
struct SintPixelCase {
    const char* name;
    const char* text;  // writes its result to oC0; c0 = (0.25, 0.75, -0.5, 2), c1 = (1, 2, 3, 4), c2 = (10, 20, 30, 40)
    ShaderFloat4 expected;
};

// The modifiers act per component: for c0.x = 0.25, _bias gives 0.25 - 0.5 = -0.25 and _bx2
// doubles that to -0.5, with a leading minus applied last. `cmp` takes c1 where c0 is at least 0,
// so only z = -0.5 selects c2, and -0 counts as 0. `dp2add` gives 0.25 * 1 + 0.75 * 2 + 20 =
// 21.75. In the last row only p0.w is true, and the swizzle yxwz brings it to z, so just z becomes
// 3.
const SintPixelCase kSintPixelCases[] = {
    {"_bias", "ps_2_0\nmov oC0, c0_bias", {-0.25f, 0.25f, -1, 1.5f}},
    {"-_bias", "ps_2_0\nmov oC0, -c0_bias", {0.25f, -0.25f, 1, -1.5f}},
    {"_bx2", "ps_2_0\nmov oC0, c0_bx2", {-0.5f, 0.5f, -2, 3}},
    {"-_bx2", "ps_2_0\nmov oC0, -c0_bx2", {0.5f, -0.5f, 2, -3}},
    {"1-", "ps_2_0\nmov oC0, 1-c0", {0.75f, 0.25f, 1.5f, -1}},
    {"_x2", "ps_2_0\nmov oC0, c0_x2", {0.5f, 1.5f, -1, 4}},
    {"-_x2", "ps_2_0\nmov oC0, -c0_x2", {-0.5f, -1.5f, 1, -4}},
    {"_abs", "ps_2_x\nmov oC0, c0_abs", {0.25f, 0.75f, 0.5f, 2}},
    {"-_abs", "ps_3_0\nmov oC0, -c0_abs", {-0.25f, -0.75f, -0.5f, -2}},
    {"_dz", "ps_2_0\nmov oC0, c0_dz", {-0.5f, -1.5f, -0.5f, 2}},
    {"_dw", "ps_2_0\nmov oC0, c0_dw", {0.125f, 0.375f, -0.5f, 2}},
    {"swizzle", "ps_2_0\nmov oC0, c1.wzyx", {4, 3, 2, 1}},
    {"short swizzle", "ps_2_0\nmov oC0, c1.xy", {1, 2, 2, 2}},
    {"write mask", "ps_2_0\nmov r0, c2\nmov r0.yw, c1\nmov oC0, r0", {10, 2, 30, 4}},
    {"_sat", "ps_2_0\nadd_sat oC0, c0, c0", {0.5f, 1, 0, 1}},
    {"_sat_pp on a temp", "ps_2_0\nmul_sat_pp r0, c0, c1\nmov oC0, r0", {0.25f, 1, 0, 1}},
    {"cmp", "ps_2_0\ncmp oC0, c0, c1, c2", {1, 2, 30, 4}},
    {"cmp of -0", "ps_2_0\ndef c3, -0.0, 0, -1, 1\ncmp oC0, c3, c1, c2", {1, 2, 30, 4}},
    {"dp2add", "ps_2_0\ndp2add oC0, c0, c1, c2.y", {21.75f, 21.75f, 21.75f, 21.75f}},
    {"lrp", "ps_2_0\nlrp oC0, c0.x, c2, c1", {3.25f, 6.5f, 9.75f, 13}},
    {"nrm", "ps_2_0\ndef c3, 0, 3, 4, 5\nnrm_pp oC0, c3", {0, 0.6f, 0.8f, 1}},
    {"pow", "ps_2_0\npow oC0, c0.z, c1.y", {0.25f, 0.25f, 0.25f, 0.25f}},
    {"if_comp else", "ps_2_x\nif_le c0.w, c0.y\nmov oC0, c1\nelse\nmov oC0, c2\nendif", {10, 20, 30, 40}},
    {"predicated ps_3_0 with its own swizzle",
     "ps_3_0\nsetp_gt p0, c0, c1.x\nmov r0, c2\n(p0.yxwz) mov r0, c1\nmov oC0, r0", {10, 20, 3, 40}},
};

// Four pixels without inputs, for programs that read constants only.
const std::array<ShaderInputs, 4> kSintEmptyQuad{};

// With no inputs the four pixels have nothing to tell them apart, so each must give the row's
// value.
TEST(ShaderInterpreter, PixelInstructionTable) {
    ShaderConstants constants;
    constants.floats = {{0.25f, 0.75f, -0.5f, 2}, {1, 2, 3, 4}, {10, 20, 30, 40}};
    for (const SintPixelCase& row : kSintPixelCases) {
        SCOPED_TRACE(row.name);
        const PixelQuadResult result = RunPixelShader(SintAssemble(row.text), kSintEmptyQuad, constants);
        ASSERT_TRUE(result.ok) << result.error;
        for (const auto& pixel : result.pixels) {
            EXPECT_EQ(pixel.colorsWritten, 1);
            SintExpectNear(pixel.colors[0], row.expected);
        }
    }
    // A result shift, which only older models' streams carry: _x2 set by hand.
    auto tokens = SintAssemble("ps_2_0\nmov_sat oC0, c1");
    // Token 0 is the version, token 1 the mov and token 2 its destination, whose shift field
    // starts at bit 24; the value 1 there doubles the result.
    tokens[2] |= 1u << 24;
    // Changes the shared c1, so this part has to stay after the table loop. Doubling gives (0.25,
    // 0.5, 1, 2), and the final 1 shows that saturation comes after the shift; the other way round
    // w would be 2.
    constants.floats[1] = {0.125f, 0.25f, 0.5f, 1};
    const PixelQuadResult shifted = RunPixelShader(tokens, kSintEmptyQuad, constants);
    ASSERT_TRUE(shifted.ok) << shifted.error;
    SintExpectNear(shifted.pixels[0].colors[0], {0.25f, 0.5f, 1, 1});
}

// Builds a quad whose pixels differ only in their first texture coordinate. Bit 0 of the index is
// the column and bit 1 the row, which the tests use to derive the expected values.
std::array<ShaderInputs, 4> SintQuad(const std::array<ShaderFloat4, 4>& texcoord0) {
    std::array<ShaderInputs, 4> quad;
    for (std::size_t i = 0; i < 4; ++i)
        quad[i].Set(ShaderUsage::TexCoord, 0, texcoord0[i]);
    return quad;
}

TEST(ShaderInterpreter, DerivativesAreDifferencesAcrossTheQuad) {
    // Upper left, upper right, lower left, lower right.
    const auto quad = SintQuad({{{1, 10, 0, 0}, {3, 20, 0, 0}, {2, 50, 0, 0}, {7, 80, 0, 0}}});
    // The same arithmetic in both models: t0 in 2.x takes the first texture coordinate by its
    // register, v0 in 3.0 by its declared usage.
    for (const char* text : {"ps_2_x\ndcl t0\ndsx r0, t0\ndsy r1, t0\nmov oC0, r0\nmov oC1, r1",
                             "ps_3_0\ndcl_texcoord0 v0\ndsx r0, v0\ndsy r1, v0\nmov oC0, r0\nmov oC1, r1"}) {
        SCOPED_TRACE(text);
        const PixelQuadResult result = RunPixelShader(SintAssemble(text), quad, ShaderConstants{});
        ASSERT_TRUE(result.ok) << result.error;
        // Right minus left within a row, shared by both pixels of that row: 3 - 1 = 2 and 20 - 10
        // = 10 above, 7 - 2 = 5 and 80 - 50 = 30 below.
        const ShaderFloat4 dsx[] = {{2, 10, 0, 0}, {2, 10, 0, 0}, {5, 30, 0, 0}, {5, 30, 0, 0}};
        // Lower minus upper within a column: 2 - 1 = 1 on the left and 7 - 3 = 4 on the right, so
        // the values alternate with the index.
        const ShaderFloat4 dsy[] = {{1, 40, 0, 0}, {4, 60, 0, 0}, {1, 40, 0, 0}, {4, 60, 0, 0}};
        for (std::size_t i = 0; i < 4; ++i) {
            SintExpectNear(result.pixels[i].colors[0], dsx[i]);
            SintExpectNear(result.pixels[i].colors[1], dsy[i]);
        }
    }
}

// Pixels run as a quad, yet killing, leaving a loop and choosing a branch must each be decided per
// pixel.
TEST(ShaderInterpreter, TexkillAndDivergentFlowPerPixel) {
    // texkill looks at x, y, z only; a killed pixel still has its colour computed.
    const auto quad = SintQuad({{{0, 0, 0, -1}, {-0.1f, 1, 1, 1}, {1, 1, -1, 1}, {1, 2, 3, 4}}});
    const PixelQuadResult killed =
        RunPixelShader(SintAssemble("ps_2_0\ndcl t0\ntexkill t0\nmov oC0, t0"), quad, ShaderConstants{});
    ASSERT_TRUE(killed.ok) << killed.error;
    // The first pixel survives although its w is -1 and its x, y and z are 0: the test is for less
    // than zero. The second goes for x = -0.1, the third for z = -1.
    const bool expectKilled[] = {false, true, true, false};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(killed.pixels[i].killed, expectKilled[i]) << i;
        // Each pixel was given one usage, so the first entry of the map is the t0 that the program
        // copies out.
        SintExpectNear(killed.pixels[i].colors[0], quad[i].byUsage.begin()->second);
    }

    // Each pixel leaves the loop after as many turns as its t0.y says, and takes its own branch.
    const auto counts = SintQuad({{{0, 1, 0, 0}, {0, 2, 0, 0}, {1, 3, 0, 0}, {1, 4, 0, 0}}});
    const PixelQuadResult flow = RunPixelShader(
        SintAssemble("ps_2_x\ndcl t0\ndefi i0, 10, 0, 0, 0\ndef c0, 0, 1, 0.5, 0\nmov r0, c0.x\nrep i0\n"
                     "add r0.x, r0.x, c0.y\nbreak_ge r0.x, t0.y\nendrep\nif_lt t0.x, c0.z\nmov r0.y, c0.y\n"
                     "else\nmov r0.z, c0.y\nendif\nmov oC0, r0"),
        counts, ShaderConstants{});
    ASSERT_TRUE(flow.ok) << flow.error;
    // x counts the turns and equals t0.y, well short of the 10 that rep allows. The first two
    // pixels have t0.x = 0, below 0.5, and set y; the other two have 1 and set z. One shared loop
    // exit or branch for the quad would make some of these equal.
    const ShaderFloat4 expected[] = {{1, 1, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {4, 0, 1, 0}};
    for (std::size_t i = 0; i < 4; ++i)
        SintExpectNear(flow.pixels[i].colors[0], expected[i]);
}

// A 2x2 texture sampled at texel centres, point filtered: texel (i, j) is (i, j, stage, 1).
ShaderFloat4 SintTexel(float u, float v, int stage) {
    // Doubling and flooring maps 0.25 to texel 0 and 0.75 to texel 1; the clamp keeps coordinates
    // outside 0 to 1 on the edge texels.
    const float i = std::clamp(std::floor(u * 2), 0.0f, 1.0f);
    const float j = std::clamp(std::floor(v * 2), 0.0f, 1.0f);
    return {i, j, static_cast<float>(stage), 1};
}

// The interpreter does no filtering itself: it describes each lookup in a request and uses
// whatever colour the callback returns. Both the colours and the recorded requests are checked.
TEST(ShaderInterpreter, TextureLookupsGoThroughTheCallback) {
    // Filled in the order of the calls and captured by reference, so it has to be cleared between
    // the parts below, which index it from 0.
    std::vector<ShaderTextureRequest> requests;
    const testsupport::ShaderTextureSampler sampler = [&](const ShaderTextureRequest& request) {
        requests.push_back(request);
        ShaderFloat4 c = request.coordinate;
        // A projected request arrives with its coordinate undivided, so dividing by w is the
        // callback's part. For the upper right pixel, 0.75 / 2 = 0.375 falls in texel 0 instead of
        // texel 1.
        if (request.lookup == ShaderTextureLookup::Projected)
            c = {c[0] / c[3], c[1] / c[3], c[2] / c[3], 1};
        return SintTexel(c[0], c[1], request.stage);
    };
    const auto quad = SintQuad({{{0.25f, 0.25f, 0, 2}, {0.75f, 0.25f, 0, 2}, {0.25f, 0.75f, 0, 2}, {0.75f, 0.75f, 0, 2}}});

    // Plain, projected (w = 2 halves the coordinate) and biased lookups in ps_2_0.
    const PixelQuadResult plain = RunPixelShader(
        SintAssemble("ps_2_0\ndcl t0\ndcl_2d s0\ndcl_cube s3\ntexld r0, t0, s0\ntexldp r1, t0, s3\n"
                     "texldb r2, t0, s0\nmov oC0, r0\nmov oC1, r1\nmov oC2, r2"),
        quad, ShaderConstants{}, sampler);
    ASSERT_TRUE(plain.ok) << plain.error;
    // Three lookups for four pixels. Requests come instruction by instruction, and by pixel within
    // each, so pixel p of lookup n is at 4n + p.
    ASSERT_EQ(requests.size(), 12u);
    for (std::size_t i = 0; i < 4; ++i) {
        const float column = static_cast<float>(i & 1);
        const float row = static_cast<float>(i >> 1);
        SintExpectNear(plain.pixels[i].colors[0], {column, row, 0, 1});
        // After the division every pixel falls in texel (0, 0), and the 3 proves that the request
        // named stage s3.
        SintExpectNear(plain.pixels[i].colors[1], {0, 0, 3, 1});
        SintExpectNear(plain.pixels[i].colors[2], {column, row, 0, 1});
    }
    const ShaderTextureRequest& projected = requests[5];  // the second instruction, upper right
    EXPECT_EQ(projected.lookup, ShaderTextureLookup::Projected);
    EXPECT_EQ(projected.stage, 3);
    EXPECT_EQ(projected.type, ShaderTextureType::Cube);
    EXPECT_EQ(projected.pixel, 1);
    SintExpectNear(projected.coordinate, {0.75f, 0.25f, 0, 2});
    // Gradients are quad differences of the undivided coordinate: 0.75 - 0.25 = 0.5 across, and 0
    // for w, which is 2 everywhere.
    SintExpectNear(projected.ddx, {0.5f, 0, 0, 0});
    SintExpectNear(projected.ddy, {0, 0.5f, 0, 0});
    EXPECT_EQ(requests[8].lookup, ShaderTextureLookup::Bias);
    EXPECT_EQ(requests[8].type, ShaderTextureType::Texture2D);

    // Lod and gradient lookups in ps_3_0, and the sampler's swizzle on the result.
    requests.clear();
    const PixelQuadResult explicitLod = RunPixelShader(
        SintAssemble("ps_3_0\ndcl_texcoord0 v0\ndcl_volume s1\ndef c0, 0.1, 0.2, 0.3, 0.4\n"
                     "texldl r0, v0, s1.wzyx\ntexldd r1, v0, s1, c0, -c0\nmov oC0, r0\nmov oC1, r1"),
        quad, ShaderConstants{}, sampler);
    ASSERT_TRUE(explicitLod.ok) << explicitLod.error;
    // Two lookups for four pixels, so index 4 is the first pixel of the gradient lookup.
    ASSERT_EQ(requests.size(), 8u);
    SintExpectNear(explicitLod.pixels[3].colors[0], {1, 1, 1, 1});
    // This pixel shows the swizzle: texel (0, 1) of stage 1 is (0, 1, 1, 1), and wzyx turns it
    // into (1, 1, 1, 0). The pixel above gives all ones in either order.
    SintExpectNear(explicitLod.pixels[2].colors[0], {1, 1, 1, 0});
    EXPECT_EQ(requests[0].lookup, ShaderTextureLookup::Lod);
    EXPECT_EQ(requests[0].type, ShaderTextureType::Volume);
    // With an explicit level there are no gradients to pass, although the coordinates do differ
    // across the quad.
    SintExpectNear(requests[0].ddx, {0, 0, 0, 0});
    EXPECT_EQ(requests[4].lookup, ShaderTextureLookup::Gradients);
    SintExpectNear(requests[4].ddx, {0.1f, 0.2f, 0.3f, 0.4f});
    // The gradients come from the instruction's operands, with the source negation already
    // applied.
    SintExpectNear(requests[4].ddy, {-0.1f, -0.2f, -0.3f, -0.4f});

    // A vertex shader samples with texldl; no callback is an error, not a crash.
    requests.clear();
    const auto vertexTokens = SintAssemble("vs_3_0\ndcl_position o0\ndcl_2d s2\ntexldl o0, c0, s2");
    ShaderConstants constants;
    // x and y select texel (1, 0), and w = 3 is the level, which the callback receives as the
    // coordinate's fourth component.
    constants.floats = {{0.75f, 0.25f, 0, 3}};
    const VertexShaderResult vertex = RunVertexShader(vertexTokens, ShaderInputs{}, constants, sampler);
    ASSERT_TRUE(vertex.ok) << vertex.error;
    SintExpectNear(vertex.Find("o0")->value, {1, 0, 2, 1});
    // A vertex runs alone, so one instruction makes one request instead of four.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].coordinate[3], 3);
    EXPECT_FALSE(RunVertexShader(vertexTokens, ShaderInputs{}, constants).ok);
}

// Covers the inputs that are not bound by usage, vPos and vFace, along with the depth output.
TEST(ShaderInterpreter, PixelPositionFaceAndDepth) {
    std::array<ShaderInputs, 4> quad;
    for (std::size_t i = 0; i < 4; ++i) {
        quad[i].position = {static_cast<float>(10 + (i & 1)), static_cast<float>(20 + (i >> 1)), 0, 0};
        // Only the lower left pixel faces away, so the sign has to be taken per pixel.
        quad[i].face = i == 2 ? -1.0f : 1.0f;
        quad[i].Set(ShaderUsage::TexCoord, 1, {0.5f, 0.25f, 0, 0}).Set(ShaderUsage::Color, 0, {0, 0, 0, 0.75f});
    }
    const PixelQuadResult result = RunPixelShader(
        SintAssemble("ps_3_0\ndcl_texcoord1 v0.xy\ndcl_color v1\ndcl vPos.xy\ndcl vFace\ndef c0, 1, -1, 0.5, 0\n"
                     "add r0.xy, vPos, v0\ncmp r0.z, vFace, c0.x, c0.y\nmov r0.w, v1.w\nmov oC0, r0\n"
                     "mov oDepth, c0.z"),
        quad, ShaderConstants{});
    ASSERT_TRUE(result.ok) << result.error;
    for (std::size_t i = 0; i < 4; ++i) {
        // vPos plus the texcoord (0.5, 0.25) gives 10.5 and 20.25 for the first pixel. `cmp` turns
        // the face sign into 1 or -1, and w comes from the colour input.
        SintExpectNear(result.pixels[i].colors[0],
                       {10.5f + static_cast<float>(i & 1), 20.25f + static_cast<float>(i >> 1), i == 2 ? -1.0f : 1.0f, 0.75f});
        EXPECT_TRUE(result.pixels[i].depthWritten);
        // Compared exactly: 0.5 is representable in a float and is only copied from c0.z.
        EXPECT_EQ(result.pixels[i].depth, 0.5f);
    }
}

// Checks three kinds of bad input: streams with a known error, a well-formed program that would
// run far too long, and random damage.
TEST(ShaderInterpreter, StreamsItDoesNotUnderstandAreErrors) {
    // The starting point for the damage rounds at the end; it mixes a declaration, a matrix
    // instruction and a plain move.
    const auto valid = SintAssemble("vs_2_0\ndcl_position v0\nm4x4 oPos, v0, c0\nmov oD0, c4");
    // Token streams written by hand, each with the full message it must produce. Instructions are
    // counted from 0 and declarations count too, so the second dcl of the last stream is
    // instruction 1.
    const std::pair<std::vector<std::uint32_t>, const char*> cases[] = {
        {{}, "empty stream"},
        {{0xFFFF0200, 0x0000FFFF}, "not a vertex shader"},
        {{0xFFFE0101, 0x0000FFFF}, "unsupported shader model 1.1"},
        {{0xFFFE0200}, "no end token"},
        {{0xFFFE0200, 0x0000007F, 0x0000FFFF}, "instruction 0 (opcode 127): unknown opcode"},
        {{0xFFFE0200, 0x03000001, 0x800F0000}, "instruction runs past the end of the stream"},
        {{0xFFFE0200, 0x03000001, 0x800F0000, 0x80E40001, 0x80E40001, 0x0000FFFF},
         "instruction 0 (opcode 1): length does not match the operands"},
        {{0xFFFE0200, 0x02000001, 0x000F0000, 0x80E40001, 0x0000FFFF},
         "instruction 0 (opcode 1): parameter token without its top bit"},
        {{0xFFFE0200, 0x0005FFFE, 1, 2, 0x0000FFFF}, "comment runs past the end of the stream"},
        {{0xFFFE0200, 0x0000002B, 0x0000FFFF}, "instruction 0: end of a block that was not opened"},
        {{0xFFFE0200, 0x01000019, 0xA0E41005, 0x0000FFFF}, "call of l5, which is not defined"},
        {{0xFFFE0200, 0x02000001, 0x800F0040, 0x80E40001, 0x0000FFFF},
         "instruction 0 (opcode 1): register r64 is outside its file"},
        {{0xFFFE0200, 0x02000001, 0x900F0000, 0x80E40001, 0x0000FFFF},
         "instruction 0 (opcode 1): register v0 cannot be written here"},
        {{0xFFFE0200, 0x03000001, 0x800F0000, 0xA0E42000, 0x80000000, 0x0000FFFF},
         "instruction 0 (opcode 1): relative address through a register that is not a0 or aL"},
        // dcl_texcoord0 o2.xy, dcl_texcoord1 o2.yz: y claimed by both.
        {{0xFFFE0300, 0x0200001F, 0x80000005, 0xE0030002, 0x0200001F, 0x80010005, 0xE0060002, 0x0000FFFF},
         "instruction 1 (opcode 31): register o2.y is declared twice"},
    };
    for (const auto& [tokens, expected] : cases) {
        const VertexShaderResult result = RunVertexShader(tokens, ShaderInputs{}, ShaderConstants{});
        EXPECT_FALSE(result.ok) << expected;
        // The whole text is compared, so rewording a message or changing how it numbers
        // instructions means updating the table.
        EXPECT_EQ(result.error, expected);
    }

    // Four nested loops of 255 turns each run past the step limit.
    const auto endless = SintAssemble(
        "vs_2_0\ndefi i0, 255, 0, 0, 0\nrep i0\nrep i0\nrep i0\nrep i0\nadd r0, r0, c0\nendrep\nendrep\nendrep\nendrep\n"
        "mov oPos, r0");
    // 255 to the fourth power is over four billion turns, though each loop keeps within its own
    // cap. Only a limit on the total of executed instructions ends this run in reasonable time.
    const VertexShaderResult slow = RunVertexShader(endless, ShaderInputs{}, ShaderConstants{});
    EXPECT_FALSE(slow.ok);
    EXPECT_EQ(slow.error, "more than 4194304 instructions executed");

    // Damaged copies of a valid stream give a result or an error, never a crash.
    std::mt19937 random(1234);
    // The generator has a fixed seed and is reduced with % instead of a library distribution, so
    // every run damages the stream in the same way and a failure can be repeated.
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint32_t> damaged = valid;
        const int changes = 1 + static_cast<int>(random() % 3);
        for (int c = 0; c < changes; ++c) {
            const std::size_t at = random() % damaged.size();
            // Flips one bit. Two flips can hit the same bit and cancel out, and others may leave a
            // valid program, which is why success is accepted below.
            damaged[at] ^= 1u << (random() % 32);
        }
        // About one round in four also cuts the stream, to between 0 and one less than its full
        // length, so the empty stream is reached as well.
        if (random() % 4 == 0)
            damaged.resize(random() % damaged.size());
        const VertexShaderResult result = RunVertexShader(damaged, ShaderInputs{}, ShaderConstants{});
        // A run that fails must say why; failing with an empty message counts as an error here.
        EXPECT_TRUE(result.ok || !result.error.empty());
        // The same damaged tokens also go to the pixel entry point, which has to cope with streams
        // that were built for a vertex shader.
        const PixelQuadResult pixel = RunPixelShader(damaged, kSintEmptyQuad, ShaderConstants{});
        EXPECT_TRUE(pixel.ok || !pixel.error.empty());
    }
}

}  // namespace
