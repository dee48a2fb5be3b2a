// The OpenGL device under the engine, headless on an EGL pbuffer: what is
// drawn is read back and compared pixel for pixel.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/graph_engine.h"
#include "graphics/graph_engine_impl.h"
#include "graphics/tests/engine_test_support.h"
#include "platform/headless/box_recorder.h"
#include "platform/gpu/gl_gpu.h"
#include "platform/window/window.h"
#include "testing/egl_test_context.h"

namespace {

using graphtest::CTestDXOption;
using graphtest::EnginePtr;
using namespace platform::gpu;

// MakeBuffer copies these structs byte for byte, so the field order and the lack of padding must
// agree with the kinds {0, 4, 6} passed with them: 16 bytes of position, 4 of colour and 8 of
// texture coordinates, 28 in all. Adding or moving a field means changing that list too.
struct TlVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};

// The layout behind the kinds {1, 4}: 12 bytes of position and 4 of colour. It has no rhw, so
// these vertices go through vertex processing, and the tests give their positions in clip space,
// from -1 to 1.
struct XyzVertex {
    float x, y, z;
    std::uint32_t colour;
};

// Joins the four bytes of a pixel, lowest first, into 0xAARRGGBB so that results compare directly
// with the colours passed to the clears. Rows are taken as tightly packed: pixel (5, 10) of a 400
// wide image starts at byte (10 * 400 + 5) * 4 = 16020. The alpha byte is widened before its shift
// because 0x80 or more shifted by 24 does not fit a signed int.
std::uint32_t PixelAt(const std::vector<std::uint8_t>& pixels, int width, int x, int y) {
    const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    return static_cast<std::uint32_t>(p[0]) | (p[1] << 8) | (p[2] << 16) |
           (static_cast<std::uint32_t>(p[3]) << 24);
}

// Gives each test an engine and device of its own on a 400 x 300 context. The usual path is clear,
// MakeBuffer, DrawStrip, then ReadBack for the back buffer, or Present and ReadWindow for what
// reached the window.
class DeviceGlTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    // The context is registered under the test window's handle before the engine is made with that
    // same handle. On a machine without EGL the skip leaves m_engine and m_device null; the test
    // body is then not run, but TearDown still is.
    void SetUp() override {
        if (!m_context.IsValid())
            GTEST_SKIP() << "no EGL context on this machine";
        RegisterWindowContext(graphtest::kTestWindow, &m_context);
        m_engine.reset(new graphengine::CGraphEngine(0, graphtest::kTestWindow, &m_option, kWidth, kHeight));
        ASSERT_TRUE(m_engine->CreateDevice());
        m_device = m_engine->GetDevice();
    }
    void TearDown() override {
        // The engine goes before its window's context is unregistered, so the device is torn down
        // while the context can still be found. After a skipped SetUp the pointer is already empty
        // and the reset does nothing.
        m_engine.reset();
        UnregisterWindowContext(graphtest::kTestWindow);
    }

    // Uses EXPECT_TRUE because the ASSERT macros return without a value and cannot be used in a
    // function that returns one. Reading does not need a Present first: several tests look at the
    // back buffer straight after drawing.
    std::vector<std::uint8_t> ReadBack() {
        std::vector<std::uint8_t> pixels;
        EXPECT_TRUE(m_device->ReadSurface(m_device->GetBackBuffer(), pixels));
        return pixels;
    }

    // A vertex buffer of the engine filled with the vertices.
    template <class Vertex>
    IVertexBuffer* MakeBuffer(const std::vector<Vertex>& vertices, std::vector<std::uint32_t> kinds) {
        // The caller owns the returned buffer and normally hands it to DrawStrip, which releases
        // it. The kinds are taken by value because Create is given a pointer to modifiable data.
        IVertexBuffer* buffer = m_engine->CreateVertexBuffer();
        EXPECT_TRUE(buffer->Create(static_cast<int>(vertices.size()), kinds.data(),
                                   static_cast<int>(kinds.size()), false));
        void* data = buffer->Lock();
        EXPECT_NE(data, nullptr);
        // The copy has to lie between Lock and Unlock, and its size comes from the C++ struct, not
        // from the kinds. A kinds list that describes a different vertex size would make the
        // device read the vertices at the wrong stride.
        std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
        EXPECT_TRUE(buffer->Unlock());
        return buffer;
    }

    // Takes over the caller's reference: the buffer is released after the draw and must not be
    // used again. A test that draws the same vertices twice therefore makes a second buffer from
    // them.
    void DrawStrip(IVertexBuffer* buffer) {
        ASSERT_TRUE(buffer->SetStream());
        ASSERT_TRUE(buffer->DrawTriangleStrip());
        buffer->Release();
    }

    // A quad of size w × h whose top-left pixel is (x, y), as the callers
    // write it: corners shifted by -0.5.
    static std::vector<TlVertex> Quad(int x, int y, int w, int h, std::uint32_t colour, float z = 0.0f) {
        // Direct3D 9 puts pixel centres at whole coordinates, so the half-pixel shift keeps edges
        // away from centres. Quad(10, 10, 20, 20) runs from 9.5 to 29.5 and covers pixels 10 to 29
        // both ways. It also puts texel centres on pixel centres: with w = 4 the first pixel gets
        // u = 0.5 / 4, the middle of texel 0 of a 4 wide texture.
        const float l = x - 0.5f, t = y - 0.5f, r = x + w - 0.5f, b = y + h - 0.5f;
        return {{l, t, z, 1, colour, 0, 0},
                {r, t, z, 1, colour, 1, 0},
                {l, b, z, 1, colour, 0, 1},
                {r, b, z, 1, colour, 1, 1}};
    }

    // Fixed function drawing the vertex colour, from the frame's reset states.
    void UseVertexColours() {
        // The reset also turns depth writes off, so a test that needs them must call SetDepthWrite
        // after this helper, not before it.
        m_engine->ResetRenderStates();
        m_engine->UseFixedFunction(false, false, false);
        // Makes stage 0 give the vertex colour, so these quads need no texture bound.
        m_engine->SetColourOp(0, 2);
    }

    // Members are destroyed in reverse order, so the context and the option object, whose
    // addresses are handed out in SetUp, outlive the engine even if it were still held at that
    // point. Keep m_engine declared after both.
    testsupport::CEglTestContext m_context{kWidth, kHeight};
    CTestDXOption m_option;
    EnginePtr m_engine;
    IGpuDevice* m_device = nullptr;
};

// The colour has four different bytes, FF, 33, 66 and 99, so any swap of channels shows. Reading
// the back buffer after Present also checks that presenting leaves its contents in place.
TEST_F(DeviceGlTest, ClearPresentAndReadBackGiveTheColourInEveryPixel) {
    ASSERT_TRUE(m_engine->ClearTarget(0xFF336699));
    ASSERT_TRUE(m_engine->BeginScene());
    ASSERT_TRUE(m_engine->EndScene());
    ASSERT_TRUE(m_engine->Present());
    const std::vector<std::uint8_t> back = ReadBack();
    const std::vector<std::uint8_t> window = m_context.ReadWindow();
    ASSERT_EQ(back.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    ASSERT_EQ(window.size(), back.size());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_EQ(PixelAt(back, kWidth, x, y), 0xFF336699u) << x << "," << y;
            ASSERT_EQ(PixelAt(window, kWidth, x, y), 0xFF336699u) << x << "," << y;
        }
    EXPECT_EQ(m_context.m_swapCount, 1);
}

// The window draws its menu bar while swapping, into the framebuffer bound
// then: a Present after a render into a texture binds the window's first.
class CSwapWatchingContext final : public platform::window::IGLContext {
public:
    // Passes the calls that touch OpenGL on to the wrapped test context. The test reads m_inner
    // directly for IsValid and m_drawnAtSwap for the result.
    CSwapWatchingContext(int width, int height) : m_inner(width, height) {}
    bool MakeCurrent() override { return m_inner.MakeCurrent(); }
    void SwapBuffers() override {
        // Queried before the inner swap, so the value is the binding Present left and not one that
        // the swap itself might set.
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_drawnAtSwap);
        m_inner.SwapBuffers();
    }
    void GetDrawableSize(int& width, int& height) override { m_inner.GetDrawableSize(width, height); }
    int MenuBarHeight() override { return 0; }
    bool SetSwapInterval(int interval) override { return m_inner.SetSwapInterval(interval); }
    bool IsMinimised() override { return false; }

    testsupport::CEglTestContext m_inner;
    // Starts at -1 because 0 is the window's own framebuffer and the value the test expects: a
    // Present that never swapped would leave -1 and fail the check.
    GLint m_drawnAtSwap = -1;
};

