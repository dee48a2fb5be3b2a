#pragma once

#include <cstdint>
#include <vector>

// Shader-model-2.0 assembly, written by hand, of the shaders a few keys need
// for a shadowed scene and a blur post effect: the shadow casters (0x2,
// 0x4002, 0x6), the material keys of a lit draw with and without the shadow
// test (0x83/0x87, 0x100083/0x100087), and the blurs "ps_shadeoff5g.fx"
// (0xF5, the shadow map's) and "ps_shadeoff3w.fx" (0xB5). Each computes what
// our own GLSL (engine3d/drawing/shaders/) computes for that key, from the same
// registers and samplers. Tests assemble the text and pack it into a game's
// "Data\Shader.slk".
namespace testsupport {

// The assembly of a key, or null when the table has none.
const char* EffectShaderAssembly(std::uint32_t key);

// Every key of the table, in ascending order.
std::vector<std::uint32_t> EffectShaderKeys();

}  // namespace testsupport
