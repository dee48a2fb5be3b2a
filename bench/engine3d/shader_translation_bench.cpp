// What a game's shader byte code costs at start-up on the OpenGL device
// (headless EGL): shader_translation_200 reads and translates 200 shaders
// (100 vertex and pixel pairs, cycling through the hand-written material and
// effect shaders of the tests) into GLSL, against the driver compiling and
// linking the same 100 programs from that GLSL. CPU ms for all 200; the
// translation is done once a shader, so compare.sh's ratio (translation over
// the driver's work) tells how much the byte code adds to the driver's own
// start-up cost.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/gpu/gl_programs.h"
#include "platform/gpu/shader_glsl.h"
#include "testing/effect_shader_asm.h"
#include "testing/egl_test_context.h"
#include "testing/material_shader_asm.h"
#include "testing/shader_assembler.h"

namespace {

constexpr int kPrograms = 100;

struct Pair {
    std::vector<std::uint8_t> vertex, pixel;
};

// A vertex key's shader and the pixel key of the same draw (bit 2 set).
std::vector<Pair> Pairs() {
    std::vector<std::pair<std::string, std::string>> texts;
    for (std::uint32_t key : testsupport::MaterialShaderAssemblyKeys())
        if ((key & 4) == 0)
            texts.emplace_back(testsupport::MaterialShaderAssembly(key), testsupport::MaterialShaderAssembly(key | 4));
    for (std::uint32_t key : testsupport::EffectShaderKeys()) {
        const char* pixel = testsupport::EffectShaderAssembly(key | 4);
        if ((key & 4) == 0 && pixel != nullptr)
            texts.emplace_back(testsupport::EffectShaderAssembly(key), pixel);
    }
    std::vector<Pair> pairs;
    for (const auto& [vertex, pixel] : texts)
        pairs.push_back({testsupport::AssembleShaderBytes(vertex), testsupport::AssembleShaderBytes(pixel)});
    return pairs;
}

bool Translate(const Pair& pair, std::string& vertex, std::string& pixel) {
    std::string error;
    return platform::gpu::shader::TranslateShader(pair.vertex.data(), pair.vertex.size(), true, vertex, error) &&
           platform::gpu::shader::TranslateShader(pair.pixel.data(), pair.pixel.size(), false, pixel, error);
}

struct Context {
    testsupport::CEglTestContext context{16, 16};
    std::vector<Pair> pairs = Pairs();
};

Context& Shared() {
    static Context shared;
    return shared;
}

void TranslationOurs(benchmark::State& state) {
    Context& c = Shared();
    std::string vertex, pixel;
    for (const Pair& pair : c.pairs)
        if (pair.vertex.empty() || pair.pixel.empty() || !Translate(pair, vertex, pixel))
            return state.SkipWithError("a shader of the set does not assemble or translate");
    for (auto _ : state) {
        for (int i = 0; i < kPrograms; ++i) {
            Translate(c.pairs[static_cast<std::size_t>(i) % c.pairs.size()], vertex, pixel);
            benchmark::DoNotOptimize(vertex.data());
            benchmark::DoNotOptimize(pixel.data());
        }
    }
}

GLuint CompileStage(GLenum kind, const std::string& text) {
    const GLuint shader = glCreateShader(kind);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

void TranslationBaseline(benchmark::State& state) {
    Context& c = Shared();
    if (!c.context.IsValid())
        return state.SkipWithError("no OpenGL context");
    // The stage texts the device compiles for each translated pair.
    std::vector<std::pair<std::string, std::string>> stages;
    for (const Pair& pair : c.pairs) {
        std::string vertex, pixel;
        if (pair.vertex.empty() || pair.pixel.empty() || !Translate(pair, vertex, pixel))
            return state.SkipWithError("a shader of the set does not assemble or translate");
        stages.emplace_back(platform::gpu::glsl::VertexStage(vertex), platform::gpu::glsl::PixelStage(pixel));
    }
    bool linked = true;
    for (auto _ : state) {
        for (int i = 0; i < kPrograms; ++i) {
            const auto& [vertex, pixel] = stages[static_cast<std::size_t>(i) % stages.size()];
            const GLuint program = glCreateProgram();
            const GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex), fs = CompileStage(GL_FRAGMENT_SHADER, pixel);
            glAttachShader(program, vs);
            glAttachShader(program, fs);
            glLinkProgram(program);
            GLint ok = 0;
            glGetProgramiv(program, GL_LINK_STATUS, &ok);
            linked = linked && ok != 0;
            glDeleteShader(vs);
            glDeleteShader(fs);
            glDeleteProgram(program);
        }
    }
    if (!linked)
        state.SkipWithError("a translated program did not link");
}

BENCHMARK(TranslationOurs)->Name("shader_translation_200/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(TranslationBaseline)->Name("shader_translation_200/baseline")->Unit(benchmark::kMillisecond);

}  // namespace
