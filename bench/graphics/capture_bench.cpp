// "SystemService" capture (ops 19 and 20, divisor 2) of a 1920 x 1080
// screen of textured quads, headless on an EGL pbuffer: the library draws the
// view into a surface through the graphics engine, reduces it when asked and
// copies it into a script array. The baseline draws the same quads with bare
// OpenGL in a context of its own and reads the frame back with glReadPixels
// into a vector. compare_capture.sh (run by compare.sh) prints the lines.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/app.h"
#include "graphics/graph.h"
#include "graphics/graph_engine.h"
#include "graphics/surface_factory.h"
#include "graphics/tests/engine_test_support.h"
#include "platform/gpu/gl_gpu.h"
#include "platform/system/heap_pages.h"
#include "system_libraries/systemservice/app.h"
#include "testing/egl_test_context.h"
#include "testing/script_int_array.h"
#include "testing/test_main_system.h"
#include "testing/test_surface.h"

namespace {

// The program sets its heap up first thing (app/main.cpp), and so does this
// run: big pixel buffers then come from the heap's own pages, reused from one
// picture to the next, instead of maps of their own that fault in again (and
// are cleared by the kernel) each time. Both sides share it.
[[maybe_unused]] const bool kHeapPrepared = platform::system::PrepareHeapForLargeBlocks();

// The fixture registers its EGL context under this handle, gives the same handle to the engine and
// unregisters it at the end, so these uses must agree.
constexpr platform::WindowHandle kWindow = 0xCA97;
constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kQuad = 64;
// The row count rounds up because 1080 is not a multiple of 64: (1080 + 63) / 64 = 17 rows, the
// last hanging 8 pixels below the screen. The 1920 / 64 = 30 columns fit exactly, which makes 510
// quads.
constexpr int kColumns = kWidth / kQuad, kRows = (kHeight + kQuad - 1) / kQuad;

// Seven floats, 28 bytes, with no padding. The engine's buffer is filled with these bytes as they
// are, and the baseline's attributes read at offsets 0 and 12, so a change of the order or size
// here must be followed in both places.
struct Vertex {
    float x, y, z, u, v, w, unused;
};

// Two triangles a quad, in clip space with the half-pixel shift the engine's callers make.
std::vector<Vertex> QuadVertices() {
    std::vector<Vertex> vertices;
    // Pixel 0 maps to about -1.0005 and pixel 1920 to about 0.9995, half a pixel to the left. The
    // vertical formula below also turns the axis over, since clip space grows upwards.
    const auto cx = [](float px) { return (px - 0.5f) / kWidth * 2.0f - 1.0f; };
    const auto cy = [](float py) { return 1.0f - (py - 0.5f) / kHeight * 2.0f; };
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            // Neighbouring quads get their common edge from the same whole number, so the two
            // floats are identical and no gap can open between them.
            const float l = cx(static_cast<float>(column * kQuad)),
                        r = cx(static_cast<float>((column + 1) * kQuad));
            const float t = cy(static_cast<float>(row * kQuad)),
                        b = cy(static_cast<float>((row + 1) * kQuad));
            const Vertex lt{l, t, 0, 0, 0, 1, 0}, rt{r, t, 0, 1, 0, 1, 0}, lb{l, b, 0, 0, 1, 1, 0},
                rb{r, b, 0, 1, 1, 1, 0};
            // There is no index buffer, so each quad takes six vertices, two triangles both
            // clockwise on the screen. The draw calls rely on this: 510 quads are 1020 triangles
            // or 3060 vertices.
            for (const Vertex& v : {lt, rt, lb, rt, rb, lb})
                vertices.push_back(v);
        }
    return vertices;
}

// One opaque 64 x 64 picture for both sides: red grows with x and green with y, in steps of 4. The
// largest step is 63 * 4 = 252, so neither spills into the next channel; the last texel is
// 0xFFFCFC40.
std::vector<std::uint32_t> Texels() {
    std::vector<std::uint32_t> texels(kQuad * kQuad);
    for (int y = 0; y < kQuad; ++y)
        for (int x = 0; x < kQuad; ++x)
            texels[static_cast<std::size_t>(y * kQuad + x)] = 0xFF000000u |
                                                              static_cast<std::uint32_t>(x * 4) << 16 |
                                                              static_cast<std::uint32_t>(y * 4) << 8 | 0x40u;
    return texels;
}

