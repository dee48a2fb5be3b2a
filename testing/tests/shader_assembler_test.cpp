/*
 * Checks the shader assembler from three sides: the tokens each kind of line becomes, the version
 * token and byte order of the finished program, and the error for text a shader model does not
 * allow. A program is a version token, the instruction tokens and an end token 0x0000FFFF. The
 * first test strips the outer two and compares the middle with a hand-worked table; the second
 * covers the frame itself. A failed assembly returns nothing and leaves its reason in the error
 * string, which the third test compares word for word.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/shader_assembler.h"

namespace {

using testsupport::AssembleShader;
using testsupport::AssembleShaderBytes;

// One piece of shader text and the tokens it must give. The text may hold several lines, whose
// tokens simply follow one another: "if_lt r0.x, c1.y" gives 0x02040029 and two parameters, and
// the "endif" after it adds the single token 0x0000002B.
struct SasmCase {
    // Becomes the first line of the program. It matters to the result as well as to what is
    // allowed: sincos takes two extra constants in vs_2_0 and has length 4, but in vs_3_0 it has
    // length 2.
    const char* version;
    const char* text;
    // Reading a row: "mov r0, c255" starts with 0x02000001, opcode 1 with two tokens to follow. In
    // 0x800F0000 the F is the full write mask of r0. In 0xA0E400FF bits 28-30 hold register type
    // 2, E4 is the plain .xyzw swizzle and FF is number 255. Types above 7 spill into bits 11-12:
    // sampler s2 is 0xA0E40802, where 2 from the low part and 8 from bit 11 make type 10.
    std::vector<std::uint32_t> tokens;  // between the version token and the end token
};

// Each row's tokens worked out by hand from the token layout: instruction
// (opcode, controls in bits 16-23, length in bits 24-27, predicate bit 28),
// parameters (bit 31, register type in bits 28-30 and 11-12, number in 0-10,
// relative bit 13, mask or swizzle in 16-23, modifiers in 20-23 or 24-27).
const SasmCase kSasmCases[] = {
    // Plain operations and the register types.
    {"vs_2_0", "mov r0, v0", {0x02000001, 0x800F0000, 0x90E40000}},
    {"vs_2_0", "MOV oPos, R3 // comment", {0x02000001, 0xC00F0000, 0x80E40003}},
    {"vs_2_0", "mov oFog, r0.x ; comment", {0x02000001, 0xC00F0001, 0x80000000}},
    {"vs_2_0", "mov oPts.x, r0.y", {0x02000001, 0xC0010002, 0x80550000}},
    {"vs_2_0", "mov oD1, r0", {0x02000001, 0xD00F0001, 0x80E40000}},
    {"vs_2_0", "mov oT7.xy, r0", {0x02000001, 0xE0030007, 0x80E40000}},
    {"ps_2_0", "mov oC2, r0", {0x02000001, 0x800F0802, 0x80E40000}},
    {"ps_2_0", "mov oDepth, r0.x", {0x02000001, 0x900F0800, 0x80000000}},
    {"vs_2_0", "mov r0, c255", {0x02000001, 0x800F0000, 0xA0E400FF}},
    {"vs_2_0", "mova a0.x, r0.x", {0x0200002E, 0xB0010000, 0x80000000}},
    {"vs_2_0", "m4x4 oPos, v0, c4", {0x03000014, 0xC00F0000, 0x90E40000, 0xA0E40004}},
    {"vs_2_0", "nop", {0x00000000}},
    {"ps_3_0", "cmp r0, vFace, c0, c1", {0x04000058, 0x800F0000, 0x90E41001, 0xA0E40000, 0xA0E40001}},
    // Instruction modifiers, swizzles and source modifiers.
    {"vs_3_0", "add r1.xy, -c3.yzwx, r2_abs", {0x03000002, 0x80030001, 0xA1390003, 0x8BE40002}},
    {"ps_2_0", "mad_sat_pp r0.w, t0.x, 1-r1, r2_bx2", {0x04000004, 0x80380000, 0xB0000000, 0x86E40001, 0x84E40002}},
    {"ps_2_0", "mov r0, r1_bias.xy", {0x02000001, 0x800F0000, 0x82540001}},
    {"ps_2_0", "mov r0, -r1_bias", {0x02000001, 0x800F0000, 0x83E40001}},
    {"ps_2_0", "mov r0, -r1_bx2", {0x02000001, 0x800F0000, 0x85E40001}},
    {"ps_2_0", "mov r0, r1_x2", {0x02000001, 0x800F0000, 0x87E40001}},
    {"ps_2_0", "mov r0, -r1_x2", {0x02000001, 0x800F0000, 0x88E40001}},
    {"ps_2_0", "mov r0, r1_dz", {0x02000001, 0x800F0000, 0x89E40001}},
    {"ps_2_0", "mov r0, r1_dw", {0x02000001, 0x800F0000, 0x8AE40001}},
    {"ps_2_0", "mov r0, -r1_abs.w", {0x02000001, 0x800F0000, 0x8CFF0001}},
    {"vs_2_0", "rcp r0.y, r1.z", {0x02000006, 0x80020000, 0x80AA0001}},
    {"vs_2_0", "sincos r0.xy, r1.w, c0, c1", {0x04000025, 0x80030000, 0x80FF0001, 0xA0E40000, 0xA0E40001}},
    {"vs_3_0", "sincos r0.xy, r1.w", {0x02000025, 0x80030000, 0x80FF0001}},
    // Relative addressing: the address token follows the parameter it modifies.
    {"vs_2_0", "mov r0, c[a0.x + 4]", {0x03000001, 0x800F0000, 0xA0E42004, 0xB0000000}},
    {"vs_2_0", "mov r0, -c4[a0.y].x", {0x03000001, 0x800F0000, 0xA1002004, 0xB0550000}},
    {"vs_3_0", "mov r0, c[aL + 2]", {0x03000001, 0x800F0000, 0xA0E42002, 0xF0E40800}},
    {"ps_3_0", "add r0, v[aL], r1", {0x04000002, 0x800F0000, 0x90E42000, 0xF0E40800, 0x80E40001}},
    {"vs_3_0", "mov o[aL + 1].xy, r0", {0x03000001, 0xE0032001, 0xF0E40800, 0x80E40000}},
    // Constants.
    {"vs_2_0", "def c5, 1.0, -2.5, 0.5f, 0",
     {0x05000051, 0xA00F0005, 0x3F800000, 0xC0200000, 0x3F000000, 0x00000000}},
    {"vs_2_0", "defi i2, 3, -1, 1, 0", {0x05000030, 0xF00F0002, 3, 0xFFFFFFFF, 1, 0}},
    {"ps_3_0", "defb b1, true", {0x0200002F, 0xE00F0801, 1}},
    {"vs_2_0", "defb b15, false", {0x0200002F, 0xE00F080F, 0}},
    // Declarations.
    {"vs_2_0", "dcl_position v0", {0x0200001F, 0x80000000, 0x900F0000}},
    {"vs_2_0", "dcl_texcoord3 v2.xy", {0x0200001F, 0x80030005, 0x90030002}},
    {"vs_3_0", "dcl_blendindices v15", {0x0200001F, 0x80000002, 0x900F000F}},
    {"ps_2_0", "dcl_2d s1", {0x0200001F, 0x90000000, 0xA00F0801}},
    {"ps_2_0", "dcl_cube s0", {0x0200001F, 0x98000000, 0xA00F0800}},
    {"ps_3_0", "dcl_volume s2", {0x0200001F, 0xA0000000, 0xA00F0802}},
    {"ps_2_0", "dcl_centroid t1.xy", {0x0200001F, 0x80000000, 0xB0430001}},
    {"ps_2_0", "dcl_pp v0", {0x0200001F, 0x80000000, 0x902F0000}},
    {"ps_2_0", "dcl t0", {0x0200001F, 0x80000000, 0xB00F0000}},
    {"ps_3_0", "dcl_color1 v3", {0x0200001F, 0x8001000A, 0x900F0003}},
    {"ps_3_0", "dcl_texcoord0_centroid v0.xy", {0x0200001F, 0x80000005, 0x90430000}},
    {"ps_3_0", "dcl vFace", {0x0200001F, 0x80000000, 0x900F1001}},
    {"ps_3_0", "dcl vPos.xy", {0x0200001F, 0x80000000, 0x90031000}},
    {"vs_3_0", "dcl_texcoord1 o2.xy", {0x0200001F, 0x80010005, 0xE0030002}},
    {"vs_3_0", "dcl_position o0", {0x0200001F, 0x80000000, 0xE00F0000}},
    {"vs_3_0", "dcl_fog o11.x", {0x0200001F, 0x8000000B, 0xE001000B}},
    // Predication: the predicate token follows the destination.
    {"vs_2_x", "(p0) add r0, r1, r2", {0x14000002, 0x800F0000, 0xB0E41000, 0x80E40001, 0x80E40002}},
    {"ps_3_0", "(!p0.y) mov r0.x, r1", {0x13000001, 0x80010000, 0xBD551000, 0x80E40001}},
    {"ps_2_x", "setp_ge p0.xy, r0, c0", {0x0303005E, 0xB0031000, 0x80E40000, 0xA0E40000}},
    // Flow control.
    {"vs_2_x", "if_lt r0.x, c1.y\nendif", {0x02040029, 0x80000000, 0xA0550001, 0x0000002B}},
    {"vs_2_0", "if b3\nelse\nendif", {0x01000028, 0xE0E40803, 0x0000002A, 0x0000002B}},
    {"ps_3_0", "if !p0.x\nendif", {0x01000028, 0xBD001000, 0x0000002B}},
    {"vs_2_0", "loop aL, i0\nendloop", {0x0200001B, 0xF0E40800, 0xF0E40000, 0x0000001D}},
    {"vs_2_x", "rep i1\nbreak\nbreak_ne r0.x, r1.x\nbreakp p0.z\nendrep",
     {0x01000026, 0xF0E40001, 0x0000002C, 0x0205002D, 0x80000000, 0x80000001, 0x01000060, 0xB0AA1000,
      0x00000027}},
    {"vs_2_0", "call l1\nret\nlabel l1\nret", {0x01000019, 0xA0E41001, 0x0000001C, 0x0100001E, 0xA0E41001, 0x0000001C}},
    {"vs_2_0", "callnz l0, !b2", {0x0200001A, 0xA0E41000, 0xEDE40802}},
    // Texture instructions.
    {"ps_2_0", "texld r0, t0, s2", {0x03000042, 0x800F0000, 0xB0E40000, 0xA0E40802}},
    {"ps_2_0", "texldp r1, t1, s0", {0x03010042, 0x800F0001, 0xB0E40001, 0xA0E40800}},
    {"ps_2_0", "texldb_pp r1, t1, s0", {0x03020042, 0x802F0001, 0xB0E40001, 0xA0E40800}},
    {"ps_3_0", "texldl r0, r1, s3", {0x0300005F, 0x800F0000, 0x80E40001, 0xA0E40803}},
    {"vs_3_0", "texldl r0, r1, s3", {0x0300005F, 0x800F0000, 0x80E40001, 0xA0E40803}},
    {"ps_2_x", "texldd r0, r1, s0, r2, r3",
     {0x0500005D, 0x800F0000, 0x80E40001, 0xA0E40800, 0x80E40002, 0x80E40003}},
    {"ps_2_0", "texkill t0", {0x01000041, 0xB00F0000}},
    {"ps_3_0", "dsx r0, r1.yx", {0x0200005B, 0x800F0000, 0x80010001}},
    {"ps_3_0", "dsy_pp r0.xy, v0", {0x0200005C, 0x80230000, 0x90E40000}},
};

// The length in an instruction token counts every token after it, including the extra ones. So
// "mov r0, c[a0.x + 4]" has length 3, not 2, because of its address token, and "(p0) add r0, r1,
// r2" has length 4 plus bit 28, giving 0x14000002.
TEST(ShaderAssembler, EncodesEachKindOfLine) {
    for (const SasmCase& row : kSasmCases) {
        // The rows have no names, so the version and text are attached to any failure inside this
        // pass of the loop.
        SCOPED_TRACE(std::string(row.version) + ": " + row.text);
        std::string error;
        const std::vector<std::uint32_t> tokens =
            AssembleShader(std::string(row.version) + "\n" + row.text + "\n", &error);
        // A rejected text gives an empty vector, for which the iterator range below would be
        // invalid, so this has to stop the test. Two tokens is the least a program can have, and
        // then the body is simply empty.
        ASSERT_GE(tokens.size(), 2u) << error;
        const std::vector<std::uint32_t> body(tokens.begin() + 1, tokens.end() - 1);
        // A short swizzle repeats its last letter, which is visible in the tokens: .x becomes 00,
        // .y becomes 55, .w becomes FF, and .yx is read as .yxxx and becomes 01.
        EXPECT_EQ(body, row.tokens);
        EXPECT_EQ(tokens.back(), 0x0000FFFFu);
    }
}

// Covers the parts the table test cuts off or skips, using programs with no instruction at all and
// then one small program as bytes.
TEST(ShaderAssembler, WritesTheVersionTokenAndLittleEndianBytes) {
    // The upper half tells vertex (FFFE) from pixel (FFFF) shaders, the lower half is major and
    // minor version, with 2_x written as minor 1. The upper-case PS_3_0 shows that the version
    // line ignores case.
    const std::pair<const char*, std::uint32_t> versions[] = {
        {"vs_2_0", 0xFFFE0200}, {"vs_2_x", 0xFFFE0201}, {"vs_3_0", 0xFFFE0300},
        {"ps_2_0", 0xFFFF0200}, {"ps_2_x", 0xFFFF0201}, {"PS_3_0", 0xFFFF0300},
    };
    for (const auto& [name, token] : versions) {
        // The blank line and the comment come first on purpose: the version has to be the first
        // line with content, not the first line of the text. Calling without an error string is
        // allowed.
        const auto tokens = AssembleShader(std::string("\n  // header\n") + name + "\n");
        EXPECT_EQ(tokens, (std::vector<std::uint32_t>{token, 0x0000FFFF})) << name;
    }
    const std::vector<std::uint8_t> bytes = AssembleShaderBytes("ps_2_0\nmov oC0, r1");
    // Five tokens make 20 bytes, lowest byte first: 0xFFFF0200 becomes 00 02 FF FF, and the
    // destination oC0, 0x800F0800, becomes 00 08 0F 80.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x00, 0x02, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x02, 0x00, 0x08,
                                                0x0F, 0x80, 0x01, 0x00, 0xE4, 0x80, 0xFF, 0xFF, 0x00, 0x00}));
}

// Each text holds one mistake, and the assembler has to name the line and the cause. Any change to
// the wording of a message has to be made in this table too.
TEST(ShaderAssembler, RejectsWhatTheModelCannotExpress) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "line 1: no version line"},
        {"mov r0, r1", "line 1: expected a version (vs_2_0, vs_2_x, vs_3_0, ps_2_0, ps_2_x or ps_3_0), not mov r0, r1"},
        {"vs_2_0\nadd r0, r1", "line 2: add takes 3 operands, not 2"},
        {"vs_2_0\n\nfoo r0, r1", "line 3: unknown instruction foo"},
        {"vs_2_0\nmov r12, r0", "line 2: register r12 is outside vs_2_0's 12 r registers"},
        {"vs_2_x\nmov r12, r0\nmov r0, c[a0.x + 256]", "line 3: register c256 is outside vs_2_x's 256 c registers"},
        {"ps_2_0\nmov r0, c32", "line 2: register c32 is outside ps_2_0's 32 c registers"},
        {"ps_2_0\nmov r0, i0", "line 2: register i0 does not exist in ps_2_0"},
        {"vs_3_0\nmov oPos, r0", "line 2: register opos does not exist in vs_3_0"},
        {"vs_2_0\ntexld r0, r1, s0", "line 2: texld is not available in vs_2_0"},
        {"ps_2_0\nif b0", "line 2: if is not available in ps_2_0"},
        {"vs_2_0\nbreak", "line 2: break is not available in vs_2_0"},
        {"ps_2_0\nadd_x2 r0, r1, r2", "line 2: result shift _x2 is not available in ps_2_0"},
        {"vs_2_0\nmov_sat r0, r1", "line 2: _sat is not available in vs_2_0"},
        {"vs_3_0\nmov_pp r0, r1", "line 2: _pp belongs to pixel shaders"},
        {"vs_2_0\nrcp r0, r1", "line 2: this source needs a one-letter swizzle (.x, .y, .z or .w)"},
        {"vs_2_0\nmov c0, r0", "line 2: c0 cannot be written"},
        {"vs_2_0\nmov r0, r1.xq", "line 2: bad swizzle .xq"},
        {"vs_2_0\nmov r0.yx, r1", "line 2: bad write mask .yx"},
        {"vs_2_0\nmov r0, !r1", "line 2: '!' applies to b# and p0 only"},
        {"vs_2_0\nmova a0.x, r0.x\nmov r0, c[r0.x]", "line 3: bad relative address [r0.x]"},
        {"ps_2_0\nmov r0, c[a0.x]", "line 2: bad relative address [a0.x]"},
        {"vs_2_x\nendif", "line 2: endif without if"},
        {"vs_2_x\nif b0\nendloop", "line 3: endloop without loop"},
        {"vs_2_x\nif b0\n", "line 3: missing end of the block opened by if on line 2"},
        {"vs_2_x\nif b0\nbreak\nendif", "line 3: break outside a loop or rep"},
        {"vs_2_x\nif r0.x, r1.x", "line 2: if takes 1 operand, not 2"},
        {"vs_2_x\nsetp p0, r0, r1", "line 2: setp needs a comparison (_gt, _lt, ...)"},
        {"vs_2_x\nadd_gt r0, r1, r2", "line 2: add takes no comparison"},
        {"vs_2_x\n(p0) rep i0", "line 2: rep cannot be predicated"},
        {"vs_2_0\nsincos r0.xyz, r1.x, c0, c1", "line 2: sincos writes .x and .y only"},
        {"vs_2_0\nsincos r0.xy, r1.x", "line 2: sincos takes 4 operands, not 2"},
        {"vs_2_0\ndcl v0", "line 2: dcl of v0 needs a usage"},
        {"ps_2_0\ndcl_texcoord0 t0", "line 2: dcl of t0 takes no usage in ps_2_0"},
        {"ps_2_0\ndcl s0", "line 2: a sampler dcl needs _2d, _cube or _volume"},
        {"vs_2_0\ndcl_texcoord16 v0", "line 2: usage index 16 is above 15"},
        {"vs_2_0\ndcl_colour v0", "line 2: unknown dcl usage colour"},
        {"vs_2_0\ndef c0, 1, 2, 3", "line 2: def takes 5 operands, not 4"},
        {"vs_2_0\ndef c0, 1, 2, 3, x", "line 2: bad number x"},
        {"vs_2_0\ndefb b0, 1", "line 2: defb takes true or false, not 1"},
        {"vs_2_0\nloop i0, aL\nendloop", "line 2: expected aL, not i0"},
        {"ps_2_0\ntexld r0, t0, t1", "line 2: expected a sampler s#, not t1"},
    };
    for (const auto& [text, expected] : cases) {
        // Declared inside the loop so that a message from one row cannot satisfy the next.
        std::string error;
        // Empty means failure without doubt, since even a program with no instructions has a
        // version and an end token. It also shows that valid lines before the mistake, such as the
        // mova ahead of c[r0.x], leave no partial program behind.
        EXPECT_TRUE(AssembleShader(text, &error).empty()) << text;
        EXPECT_EQ(error, expected) << text;
        // The byte form has to fail in the same way, also when the caller asks for no message.
        EXPECT_TRUE(AssembleShaderBytes(text).empty()) << text;
    }
}

}  // namespace
