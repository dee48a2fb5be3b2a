#pragma once

#include <cstdint>

namespace sealengine {

// One of our GLSL programs: its file name under engine3d/drawing/shaders/ and its
// text, built into the program.
struct ShaderSource {
    const char* fileName;
    const char* text;
};

// The program that serves a key: the material vertex and pixel programs for
// kind 3 keys; the blur family, depth of field and ambient occlusion for
// filter keys; the shadow casters' programs for 0x2 (static), 0x4002
// (skinned) and 0x6 (pixel). Null for every other key.
const ShaderSource* FindShaderSource(std::uint32_t key);

}  // namespace sealengine