// The game's frame: every quad, one draw.
class CQuadPlugin final : public IDXPlugin {
public:
    // The engine pointer is borrowed, with no reference added, so the plugin must be destroyed
    // before the engine.
    explicit CQuadPlugin(IGraphEngine* engine) : m_engine(engine) {}
    ~CQuadPlugin() override { ReleaseResources(); }
    // The counts are constant because the fixture's unique_ptr owns the plugin; a Release from
    // elsewhere never deletes it.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    // Returns at once while m_buffer is set. ReleaseResources clears it, so a Build after that
    // makes the texture and the buffer again.
    bool Build() override {
        if (m_buffer != nullptr)
            return true;
        auto* surface = new testsupport::CTestSurface(kQuad, kQuad, true, false);
        const std::vector<std::uint32_t> texels = Texels();
        surface->Fill([&](int x, int y) { return texels[static_cast<std::size_t>(y * kQuad + x)]; });
        m_texture = m_engine->CreateTexture();
        // The result is tested only further down, so that the surface's own reference is dropped
        // on failure too.
        const bool made = m_texture->CreateFromSurface(surface, false);
        surface->Release();
        const std::vector<Vertex> vertices = QuadVertices();
        const std::uint32_t kinds[] = {1, 6, 7};
        m_buffer = m_engine->CreateVertexBuffer();
        if (!made || !m_buffer->Create(static_cast<int>(vertices.size()), kinds, 3, false))
            return false;
        void* data = m_buffer->Lock();
        if (data == nullptr)
            return false;
        std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
        return m_buffer->Unlock();
    }
    // The steps are chained with &&: the first that fails ends the frame with false and the later
    // ones are not run.
    bool Draw() override {
        return m_texture->SetToStage(0) && m_engine->SetSamplerFilter(0, 0, false) &&
               m_engine->SetSpriteShader(false, 0, false, 0xFFFFFFFF, 0, false, 0, 0, 0, 0, 1, 1, kWidth,
                                         kHeight) &&
               m_buffer->SetStream() && m_buffer->DrawTriangleList(0, kColumns * kRows * 2);
    }
    void ReleaseResources() override {
        if (m_buffer)
            m_buffer->Release();
        if (m_texture)
            m_texture->Release();
        // Cleared so that a second call, such as the destructor's, releases nothing twice, and so
        // that Build knows it has to start again.
        m_buffer = nullptr;
        m_texture = nullptr;
    }
    bool NeedsDevice() override { return true; }

private:
    IGraphEngine* m_engine;
    ITexture* m_texture = nullptr;
    IVertexBuffer* m_buffer = nullptr;
};

// Hands the engine out with a reference added, as the program's main system does.
class CMainSystem : public testsupport::CTestMainSystem {
public:
    void* QueryInterface(const GUID& id) override {
        if (common::GUIDEquals(id, mainsystem::kIID_IGraphEngine)) {
            m_engine->AddRef();
            return m_engine;
        }
        return CTestMainSystem::QueryInterface(id);
    }
    // Borrowed from the fixture. It must be set before anyone asks for the graph engine, as
    // QueryInterface uses it without a test.
    IGraphEngine* m_engine = nullptr;
};

// Holds both sides of the comparison, each in its own context. The contexts are declared first and
// so destroyed last, after everything made in them. If either context is not valid the constructor
// stops early, and Ready then returns false.
struct Fixture {
    testsupport::CEglTestContext context{kWidth, kHeight};
    testsupport::CEglTestContext bareContext{kWidth, kHeight};
    graphtest::CTestDXOption option;
    graphtest::EnginePtr engine;
    std::unique_ptr<CQuadPlugin> plugin;
    CMainSystem system;
    GLuint program = 0, vao = 0, vbo = 0, texture = 0;
    std::vector<std::uint32_t> readBack;

