#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Material shaders written by hand in Direct3D 9 shader assembly, as a game's
// "Data\Shader.slk" holds them compiled: each computes what our own material
// program (engine3d/drawing/shaders/material_*.glsl) computes for its key's options,
// from the same constant registers and sampler stages. Tests assemble them
// (testing/shader_assembler.h) and pack them into an archive
// (testing/slk_writer.h) to draw a scene through the byte-code path.
//
// Keys covered, all shader model 2.0:
//   0x93 / 0x97      lit and textured
//   0x2093 / 0x2097  lit and textured, with fog
//   0x4093 / 0x4097  lit and textured, skinned
namespace testsupport {

// The assembly text of a key; empty when the key has none.
std::string MaterialShaderAssembly(std::uint32_t key);

// Every key with a text, vertex and pixel keys, in ascending order.
std::vector<std::uint32_t> MaterialShaderAssemblyKeys();

}  // namespace testsupport
