// The presenter on the real engine, read back from the window's context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "app/presentation_engine_adapter.h"
#include "graphics/graph_engine.h"
#include "graphics/surface_factory.h"
#include "main_system/presentation/bicubic_shader.h"
#include "main_system/presentation/surface_updater.h"
#include "platform/headless/box_recorder.h"
#include "platform/gpu/gl_gpu.h"
#include "platform/image/jpeg_decoder.h"
#include "testing/egl_test_context.h"
#include "testing/temp_folder.h"
#include "testing/test_surface.h"

namespace {

constexpr platform::WindowHandle kWindow = 0x5EE0;
constexpr int kGameWidth = 1280;
constexpr int kGameHeight = 720;

// The test pattern: smooth ramps inside, distinct edge rows and columns.
void PatternAt(int x, int y, std::uint8_t bgr[3]) {
    const bool edge = x == 0 || y == 0 || x == kGameWidth - 1 || y == kGameHeight - 1;
    bgr[0] = edge ? 255 : 40;
    bgr[1] = static_cast<std::uint8_t>(y * 255 / (kGameHeight - 1));
    bgr[2] = static_cast<std::uint8_t>(x * 255 / (kGameWidth - 1));
}

// A draw plug-in that draws the pattern over the whole game screen.
class CPatternPlugin final : public IDXPlugin {
public:
    explicit CPatternPlugin(IGraphEngine* engine) : m_engine(engine) {}
    ~CPatternPlugin() { ReleaseResources(); }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    bool Build() override {
        if (m_texture != nullptr)
            return true;
        auto* surface = new testsupport::CTestSurface(kGameWidth, kGameHeight, true, false);
        for (int y = 0; y < kGameHeight; ++y)
            for (int x = 0; x < kGameWidth; ++x)
                PatternAt(x, y, surface->GetPixelAddress(x, y));
        m_texture = m_engine->CreateTexture();
        const bool made = m_texture != nullptr && m_texture->CreateFromSurface(surface, false);
        surface->Release();
        if (!made)
            return false;
        const float tw = static_cast<float>(m_texture->GetTextureWidth());
        const float th = static_cast<float>(m_texture->GetTextureHeight());
        const float r = kGameWidth - 0.5f, b = kGameHeight - 0.5f;
        const float u = kGameWidth / tw, v = kGameHeight / th;
        const Vertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 0, 0},
                                {r, -0.5f, 0, 1, 0xFFFFFFFFu, u, 0},
                                {-0.5f, b, 0, 1, 0xFFFFFFFFu, 0, v},
                                {r, b, 0, 1, 0xFFFFFFFFu, u, v}};
        const std::uint32_t kinds[] = {0, 4, 6};
        m_vertices = m_engine->CreateVertexBuffer();
        if (m_vertices == nullptr || !m_vertices->Create(4, kinds, 3, false))
            return false;
        std::memcpy(m_vertices->Lock(), quad, sizeof(quad));
        return m_vertices->Unlock();
    }
    bool Draw() override {
        return m_engine->UseFixedFunction(false, false, false) && m_engine->SetSamplerFilter(0, 0, false) &&
               m_texture->SetToStage(0) && m_vertices->SetStream() && m_vertices->DrawTriangleStrip();
    }
    void ReleaseResources() override {
        if (m_texture)
            m_texture->Release();
        if (m_vertices)
            m_vertices->Release();
        m_texture = nullptr;
        m_vertices = nullptr;
    }
    bool NeedsDevice() override { return true; }

private:
    struct Vertex {
        float x, y, z, rhw;
        std::uint32_t colour;
        float u, v;
    };
    IGraphEngine* m_engine;
    ITexture* m_texture = nullptr;
    IVertexBuffer* m_vertices = nullptr;
};

// Reference of one channel at a client pixel of the stretched picture.
float Texel(int x, int y, int channel) {
    x = std::clamp(x, 0, kGameWidth - 1);
    y = std::clamp(y, 0, kGameHeight - 1);
    std::uint8_t bgr[3];
    PatternAt(x, y, bgr);
    return bgr[channel];
}

float Reference(int filterMode, float gx, float gy, int channel) {
    // gx, gy: the sample point in game texels (pixel centre mapped back).
    const float px = gx - 0.5f, py = gy - 0.5f;
    const int bx = static_cast<int>(std::floor(px)), by = static_cast<int>(std::floor(py));
    const float tx = px - bx, ty = py - by;
    if (filterMode == 0) {
        return (Texel(bx, by, channel) * (1 - tx) + Texel(bx + 1, by, channel) * tx) * (1 - ty) +
               (Texel(bx, by + 1, channel) * (1 - tx) + Texel(bx + 1, by + 1, channel) * tx) * ty;
    }
    float wx[4], wy[4];
    kolm0::CatmullRomWeights(tx, wx);
    kolm0::CatmullRomWeights(ty, wy);
    float sum = 0;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            sum += Texel(bx - 1 + column, by - 1 + row, channel) * wx[column] * wy[row];
    return std::clamp(sum, 0.0f, 255.0f);
}

