// The main window's scaled Present on the OpenGL device (headless EGL
// pbuffer): a 1280 x 720 game frame presented into a 1920 x 1080 client,
// filter mode 0 (bilinear) and 1 (bicubic), each frame ending with glFinish,
// against a bare OpenGL textured quad doing the same stretch (one 1280 x 720
// texture, one program, one draw, swap, glFinish) in a context of its own:
// linear filtering for mode 0; for mode 1 the same 16-tap Catmull-Rom filter
// in a bare program (point-sampled taps, clamped to the picture). compare_present.sh (run by compare.sh)
// prints the lines.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "app/presentation_engine_adapter.h"
#include "foundation/contracts/graph_engine_interface.h"
#include "main_system/presentation/surface_updater.h"
#include "platform/gpu/gl_gpu.h"
#include "platform/system/heap_pages.h"
#include "testing/egl_test_context.h"

namespace {

// The program sets its heap up first thing (app/main.cpp), and so does this
// run: big pixel buffers then come from the heap's own pages, reused from one
// picture to the next, instead of maps of their own that fault in again (and
// are cleared by the kernel) each time. Both sides share it.
[[maybe_unused]] const bool kHeapPrepared = platform::system::PrepareHeapForLargeBlocks();

constexpr platform::WindowHandle kWindow = 0x5EE1;
constexpr int kGameWidth = 1280, kGameHeight = 720;
constexpr int kClientWidth = 1920, kClientHeight = 1080;

// The game's frame: a cleared screen, so that the presenter has a frame to stretch.
class CClearPlugin final : public IDXPlugin {
public:
    explicit CClearPlugin(IGraphEngine* engine) : m_engine(engine) {}
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    bool Build() override { return true; }
    bool Draw() override { return m_engine->ClearTarget(0xFF336699u); }
    void ReleaseResources() override {}
    bool NeedsDevice() override { return true; }

private:
    IGraphEngine* m_engine;
};

struct Fixture {
    testsupport::CEglTestContext context{kClientWidth, kClientHeight};
    testsupport::CEglTestContext bareContext{kClientWidth, kClientHeight};
    std::unique_ptr<kolm0::CSurfaceUpdater> updater;
    std::unique_ptr<CClearPlugin> plugin;
    IGraphEngine* engine = nullptr;
    GLuint program = 0, bicubicProgram = 0, vao = 0, texture = 0;

    Fixture() {
        if (!context.IsValid() || !bareContext.IsValid())
            return;
        context.MakeCurrent();
        platform::gpu::RegisterWindowContext(kWindow, &context);
        updater = std::make_unique<kolm0::CSurfaceUpdater>();
        updater->SetEngineMaker(app::CPresentationEngineAdapter::Maker());
        updater->SetWindow(kWindow, 0);
        updater->SetGameSize(kGameWidth, kGameHeight);
        updater->SetDisplaySize(kClientWidth, kClientHeight);
        kolm0::IPresentationEngine* presentation = updater->GetGraphEngine(0);
        engine = presentation ? presentation->GetEngine() : nullptr;
        if (engine == nullptr || !engine->CreateDevice() ||
            !engine->SetScreenSize(kClientWidth, kClientHeight)) {
            updater.reset();
            return;
        }
        plugin = std::make_unique<CClearPlugin>(engine);
        engine->AddPlugin(plugin.get());
        bareContext.MakeCurrent();
        MakeBaseline();
        context.MakeCurrent();
    }
    ~Fixture() {
        if (updater) {
            context.MakeCurrent();
            engine->RemovePlugin(plugin.get());
            updater.reset();
            platform::gpu::UnregisterWindowContext(kWindow);
        }
        if (program != 0) {
            bareContext.MakeCurrent();
            glDeleteProgram(program);
            glDeleteProgram(bicubicProgram);
            glDeleteVertexArrays(1, &vao);
            glDeleteTextures(1, &texture);
        }
    }
    bool Ready() const { return updater != nullptr && program != 0 && bicubicProgram != 0; }

