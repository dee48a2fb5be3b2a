/*
 * Checks how a texture manager shares, creates and drops the textures it makes for surfaces.
 * Surfaces are filled with a known pattern, handed to the manager, and turned into device textures
 * either one per call or all in one call. Reference counts on the surfaces show who still holds
 * what, so the order of releases matters, and the recording tests destroy the engine before they
 * expect a surface to be back at its single reference. The last test draws a created texture and
 * compares the pixels read back with the pattern.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine3d/drawing/drawables/surface_texture.h"
#include "engine3d/drawing/drawables/surface_texture_list.h"
#include "engine3d/drawing/drawables/surface_texture_manager.h"
#include "graphics/tests/engine_test_support.h"
#include "graphics/tests/sprite_gl_support.h"
#include "testing/test_surface.h"

namespace {

using sealengine::CSurfaceTexture;
using sealengine::CSurfaceTextureManager;
using testsupport::CTestSurface;

// Gives each pixel of a 16 by 8 surface its own opaque colour, so a shifted or mirrored image
// shows. Pixel (3, 2) has red 48, green 64 and blue 5, which is 0xFF304005. The largest values,
// 240, 224 and 22, still fit their bytes; a wider or taller surface would spill into the next
// channel.
std::uint32_t PixelPattern(int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>(x * 16) << 16 | static_cast<std::uint32_t>(y * 32) << 8 |
           static_cast<std::uint32_t>(x + y);
}

// The caller owns the one reference the new surface starts with and must give it back with
// Release.
CTestSurface* MakeSurface(int width = 16, int height = 8) {
    auto* surface = new CTestSurface(width, height, true, false);
    surface->Fill([](int x, int y) { return PixelPattern(x, y); });
    return surface;
}

class SurfaceTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The state is shared between the fixture and the engine. A failed assertion here also
        // keeps the test body from running without a device.
        m_state = std::make_shared<platform::gpu::CRecordingState>();
        m_engine = graphtest::MakeRecordingEngine(m_state, &m_option);
        ASSERT_TRUE(m_engine->CreateDevice());
    }

    // The engine is given this object's address, so it is declared before m_engine: members are
    // destroyed in reverse order and the engine goes first.
    graphtest::CTestDXOption m_option;
    std::shared_ptr<platform::gpu::CRecordingState> m_state;
    graphtest::EnginePtr m_engine;
};

TEST_F(SurfaceTextureTest, SharedBySurfaceObjectAndMadeOnePerCall) {
    // All three have identical pixels, so a lookup by content instead of by object would return
    // one texture for them.
    CTestSurface* surfaces[3] = {MakeSurface(), MakeSurface(), MakeSurface()};
    {
        // The inner scope destroys the list and then the manager, so their references are gone
        // before the surfaces are counted below.
        CSurfaceTextureManager manager;
        CSurfaceTexture* first = manager.GetSurfaceTexture(surfaces[0]);
        EXPECT_EQ(manager.GetSurfaceTexture(surfaces[0]), first);
        // The same pixels in another object: another texture.
        CSurfaceTexture* second = manager.GetSurfaceTexture(surfaces[1]);
        CSurfaceTexture* third = manager.GetSurfaceTexture(surfaces[2]);
        EXPECT_NE(second, first);
        EXPECT_EQ(surfaces[0]->GetCount(), 2);  // the map's reference
        EXPECT_EQ(manager.GetSurfaceTexture(nullptr), nullptr);
        EXPECT_FALSE(manager.AreTexturesCreated());
        EXPECT_FALSE(first->IsCreated());

        sealengine::CSurfaceTextureList list;
        list.Add(first);
        // A null entry must not keep the list from counting as created, which the check after the
        // loop relies on.
        list.Add(nullptr);
        list.Add(third);
        // One texture a call.
        for (int call = 1; call <= 3; ++call) {
            // Three textures need three calls: before the third call two exist and the manager
            // still reports false. CreateTextures returns true on each of them, so its result
            // tells success, not completion.
            EXPECT_FALSE(manager.AreTexturesCreated()) << call;
            ASSERT_TRUE(manager.CreateTextures(m_engine.get(), true)) << call;
        }
        EXPECT_TRUE(manager.AreTexturesCreated());
        EXPECT_TRUE(list.AreTexturesCreated());
        EXPECT_TRUE(first->GetTexture()->IsCreated());
        EXPECT_EQ(first->GetTexture()->GetWidth(), 16);

        // Held by a material: survives; held by nobody but the map: dropped.
        second->Release();
        // Counted after the test's own release, so that any drop seen below comes from
        // ReleaseUnused alone.
        const int before = surfaces[1]->GetCount();
        manager.ReleaseUnused();
        EXPECT_EQ(manager.GetCount(), 2u);  // first (twice) and third (by the list)
        EXPECT_LT(surfaces[1]->GetCount(), before);
        first->Release();
    }
    m_engine.reset();  // device textures keep their surfaces until they go
    for (CTestSurface* surface : surfaces) {
        EXPECT_EQ(surface->GetCount(), 1);
        surface->Release();
    }
}

TEST_F(SurfaceTextureTest, AllAtOnceAndFailures) {
    CTestSurface* surface = MakeSurface();
    CSurfaceTextureManager manager;
    CSurfaceTexture* a = manager.GetSurfaceTexture(surface);
    CTestSurface* other = MakeSurface(4, 4);
    CSurfaceTexture* b = manager.GetSurfaceTexture(other);
    // A failed attempt must leave the textures creatable, since the next line expects the same
    // manager to succeed.
    EXPECT_FALSE(manager.CreateTextures(nullptr, false));  // no engine: no texture
    // With false as the second argument a single call has to create both textures.
    EXPECT_TRUE(manager.CreateTextures(m_engine.get(), false));
    EXPECT_TRUE(manager.AreTexturesCreated());
    // The test gives up its own references first, so Clear is left to drop the manager's.
    a->Release();
    b->Release();
    manager.Clear();
    m_engine.reset();
    EXPECT_EQ(surface->GetCount(), 1);
    surface->Release();
    other->Release();
}

// On a real device the texture samples its surface's pixels.
class SurfaceTextureGlTest : public graphtest::SpriteGlTest {};

TEST_F(SurfaceTextureGlTest, ACreatedTextureSamplesItsSurface) {
    CTestSurface* surface = MakeSurface();
    CSurfaceTextureManager manager;
    CSurfaceTexture* texture = manager.GetSurfaceTexture(surface);
    ASSERT_TRUE(manager.CreateTextures(m_engine.get(), false));
    m_engine->ClearTarget(0xFF000000);
    // The loop compares target pixel (x, y) directly with surface pixel (x, y), so it relies on an
    // unscaled draw with the same row order. Alpha is not compared.
    DrawTexture(texture->GetTexture(), 0, 0, kWidth, kHeight);
    const std::vector<std::uint8_t> pixels = ReadTarget();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            const testsupport::Pixel pixel = PixelAt(pixels, kWidth, x, y);
            const std::uint32_t expected = PixelPattern(x, y);
            ASSERT_EQ(pixel.b, expected & 0xFF) << x << "," << y;
            ASSERT_EQ(pixel.g, (expected >> 8) & 0xFF) << x << "," << y;
            ASSERT_EQ(pixel.r, (expected >> 16) & 0xFF) << x << "," << y;
        }
    }
    texture->Release();
    manager.Clear();
    surface->Release();
}

}  // namespace