TEST(DeviceGlSwapTest, PresentAfterARenderIntoATextureSwapsWithTheWindowsFramebufferBound) {
    CSwapWatchingContext context(64, 32);
    if (!context.m_inner.IsValid())
        GTEST_SKIP() << "no EGL context on this machine";
    RegisterWindowContext(graphtest::kTestWindow, &context);
    CTestDXOption option;
    EnginePtr engine(new graphengine::CGraphEngine(0, graphtest::kTestWindow, &option, 64, 32));
    ASSERT_TRUE(engine->CreateDevice());
    IGpuDevice* device = engine->GetDevice();
    std::unique_ptr<IGpuTexture> texture =
        device->CreateTexture(16, 16, 1, TextureFormat::kA8R8G8B8, true, false);
    ASSERT_NE(texture, nullptr);
    // Kept so the engine's own target can be put back after rendering into the texture.
    IGpuSurface* backBuffer = device->GetRenderTarget();
    ASSERT_TRUE(device->SetRenderTarget(texture->GetSurfaceLevel0()));
    // The clear makes the device work in the texture's framebuffer. After it the target is
    // switched back but nothing is drawn, so Present itself has to see to it that framebuffer 0 is
    // bound before the swap.
    ASSERT_TRUE(device->Clear(1, 0xFF00FF00u, 1.0f));
    ASSERT_TRUE(device->SetRenderTarget(backBuffer));
    ASSERT_TRUE(device->Present());
    EXPECT_EQ(context.m_drawnAtSwap, 0);
    // The texture goes before the engine whose device made it, and the registration goes last,
    // because the context is a local that the engine uses until it is destroyed.
    texture.reset();
    engine.reset();
    UnregisterWindowContext(graphtest::kTestWindow);
}

