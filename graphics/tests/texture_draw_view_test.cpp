// DrawViewToSurface on the OpenGL device: the plug-ins' frame rendered off
// screen lands in the surface as its colour bytes, with and without
// anti-aliasing, and the surface's alpha bytes stay as they were. The target
// kept between captures shows each new frame and survives a rebuild.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/tests/sprite_gl_support.h"
#include "testing/test_surface.h"

namespace {

using testsupport::CTestSurface;

constexpr int kViewWidth = 640;
constexpr int kViewHeight = 480;

class DrawViewTest : public graphtest::SpriteGlTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        StartEngine(GetParam(), kViewWidth, kViewHeight);
        if (IsSkipped())
            return;
        auto* surface = new CTestSurface(64, 32, true, true);
        surface->Fill([](int x, int y) {
            return static_cast<std::uint32_t>(x * 4 + y) << 24 | static_cast<std::uint32_t>(x * 4) << 16 |
                   static_cast<std::uint32_t>(y * 8) << 8 | static_cast<std::uint32_t>((x + y) * 3);
        });
        m_texture = m_engine->CreateTexture();
        ASSERT_TRUE(m_texture->CreateFromSurface(surface, false));
        surface->Release();
        ASSERT_TRUE(m_engine->AddPlugin(&m_plugin));
    }
    void TearDown() override {
        if (m_engine) {
            m_engine->RemovePlugin(&m_plugin);
            m_texture->Release();
        }
        SpriteGlTest::TearDown();
    }

    // Draws a few sprites: opaque, blended by texture alpha, translucent and tinted, additive.
    class CPlugin final : public IDXPlugin {
    public:
        explicit CPlugin(DrawViewTest* test) : m_test(test) {}
        int AddRef() override { return 2; }
        int Release() override { return 1; }
        bool Build() override { return true; }
        bool NeedsDevice() override { return true; }
        void ReleaseResources() override {}
        bool Draw() override {
            IGraphEngine* engine = m_test->m_engine.get();
            ITexture* texture = m_test->m_texture;
            if (!texture->SetToStage(0) || !engine->SetSamplerFilter(0, 0, false))
                return false;
            struct Sprite {
                int x, y, w, h, drawType;
                bool textureAlpha;
                std::uint32_t multiply, add;
            };
            const Sprite sprites[] = {{10, 10, 64, 32, 0, false, 0xFFFFFFFF, 0},
                                      {100, 37, 128, 64, 0, true, 0xFFFFFFFF, 0},
                                      {300, 201, 64, 32, 0, false, 0x80C0FF40, 0},
                                      {310, 211, 64, 32, 1, true, 0xFFFFFFFF, 0x00102030},
                                      {577, 449, 64, 32, 0, false, 0xFFFFFFFF, 0}};
            for (const Sprite& s : sprites) {
                if (!engine->SetSpriteShader(false, s.drawType, s.textureAlpha, s.multiply, s.add, false, 0,
                                             0, 0, 0, 1, 1, kViewWidth, kViewHeight))
                    return false;
                m_test->DrawQuad(s.x + m_test->m_shift, s.y, s.w, s.h, 1.0f, 1.0f, kViewWidth, kViewHeight);
            }
            return !::testing::Test::HasFatalFailure();
        }

    private:
        DrawViewTest* m_test;
    };

    ITexture* m_texture = nullptr;
    CPlugin m_plugin{this};

    // A surface of the view's size whose alpha bytes are a pattern.
    static CTestSurface* PatternSurface() {
        auto* surface = new CTestSurface(kViewWidth, kViewHeight, true, true);
        surface->Fill(
            [](int x, int y) { return static_cast<std::uint32_t>((x * 7 + y) & 0xFF) << 24 | 0x00ABCDEFu; });
        return surface;
    }

    // The surface holds the frame drawn on the back buffer, with its alpha pattern kept.
    void ExpectFrame(CTestSurface* surface) {
        m_engine->ResetRenderStates();
        m_engine->ClearTargetAndDepth(0, 1.0f);
        ASSERT_TRUE(m_engine->BeginScene());
        ASSERT_TRUE(m_engine->DrawAllPlugins());
        ASSERT_TRUE(m_engine->EndScene());
        const std::vector<std::uint8_t> frame = ReadTarget();
        ASSERT_EQ(frame.size(), static_cast<std::size_t>(kViewWidth * kViewHeight * 4));
        int mismatches = 0;
        for (int y = 0; y < kViewHeight; ++y) {
            for (int x = 0; x < kViewWidth; ++x) {
                const std::uint32_t got = surface->Get(x, y);
                const testsupport::Pixel want = PixelAt(frame, kViewWidth, x, y);
                const std::uint32_t expected = static_cast<std::uint32_t>((x * 7 + y) & 0xFF) << 24 |
                                               std::uint32_t{want.r} << 16 | std::uint32_t{want.g} << 8 |
                                               want.b;
                if (got != expected && ++mismatches <= 5)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << got << " != " << expected;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }

    int m_shift = 0;
};

TEST_P(DrawViewTest, ReadsBackTheColourBytesOfTheFrameAndKeepsAlpha) {
    CTestSurface* surface = PatternSurface();
    ASSERT_TRUE(m_engine->DrawViewToSurface(surface));
    ExpectFrame(surface);
    // Something was drawn: the opaque sprite's corner texel.
    EXPECT_EQ(surface->Get(10, 10) & 0x00FFFFFFu, 0u);
    EXPECT_EQ(surface->Get(11, 10) & 0x00FF0000u, 0x00040000u);
    surface->Release();
}

TEST_P(DrawViewTest, KeptTargetShowsEachFrameAndSurvivesARebuild) {
    const auto capture = [&] {
        CTestSurface* surface = PatternSurface();
        EXPECT_TRUE(m_engine->DrawViewToSurface(surface));
        ExpectFrame(surface);
        surface->Release();
    };
    capture();
    // The sprites move: the next capture shows them where they are now, in the same target.
    m_shift = 3;
    capture();
    // Kept with its depth surface while nothing else holds them.
    m_engine->DropUnusedObjects();
    EXPECT_EQ(m_engine->GetRenderTextures().GetCount(), 1u);
    EXPECT_EQ(m_engine->GetDepthSurfaces().GetCount(), 1u);
    // A smaller surface takes a target of its size; the view's size is back after.
    auto* small = new CTestSurface(kViewWidth / 2, kViewHeight / 2, true, true);
    EXPECT_TRUE(m_engine->DrawViewToSurface(small));
    small->Release();
    capture();
    // A rebuild lets the target go (the texture comes back by itself); the
    // next capture makes it again.
    ASSERT_TRUE(m_engine->ReleaseDeviceResources());
    ASSERT_TRUE(m_engine->RestoreDeviceResources());
    m_engine->DropUnusedObjects();
    EXPECT_EQ(m_engine->GetRenderTextures().GetCount(), 0u);
    EXPECT_EQ(m_engine->GetDepthSurfaces().GetCount(), 0u);
    m_engine->ResetRenderStates();
    m_shift = 5;
    capture();
}

INSTANTIATE_TEST_SUITE_P(AntiAliasing, DrawViewTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Off" : "TwoSamples"; });

}  // namespace