class PresentationReadbackTest : public ::testing::TestWithParam<int> {
protected:
    // `then` runs on the updater once the picture has been presented.
    // `beforeLastFrame` runs between the two frames.
    void Run(int clientWidth, int clientHeight, const std::function<void(kolm0::CSurfaceUpdater&)>& then = {},
             const std::function<void(IGraphEngine*)>& beforeLastFrame = {}) {
        testsupport::CEglTestContext context(clientWidth, clientHeight);
        if (!context.IsValid())
            GTEST_SKIP() << "no EGL context on this machine";
        platform::gpu::RegisterWindowContext(kWindow, &context);
        std::unique_ptr<CPatternPlugin> plugin;
        {
            kolm0::CSurfaceUpdater updater;
            updater.SetEngineMaker(app::CPresentationEngineAdapter::Maker());
            updater.SetWindow(kWindow, 0);
            updater.SetGameSize(kGameWidth, kGameHeight);
            updater.SetDisplaySize(clientWidth, clientHeight);
            updater.GetOption().SetOption(1, 1);
            kolm0::IPresentationEngine* engine = updater.GetGraphEngine(0);
            ASSERT_NE(engine, nullptr);
            ASSERT_TRUE(engine->GetEngine()->SetScreenSize(clientWidth, clientHeight));
            plugin = std::make_unique<CPatternPlugin>(engine->GetEngine());
            engine->GetEngine()->AddPlugin(plugin.get());
            ASSERT_TRUE(updater.Present(0, GetParam()));
            if (beforeLastFrame)
                beforeLastFrame(engine->GetEngine());
            ASSERT_TRUE(updater.Present(0, GetParam()));
            ASSERT_FALSE(updater.IsFailed());
            m_pixels = context.ReadWindow();
            if (then)
                then(updater);
            engine->GetEngine()->RemovePlugin(plugin.get());
            plugin->ReleaseResources();
        }
        platform::gpu::UnregisterWindowContext(kWindow);
    }
    std::uint8_t At(int width, int x, int y, int channel) const {
        return m_pixels[(static_cast<std::size_t>(y) * width + x) * 4 + channel];
    }
    // Compares client pixel (x, y), whose picture row starts at `top`, with
    // the reference filter at the 1.5 times stretch: the worst channel
    // difference so far and the count of channels more than 2 off.
    void CompareStretched(int width, int x, int y, int top, float& worst, int& far) const {
        // Client pixel centre → game texel space.
        const float gx = (x + 0.5f) * kGameWidth / 1920.0f;
        const float gy = (y - top + 0.5f) * kGameHeight / 1080.0f;
        // Bilinear filtering of the last half texel reaches past the game
        // area into the render texture's unused part, which holds no
        // picture: those client pixels have no reference.
        if (GetParam() == 0 && (gx > kGameWidth - 0.5f || gy > kGameHeight - 0.5f))
            return;
        for (int c = 0; c < 3; ++c) {
            const float diff = std::fabs(At(width, x, y, c) - Reference(GetParam(), gx, gy, c));
            worst = std::max(worst, diff);
            far += diff > 2.0f ? 1 : 0;
        }
    }

    platform::dialog::CBoxRecorder m_boxes;
    std::vector<std::uint8_t> m_pixels;
};

TEST_P(PresentationReadbackTest, GameSizeShowsThePatternExactly) {
    Run(kGameWidth, kGameHeight);
    if (m_pixels.empty())
        return;
    int wrong = 0;
    for (int y = 0; y < kGameHeight; ++y)
        for (int x = 0; x < kGameWidth; ++x) {
            std::uint8_t bgr[3];
            PatternAt(x, y, bgr);
            for (int c = 0; c < 3; ++c)
                wrong += At(kGameWidth, x, y, c) != bgr[c] ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_P(PresentationReadbackTest, StretchedIntoATallerClientWithBlackBands) {
    constexpr int kWidth = 1920, kHeight = 1200;
    Run(kWidth, kHeight);
    if (m_pixels.empty())
        return;
    int bandPixels = 0, far = 0;
    float worst = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (y < 60 || y >= 1140) {
                for (int c = 0; c < 3; ++c)
                    bandPixels += At(kWidth, x, y, c) != 0 ? 1 : 0;
                continue;
            }
            CompareStretched(kWidth, x, y, 60, worst, far);
        }
    }
    EXPECT_EQ(bandPixels, 0);
    EXPECT_EQ(far, 0) << "worst difference " << worst;
}