// The back buffer keeps the alpha the window's framebuffer has (the test
// context's has eight bits), which read-backs see.
TEST_F(DeviceGlTest, BackBufferKeepsATranslucentClearColourExactly) {
    // Alpha 0x40 would come back as 0xFF from a framebuffer without alpha bits, and the colour
    // bytes would change if the clear multiplied them by alpha. Opposite corners are read to show
    // the clear reached both ends of the image.
    ASSERT_TRUE(m_engine->ClearTarget(0x40336699));
    const std::vector<std::uint8_t> back = ReadBack();
    ASSERT_EQ(back.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    EXPECT_EQ(PixelAt(back, kWidth, 0, 0), 0x40336699u);
    EXPECT_EQ(PixelAt(back, kWidth, kWidth - 1, kHeight - 1), 0x40336699u);
}

// OpenGL counts rows from the bottom and Direct3D from the top, so a missing or doubled flip would
// move the red band. The viewport is 10 rows high: rows 0 to 9 must be red, row 10 and the last
// row blue.
TEST_F(DeviceGlTest, PresentKeepsTheTopRowOnTopBelowTheMenuBar) {
    m_engine->ClearTarget(0xFF0000FF);
    IViewport* top = m_engine->CreateViewport();
    top->Set(0, 0, kWidth, 10, 0.0f, 1.0f);
    ASSERT_TRUE(top->Apply());
    // A clear is limited to the current viewport, which is what paints just the band here. The
    // viewport is restored before Present so that later work covers the whole target again.
    m_engine->ClearTarget(0xFFFF0000);
    top->Restore();
    top->Release();
    ASSERT_TRUE(m_engine->Present());
    const std::vector<std::uint8_t> window = m_context.ReadWindow();
    EXPECT_EQ(PixelAt(window, kWidth, 5, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(window, kWidth, 5, 9), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(window, kWidth, 5, 10), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(window, kWidth, 5, kHeight - 1), 0xFF0000FFu);
}

// The back buffer starts in the window, which has no depth buffer: the first
// draw that tests depth moves it into a texture of ours with what it holds,
// rows still top first, and depth then works as anywhere.
TEST_F(DeviceGlTest, DepthTestedDrawKeepsWhatTheBackBufferHeldAndTestsDepth) {
    UseVertexColours();
    ASSERT_TRUE(m_engine->ClearTargetAndDepth(0xFF000000, 1.0f));
    // Drawn while the depth test is still off, so it lands in the back buffer as it is at first,
    // and has to survive the move that the next draws cause.
    DrawStrip(MakeBuffer(Quad(10, 10, 20, 20, 0xFFFF0000), {0, 4, 6}));
    m_engine->SetDepthTest(true);
    // Needed because UseVertexColours left depth writes off. Without it the green quad would not
    // store its 0.2, and the blue quad at 0.6 would pass against the cleared 1.0 and cover it.
    m_engine->SetDepthWrite(true);
    DrawStrip(MakeBuffer(Quad(50, 10, 20, 20, 0xFF00FF00, 0.2f), {0, 4, 6}));
    DrawStrip(MakeBuffer(Quad(50, 10, 20, 20, 0xFF0000FF, 0.6f), {0, 4, 6}));
    const std::vector<std::uint8_t> back = ReadBack();
    // Row 15 lies inside the first quad and row 9 just above it. If the move turned the image
    // over, rows 10 to 29 would end up at 270 to 289 and the first of these checks would find
    // black.
    EXPECT_EQ(PixelAt(back, kWidth, 15, 15), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(back, kWidth, 15, 9), 0xFF000000u);
    EXPECT_EQ(PixelAt(back, kWidth, 55, 15), 0xFF00FF00u);
    ASSERT_TRUE(m_engine->Present());
    const std::vector<std::uint8_t> window = m_context.ReadWindow();
    EXPECT_EQ(PixelAt(window, kWidth, 15, 10), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(window, kWidth, 15, 9), 0xFF000000u);
    // The second quad covers x 50 to 69 and y 10 to 29, so (69, 29) is its last pixel and (69, 30)
    // is the background just below it.
    EXPECT_EQ(PixelAt(window, kWidth, 69, 29), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(window, kWidth, 69, 30), 0xFF000000u);
}

// Copies between the back buffer (in the window) and a target of ours keep
// the top row on top both ways.
TEST_F(DeviceGlTest, StretchRectBetweenTheBackBufferAndOurTargetsKeepsRowsInOrder) {
    UseVertexColours();
    ASSERT_TRUE(m_engine->ClearTarget(0xFF000000));
    // A small block in the top left corner, x 0 to 7 and y 0 to 3, tells both directions apart:
    // turned over, the red would sit on the last four rows.
    DrawStrip(MakeBuffer(Quad(0, 0, 8, 4, 0xFFFF0000), {0, 4, 6}));
    std::unique_ptr<IGpuSurface> target =
        m_device->CreateRenderTarget(kWidth, kHeight, TextureFormat::kA8R8G8B8, 0);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(m_device->StretchRect(m_device->GetBackBuffer(), target.get()));
    std::vector<std::uint8_t> copied;
    ASSERT_TRUE(m_device->ReadSurface(target.get(), copied));
    EXPECT_EQ(PixelAt(copied, kWidth, 7, 3), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(copied, kWidth, 7, 4), 0xFF000000u);
    EXPECT_EQ(PixelAt(copied, kWidth, 7, kHeight - 1), 0xFF000000u);

    // Blue is in neither half of the saved image, so the black found at (8, 0) below must have
    // come from the copy and not from what the back buffer held before.
    ASSERT_TRUE(m_engine->ClearTarget(0xFF0000FF));
    ASSERT_TRUE(m_device->StretchRect(target.get(), m_device->GetBackBuffer()));
    const std::vector<std::uint8_t> back = ReadBack();
    EXPECT_EQ(PixelAt(back, kWidth, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(back, kWidth, 8, 0), 0xFF000000u);
    EXPECT_EQ(PixelAt(back, kWidth, 0, kHeight - 1), 0xFF000000u);
}

// A depth clear waits for a draw that tests that surface; a clear of another
// surface does it first, on the surface it was asked for.
TEST_F(DeviceGlTest, AWaitingDepthClearIsDoneOnItsOwnSurface) {
    UseVertexColours();
    IGpuSurface* own = m_device->GetDepthStencilSurface();
    ASSERT_NE(own, nullptr);
    std::unique_ptr<IGpuSurface> other = m_device->CreateDepthStencilSurface(kWidth, kHeight, 0);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(m_engine->ClearTargetAndDepth(0xFF000000, 1.0f));  // waits, for `own`
    ASSERT_TRUE(m_device->SetDepthStencilSurface(other.get()));
    // Flag 2 clears depth alone, so the black from the clear before stays as the background. The
    // new depth of 0 belongs to `other`; the pending 1.0 must by then have gone to `own`.
    ASSERT_TRUE(m_device->Clear(2, 0, 0.0f));
    m_engine->SetDepthTest(true);
    // Depth writes are off after UseVertexColours, so the two draws leave the depth values as the
    // clears set them. The first quad compares 0.5 with 0 and is rejected; the second compares 0.5
    // with 1 and is drawn. Had the pending clear reached the wrong surface, one of the two results
    // would change.
    DrawStrip(MakeBuffer(Quad(10, 10, 20, 20, 0xFFFFFFFF, 0.5f), {0, 4, 6}));
    // Also puts the device's own surface back before `other` is destroyed at the end of the test.
    ASSERT_TRUE(m_device->SetDepthStencilSurface(own));
    DrawStrip(MakeBuffer(Quad(50, 10, 20, 20, 0xFFFFFFFF, 0.5f), {0, 4, 6}));
    const std::vector<std::uint8_t> back = ReadBack();
    EXPECT_EQ(PixelAt(back, kWidth, 15, 15), 0xFF000000u);  // `other` holds 0: fails
    EXPECT_EQ(PixelAt(back, kWidth, 55, 15), 0xFFFFFFFFu);  // `own` holds 1: passes
}

// OpenGL applies the depth write mask to clears while Direct3D 9 does not, so the device has to
// open the mask for the clear whatever the current state. Two clears with different depths show
// that the value really changes: one makes the quad fail, the other makes it pass.
TEST_F(DeviceGlTest, AfterTheFrameResetClearTargetAndDepthStillClearsDepth) {
    UseVertexColours();  // depth writes off
    m_engine->SetDepthTest(true);

    // Depth cleared to 0: a quad at depth 0.5 fails the less-or-equal test.
    m_engine->ClearTargetAndDepth(0xFF000000, 0.0f);
    DrawStrip(MakeBuffer(Quad(10, 10, 20, 20, 0xFFFFFFFF, 0.5f), {0, 4, 6}));
    EXPECT_EQ(PixelAt(ReadBack(), kWidth, 15, 15), 0xFF000000u);

    // Cleared to 1 with depth writes still off: the same quad now passes.
    m_engine->ClearTargetAndDepth(0xFF000000, 1.0f);
    DrawStrip(MakeBuffer(Quad(10, 10, 20, 20, 0xFFFFFFFF, 0.5f), {0, 4, 6}));
    EXPECT_EQ(PixelAt(ReadBack(), kWidth, 15, 15), 0xFFFFFFFFu);
}

// Adds a 4 x 4 texture whose texels all differ and a background that no texel equals, so a pixel
// read back tells which texel it came from, or that nothing was drawn there.
class DeviceGlTextureTest : public DeviceGlTest {
protected:
    void SetUp() override {
        DeviceGlTest::SetUp();
        // GTEST_SKIP in the base only returns from the base's SetUp. Without this check the code
        // below would go on with a null m_device.
        if (IsSkipped())
            return;
        m_texture = m_device->CreateTexture(4, 4, 1, TextureFormat::kA8R8G8B8, false, false);
        ASSERT_NE(m_texture, nullptr);
        int pitch = 0;
        std::uint8_t* bits = m_texture->Lock(0, nullptr, pitch);
        ASSERT_NE(bits, nullptr);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const std::uint32_t texel = Texel(x, y);
                // Rows are placed by the pitch that Lock returned, which need not be 4 * 4 bytes.
                std::memcpy(bits + y * pitch + x * 4, &texel, 4);
            }
        ASSERT_TRUE(m_texture->Unlock(0));
        m_engine->ResetRenderStates();
        m_engine->ClearTarget(0xFF102030);
    }
    void TearDown() override {
        // Released before the base destroys the engine, because the device that made the texture
        // goes with it.
        m_texture.reset();
        DeviceGlTest::TearDown();
    }
    // Red grows with x, green with y and blue with their sum, so mirrored or transposed sampling
    // is noticed. Texel(3, 2) has red 187, green 103 and blue 111, which gives 0xFFBB676F. The
    // largest channel value is 187, so none runs over into its neighbour.
    static std::uint32_t Texel(int x, int y) {
        return 0xFF000000u | static_cast<std::uint32_t>(x * 60 + 7) << 16 |
               static_cast<std::uint32_t>(y * 50 + 3) << 8 | static_cast<std::uint32_t>((x + y) * 20 + 11);
    }
    // Filter 0 is point sampling, so a quad drawn at texture size returns the texels unblended.
    // Tests call this after UseFixedFunction and before the draw.
    void BindTexture() {
        ASSERT_TRUE(m_engine->GetStateCache().SetTexture(0, m_texture.get()));
        m_engine->SetSamplerFilter(0, 0, false);
    }
    std::unique_ptr<IGpuTexture> m_texture;
};

TEST_F(DeviceGlTextureTest, QuadAtAnOddPositionReadsBackTexelForPixel) {
    m_engine->UseFixedFunction(false, false, false);
    BindTexture();
    DrawStrip(MakeBuffer(Quad(17, 9, 4, 4, 0xFFFFFFFF), {0, 4, 6}));
    const std::vector<std::uint8_t> pixels = ReadBack();
    for (int y = 7; y < 15; ++y)
        for (int x = 15; x < 23; ++x) {
            // The loop goes two pixels beyond the quad on each side, so a quad that is shifted or
            // one pixel too large fails as well as one with wrong texels. White vertices leave the
            // texels unchanged when the stage multiplies by them.
            const bool inside = x >= 17 && x < 21 && y >= 9 && y < 13;
            EXPECT_EQ(PixelAt(pixels, kWidth, x, y), inside ? Texel(x - 17, y - 9) : 0xFF102030u)
                << x << "," << y;
        }
}

// Pre-transformed quads at every quarter-pixel position, point and linear
// sampled, against the Direct3D 9 rule worked out here: a pixel is drawn when
// its centre (integer coordinates) lies inside the quad, left and top edges
// included; its texture coordinate is the one at its centre; point sampling
// takes texel floor(u × size), linear sampling blends the four texels around
// u × size − 0.5 (clamped at the edges).
struct SamplingCase {
    // Fraction of a pixel added to the quad's whole position, across and down.
    float fx, fy;
    int scale;  // the quad's size over the texture's
    bool linear;
};

// Expected works out the Direct3D 9 result on the CPU from the same Texel values that the test
// uploads, and the test compares it with the drawn pixels channel by channel.
class DevicePretransformedSamplingTest : public DeviceGlTest,
                                         public ::testing::WithParamInterface<SamplingCase> {
protected:
    // Odd and unequal sizes, neither a power of two, so mixing up width and height or rounding the
    // texture size shows in the results.
    static constexpr int kTw = 7, kTh = 5;
    // Red reaches at most 6 * 37 + 11 = 233 and green 4 * 53 + 7 = 219. Blue can pass 255, so it
    // wraps before it is joined in: the last texel gives (30 + 36) * 6 = 396, stored as 140.
    static std::uint32_t Texel(int x, int y) {
        return 0xFF000000u | static_cast<std::uint32_t>(x * 37 + 11) << 16 |
               static_cast<std::uint32_t>(y * 53 + 7) << 8 |
               static_cast<std::uint32_t>((x * 5 + y * 9) * 6 % 256);
    }
    static int Channel(std::uint32_t colour, int shift) { return static_cast<int>(colour >> shift & 0xFF); }
    // The expected colour at pixel (i, j), or -1 when the quad does not cover it.
    static std::int64_t Expected(const SamplingCase& c, float x0, float y0, int i, int j, int shift) {
        const float w = static_cast<float>(kTw * c.scale), h = static_cast<float>(kTh * c.scale);
        // Left and top edges count as inside, right and bottom edges do not. With x0 = 20 and w =
        // 7 pixels 20 to 26 are covered; with x0 = 20.25 they are 21 to 27, because the centre of
        // pixel 20 lies left of the edge.
        if (!(i >= x0 && i < x0 + w && j >= y0 && j < y0 + h))
            return -1;
        // Position in texels. For x0 = 20.25 at scale 2, pixel 21 is 0.75 into a width of 14, so u
        // = 0.75 / 14 * 7 = 0.375 and point sampling takes texel 0.
        const double u = (i - static_cast<double>(x0)) / w * kTw, v = (j - static_cast<double>(y0)) / h * kTh;
        auto clampX = [](int x) { return std::clamp(x, 0, kTw - 1); };
        auto clampY = [](int y) { return std::clamp(y, 0, kTh - 1); };
        if (!c.linear)
            return Channel(
                Texel(clampX(static_cast<int>(std::floor(u))), clampY(static_cast<int>(std::floor(v)))),
                shift);
        // Half a texel is taken off because texel centres lie at 0.5, 1.5 and so on. For u =
        // 0.375, a = -0.125, tx = -1 and wx = 0.875; texels -1 and 0 both clamp to 0, so the edge
        // colour comes out unblended. A plain cast would round -0.125 to 0 and give a negative
        // weight.
        const double a = u - 0.5, b = v - 0.5;
        const int tx = static_cast<int>(std::floor(a)), ty = static_cast<int>(std::floor(b));
        const double wx = a - tx, wy = b - ty;
        auto at = [&](int x, int y) {
            return static_cast<double>(Channel(Texel(clampX(x), clampY(y)), shift));
        };
        // Blends across in the two rows first, then down between the rows, and rounds once at the
        // end so that no error builds up on the way.
        const double top = at(tx, ty) * (1 - wx) + at(tx + 1, ty) * wx;
        const double bottom = at(tx, ty + 1) * (1 - wx) + at(tx + 1, ty + 1) * wx;
        return std::llround(top * (1 - wy) + bottom * wy);
    }
};

TEST_P(DevicePretransformedSamplingTest, EveryPixelFollowsTheDirect3D9Rule) {
    const SamplingCase c = GetParam();
    std::unique_ptr<IGpuTexture> texture =
        m_device->CreateTexture(kTw, kTh, 1, TextureFormat::kA8R8G8B8, false, false);
    ASSERT_NE(texture, nullptr);
    int pitch = 0;
    std::uint8_t* bits = texture->Lock(0, nullptr, pitch);
    ASSERT_NE(bits, nullptr);
    for (int y = 0; y < kTh; ++y)
        for (int x = 0; x < kTw; ++x) {
            const std::uint32_t texel = Texel(x, y);
            std::memcpy(bits + y * pitch + x * 4, &texel, 4);
        }
    ASSERT_TRUE(texture->Unlock(0));
    m_engine->ResetRenderStates();
    // Black matters here: where the rule says the quad does not cover a pixel, the comparison
    // expects 0 in each channel it looks at.
    m_engine->ClearTarget(0xFF000000);
    m_engine->UseFixedFunction(false, false, false);
    ASSERT_TRUE(m_engine->GetStateCache().SetTexture(0, texture.get()));
    m_engine->SetSamplerFilter(0, c.linear ? 1 : 0, false);
    // Matches the clamping in Expected. With wrapping, linear sampling at the edges would blend in
    // texels from the opposite side.
    m_engine->SetTextureClamp(0, true);
    // Two quads: at an even and at an odd whole position, plus the fraction.
    const float origins[2][2] = {{20 + c.fx, 12 + c.fy}, {61 + c.fx, 33 + c.fy}};
    for (const auto& o : origins) {
        // Unlike Quad, the corners are used without the half-pixel shift, so at a fraction of 0
        // the edges fall exactly on pixel centres and the rule for left and top edges decides
        // which pixels are drawn.
        const float l = o[0], t = o[1], r = l + kTw * c.scale, b = t + kTh * c.scale;
        DrawStrip(MakeBuffer(std::vector<TlVertex>{{l, t, 0, 1, 0xFFFFFFFF, 0, 0},
                                                   {r, t, 0, 1, 0xFFFFFFFF, 1, 0},
                                                   {l, b, 0, 1, 0xFFFFFFFF, 0, 1},
                                                   {r, b, 0, 1, 0xFFFFFFFF, 1, 1}},
                             {0, 4, 6}));
    }
    const std::vector<std::uint8_t> pixels = ReadBack();
    int wrong = 0;
    for (const auto& o : origins)
        for (int j = static_cast<int>(o[1]) - 2; j < static_cast<int>(o[1]) + kTh * c.scale + 2; ++j)
            for (int i = static_cast<int>(o[0]) - 2; i < static_cast<int>(o[0]) + kTw * c.scale + 2; ++i) {
                // The scan starts two pixels before the quad's whole position and ends past its
                // far edge. At 20.75 and scale 1 the quad covers 21 to 27 and columns 18 to 28 are
                // checked, so uncovered pixels are tested on both sides.
                const std::uint32_t got = PixelAt(pixels, kWidth, i, j);
                for (int shift : {0, 8, 16}) {
                    const std::int64_t want = Expected(c, o[0], o[1], i, j, shift);
                    const int have = Channel(got, shift);
                    // Linear weights are quantised by the rasteriser: one level either way.
                    const bool ok = want < 0   ? have == 0
                                    : c.linear ? std::abs(have - want) <= 1
                                               : have == want;
                    // Counts all mismatches but reports just the first five, since one wrong rule
                    // can spoil thousands of channel values. The total is checked after the loops.
                    if (!ok && ++wrong <= 5)
                        ADD_FAILURE() << "pixel " << i << "," << j << " channel " << shift << ": " << have
                                      << ", the rule gives " << want;
                }
            }
    EXPECT_EQ(wrong, 0);
}

// Gives 2 filters * 2 scales * 4 fractions * 2 pairs = 32 cases. The first pair uses the same
// fraction both ways; the second runs (0, 0.75), (0.25, 0.5), (0.5, 0.25), (0.75, 0), so an error
// in one direction is not hidden by the other. Quarters are exact in binary, so edges meant to hit
// a pixel centre do so exactly.
std::vector<SamplingCase> SamplingCases() {
    std::vector<SamplingCase> cases;
    for (bool linear : {false, true})
        for (int scale : {1, 2})
            for (float f : {0.0f, 0.25f, 0.5f, 0.75f}) {
                cases.push_back({f, f, scale, linear});
                cases.push_back({f, 0.75f - f, scale, linear});
            }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Fractions, DevicePretransformedSamplingTest, ::testing::ValuesIn(SamplingCases()),
                         [](const auto& info) {
                             // Test names must be unique and made of letters and digits, so
                             // fractions are written in hundredths: a linear case at (0.25, 0.5)
                             // and scale 2 becomes LinearX25Y50Scale2.
                             const SamplingCase& c = info.param;
                             return std::string(c.linear ? "Linear" : "Point") + "X" +
                                    std::to_string(static_cast<int>(c.fx * 100)) + "Y" +
                                    std::to_string(static_cast<int>(c.fy * 100)) + "Scale" +
                                    std::to_string(c.scale);
                         });

// In OpenGL, filling a texture means binding it, which can push out the one a stage is meant to
// sample. The device has to put stage 0 back, or the quad below would come out white.
TEST_F(DeviceGlTextureTest, MakingAndUploadingAnotherTextureLeavesStageZeroAlone) {
    m_engine->UseFixedFunction(false, false, false);
    BindTexture();
    // A white texture made and filled after the bind; the draw still samples stage 0's.
    std::unique_ptr<IGpuTexture> other =
        m_device->CreateTexture(4, 4, 1, TextureFormat::kA8R8G8B8, false, false);
    ASSERT_NE(other, nullptr);
    int pitch = 0;
    std::uint8_t* bits = other->Lock(0, nullptr, pitch);
    ASSERT_NE(bits, nullptr);
    // Fills the four rows with their padding, if there is any, since the pitch and not the width
    // gives the row size.
    std::memset(bits, 0xFF, static_cast<std::size_t>(pitch) * 4);
    ASSERT_TRUE(other->Unlock(0));
    DrawStrip(MakeBuffer(Quad(17, 9, 4, 4, 0xFFFFFFFF), {0, 4, 6}));
    const std::vector<std::uint8_t> pixels = ReadBack();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelAt(pixels, kWidth, 17 + x, 9 + y), Texel(x, y)) << x << "," << y;
}

TEST_F(DeviceGlTextureTest, AlphaTestDiscardsBelowTheReferenceAndOffDrawsEverything) {
    m_engine->UseFixedFunction(false, true, false);
    BindTexture();
    // Vertex alpha 64 fails "at least 128"; with the test off the same quad blends in.
    ASSERT_TRUE(m_engine->SetAlphaTest(true, 128));
    DrawStrip(MakeBuffer(Quad(17, 9, 4, 4, 0x40FFFFFF), {0, 4, 6}));
    // 0x40 is 64, so this draw meets the reference exactly and must pass: the test is greater or
    // equal, not greater.
    ASSERT_TRUE(m_engine->SetAlphaTest(true, 64));
    DrawStrip(MakeBuffer(Quad(30, 9, 4, 4, 0x40FFFFFF), {0, 4, 6}));
    ASSERT_TRUE(m_engine->SetAlphaTest(false, 0));
    DrawStrip(MakeBuffer(Quad(40, 9, 4, 4, 0x40FFFFFF), {0, 4, 6}));
    const std::vector<std::uint8_t> pixels = ReadBack();
    EXPECT_EQ(PixelAt(pixels, kWidth, 18, 10), 0xFF102030u);
    EXPECT_NE(PixelAt(pixels, kWidth, 31, 10), 0xFF102030u);
    // Both pixels are at offset (1, 1) of their quads and so show the same texel over the same
    // background. Equality shows that passing the alpha test does not change the blended colour.
    EXPECT_EQ(PixelAt(pixels, kWidth, 31, 10), PixelAt(pixels, kWidth, 41, 10));
}

TEST_F(DeviceGlTextureTest, VertexAlphaWithBlendTypeOneMatchesTheFormula) {
    m_engine->UseFixedFunction(false, true, false);
    BindTexture();
    DrawStrip(MakeBuffer(Quad(17, 9, 4, 4, 0x80FFFFFF), {0, 4, 6}));
    const std::vector<std::uint8_t> pixels = ReadBack();
    const std::uint32_t background = 0xFF102030u;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint32_t got = PixelAt(pixels, kWidth, 17 + x, 9 + y);
            for (int shift = 0; shift < 24; shift += 8) {
                const double src = (Texel(x, y) >> shift) & 0xFF, dst = (background >> shift) & 0xFF;
                // Source alpha 0x80 weighs 128 / 255, about 0.502. For red at x = 0 over
                // background 16 that is 7 * 0.502 + 16 * 0.498, about 11.5, so the tolerance of
                // one level allows for rounding either way. The loop stops at shift 16 and leaves
                // the alpha byte unchecked.
                const double expected = src * (128.0 / 255.0) + dst * (1.0 - 128.0 / 255.0);
                EXPECT_NEAR(static_cast<double>((got >> shift) & 0xFF), expected, 1.0) << x << "," << y;
            }
        }
}

