#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A CPU reference for Direct3D 9 shader byte code (vs_2_0, vs_2_x, vs_3_0,
// ps_2_0, ps_2_x, ps_3_0): runs a vertex shader on one vertex, or a pixel
// shader on a 2x2 quad of pixels, with Direct3D 9's semantics, so that tests
// can compare what the GPU device draws with a shader against what the
// shader computes. Written from the byte-code format and the instruction
// set's documentation, independently of the device's translation.
//
// Semantics kept (the points where hardware conventions differ):
//   rcp and rsq of 0 give +inf; rsq, log and logp take |x|; pow takes |base|;
//   exp/expp give 2^x and log/logp log2 in every component; a scalar source
//   is the first component after its swizzle.
//   slt/sge give 1 or 0; cmp picks src1 where src0 >= 0; sgn gives -1, 0, 1;
//   min/max are (a < b ? a : b) and (a >= b ? a : b).
//   lit clamps the power to +-127.9961; dst is (1, a.y*b.y, a.z, b.w);
//   sincos writes cos to .x and sin to .y; nrm divides all four components by
//   the length of .xyz; crs writes .xyz; lrp is s0*(s1-s2)+s2; the matrix
//   macros take consecutive registers from the second source on.
//   mova rounds to nearest (x + 0.5 rounded down).
//   A relative read outside the float constant file (256 registers in vertex
//   shaders, 32 in ps_2_x, 224 in ps_3_0) or outside the input file reads 0;
//   a relative write outside the outputs is dropped. def/defi/defb override
//   the constants the test gives. rep and loop run at most 255 times.
//   texkill kills a pixel when any of the x, y, z it names is below 0; a killed
//   pixel still runs to the end, so that its neighbours' derivatives hold.
//   _sat clamps to [0, 1]; the result shifts of older models are applied;
//   _pp and _centroid change nothing here.
//   dsx/dsy are right minus left within a row and lower minus upper within a
//   column of the quad.
// A stream it does not understand (wrong version, unknown opcode, lengths
// that do not add up, a register outside its file, a register component
// declared twice, unmatched blocks, too many instructions executed) gives an
// error, never a crash.
namespace testsupport {

using ShaderFloat4 = std::array<float, 4>;

// Declaration usages, as a dcl names them and a vertex declaration binds them.
enum class ShaderUsage : std::uint8_t {
    Position = 0, BlendWeight, BlendIndices, Normal, PSize, TexCoord, Tangent, Binormal,
    TessFactor, PositionT, Color, Fog, Depth, Sample,
};

// The constants the application sets; a def in the shader overrides them.
struct ShaderConstants {
    std::vector<ShaderFloat4> floats;                    // c0, c1, ...; the rest read 0
    std::array<std::array<std::int32_t, 4>, 16> ints{};  // i0..i15
    std::array<bool, 16> bools{};                        // b0..b15
};

// The inputs of one vertex or one pixel. An input register is looked up by
// register first (the whole float4), then by the usages and indices of its
// dcls; a usage given no value reads (0, 0, 0, 1), what a vertex element
// fills missing components with, and so does a register with no dcl.
// Components keep their place: a dcl takes the components under its write
// mask from the same components of its usage's value. 3.0 may declare one
// register for several usages with disjoint masks, so with
//   dcl_texcoord0 v0.xy
//   dcl_texcoord1 v0.zw
// v0 is (texcoord0.x, texcoord0.y, texcoord1.z, texcoord1.w): a vertex
// shader's o# components under a mask reach the pixel shader's v#
// components under the same mask by usage, and a packed vertex output (see
// ShaderOutputRegister) is given back here as it came. Components of a
// declared register that no dcl names read 0.
// In ps_2_0/ps_2_x, v# is usage Color # and t# usage TexCoord #, so the same
// inputs serve a 2.0 and a 3.0 pixel shader.
struct ShaderInputs {
    std::map<std::pair<ShaderUsage, int>, ShaderFloat4> byUsage;
    std::map<int, ShaderFloat4> byRegister;  // v#
    std::map<int, ShaderFloat4> texcoords;   // t# of ps_2_0/ps_2_x
    ShaderFloat4 position{};                 // vPos, as the test gives it
    float face = 1.0f;                       // vFace: above 0 front-facing, below 0 back-facing