// A picture that fills the client covers every pixel of the back buffer:
// nothing of what the back buffer held before the frame shows.
TEST_P(PresentationReadbackTest, StretchedOverTheWholeClientLeavesNoOldPixel) {
    constexpr int kWidth = 1920, kHeight = 1080;
    constexpr std::uint8_t kOld[3] = {0x12, 0x34, 0x56};  // blue, green, red
    Run(kWidth, kHeight, {}, [](IGraphEngine* engine) { ASSERT_TRUE(engine->ClearTarget(0xFF563412u)); });
    if (m_pixels.empty())
        return;
    int old = 0, far = 0;
    float worst = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            old += At(kWidth, x, y, 0) == kOld[0] && At(kWidth, x, y, 1) == kOld[1] &&
                           At(kWidth, x, y, 2) == kOld[2]
                       ? 1
                       : 0;
            CompareStretched(kWidth, x, y, 0, worst, far);
        }
    }
    EXPECT_EQ(old, 0);
    EXPECT_EQ(far, 0) << "worst difference " << worst;
}

// A screenshot while the picture is stretched (as in full screen) holds the
// game picture at its own size: the plug-ins drawn again off screen, not the
// stretched back buffer.
TEST_P(PresentationReadbackTest, ScreenshotsHoldTheUnscaledPictureAsBmpAndJpeg) {
    testsupport::TempFolder folder("veltorun-shot");
    ASSERT_TRUE(folder.Ok());
    bool saved[2] = {false, false};
    ASSERT_TRUE(surfacefactory::Create());
    Run(1920, 1200, [&](kolm0::CSurfaceUpdater& updater) {
        updater.SetSurfaceFactorySource([] { return surfacefactory::GetSurfaceFactory(); });
        saved[0] = updater.SaveScreenshot(folder.System("shot.bmp"), 0);
        saved[1] = updater.SaveScreenshot(folder.System("shot.jpg"), 1);
    });
    surfacefactory::Destroy();
    if (m_pixels.empty())
        return;
    ASSERT_TRUE(saved[0]);
    ASSERT_TRUE(saved[1]);

    const std::string bmp = folder.Read("shot.bmp");
    ASSERT_EQ(bmp.size(), 54u + std::size_t{kGameWidth} * 3 * kGameHeight);
    int wrong = 0;
    for (int y = 0; y < kGameHeight; ++y)
        for (int x = 0; x < kGameWidth; ++x) {
            std::uint8_t bgr[3];
            PatternAt(x, y, bgr);
            const std::size_t at =
                54 + (std::size_t{kGameHeight} - 1 - y) * kGameWidth * 3 + std::size_t{3} * x;
            for (int c = 0; c < 3; ++c)
                wrong += static_cast<std::uint8_t>(bmp[at + c]) != bgr[c] ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0);

    // libjpeg-turbo reads it back. At quality 90 with 2 x 2 chroma the ramps
    // stay within 6 levels once one 16-pixel block away from the one-pixel
    // edges (which ring), and every channel within a mean of 3 levels;
    // measured: at most 3 inside, means 1.5, 0.5 and 0.7.
    const std::string jpeg = folder.Read("shot.jpg");
    std::vector<std::uint8_t> bgrx(std::size_t{kGameWidth} * kGameHeight * 4);
    ASSERT_TRUE(platform::image::DecodeJpegBgrx(reinterpret_cast<const std::uint8_t*>(jpeg.data()),
                                                jpeg.size(), kGameWidth, kGameHeight, bgrx.data(),
                                                kGameWidth * 4));
    double mean[3] = {0, 0, 0};
    int worstInside = 0;
    for (int y = 0; y < kGameHeight; ++y)
        for (int x = 0; x < kGameWidth; ++x) {
            std::uint8_t bgr[3];
            PatternAt(x, y, bgr);
            const bool nearEdge = x < 16 || y < 16 || x >= kGameWidth - 16 || y >= kGameHeight - 16;
            for (int c = 0; c < 3; ++c) {
                const int diff = std::abs(bgrx[(std::size_t{kGameWidth} * y + x) * 4 + c] - bgr[c]);
                mean[c] += diff;
                if (!nearEdge)
                    worstInside = std::max(worstInside, diff);
            }
        }
    for (double& m : mean) {
        m /= double{kGameWidth} * kGameHeight;
        EXPECT_LT(m, 3.0) << m;
    }
    EXPECT_LE(worstInside, 6) << mean[0] << " " << mean[1] << " " << mean[2];
}

INSTANTIATE_TEST_SUITE_P(Filters, PresentationReadbackTest, ::testing::Values(0, 1));

}  // namespace