TEST_F(DeviceGlTextureTest, ReversedWindingDrawsNothingUnderTheDefaultCullMode) {
    m_engine->UseFixedFunction(false, false, false);
    BindTexture();
    std::vector<TlVertex> quad = Quad(17, 9, 4, 4, 0xFFFFFFFF);
    // Swapping the second and third corners gives the strip the order top left, bottom left, top
    // right, bottom right. It still covers the same area, but both of its triangles now turn the
    // other way.
    std::swap(quad[1], quad[2]);
    DrawStrip(MakeBuffer(quad, {0, 4, 6}));
    std::vector<std::uint8_t> pixels = ReadBack();
    for (int y = 9; y < 13; ++y)
        for (int x = 17; x < 21; ++x)
            EXPECT_EQ(PixelAt(pixels, kWidth, x, y), 0xFF102030u);
    // Without culling the same quad shows.
    ASSERT_TRUE(m_engine->SetCullMode(0));
    // DrawStrip released the first buffer, so the same vertices go into a new one.
    DrawStrip(MakeBuffer(quad, {0, 4, 6}));
    pixels = ReadBack();
    EXPECT_EQ(PixelAt(pixels, kWidth, 17, 9), Texel(0, 0));
    EXPECT_EQ(PixelAt(pixels, kWidth, 20, 12), Texel(3, 3));
}