    ShaderInputs& Set(ShaderUsage usage, int index, const ShaderFloat4& value) {
        byUsage[{usage, index}] = value;
        return *this;
    }
};

enum class ShaderTextureLookup {
    Plain,      // texld: coordinate as read
    Projected,  // texldp: the point is coordinate.xyz / coordinate.w (the callback divides)
    Bias,       // texldb: coordinate.w is the level-of-detail bias
    Lod,        // texldl: coordinate.w is the level of detail
    Gradients,  // texldd: ddx and ddy are the gradients the shader gave
};

enum class ShaderTextureType { Unknown, Texture2D, Cube, Volume };

struct ShaderTextureRequest {
    int stage = 0;  // the sampler register s#
    ShaderTextureType type = ShaderTextureType::Unknown;  // from the sampler's dcl
    ShaderTextureLookup lookup = ShaderTextureLookup::Plain;
    ShaderFloat4 coordinate{};  // the source after its swizzle and modifier
    // Gradients: the shader's; Plain, Projected and Bias in a pixel shader:
    // the coordinate's differences across the quad (as dsx/dsy); else 0.
    ShaderFloat4 ddx{};
    ShaderFloat4 ddy{};
    int pixel = 0;  // the pixel of the quad (0 in a vertex shader)
};

// Returns the texel value; the sampler's swizzle is applied after it.
using ShaderTextureSampler = std::function<ShaderFloat4(const ShaderTextureRequest&)>;

// One output of a vertex shader: a register, or in 3.0 one dcl of a register.
// A 3.0 register declared for several usages with disjoint masks gives one
// output per dcl, each holding the register's components under its mask in
// their places and 0 in the others: after
//   dcl_texcoord0 o2.xy
//   dcl_texcoord1 o2.zw
//   mov o2, c0
// texcoord0 is (c0.x, c0.y, 0, 0) and texcoord1 (0, 0, c0.z, c0.w), both
// named "o2" (see ShaderInputs for the pixel side).
struct ShaderOutputRegister {
    std::string name;  // "oPos", "oD1", "oT3", "oFog", "oPts", "o5"
    // oPos: Position 0, oD#: Color #, oT#: TexCoord #, oFog: Fog 0,
    // oPts: PSize 0; o# (3.0): its dcl.
    ShaderUsage usage = ShaderUsage::Position;
    int usageIndex = 0;
    ShaderFloat4 value{};       // components not written are 0; oFog and oPts in .x
    std::uint8_t written = 0;   // bit n: component n was written (in 3.0, under the dcl's mask)
};

struct VertexShaderResult {
    bool ok = false;
    std::string error;
    // Every register written (and every dcl of an o# in 3.0, in the order of
    // the dcls of each register), in register order.
    std::vector<ShaderOutputRegister> outputs;

    const ShaderOutputRegister* Find(ShaderUsage usage, int usageIndex = 0) const;
    // The first output of that register: of a packed 3.0 register, its
    // first dcl's.
    const ShaderOutputRegister* Find(std::string_view name) const;
};

struct PixelShaderResult {
    std::array<ShaderFloat4, 4> colors{};  // oC0..oC3
    std::uint8_t colorsWritten = 0;        // bit n: oC#n was written
    float depth = 0.0f;                    // oDepth
    bool depthWritten = false;
    bool killed = false;
};

struct PixelQuadResult {
    bool ok = false;
    std::string error;
    std::array<PixelShaderResult, 4> pixels;  // upper left, upper right, lower left, lower right
};

// Runs a vertex shader (the tokens from the version token on) on one vertex.
VertexShaderResult RunVertexShader(std::span<const std::uint32_t> tokens, const ShaderInputs& inputs,
                                   const ShaderConstants& constants, const ShaderTextureSampler& sampler = {});

// Runs a pixel shader on a 2x2 quad: upper left, upper right, lower left,
// lower right.
PixelQuadResult RunPixelShader(std::span<const std::uint32_t> tokens, const std::array<ShaderInputs, 4>& quad,
                               const ShaderConstants& constants, const ShaderTextureSampler& sampler = {});

}  // namespace testsupport
