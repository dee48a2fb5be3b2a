// The device's reader of Direct3D 9 shader byte code and its GLSL writer,
// without a GL context: what each accepts, and the reason each gives for a
// stream it refuses. The recording device refuses the same streams.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/tests/shader_bytecode_cases.h"
#include "graphics/tests/shader_tokens.h"
#include "platform/gpu/recording_gpu.h"
#include "platform/gpu/shader_bytecode.h"
#include "platform/gpu/shader_glsl.h"
#include "testing/shader_assembler.h"

namespace {

using namespace shadertokens;
namespace sh = platform::gpu::shader;

// vs_2_0: position through a matrix, a colour, a texture coordinate.
std::vector<std::uint8_t> SbVertex20() {
    // The two comment tokens are payload the reader has to step over to reach the first
    // declaration. m4x4 names only c0 but uses four consecutive constants, c0 to c3, which is why
    // the test looks for a dot product with c3. The third argument of Dst is the write mask and
    // the fourth its modifier, so 0xF with 1 is a saturated write of all four components and shows
    // up in the GLSL as a clamp.
    return CCode(Vs(2, 0))
        .Comment({0x42424242, 0x43434343})
        .Dcl(kPosition, 0, Dst(kV, 0))
        .Dcl(kColor, 0, Dst(kV, 1))
        .Dcl(kTexCoord, 0, Dst(kV, 2))
        .I(kM4x4, {Dst(kRast, 0), Src(kV, 0), Src(kC, 0)})
        .I(kMov, {Dst(kAttr, 0, 0xF, 1), Src(kV, 1)})
        .I(kMov, {Dst(kOut, 0, 0x3), Src(kV, 2)})
        .End();
}

// ps_2_0: a texture times the vertex colour.
std::vector<std::uint8_t> SbPixel20() {
    // The two plain declarations carry a usage token with nothing but its top bit set, since
    // inputs of this model are known by register and not by usage. kA is the address file in a
    // vertex shader but the texture coordinate file here, so a0 in the tokens becomes vr_T0 in the
    // body. Source modifier 4 on the colour maps 0..1 to -1..1, written as 2.0 * x - 1.0.
    return CCode(Ps(2, 0))
        .I(kDcl, {0x80000000u, Dst(kA, 0, 0x3)})
        .I(kDcl, {0x80000000u, Dst(kV, 0)})
        .DclSampler(2, 0)
        .I(kTex, {Dst(kR, 0), Src(kA, 0), Src(kS, 0)})
        .I(kMul, {Dst(kOC, 0), Src(kR, 0), Src(kV, 0, "xyzw", 4)})
        .End();
}

// vs_3_0: a loop over relatively addressed constants, a subroutine, outputs
// by usage (one of them packed).
std::vector<std::uint8_t> SbVertex30() {
    // i0 gives the loop 3 rounds, a start of 10 and a step of 2, so aL runs 10, 12, 14 and the add
    // reads those constants. r0 starts from c5.w, which is 0. mova then loads a0.x with c5.x = 1,
    // so the next relative read addresses 4 + 1 = 5. o1 is shared by two usages: mask 0x3 is the
    // texture coordinate in xy and mask 0x4 the fog in z. The first ret ends the main body, and
    // the label after it opens subroutine l2.
    return CCode(Vs(3, 0))
        .DefI(0, 3, 10, 2, 0)
        .Def(5, 1.0f, 0.5f, 0.25f, 0.0f)
        .Dcl(kPosition, 0, Dst(kV, 0))
        .Dcl(kPosition, 0, Dst(kOut, 0))
        .Dcl(kTexCoord, 0, Dst(kOut, 1, 0x3))
        .Dcl(kFog, 0, Dst(kOut, 1, 0x4))
        .I(kMov, {Dst(kR, 0), Src(kC, 5, "wwww")})
        .I(kLoop, {Src(kAL, 0), Src(kI, 0)})
        .I(kAdd, {Dst(kR, 0), Src(kR, 0), Src(kC, 0) | kRelative, Src(kAL, 0)})
        .I(kEndLoop, {})
        .I(kMova, {Dst(kA, 0, 0x1), Src(kC, 5, "x")})
        .I(kAdd, {Dst(kR, 1), Src(kR, 0), Src(kC, 4) | kRelative, Src(kA, 0, "x")})
        .I(kCall, {Src(kL, 2)})
        .I(kMov, {Dst(kOut, 0), Src(kV, 0)})
        .I(kMov, {Dst(kOut, 1), Src(kR, 1)})
        .I(kRet, {})
        .I(kLabel, {Src(kL, 2)})
        .I(kMul, {Dst(kR, 1), Src(kR, 1), Src(kC, 5)})
        .I(kRet, {})
        .End();
}

// ps_3_0: vPos, vFace, a predicate, a predicated write.
std::vector<std::uint8_t> SbPixel30() {
    return CCode(Ps(3, 0))
        .Def(0, 0.0f, 1.0f, 0.5f, 2.0f)
        .I(kDcl, {0x80000000u, Dst(kMisc, 0, 0x3)})
        .I(kDcl, {0x80000000u, Dst(kMisc, 1, 0x1)})
        .Dcl(kTexCoord, 0, Dst(kV, 0, 0x3))
        .I(kSetP, {Dst(kP, 0), Src(kMisc, 1, "x"), Src(kC, 0, "x")}, 1)
        .I(kMov, {Dst(kR, 0), Src(kC, 0, "y")})
        .I(kMov, {Dst(kR, 0, 0x3), Src(kP, 0, "x", 13), Src(kC, 0, "x")}, 0, true)
        .I(kMul, {Dst(kOC, 0), Src(kR, 0), Src(kMisc, 0, "xyxy")})
        .End();
}

TEST(ShaderBytecode, ValidStreamsOfEachModelReadAndTranslate) {
    // Each fragment pins one decision of the writer, not the whole text, so the body may be laid
    // out differently without breaking the test. For example, "vr_aL += 2" can only come from the
    // third component of i0, and the two assignments from vr_o[1] show a packed output being split
    // by its declared masks.
    const struct {
        const char* name;
        std::vector<std::uint8_t> code;
        bool vertex;
        std::vector<const char*> inBody;
    } cases[] = {
        {"vs_2_0",
         SbVertex20(),
         true,
         {"vr_inPosition", "vr_inColor0", "dot(vr_v[0], vr_c[3])", "clamp(vr_oD0"}},
        {"ps_2_0",
         SbPixel20(),
         false,
         {"texture(vr_s0, (vr_T0).xy)", "(2.0 * vr_Color0 - 1.0)", "return vr_oC0"}},
        {"vs_3_0",
         SbVertex30(),
         true,
         {"vr_cRel(0 + vr_aL)", "vr_aL += 2", "void vr_L2()", "out vec4 vr_x_FOG0", "vr_T0.xy = vr_o[1].xy",
          "vr_x_FOG0.z = vr_o[1].z", "return vr_o[0]"}},
        {"ps_3_0", SbPixel30(), false, {"vr_FragCoord()", "gl_FrontFacing", "greaterThan(", "if (!vr_p0.x)"}},
    };
    for (const auto& c : cases) {
        std::string body, error;
        // ASSERT ends the whole test at the first stream that fails, because the fragment search
        // below means nothing without a body.
        ASSERT_TRUE(sh::TranslateShader(c.code.data(), c.code.size(), c.vertex, body, error))
            << c.name << ": " << error;
        for (const char* text : c.inBody)
            EXPECT_NE(body.find(text), std::string::npos) << c.name << " lacks " << text << "\n" << body;
    }
}

// Streams from the test assembler (written apart from the reader, from the
// same format): what it makes of each model translates.
TEST(ShaderBytecode, AssembledShadersOfEachModelTranslate) {
    const auto& cases = SbAssembledCases();
    for (const auto& c : cases) {
        std::string error;
        // An empty result is how the assembler reports failure, so it is checked before the bytes
        // reach the translator; otherwise a mistake in the case text would look like a fault of
        // the reader.
        const auto code = testsupport::AssembleShaderBytes(c.text, &error);
        ASSERT_FALSE(code.empty()) << c.text << error;
        std::string body;
        // The first letter of the text, as in vs_ or ps_, decides the shader kind, so a case needs
        // no separate flag.
        const bool vertex = c.text[0] == 'v';
        ASSERT_TRUE(sh::TranslateShader(code.data(), code.size(), vertex, body, error)) << c.text << error;
        for (const char* text : c.inBody)
            EXPECT_NE(body.find(text), std::string::npos) << c.text << " lacks " << text << "\n" << body;
    }
    // Relative inputs and outputs of model 3.0, bounded.
    const struct {
        // Both loops run once with aL = 0, since i0 is 1, 0, 1, 0. The first reads v0 through a
        // helper function. The second writes o[0 + 1], the declared o1, and the generated code
        // tests the index against 0..11 before the write, so an index outside the 12 outputs
        // writes nothing.
        const char* text;
        const char* inBody;
    } relative[] = {
        {"ps_3_0\ndcl_texcoord0 v0\ndefi i0, 1, 0, 1, 0\nloop aL, i0\nmov r0, v[aL]\nendloop\nmov oC0, r0\n",
         "vr_vRel(0 + vr_aL)"},
        {"vs_3_0\ndcl_texcoord0 o1\ndefi i0, 1, 0, 1, 0\nloop aL, i0\nmov o[aL + 1], c0\nendloop\n",
         "if (vr_oi >= 0 && vr_oi < 12) vr_o[vr_oi].xyzw"},
    };
    for (const auto& c : relative) {
        std::string error, body;
        const auto code = testsupport::AssembleShaderBytes(c.text, &error);
        ASSERT_FALSE(code.empty()) << c.text << error;
        ASSERT_TRUE(sh::TranslateShader(code.data(), code.size(), c.text[0] == 'v', body, error)) << error;
        EXPECT_NE(body.find(c.inBody), std::string::npos) << body;
    }
}

TEST(ShaderBytecode, ParametersAreReadFieldByField) {
    // vs_2_x: (!p0.y) add_sat r3.xz, -c[a0.y + 7].wzyx, r1_abs
    const auto code = CCode(Vs(2, 1))
                          .I(kAdd,
                             {Dst(kR, 3, 0x5, 1), Src(kP, 0, "y", 13), Src(kC, 7, "wzyx", 1) | kRelative,
                              Src(kA, 0, "y"), Src(kR, 1, "xyzw", 11)},
                             0, true)
                          .End();
    // The stream holds one add with five parameter tokens: destination, predicate, c7, the address
    // register belonging to c7, and r1. The address token directly follows the source it belongs
    // to, so a reader that misses the relative flag would take a0 for the second operand.
    sh::Program program;
    std::string error;
    ASSERT_TRUE(sh::ReadShader(code.data(), code.size(), true, program, error)) << error;
    ASSERT_EQ(program.instructions.size(), 1u);
    const sh::Instruction& in = program.instructions[0];
    EXPECT_EQ(in.op, sh::Op::kAdd);
    // The 2_x profile is version 2 with minor number 1, hence 2 * 10 + 1 = 21.
    EXPECT_EQ(program.major * 10 + program.minor, 21);
    EXPECT_TRUE(in.predicated);
    EXPECT_EQ(in.predicate.type, sh::RegType::kPredicate);
    EXPECT_EQ(in.predicate.modifier, sh::SrcMod::kNot);
    EXPECT_EQ(in.predicate.swizzle[0], 1);
    // Mask bits run from x upwards: x is 1 and z is 4, which makes 5 for xz.
    EXPECT_EQ(in.destination.mask, 0x5);
    EXPECT_TRUE(in.destination.saturate);
    // The predicate and the address register are stored in their own fields and must not be
    // counted, so five tokens leave two sources. This is an ASSERT because the checks below index
    // into the sources.
    ASSERT_EQ(in.sourceCount, 2);
    const sh::Source& c = in.sources[0];
    EXPECT_EQ(c.type, sh::RegType::kConst);
    EXPECT_EQ(c.index, 7);
    EXPECT_EQ(c.modifier, sh::SrcMod::kNeg);
    // Swizzle entries are component numbers with x as 0, so wzyx reads as 3, 2, 1, 0.
    EXPECT_EQ(c.swizzle, (std::array<std::uint8_t, 4>{3, 2, 1, 0}));
    EXPECT_TRUE(c.relative);
    EXPECT_EQ(c.address.type, sh::RegType::kAddr);
    EXPECT_EQ(c.address.component, 1);
    EXPECT_EQ(in.sources[1].modifier, sh::SrcMod::kAbs);
}

TEST(ShaderBytecode, MalformedStreamsFailWithTheirReason) {
    // A fresh stream for each case, so that the tokens of one case cannot end up in another.
    const auto vsHead = [] { return CCode(Vs(2, 0)); };
    std::vector<std::uint8_t> truncated = CCode(Vs(2, 0)).I(kAdd, {Dst(kR, 0), Src(kR, 1), Src(kR, 2)}).End();
    // Tokens are four bytes long, so dropping six removes the end token and half of the r2 token.
    // The size is then no multiple of four, and the reader has to notice this without reading the
    // missing half.
    truncated.resize(truncated.size() - 6);  // into the last source token
    // Most cases break one rule in an otherwise sound stream, so the reason can be told apart.
    // Register cases use the first index past the file: r12 where r0 to r11 exist, c32 where c0 to
    // c31 do. Raw writes tokens the other helpers would not form: 0x0010FFFE announces a comment
    // of 16 tokens with none following, 0x42000001 is a mov with the co-issue bit set, and
    // 0x00E40001 is r1 with its top bit clear.
    const struct {
        const char* name;
        std::vector<std::uint8_t> code;
        bool vertex;
        const char* reason;
    } cases[] = {
        {"empty", {}, true, "no version token"},
        {"text", {'v', 'e', 'c', '4'}, true, "no version token"},
        {"model 1.1", CCode(Vs(1, 1)).End(), true, "shader model 1.1 is not supported"},
        {"model 4.0", CCode(Ps(4, 0)).End(), false, "unknown shader model 4.0"},
        {"vertex code for a pixel shader", CCode(Vs(2, 0)).End(), false,
         "a vertex shader given to create a pixel"},
        {"pixel code for a vertex shader", CCode(Ps(3, 0)).End(), true,
         "a pixel shader given to create a vertex"},
        {"no end token", vsHead().I(kMov, {Dst(kR, 0), Src(kR, 1)}).Unended(), true, "no end token"},
        {"truncated", truncated, true, "cut short by the end of the buffer"},
        {"comment past the end", vsHead().Raw(0x0010FFFEu).Unended(), true, "comment runs past the end"},
        {"unknown opcode", vsHead().I(63, {}).End(), true, "unknown opcode 63"},
        {"shader model 1 opcode",
         CCode(Ps(2, 0)).I(80, {Dst(kR, 0), Src(kR, 0), Src(kR, 0), Src(kR, 0)}).End(), false,
         "unknown opcode 80"},
        {"too few sources", vsHead().I(kAdd, {Dst(kR, 0), Src(kR, 1)}).End(), true,
         "add takes 2 source parameters, not 1"},
        {"too many sources", vsHead().I(kMov, {Dst(kR, 0), Src(kR, 1), Src(kR, 2)}).End(), true,
         "mov takes 1 source parameters, not 2"},
        {"sincos 3.0 with 2.0 operands",
         CCode(Vs(3, 0)).I(kSinCos, {Dst(kR, 0, 3), Src(kR, 1, "x"), Src(kC, 0), Src(kC, 1)}).End(), true,
         "sincos takes 1 source parameters, not 3"},
        {"temporary past the file", vsHead().I(kMov, {Dst(kR, 12), Src(kR, 1)}).End(), true,
         "register r12 is outside the model's 12 registers"},
        {"pixel constant past the file", CCode(Ps(2, 0)).I(kMov, {Dst(kOC, 0), Src(kC, 32)}).End(), false,
         "register c32 is outside the model's 32 registers"},
        {"predicate in 2.0", vsHead().I(kSetP, {Dst(kP, 0), Src(kR, 0), Src(kR, 1)}, 1).End(), true,
         "register file p does not exist in this model"},
        {"pixel instruction in a vertex shader", vsHead().I(kTexKill, {Dst(kR, 0)}).End(), true,
         "texkill is not a vertex shader instruction"},
        {"co-issue", vsHead().Raw(0x42000001u).Raw(Dst(kR, 0)).Raw(Src(kR, 1)).End(), true, "co-issue"},
        {"unknown source modifier", vsHead().I(kMov, {Dst(kR, 0), Src(kR, 1, "xyzw", 14)}).End(), true,
         "unknown source modifier 14"},
        {"relative address from a temporary",
         vsHead().I(kMov, {Dst(kR, 0), Src(kC, 0) | kRelative, Src(kR, 0)}).End(), true,
         "a relative address must be read from a0 or aL"},
        {"relative temporary", vsHead().I(kMov, {Dst(kR, 0), Src(kR, 0) | kRelative, Src(kA, 0)}).End(), true,
         "cannot be addressed relatively"},
        {"parameter token without its top bit", vsHead().I(kMov, {Dst(kR, 0), 0x00E40001u}).End(), true,
         "malformed parameter token"},
        {"def of a temporary", vsHead().I(kDef, {Dst(kR, 0), 0, 0, 0, 0}).End(), true,
         "def defines a register of the wrong kind"},
    };
    for (const auto& c : cases) {
        sh::Program program;
        std::string error, body;
        EXPECT_FALSE(sh::ReadShader(c.code.data(), c.code.size(), c.vertex, program, error)) << c.name;
        // The reason is matched as a part of the message, which leaves the reader free to add
        // details such as a position around it.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        std::string translated;
        EXPECT_FALSE(sh::TranslateShader(c.code.data(), c.code.size(), c.vertex, body, translated));
        // Translation must hand on the reader's message unchanged, since callers see only that
        // one.
        EXPECT_EQ(translated, error) << c.name;
    }
}

// Streams the reader takes but the device cannot run, or whose structure
// does not hold together.
TEST(ShaderBytecode, StreamsTheDeviceCannotRunFailInTheWriter) {
    const auto ps = [] { return CCode(Ps(3, 0)); };
    const auto vs = [] { return CCode(Vs(3, 0)); };
    // Each stream is well formed token by token, so its fault shows only when declarations,
    // blocks, labels or the device's limits are considered together. In the case nested through a
    // call, the main body opens two loops and the subroutine three. Neither passes 4 alone, but 2
    // + 3 = 5 does, so depth has to be added up along the calls.
    const struct {
        const char* name;
        std::vector<std::uint8_t> code;
        bool vertex;
        const char* reason;
    } cases[] = {
        {"cube sampler", ps().DclSampler(3, 0).End(), false, "cube sampler; the device has 2D textures only"},
        {"volume sampler", ps().DclSampler(4, 1).End(), false, "volume sampler"},
        {"ninth stage", ps().DclSampler(2, 8).End(), false, "s8 is beyond the device's 8 texture stages"},
        {"vertex texture", vs().DclSampler(2, 0).End(), true, "vertex shaders cannot sample textures"},
        {"undeclared sampler", ps().I(kTex, {Dst(kR, 0), Src(kR, 0), Src(kS, 1)}).End(), false,
         "s1 is sampled but not declared"},
        {"undeclared vertex input", vs().I(kMov, {Dst(kOut, 0), Src(kV, 3)}).End(), true,
         "v3 is read but not declared"},
        {"input without an attribute", vs().Dcl(kPSize, 0, Dst(kV, 1)).End(), true,
         "no vertex attribute for PSIZE0"},
        {"endif without if", ps().I(kEndIf, {}).End(), false, "endif without its opening instruction"},
        {"else twice", ps().I(kIf, {Src(kB, 0)}).I(kElse, {}).I(kElse, {}).I(kEndIf, {}).End(), false,
         "else without its if"},
        {"unclosed rep", ps().DefI(0, 2, 0, 0, 0).I(kRep, {Src(kI, 0)}).End(), false, "not closed"},
        {"break outside a loop", ps().I(kBreak, {}).End(), false, "break outside a loop"},
        {"recursion",
         ps().I(kCall, {Src(kL, 1)})
             .I(kRet, {})
             .I(kLabel, {Src(kL, 1)})
             .I(kCall, {Src(kL, 1)})
             .I(kRet, {})
             .End(),
         false, "l1 is called recursively"},
        {"undefined label", ps().I(kCall, {Src(kL, 4)}).End(), false, "l4 is called but never defined"},
        {"label defined twice",
         ps().I(kLabel, {Src(kL, 0)}).I(kRet, {}).I(kLabel, {Src(kL, 0)}).I(kRet, {}).End(), false,
         "l0 is defined twice"},
        {"code after ret", ps().I(kRet, {}).I(kMov, {Dst(kOC, 0), Src(kR, 0)}).End(), false,
         "an instruction after ret"},
        {"write to an input", ps().I(kMov, {Dst(kV, 0), Src(kR, 0)}).End(), false, "cannot be written"},
        {"five nested loops",
         [] {
             // The loops sit in subroutine l0, which the main body calls outside any loop, so here
             // the depth of 5 comes from the subroutine alone.
             CCode code(Ps(3, 0));
             code.DefI(0, 2, 0, 0, 0).I(kCall, {Src(kL, 0)}).I(kRet, {}).I(kLabel, {Src(kL, 0)});
             for (int i = 0; i < 5; ++i)
                 code.I(kRep, {Src(kI, 0)});
             // Every rep is closed again, so that the depth is the only thing to complain about
             // and not an unclosed loop.
             for (int i = 0; i < 5; ++i)
                 code.I(kEndRep, {});
             return code.I(kRet, {}).End();
         }(),
         false, "loops nested more than 4 deep"},
        {"loops nested through a call",
         ps().DefI(0, 2, 0, 0, 0)
             .I(kRep, {Src(kI, 0)})
             .I(kRep, {Src(kI, 0)})
             .I(kCall, {Src(kL, 0)})
             .I(kEndRep, {})
             .I(kEndRep, {})
             .I(kRet, {})
             .I(kLabel, {Src(kL, 0)})
             .I(kRep, {Src(kI, 0)})
             .I(kRep, {Src(kI, 0)})
             .I(kRep, {Src(kI, 0)})
             .I(kEndRep, {})
             .I(kEndRep, {})
             .I(kEndRep, {})
             .I(kRet, {})
             .End(),
         false, "loops nested more than 4 deep"},
        {"mov to a0", CCode(Vs(2, 0)).I(kMov, {Dst(kA, 0, 1), Src(kR, 0)}).End(), true,
         "a0 is written by mova only"},
    };
    for (const auto& c : cases) {
        sh::Program program;
        std::string error, body;
        // The reader has to accept the stream first. Without this check a refusal by the reader
        // could pass for one by the writer.
        ASSERT_TRUE(sh::ReadShader(c.code.data(), c.code.size(), c.vertex, program, error))
            << c.name << ": " << error;
        EXPECT_FALSE(sh::WriteGlsl(program, body, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(ShaderBytecode, LoopsAreBoundedAndUndefinedIntegerConstantsRunNoIteration) {
    // i1 is defined with a count of 1000, above the limit of 255 for a loop, and the second rep
    // uses i2, which the stream never defines.
    const auto code = CCode(Ps(3, 0))
                          .DefI(1, 1000, 0, 1, 0)
                          .I(kRep, {Src(kI, 1)})
                          .I(kAdd, {Dst(kR, 0), Src(kR, 0), Src(kC, 0)})
                          .I(kEndRep, {})
                          .I(kRep, {Src(kI, 2)})
                          .I(kAdd, {Dst(kR, 0), Src(kR, 0), Src(kC, 1)})
                          .I(kEndRep, {})
                          .End();
    std::string body, error;
    ASSERT_TRUE(sh::TranslateShader(code.data(), code.size(), false, body, error)) << error;
    // Counters are numbered by loop, so vr_n0 belongs to the rep over i1, whose 1000 is cut to
    // 255.
    EXPECT_NE(body.find("vr_n0 < 255;"), std::string::npos) << body;
    // The rep over i2 still translates, but with a count of 0, so its body is never entered.
    EXPECT_NE(body.find("vr_n1 < 0;"), std::string::npos) << body;
}

TEST(ShaderBytecode, RecordingDeviceAcceptsAndRefusesAsTheReaderDoes) {
    auto state = std::make_shared<platform::gpu::CRecordingState>();
    auto gpu = platform::gpu::CreateRecordingGpu(state);
    auto device = gpu->CreateDevice(platform::gpu::VertexProcessing::kHardware, {});
    ASSERT_NE(device, nullptr);
    const auto good = SbPixel20();
    EXPECT_NE(device->CreatePixelShader(good.data(), good.size()), nullptr);
    // An accepted shader must leave the log empty, which lets a caller tell success from refusal
    // by the log as well.
    EXPECT_EQ(device->GetShaderLog(), "");

    const auto cube = CCode(Ps(2, 0)).DclSampler(3, 0).End();
    // This stream is valid in itself and is refused only because it is passed as a pixel shader.
    const auto vertexForPixel = SbVertex20();
    for (const auto* code : {&cube, &vertexForPixel}) {
        std::string body, reason;
        // The translator is asked first, and its reason is the yardstick for the device. The log
        // is then compared in full, not searched, so the device may neither reword the reason nor
        // keep the one from the previous refusal.
        ASSERT_FALSE(sh::TranslateShader(code->data(), code->size(), false, body, reason));
        EXPECT_EQ(device->CreatePixelShader(code->data(), code->size()), nullptr);
        EXPECT_EQ(device->GetShaderLog(), reason);
    }
    // Accepting a vertex shader on the same device also shows that the two refusals before it do
    // not block later creation.
    const auto vertex = SbVertex30();
    EXPECT_NE(device->CreateVertexShader(vertex.data(), vertex.size()), nullptr);
}

}  // namespace