// The clear comes before the viewport is applied, as it would otherwise be confined to it and
// leave the pixels outside undefined for the comparison.
TEST_F(DeviceGlTest, FullViewClipSpaceQuadFillsExactlyItsViewport) {
    m_engine->ClearTarget(0xFF000000);
    UseVertexColours();
    // These vertices carry no normals, so their colour has to reach the target without a lighting
    // step.
    m_engine->SetLighting(false);
    IViewport* viewport = m_engine->CreateViewport();
    viewport->Set(17, 9, 300, 200, 0.0f, 1.0f);
    ASSERT_TRUE(viewport->Apply());
    const std::uint32_t colour = 0xFF40C080;
    DrawStrip(MakeBuffer(
        std::vector<XyzVertex>{
            {-1, 1, 0.5f, colour}, {1, 1, 0.5f, colour}, {-1, -1, 0.5f, colour}, {1, -1, 0.5f, colour}},
        {1, 4}));
    ASSERT_TRUE(viewport->Restore());
    viewport->Release();
    const std::vector<std::uint8_t> pixels = ReadBack();
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Clip space -1 to 1 must map to x 17 to 316 and y 9 to 208, with no half-pixel shift
            // that would lose or add a row or column. The number of differing pixels has to be
            // exactly 0.
            const bool inside = x >= 17 && x < 317 && y >= 9 && y < 209;
            wrong += PixelAt(pixels, kWidth, x, y) != (inside ? colour : 0xFF000000u);
        }
    EXPECT_EQ(wrong, 0);
}

// The vertex program passes c0 on and the pixel program multiplies it by c1, so the colour drawn
// depends on a register set through each of the two wrappers.
TEST_F(DeviceGlTest, GlslShadersKeepTheirConstantsAcrossShaderChanges) {
    const char* vertex = "vec4 VertexMain() { vr_Color0 = vr_c[0]; return vec4(vr_inPosition.xyz, 1.0); }";
    const char* pixel = "vec4 PixelMain() { return vr_Color0 * vr_c[1]; }";
    IVertexShader* vs = m_engine->CreateVertexShader();
    IPixelShader* ps = m_engine->CreatePixelShader();
    ASSERT_TRUE(vs->Create(vertex, static_cast<int>(std::strlen(vertex))));
    ASSERT_TRUE(ps->Create(pixel, static_cast<int>(std::strlen(pixel))));
    // A refused program must not make the wrapper unusable: the next Create on the same object has
    // to succeed with the valid source.
    EXPECT_FALSE(vs->Create("not a program", 13));
    ASSERT_TRUE(vs->Create(vertex, static_cast<int>(std::strlen(vertex))));
    ASSERT_TRUE(vs->Apply());
    ASSERT_TRUE(ps->Apply());
    ASSERT_TRUE(vs->SetConstantVector(0, 1.0f, 0.5f, 0.25f, 1.0f));
    ASSERT_TRUE(ps->SetConstantVector(1, 1.0f, 1.0f, 1.0f, 1.0f));
    // Fixed function in between: the registers stay.
    m_engine->UseFixedFunction(false, false, false);
    ASSERT_TRUE(vs->Apply());
    ASSERT_TRUE(ps->Apply());
    m_engine->ClearTarget(0xFF000000);
    m_engine->ResetRenderStates();
    // Both shaders are applied again because the fixed function and the state reset came in
    // between. The constants are deliberately not set again, so the draw shows whether they were
    // kept.
    ASSERT_TRUE(vs->Apply());
    ASSERT_TRUE(ps->Apply());
    DrawStrip(MakeBuffer(
        std::vector<XyzVertex>{{-1, 1, 0.5f, 0}, {1, 1, 0.5f, 0}, {-1, -1, 0.5f, 0}, {1, -1, 0.5f, 0}},
        {1, 4}));
    const std::uint32_t got = PixelAt(ReadBack(), kWidth, 100, 100);
    EXPECT_EQ(got & 0xFFFF0000u, 0xFFFF0000u);
    // c0 is (1, 0.5, 0.25, 1) and c1 is all ones. Green is 0.5 * 255 = 127.5 and blue 0.25 * 255 =
    // 63.75, neither a whole level, hence the tolerance of one, while red and alpha must be
    // exactly 255.
    EXPECT_NEAR(static_cast<double>((got >> 8) & 0xFF), 128.0, 1.0);
    EXPECT_NEAR(static_cast<double>(got & 0xFF), 64.0, 1.0);
    vs->Release();
    ps->Release();
}