    static GLuint Compile(GLenum kind, const char* source) {
        GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    }
    static GLuint Link(const char* vs, const char* fs) {
        GLuint linked = glCreateProgram();
        GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
        glAttachShader(linked, v);
        glAttachShader(linked, f);
        glLinkProgram(linked);
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = GL_FALSE;
        glGetProgramiv(linked, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            glDeleteProgram(linked);
            return 0;
        }
        return linked;
    }
    void MakeBaseline() {
        // A full-screen quad from the vertex id; the game picture is the texture.
        const char* vs =
            "#version 330 core\nout vec2 uv;\n"
            "void main() { vec2 p = vec2(gl_VertexID & 1, gl_VertexID >> 1); uv = vec2(p.x, 1.0 - p.y);\n"
            "  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0); }\n";
        const char* fs =
            "#version 330 core\nin vec2 uv; uniform sampler2D s; out vec4 c;\n"
            "void main() { c = texture(s, uv); }\n";
        // Catmull-Rom weights over the 4 x 4 texels around the sample point.
        const char* bicubic =
            "#version 330 core\nin vec2 uv; uniform sampler2D s; uniform vec2 size; out vec4 c;\n"
            "void main() {\n"
            "  vec2 position = uv * size - 0.5; vec2 base = floor(position); vec2 t = position - base;\n"
            "  vec2 centre = (base + 0.5) / size; vec2 last = (size - 1.0) / size;\n"
            "  vec2 w[4];\n"
            "  w[0] = t * (-0.5 + t * (1.0 - 0.5 * t)); w[1] = 1.0 + t * t * (-2.5 + 1.5 * t);\n"
            "  w[2] = t * (0.5 + t * (2.0 - 1.5 * t)); w[3] = t * t * (-0.5 + 0.5 * t);\n"
            "  vec4 sum = vec4(0.0);\n"
            "  for (int row = 0; row < 4; ++row)\n"
            "    for (int column = 0; column < 4; ++column) {\n"
            "      vec2 at = clamp(centre + vec2(column - 1, row - 1) / size, vec2(0.0), last);\n"
            "      sum += texture(s, at) * (w[column].x * w[row].y);\n"
            "    }\n"
            "  c = clamp(sum, 0.0, 1.0);\n"
            "}\n";
        program = Link(vs, fs);
        bicubicProgram = Link(vs, bicubic);
        glUseProgram(bicubicProgram);
        glUniform2f(glGetUniformLocation(bicubicProgram, "size"), kGameWidth, kGameHeight);
        glUseProgram(0);
        glGenVertexArrays(1, &vao);
        std::vector<std::uint32_t> texels(static_cast<std::size_t>(kGameWidth) * kGameHeight);
        for (std::size_t i = 0; i < texels.size(); ++i)
            texels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kGameWidth, kGameHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glViewport(0, 0, kClientWidth, kClientHeight);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void PresentOurs(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.Ready()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    f.context.MakeCurrent();
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (!f.updater->Present(0, mode)) {
            state.SkipWithError("Present failed");
            break;
        }
        glFinish();
    }
}

void PresentBaseline(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.Ready()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    f.bareContext.MakeCurrent();
    const bool bicubic = state.range(0) == 1;
    // The bicubic taps are point samples, as in our program.
    glBindTexture(GL_TEXTURE_2D, f.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, bicubic ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, bicubic ? GL_NEAREST : GL_LINEAR);
    const GLuint program = bicubic ? f.bicubicProgram : f.program;
    for (auto _ : state) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, f.texture);
        glBindVertexArray(f.vao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        f.bareContext.SwapBuffers();
        glFinish();
    }
    f.context.MakeCurrent();
}

BENCHMARK(PresentOurs)->Name("present_mode0/ours")->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PresentBaseline)
    ->Name("present_mode0/baseline")
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(PresentOurs)->Name("present_mode1/ours")->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PresentBaseline)
    ->Name("present_mode1/baseline")
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