    Fixture() {
        if (!context.IsValid() || !bareContext.IsValid())
            return;
        // OpenGL calls act on the current context, so this one has to be current before the engine
        // makes its device.
        context.MakeCurrent();
        platform::gpu::RegisterWindowContext(kWindow, &context);
        engine.reset(new graphengine::CGraphEngine(0, kWindow, &option, kWidth, kHeight));
        if (!engine->CreateDevice()) {
            // An empty engine is what Ready and the destructor look at: the benchmarks are skipped
            // and the components, not yet created, are not destroyed.
            engine.reset();
            return;
        }
        engine->ResetRenderStates();
        plugin = std::make_unique<CQuadPlugin>(engine.get());
        engine->AddPlugin(plugin.get());
        mainsystem::Create();
        mainsystem::Register(&system);
        system.m_engine = engine.get();
        system.m_volume = system.m_recorded.VolumeValancer();
        system.m_recorded.m_width = kWidth;
        system.m_recorded.m_height = kHeight;
        graph::Create();
        surfacefactory::Create();
        systemservice::Create();
        // The baseline's object names belong to this context, so it is switched in to make them.
        // One untimed draw warms the bare side as well, and then the engine's context is put back.
        bareContext.MakeCurrent();
        MakeBaseline();
        DrawBaseline();
        context.MakeCurrent();
        // The first frame compiles the shaders and makes the device objects: not timed.
        testsupport::CScriptIntArray pixels;
        // The cast to IVMArray* comes first so that the cell holds the address of the interface
        // part, which need not be that of the whole object.
        kolm3vm::HLLCell arguments[2] = {reinterpret_cast<kolm3vm::HLLCell>(static_cast<IVMArray*>(&pixels)),
                                         2};
        kolm3vm::HLLCell result = 0;
        systemservice::HLLDispatch(19, arguments, &result);
        systemservice::HLLDispatch(20, arguments, &result);
    }
    ~Fixture() {
        if (engine) {
            // The components go in the reverse order of their creation, with the engine's context
            // current. The plugin is taken off the engine and deleted while the engine still
            // lives, since it holds the engine's pointer and objects made by it.
            context.MakeCurrent();
            systemservice::Destroy();
            surfacefactory::Destroy();
            graph::Destroy();
            mainsystem::Destroy();
            engine->RemovePlugin(plugin.get());
            plugin.reset();
            engine.reset();
            platform::gpu::UnregisterWindowContext(kWindow);
        }
        if (program != 0) {
            bareContext.MakeCurrent();
            glDeleteProgram(program);
            glDeleteVertexArrays(1, &vao);
            glDeleteBuffers(1, &vbo);
            glDeleteTextures(1, &texture);
        }
    }
    // The same quads drawn bare and read back into a vector the size of the screen.
    void DrawBaseline() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLES, 0, kColumns * kRows * 6);
        // The fill with zeros is part of the baseline's timed work. The memory itself is allocated
        // on the first call and reused afterwards.
        readBack.assign(static_cast<std::size_t>(kWidth) * kHeight, 0);
        // Reading into client memory waits until the drawing is finished, so the time covers the
        // whole frame without a glFinish. OpenGL returns the rows from the bottom up.
        glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, readBack.data());
    }
    bool Ready() const { return engine != nullptr && program != 0; }

    static GLuint Compile(GLenum kind, const char* source) {
        GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    }
    // Needs bareContext current. It also leaves the viewport and the pack alignment set, which
    // DrawBaseline relies on and does not set again.
    void MakeBaseline() {
        const char* vs =
            "#version 330 core\nlayout(location = 0) in vec3 p; layout(location = 1) in vec2 t; out vec2 "
            "uv;\n"
            "void main() { uv = t; gl_Position = vec4(p, 1.0); }\n";
        const char* fs =
            "#version 330 core\nin vec2 uv; uniform sampler2D s; out vec4 c;\n"
            "void main() { c = texture(s, uv); }\n";
        program = glCreateProgram();
        GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
        glAttachShader(program, v);
        glAttachShader(program, f);
        glLinkProgram(program);
        // The shaders are still attached, so this only marks them; they go when the program is
        // deleted.
        glDeleteShader(v);
        glDeleteShader(f);
        const std::vector<Vertex> vertices = QuadVertices();
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                     vertices.data(), GL_STATIC_DRAW);
        // The pointer arguments are offsets into the buffer bound above, so the binding must come
        // first. The stride of 28 bytes steps over the last two floats, which the baseline does
        // not use.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        const std::vector<std::uint32_t> texels = Texels();
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kQuad, kQuad, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        // The default minifying filter needs mipmaps. With level 0 alone the texture would be
        // incomplete and would sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glViewport(0, 0, kWidth, kHeight);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
    }
};

// Built on the first call, from inside a benchmark but before its timed loop, and shared by all
// the cases.
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void CaptureOurs(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.Ready()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    f.context.MakeCurrent();
    // The divisor picks the operation: 1 runs op 19, 2 runs op 20.
    const int divisor = static_cast<int>(state.range(0));
    testsupport::CScriptIntArray pixels;
    kolm3vm::HLLCell arguments[2] = {reinterpret_cast<kolm3vm::HLLCell>(static_cast<IVMArray*>(&pixels)),
                                     static_cast<kolm3vm::HLLCell>(divisor)};
    for (auto _ : state) {
        kolm3vm::HLLCell result = 0;
        systemservice::HLLDispatch(divisor == 1 ? 19 : 20, arguments, &result);
        if (result != 1) {
            state.SkipWithError("capture failed");
            // After SkipWithError the loop has to be left by hand; the library does not end it.
            break;
        }
        benchmark::DoNotOptimize(pixels.m_values.data());
    }
}

void CaptureBaseline(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.Ready()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    f.bareContext.MakeCurrent();
    for (auto _ : state) {
        f.DrawBaseline();
        benchmark::DoNotOptimize(f.readBack.data());
    }
    f.context.MakeCurrent();
}

// Wall time is used because work done by the GPU or the driver's threads would not show in this
// thread's CPU time.
BENCHMARK(CaptureOurs)->Name("capture_op19/ours")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CaptureBaseline)->Name("capture_op19/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CaptureOurs)->Name("capture_op20/ours")->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
// The same full-size frame as for op 19: the baseline does no reduction, so this pair sets a
// halved capture against a whole read-back.
BENCHMARK(CaptureBaseline)->Name("capture_op20/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