// Registers reach every program that reads them: a program drawing again
// gets those written since its last draw and keeps the rest, and one drawing
// after another program gets what was written meanwhile.
TEST_F(DeviceGlTest, ProgramsSeeEveryRegisterWrittenBeforeTheirDraw) {
    const char* readsC0C5 = "vec4 VertexMain() { vr_Color0 = vr_c[0] * vr_c[5]; return vec4(vr_inPosition.xyz, 1.0); }";
    const char* readsC1 = "vec4 VertexMain() { vr_Color0 = vr_c[1]; return vec4(vr_inPosition.xyz, 1.0); }";
    const char* pixel = "vec4 PixelMain() { return vr_Color0; }";
    IVertexShader* first = m_engine->CreateVertexShader();
    IVertexShader* second = m_engine->CreateVertexShader();
    IPixelShader* ps = m_engine->CreatePixelShader();
    ASSERT_TRUE(first->Create(readsC0C5, static_cast<int>(std::strlen(readsC0C5))));
    ASSERT_TRUE(second->Create(readsC1, static_cast<int>(std::strlen(readsC1))));
    ASSERT_TRUE(ps->Create(pixel, static_cast<int>(std::strlen(pixel))));
    m_engine->ResetRenderStates();
    ASSERT_TRUE(ps->Apply());
    // Applies the program, fills the whole view and returns one pixel from inside it. No clear is
    // needed between calls, since each draw covers what the one before left.
    auto drawWith = [&](IVertexShader* vs) {
        EXPECT_TRUE(vs->Apply());
        DrawStrip(MakeBuffer(
            std::vector<XyzVertex>{{-1, 1, 0.5f, 0}, {1, 1, 0.5f, 0}, {-1, -1, 0.5f, 0}, {1, -1, 0.5f, 0}},
            {1, 4}));
        return PixelAt(ReadBack(), kWidth, 100, 100);
    };
    ASSERT_TRUE(first->SetConstantVector(0, 1.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(first->SetConstantVector(5, 1.0f, 1.0f, 1.0f, 1.0f));
    // c1 is written through `first`, which does not read it, and `second` must still see it: the
    // registers are shared by the vertex shaders and do not belong to the wrapper used to set
    // them.
    ASSERT_TRUE(first->SetConstantVector(1, 0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(drawWith(first), 0xFFFF0000u);
    ASSERT_TRUE(first->SetConstantVector(0, 0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(drawWith(first), 0xFF00FF00u);  // c0 new, c5 kept
    ASSERT_TRUE(first->SetConstantVector(200, 1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(drawWith(first), 0xFF00FF00u);  // a register it does not read
    // Makes c5 black through `second`, which does not read it. When `first` draws again its
    // product is green times black, (0, 0, 0, 1); a program that kept its own old copy of c5 would
    // still draw green.
    ASSERT_TRUE(second->SetConstantVector(5, 0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(drawWith(second), 0xFF0000FFu);
    EXPECT_EQ(drawWith(first), 0xFF000000u);  // c5 written while the other program drew
    first->Release();
    second->Release();
    ps->Release();
}

// Pre-transformed vertices skip vertex processing: a bound vertex program
// (here one that would throw them off screen and colour them by c0) is passed
// over for them and used again for the next draw of untransformed vertices.
TEST_F(DeviceGlTest, PretransformedVerticesPassABoundVertexProgramBy) {
    const char* vertex =
        "vec4 VertexMain() { vr_Color0 = vr_c[0]; vr_T3 = vec4(0.0); return vec4(vr_inPosition.xyz, 1.0); }";
    // Alpha is 1 - vr_T3.x, so the expected 0xFF also checks that vr_T3 reads as 0 when the vertex
    // program that sets it is passed over.
    const char* pixel = "vec4 PixelMain() { return vec4(vr_Color0.rgb, 1.0 - vr_T3.x); }";
    IVertexShader* vs = m_engine->CreateVertexShader();
    IPixelShader* ps = m_engine->CreatePixelShader();
    ASSERT_TRUE(vs->Create(vertex, static_cast<int>(std::strlen(vertex))));
    ASSERT_TRUE(ps->Create(pixel, static_cast<int>(std::strlen(pixel))));
    m_engine->ResetRenderStates();
    m_engine->ClearTarget(0xFF000000);
    ASSERT_TRUE(vs->Apply());
    ASSERT_TRUE(ps->Apply());
    ASSERT_TRUE(vs->SetConstantVector(0, 0.0f, 0.0f, 1.0f, 1.0f));
    // Pre-transformed: the vertex colour at the positions as they stand.
    DrawStrip(MakeBuffer(Quad(217, 159, 5, 3, 0xFF40C080), {0, 4, 6}));
    // Untransformed, the program still bound: the top left quarter of the
    // view in c0's blue.
    DrawStrip(MakeBuffer(
        std::vector<XyzVertex>{{-1, 1, 0.5f, 0}, {0, 1, 0.5f, 0}, {-1, 0, 0.5f, 0}, {0, 0, 0.5f, 0}}, {1, 4}));
    vs->Release();
    ps->Release();
    const std::vector<std::uint8_t> pixels = ReadBack();
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The small quad covers x 217 to 221 and y 159 to 161, outside the top left quarter of
            // 200 x 150, so the two draws do not overlap. Had the program run on it, positions in
            // the hundreds would fall outside clip space and the patch would stay black.
            const std::uint32_t want = x >= 217 && x < 222 && y >= 159 && y < 162 ? 0xFF40C080u
                                       : x < kWidth / 2 && y < kHeight / 2 ? 0xFF0000FFu
                                                                           : 0xFF000000u;
            if (PixelAt(pixels, kWidth, x, y) != want && ++wrong <= 5)
                ADD_FAILURE() << x << "," << y << ": " << std::hex << PixelAt(pixels, kWidth, x, y);
        }
    EXPECT_EQ(wrong, 0);
}

// A two-channel float texture reads as (r, g, 1, 1): a cleared RG16F target
// drawn by the fixed-function stage.
TEST_F(DeviceGlTest, TwoChannelFloatTexturesReadBlueAndAlphaAsOne) {
    std::unique_ptr<IGpuTexture> texture = m_device->CreateTexture(8, 8, 1, TextureFormat::kG16R16F, true, false);
    ASSERT_NE(texture, nullptr);
    std::unique_ptr<IGpuTexture> target = m_device->CreateTexture(16, 16, 1, TextureFormat::kA8R8G8B8, true, false);
    ASSERT_NE(target, nullptr);
    IGpuSurface* backBuffer = m_device->GetRenderTarget();
    ASSERT_TRUE(m_device->SetRenderTarget(texture->GetSurfaceLevel0()));
    // Red 0x80 and green 0x40 are kept by the two-channel format, while blue 0x20 and alpha 0 have
    // no place in it. Sampling must therefore give 1 for both and neither the cleared values nor
    // 0.
    ASSERT_TRUE(m_device->Clear(1, 0x00804020, 1.0f));
    ASSERT_TRUE(m_device->SetRenderTarget(target->GetSurfaceLevel0()));
    // The target starts as all zeros, so the 0xFF found later in blue and alpha can only come from
    // the draw.
    ASSERT_TRUE(m_device->Clear(1, 0x00000000, 1.0f));
    m_engine->ResetRenderStates();
    m_engine->UseFixedFunction(false, false, false);
    m_engine->SetAlphaOp(0, 1);
    ASSERT_TRUE(m_engine->GetStateCache().SetTexture(0, texture.get()));
    m_engine->SetSamplerFilter(0, 0, false);
    DrawStrip(MakeBuffer(Quad(4, 4, 8, 8, 0xFFFFFFFF), {0, 4, 6}));
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(m_device->ReadSurface(target->GetSurfaceLevel0(), pixels));
    // The back buffer is put back, and further down the stage is emptied, before the local
    // textures are destroyed at the end of the test.
    ASSERT_TRUE(m_device->SetRenderTarget(backBuffer));
    const std::uint32_t got = PixelAt(pixels, 16, 7, 7);
    EXPECT_NEAR(static_cast<double>(got >> 16 & 0xFF), 128.0, 1.0);
    EXPECT_NEAR(static_cast<double>(got >> 8 & 0xFF), 64.0, 1.0);
    EXPECT_EQ(got & 0xFF, 0xFFu);
    EXPECT_EQ(got >> 24, 0xFFu);
    ASSERT_TRUE(m_engine->GetStateCache().SetTexture(0, nullptr));
}

// A fixed-function sum past 1 stores as 1 on either kind of target: a target
// of bytes saturates it as it stores it, and a float target is given the
// clamped value (read back here through a second draw that halves it).
TEST_F(DeviceGlTest, FixedFunctionSumsPastOneStoreAsOneOnBytesAndFloats) {
    std::unique_ptr<IGpuTexture> floats =
        m_device->CreateTexture(8, 8, 1, TextureFormat::kA16B16G16R16F, true, false);
    std::unique_ptr<IGpuTexture> bytes =
        m_device->CreateTexture(16, 16, 1, TextureFormat::kA8R8G8B8, true, false);
    ASSERT_NE(floats, nullptr);
    ASSERT_NE(bytes, nullptr);
    IGpuSurface* backBuffer = m_device->GetRenderTarget();
    // Diffuse 0.75 plus a texture factor of 0.5 in every channel.
    auto drawSum = [&](int x, int y, int size) {
        // Called once for each target, so it sets up the whole state anew. The sum is 192 / 255 +
        // 128 / 255, about 1.25, which is past 1 in each colour channel.
        m_engine->ResetRenderStates();
        m_engine->UseFixedFunction(false, false, false);
        ASSERT_TRUE(m_engine->SetColourOp(0, 4));
        ASSERT_TRUE(m_engine->SetTextureFactor(0xFF808080u));
        DrawStrip(MakeBuffer(Quad(x, y, size, size, 0xFFC0C0C0u), {0, 4, 6}));
    };
    ASSERT_TRUE(m_device->SetRenderTarget(floats->GetSurfaceLevel0()));
    ASSERT_TRUE(m_device->Clear(1, 0, 1.0f));
    drawSum(0, 0, 8);
    ASSERT_TRUE(m_device->SetRenderTarget(bytes->GetSurfaceLevel0()));
    ASSERT_TRUE(m_device->Clear(1, 0, 1.0f));
    drawSum(8, 8, 8);
    // The float texture times a diffuse of one half, into the bytes' top left.
    m_engine->ResetRenderStates();
    m_engine->UseFixedFunction(false, false, false);
    // Operation 5 multiplies the texture by the vertex colour, and this shows what the float
    // target stored: a clamped 1 gives 128, while an unclamped 1.25 would give about 161 and fail
    // the check below.
    ASSERT_TRUE(m_engine->SetColourOp(0, 5));
    ASSERT_TRUE(m_engine->GetStateCache().SetTexture(0, floats.get()));
    m_engine->SetSamplerFilter(0, 0, false);
    DrawStrip(MakeBuffer(Quad(0, 0, 8, 8, 0xFF808080u), {0, 4, 6}));
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(m_device->ReadSurface(bytes->GetSurfaceLevel0(), pixels));
    ASSERT_TRUE(m_device->SetRenderTarget(backBuffer));
    ASSERT_TRUE(m_engine->GetStateCache().SetTexture(0, nullptr));
    EXPECT_EQ(PixelAt(pixels, 16, 12, 12), 0xFFFFFFFFu);
    const std::uint32_t halved = PixelAt(pixels, 16, 3, 3);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<double>(halved >> shift & 0xFF), 128.0, 1.0) << shift;
}

// A colour clear touches the viewport's rectangle of the target and nothing
// else, clipped to the target and to a smaller depth buffer attached with
// it, and stores the colour's bytes as they are: a texture of bytes takes
// the same texels as a renderbuffer cleared through the framebuffer.
TEST_F(DeviceGlTest, ClearOfPartOfATargetWritesExactlyTheViewportsTexels) {
    // Each case runs on both kinds of target, first filled with one colour and then cleared with
    // another through the viewport. The second colour has alpha 0x80 so that any blending or
    // multiplying by alpha would change its bytes.
    constexpr int kW = 64, kH = 32;
    struct Case {
        Viewport viewport;
        int depthWidth, depthHeight;  // 0: no depth buffer
    };
    const Case cases[] = {
        {{5, 3, 20, 10, 0.0f, 1.0f}, 0, 0},
        {{50, 20, 30, 30, 0.0f, 1.0f}, 0, 0},    // past the right and bottom edges
        {{0, 0, kW, kH, 0.0f, 1.0f}, 0, 0},      // the whole target
        {{30, 10, 30, 20, 0.0f, 1.0f}, 40, 24},  // past a smaller depth buffer
    };
    IGpuSurface* backBuffer = m_device->GetRenderTarget();
    IGpuSurface* backDepth = m_device->GetDepthStencilSurface();
    for (const Case& c : cases) {
        std::unique_ptr<IGpuTexture> texture =
            m_device->CreateTexture(kW, kH, 1, TextureFormat::kA8R8G8B8, true, false);
        std::unique_ptr<IGpuSurface> buffer =
            m_device->CreateRenderTarget(kW, kH, TextureFormat::kA8R8G8B8, 0);
        std::unique_ptr<IGpuSurface> depth =
            c.depthWidth > 0 ? m_device->CreateDepthStencilSurface(c.depthWidth, c.depthHeight, 0) : nullptr;
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(buffer, nullptr);
        std::vector<std::uint8_t> read[2];
        IGpuSurface* targets[2] = {texture->GetSurfaceLevel0(), buffer.get()};
        for (int t = 0; t < 2; ++t) {
            ASSERT_TRUE(m_device->SetRenderTarget(targets[t]));
            ASSERT_TRUE(m_device->SetDepthStencilSurface(nullptr));
            // This fill must reach the whole target, so it relies on SetRenderTarget setting the
            // viewport back to full size, as Direct3D 9 does. In the second pass the small
            // viewport of the first would otherwise still apply. The depth buffer is detached for
            // the same reason, because a smaller one limits the clear.
            ASSERT_TRUE(m_device->Clear(1, 0xFF112233u, 1.0f));
            ASSERT_TRUE(m_device->SetDepthStencilSurface(depth.get()));
            ASSERT_TRUE(m_device->SetViewport(c.viewport));
            ASSERT_TRUE(m_device->Clear(1, 0x80C0A0E0u, 1.0f));
            ASSERT_TRUE(m_device->ReadSurface(targets[t], read[t]));
        }
        // Both surfaces go back to the device's own before the ones made for this case are
        // destroyed at the end of the loop body.
        ASSERT_TRUE(m_device->SetRenderTarget(backBuffer));
        ASSERT_TRUE(m_device->SetDepthStencilSurface(backDepth));
        // The nearest of the viewport's edge, the target's edge and the depth buffer's edge limits
        // the clear. The second case gives min(80, 64) = 64 across and min(50, 32) = 32 down; the
        // last gives min(60, 64, 40) = 40 and min(30, 32, 24) = 24.
        const int right = std::min<int>(
            {static_cast<int>(c.viewport.x + c.viewport.width), kW, c.depthWidth > 0 ? c.depthWidth : kW});
        const int bottom = std::min<int>(
            {static_cast<int>(c.viewport.y + c.viewport.height), kH, c.depthHeight > 0 ? c.depthHeight : kH});
        ASSERT_EQ(read[0].size(), static_cast<std::size_t>(kW * kH * 4));
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool inside = x >= static_cast<int>(c.viewport.x) && x < right &&
                                    y >= static_cast<int>(c.viewport.y) && y < bottom;
                const std::uint32_t expected = inside ? 0x80C0A0E0u : 0xFF112233u;
                wrong += PixelAt(read[0], kW, x, y) != expected || PixelAt(read[1], kW, x, y) != expected;
            }
        EXPECT_EQ(wrong, 0) << "viewport " << c.viewport.x << "," << c.viewport.y << " " << c.viewport.width
                            << "x" << c.viewport.height;
    }
}

// Goes through a device loss in order: while lost, waiting and beginning a scene both fail; once
// the device can be reset, waiting succeeds, and resources are released and then restored. The
// same buffer and depth wrappers are used before and after.
TEST_F(DeviceGlTest, RebuildKeepsWrappersThatDrawAgainOnceRefilled) {
    IVertexBuffer* buffer = MakeBuffer(Quad(30, 40, 8, 8, 0xFF00FF00), {0, 4, 6});
    IDepthSurface* depth = m_engine->CreateDepthSurface();
    ASSERT_TRUE(depth->Create(64, 32, 0));
    m_device->SimulateLoss(CooperativeLevel::kLost);
    EXPECT_FALSE(m_engine->WaitForDeviceReset());
    EXPECT_FALSE(m_engine->BeginScene());
    m_device->SimulateLoss(CooperativeLevel::kNotReset);
    ASSERT_TRUE(m_engine->WaitForDeviceReset());
    ASSERT_TRUE(m_engine->ReleaseDeviceResources());
    ASSERT_TRUE(m_engine->RestoreDeviceResources());
    // Fetched again because the pointer held from SetUp need not be valid after the rebuild.
    m_device = m_engine->GetDevice();
    ASSERT_NE(m_device, nullptr);
    // The vertex buffer comes back without its contents and refuses to be used as a stream until
    // it is filled. The depth surface needs no refill and is back at its old size at once.
    EXPECT_FALSE(buffer->IsFilled());
    EXPECT_FALSE(buffer->SetStream());
    ASSERT_TRUE(depth->Set());
    EXPECT_EQ(m_device->GetDepthStencilSurface()->GetWidth(), 64);
    ASSERT_TRUE(depth->Reset());
    const std::vector<TlVertex> quad = Quad(30, 40, 8, 8, 0xFF00FF00);
    // Writes through the old wrapper, with the vertex count and layout it was created for, which
    // makes it usable again.
    std::memcpy(buffer->Lock(), quad.data(), quad.size() * sizeof(TlVertex));
    ASSERT_TRUE(buffer->Unlock());
    m_engine->ClearTarget(0xFF000000);
    UseVertexColours();
    ASSERT_TRUE(m_engine->BeginScene());
    DrawStrip(buffer);
    ASSERT_TRUE(m_engine->EndScene());
    const std::vector<std::uint8_t> pixels = ReadBack();
    EXPECT_EQ(PixelAt(pixels, kWidth, 30, 40), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(pixels, kWidth, 37, 47), 0xFF00FF00u);
    // The quad covers 30 to 37 across and 40 to 47 down, so this is the first pixel diagonally
    // outside it.
    EXPECT_EQ(PixelAt(pixels, kWidth, 38, 48), 0xFF000000u);
    depth->Release();
}

// The engine on a hidden window of the window stand-in, found by its handle.
TEST(DeviceGlWindowTest, ClearAndPresentIntoAHiddenWindow) {
    namespace pw = platform::window;
    // The backend and the window class are settings of the whole process, so both ways out of this
    // test undo them; otherwise later tests would run with the desktop backend.
    pw::SetBackend(pw::Backend::kDesktop);
    ASSERT_TRUE(pw::RegisterWindowClass("DeviceGlWindow", &pw::DefWindowProc));
    pw::CreateWindowParams params;
    params.className = "DeviceGlWindow";
    params.width = 96;
    params.height = 64;
    const platform::WindowHandle window = pw::CreateWindow(params);
    if (window == platform::kNoWindow || pw::GetGLContext(window) == nullptr) {
        // The window may exist without an OpenGL context, and then it still has to be destroyed
        // before its class is unregistered.
        if (window != platform::kNoWindow)
            pw::DestroyWindow(window);
        pw::UnregisterWindowClass("DeviceGlWindow");
        pw::SetBackend(pw::Backend::kAuto);
        GTEST_SKIP() << "no window with an OpenGL context here";
    }
    {
        // The inner block ends the engine's life before DestroyWindow, because its device uses the
        // OpenGL context that belongs to the window.
        CTestDXOption option;
        EnginePtr engine(new graphengine::CGraphEngine(0, window, &option, 96, 64));
        ASSERT_TRUE(engine->CreateDevice());
        ASSERT_TRUE(engine->ClearTarget(0xFF336699));
        ASSERT_TRUE(engine->BeginScene());
        ASSERT_TRUE(engine->EndScene());
        ASSERT_TRUE(engine->Present());
        std::vector<std::uint8_t> pixels;
        ASSERT_TRUE(engine->GetDevice()->ReadSurface(engine->GetDevice()->GetBackBuffer(), pixels));
        ASSERT_EQ(pixels.size(), 96u * 64u * 4u);
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 96; ++x)
                wrong += PixelAt(pixels, 96, x, y) != 0xFF336699u;
        EXPECT_EQ(wrong, 0);
    }
    pw::DestroyWindow(window);
    pw::UnregisterWindowClass("DeviceGlWindow");
    pw::SetBackend(pw::Backend::kAuto);
}

// Anti-aliasing through a probe the test sets: four samples are refused, two
// make a multisampled back buffer that Present and read-back resolve.
TEST(DeviceGlSamplesTest, ProbeDecidesTheBackBufferSamples) {
    testsupport::CEglTestContext context(64, 48);
    if (!context.IsValid())
        GTEST_SKIP() << "no EGL context on this machine";
    // Reported counts are kept outside any one engine, so a report from an earlier test could
    // otherwise suppress the message box counted at the end.
    graphengine::CGraphEngine::ForgetReportedSampleCounts();
    platform::dialog::CBoxRecorder boxes;
    CTestDXOption option;
    std::vector<int> probed;
    // Hands the engine this context directly, so no window registration is needed. The lambdas
    // capture locals by reference, which is why these are declared outside the loop that creates
    // the engines.
    auto factory = [&](platform::WindowHandle) {
        return CreateOpenGLGpu(&context, [&](int samples) {
            probed.push_back(samples);
            return samples == 2;
        });
    };
    for (int mode : {2, 1}) {
        option.m_values[0] = mode;
        EnginePtr engine(new graphengine::CGraphEngine(0, graphtest::kTestWindow, &option, 64, 48, factory));
        ASSERT_TRUE(engine->CreateDevice());
        // Mode 2 asks for four samples, is refused and ends with 0, not with the two that the
        // probe would have accepted. Mode 1 asks for two and gets them.
        EXPECT_EQ(engine->GetDevice()->GetBackBuffer()->GetSamples(), mode == 1 ? 2 : 0);
        ASSERT_TRUE(engine->ClearTarget(0xFF336699));
        ASSERT_TRUE(engine->Present());
        std::vector<std::uint8_t> pixels;
        ASSERT_TRUE(engine->GetDevice()->ReadSurface(engine->GetDevice()->GetBackBuffer(), pixels));
        EXPECT_EQ(PixelAt(pixels, 64, 63, 47), 0xFF336699u);
        EXPECT_EQ(PixelAt(context.ReadWindow(), 64, 0, 0), 0xFF336699u);
    }
    // One probe for each engine, in the order of the modes. Trying a lower count after the refusal
    // would add an entry here.
    EXPECT_EQ(probed, (std::vector<int>{4, 2}));
    EXPECT_EQ(boxes.RecordedTexts().size(), 1u);
}

}  // namespace
