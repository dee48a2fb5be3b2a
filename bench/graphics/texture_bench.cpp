// Texture uploads on the OpenGL device (headless EGL pbuffer), each case
// beside a bare glTexSubImage2D of the same 1280 x 720 bytes into a texture
// of the same power-of-two size:
// - create_from_surface: CTexture::CreateFromSurface of a colour-and-alpha
//   surface (a new 2048 x 1024 device texture, the conversion with replicated
//   edges, the upload).
// - refresh: a later Refresh of the same texture (the image rectangle only).
// compare_textures.sh prints one line per case with the ratio ours / baseline.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/graph_engine.h"
#include "platform/gpu/gl_gpu.h"
#include "platform/system/heap_pages.h"
#include "testing/egl_test_context.h"
#include "testing/test_surface.h"

namespace {

// The program sets its heap up first thing (app/main.cpp), and so does this
// run: big pixel buffers then come from the heap's own pages, reused from one
// picture to the next, instead of maps of their own that fault in again (and
// are cleared by the kernel) each time. Both sides share it.
[[maybe_unused]] const bool kHeapPrepared = platform::system::PrepareHeapForLargeBlocks();

using namespace platform::gpu;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Fixture {
    testsupport::CEglTestContext context{64, 64};
    graphengine::CGraphEngine* engine = nullptr;
    testsupport::CTestSurface* surface = nullptr;
    ITexture* texture = nullptr;
    GLuint bare = 0;
    std::vector<std::uint8_t> bytes;

    Fixture() {
        if (!context.IsValid())
            return;
        engine = new graphengine::CGraphEngine(
            0, 1, nullptr, 64, 64, [this](platform::WindowHandle) { return CreateOpenGLGpu(&context); });
        if (!engine->CreateDevice())
            return;
        surface = new testsupport::CTestSurface(kWidth, kHeight, true, true);
        surface->Fill([](int x, int y) { return static_cast<std::uint32_t>(x * 2654435761u + y * 40503u); });
        texture = engine->CreateTexture();
        texture->CreateFromSurface(surface, false);
        // The baseline's bytes: the surface's rows packed, as a caller of
        // glTexSubImage2D would hand them over.
        bytes.resize(static_cast<std::size_t>(kWidth) * kHeight * 4);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(bytes.data() + static_cast<std::size_t>(y) * kWidth * 4,
                        surface->GetPixelAddress(0, y), static_cast<std::size_t>(kWidth) * 4);
        glGenTextures(1, &bare);
        glBindTexture(GL_TEXTURE_2D, bare);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2048, 1024, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    ~Fixture() {
        if (bare != 0)
            glDeleteTextures(1, &bare);
        if (texture != nullptr)
            texture->Release();
        if (surface != nullptr)
            surface->Release();
        if (engine != nullptr)
            engine->Release();
    }
    bool Ready() const { return texture != nullptr && texture->IsCreated(); }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BareUpload(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.Ready()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        glBindTexture(GL_TEXTURE_2D, f.bare);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, f.bytes.data());
        glFinish();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes.size()));
}

void CreateFromSurface(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.Ready()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        if (!f.texture->CreateFromSurface(f.surface, false)) {
            state.SkipWithError("CreateFromSurface failed");
            break;
        }
        glFinish();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes.size()));
}

void Refresh(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.Ready() || !f.texture->Refresh()) {  // the first Refresh writes the whole texture
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        if (!f.texture->Refresh()) {
            state.SkipWithError("Refresh failed");
            break;
        }
        glFinish();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.bytes.size()));
}

BENCHMARK(CreateFromSurface)->Name("create_from_surface/ours")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BareUpload)->Name("create_from_surface/baseline")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(Refresh)->Name("refresh/ours")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BareUpload)->Name("refresh/baseline")->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
