// DrawViewToSurface on the OpenGL device: the plug-ins' frame rendered off
// screen lands in the surface as its colour bytes, with and without
// anti-aliasing, and the surface's alpha bytes stay as they were.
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
                m_test->DrawQuad(s.x, s.y, s.w, s.h, 1.0f, 1.0f, kViewWidth, kViewHeight);
            }
            return !::testing::Test::HasFatalFailure();
        }

    private:
        DrawViewTest* m_test;
    };

    ITexture* m_texture = nullptr;
    CPlugin m_plugin{this};
};

TEST_P(DrawViewTest, ReadsBackTheColourBytesOfTheFrameAndKeepsAlpha) {
    auto* surface = new CTestSurface(kViewWidth, kViewHeight, true, true);
    surface->Fill(
        [](int x, int y) { return static_cast<std::uint32_t>((x * 7 + y) & 0xFF) << 24 | 0x00ABCDEFu; });
    ASSERT_TRUE(m_engine->DrawViewToSurface(surface));

    // The same frame on the back buffer.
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
                                           std::uint32_t{want.r} << 16 | std::uint32_t{want.g} << 8 | want.b;
            if (got != expected && ++mismatches <= 5)
                ADD_FAILURE() << x << "," << y << ": " << std::hex << got << " != " << expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Something was drawn: the opaque sprite's corner texel.
    EXPECT_EQ(surface->Get(10, 10) & 0x00FFFFFFu, 0u);
    EXPECT_EQ(surface->Get(11, 10) & 0x00FF0000u, 0x00040000u);
    surface->Release();
}

INSTANTIATE_TEST_SUITE_P(AntiAliasing, DrawViewTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Off" : "TwoSamples"; });

}  // namespace
