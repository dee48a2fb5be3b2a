// Direct3D 9 shader byte code (`platform::gpu::shader::ReadShader`) and its
// GLSL writer (`WriteGlsl`), for a vertex and for a pixel shader: no GL
// context, the body is only written. What reads must keep every register
// inside its model's file; what translates must be a body of the stage asked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/gpu/shader_bytecode.h"
#include "platform/gpu/shader_glsl.h"

namespace sh = platform::gpu::shader;

namespace {

void CheckSource(const sh::Program& program, const sh::Source& s) {
    if (s.index < 0 || s.index >= sh::RegisterCount(program, s.type))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const bool vertex : {true, false}) {
        sh::Program program;
        std::string error;
        if (!sh::ReadShader(data, size, vertex, program, error)) {
            if (error.empty())
                std::abort();
            continue;
        }
        if (program.vertex != vertex || program.instructions.size() > size / 4)
            std::abort();
        for (const sh::Instruction& in : program.instructions) {
            if (in.sourceCount < 0 || in.sourceCount > 4 || in.token >= size / 4)
                std::abort();
            for (int i = 0; i < in.sourceCount; ++i)
                CheckSource(program, in.sources[i]);
            if (in.predicated)
                CheckSource(program, in.predicate);
            if (in.hasDestination &&
                (in.destination.index < 0 ||
                 in.destination.index >= sh::RegisterCount(program, in.destination.type)))
                std::abort();
        }
        std::string body;
        if (sh::WriteGlsl(program, body, error)) {
            if (body.find(vertex ? "vec4 VertexMain()" : "vec4 PixelMain()") == std::string::npos)
                std::abort();
        } else if (error.empty()) {
            std::abort();
        }
    }
    return 0;
}
