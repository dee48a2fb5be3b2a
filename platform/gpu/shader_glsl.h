#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gpu/shader_bytecode.h"

// The GLSL writer: a program read from Direct3D 9 byte code becomes a body in
// the device's protocol (gl_programs.h: a vertex body defines
// `vec4 VertexMain()`, a pixel body `vec4 PixelMain()`), written once when the
// shader is created. README.md tells how registers, declarations and outputs
// map onto the device's attributes, varyings, register arrays and samplers.
namespace platform::gpu::shader {

// False with a one-line reason for a program the device cannot run (a cube or
// volume sampler, a stage past the eighth, unbalanced flow control, ...).
bool WriteGlsl(const Program& program, std::string& body, std::string& error);

// ReadShader, then WriteGlsl.
bool TranslateShader(const std::uint8_t* code, std::size_t length, bool vertex, std::string& body,
                     std::string& error);

}  // namespace platform::gpu::shader
