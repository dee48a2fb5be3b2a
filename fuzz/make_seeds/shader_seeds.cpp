// Seeds of the shader byte-code harness: vertex and pixel shaders of models
// 2.0, 2.x and 3.0 written with the device tests' token builder.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/tests/shader_tokens.h"

namespace shaderseeds {

using Bytes = std::vector<std::uint8_t>;
using Write = std::function<void(const std::string&, const std::string&, const Bytes&)>;

// Builds five complete shaders token by token and hands each to the write callback as one seed.
// Together they cover vertex and pixel shaders, relative addressing, predication, loops,
// subroutine calls and branches. The builder calls run in token order, so declarations and
// constants come before the instructions that use them.
void MakeShaderSeeds(const Write& write) {
    using namespace shadertokens;
    // The matrix multiply reads four constants in a row, c0 to c3, so the relative read starts
    // just past them at c4. That read takes an extra source token for the address register, placed
    // right after the constant, and mova must load the register first. The last source picks y of
    // c10, which Def set to 0.5.
    write("shader_bytecode", "vs20.bin",
          CCode(Vs(2, 0))
              .Comment({0x42424242})
              .Dcl(kPosition, 0, Dst(kV, 0))
              .Dcl(kColor, 0, Dst(kV, 1))
              .Dcl(kTexCoord, 0, Dst(kV, 2))
              .Def(10, 1.0f, 0.5f, 0.0f, 2.0f)
              .I(kM4x4, {Dst(kRast, 0), Src(kV, 0), Src(kC, 0)})
              .I(kMova, {Dst(kA, 0, 1), Src(kV, 2, "x")})
              .I(kMad, {Dst(kR, 0), Src(kC, 4) | kRelative, Src(kA, 0, "x"), Src(kV, 1), Src(kC, 10, "y", 1)})
              .I(kMov, {Dst(kAttr, 0, 0xF, 1), Src(kR, 0)})
              .I(kMov, {Dst(kOut, 0, 3), Src(kV, 2)})
              .I(kMov, {Dst(kRast, 1, 1), Src(kR, 0, "w")})
              .End());
    // Inputs of a 2.0 pixel shader carry no usage, so their declarations are written raw with an
    // empty usage token instead of through Dcl. Register type kA, the address register in vertex
    // shaders, means texture coordinates here.
    write("shader_bytecode", "ps20.bin",
          CCode(Ps(2, 0))
              .Def(0, 0.5f, 0.25f, 1.0f, 0.0f)
              .I(kDcl, {0x80000000u, Dst(kA, 0, 3)})
              .I(kDcl, {0x80000000u, Dst(kV, 0)})
              .DclSampler(2, 0)
              .I(kTexKill, {Dst(kA, 0)})
              .I(kTex, {Dst(kR, 0), Src(kA, 0), Src(kS, 0)}, 1)
              .I(kCmp, {Dst(kR, 1), Src(kR, 0, "xyzw", 2), Src(kC, 0), Src(kV, 0, "xyzw", 4)})
              .I(kMul, {Dst(kOC, 0, 0xF, 1), Src(kR, 1), Src(kV, 0)})
              .End());
    // i0 starts with 4, so the rep block runs at most four times, and breakp can leave it sooner.
    // The predicated add carries its predicate register between the destination and the sources,
    // and the final true marks the instruction as predicated.
    write("shader_bytecode", "vs2x.bin",
          CCode(Vs(2, 1))
              .DefI(0, 4, 0, 1, 0)
              .Dcl(kPosition, 0, Dst(kV, 0))
              .I(kSetP, {Dst(kP, 0), Src(kV, 0), Src(kC, 0)}, 3)
              .I(kRep, {Src(kI, 0)})
              .I(kAdd, {Dst(kR, 0), Src(kP, 0, "y"), Src(kR, 0), Src(kC, 1)}, 0, true)
              .I(kBreakP, {Src(kP, 0, "x", 13)})
              .I(kEndRep, {})
              .I(kMov, {Dst(kRast, 0), Src(kR, 0)})
              .End());
    // i0 holds count 3, start 10 and step 2, so aL takes 10, 12 and 14 and the add reads c10, c12
    // and c14. The first ret ends the main program; the label after it opens the subroutine that
    // callnz enters when b1 is set. Output o1 is shared: texture coordinates in xy, fog in z.
    write("shader_bytecode", "vs30.bin",
          CCode(Vs(3, 0))
              .DefI(0, 3, 10, 2, 0)
              .Dcl(kPosition, 0, Dst(kV, 0))
              .Dcl(kPosition, 0, Dst(kOut, 0))
              .Dcl(kTexCoord, 0, Dst(kOut, 1, 3))
              .Dcl(kFog, 0, Dst(kOut, 1, 4))
              .I(kLoop, {Src(kAL, 0), Src(kI, 0)})
              .I(kAdd, {Dst(kR, 0), Src(kR, 0), Src(kC, 0) | kRelative, Src(kAL, 0)})
              .I(kEndLoop, {})
              .I(kCallNz, {Src(kL, 2), Src(kB, 1)})
              .I(kMov, {Dst(kOut, 0), Src(kV, 0)})
              .I(kSinCos, {Dst(kOut, 1, 3), Src(kR, 0, "x")})
              .I(kRet, {})
              .I(kLabel, {Src(kL, 2)})
              .I(kNrm, {Dst(kR, 0), Src(kR, 0)})
              .I(kRet, {})
              .End());
    // The two kMisc registers are the pixel position and the face sign, declared raw because they
    // have no usage. The branch compares the face sign with c0.x, which is 0, and both sides write
    // r0. Depth comes from c0.z, 0.5.
    write("shader_bytecode", "ps30.bin",
          CCode(Ps(3, 0))
              .Def(0, 0.0f, 1.0f, 0.5f, 2.0f)
              .I(kDcl, {0x80000000u, Dst(kMisc, 0, 3)})
              .I(kDcl, {0x80000000u, Dst(kMisc, 1, 1)})
              .Dcl(kTexCoord, 0, Dst(kV, 0, 3))
              .Dcl(kColor, 0, Dst(kV, 1))
              .DclSampler(2, 1)
              .I(kIfC, {Src(kMisc, 1, "x"), Src(kC, 0, "x")}, 1)
              .I(kTexLdl, {Dst(kR, 0), Src(kV, 0), Src(kS, 1, "wzyx")})
              .I(kElse, {})
              .I(kDsy, {Dst(kR, 0), Src(kMisc, 0, "y")})
              .I(kEndIf, {})
              .I(kMov, {Dst(kODepth, 0, 1), Src(kC, 0, "z")})
              .I(kLog, {Dst(kR, 1, 1), Src(kR, 0, "x", 11)})
              .I(kMad, {Dst(kOC, 0), Src(kR, 0), Src(kV, 1), Src(kR, 1, "x")})
              .End());
}

}  // namespace shaderseeds
