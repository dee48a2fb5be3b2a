/*
 * Sets up and tears down everything a sprite test needs, and supplies the helpers that fill the
 * scene and run a frame. StartEngine builds a graphics engine, publishes it with a stub window and
 * options through the fake main system, then starts the sprite engine, which takes them from
 * there. Tests place sprites with Put, then Frame builds the view and draws it. On the GL path the
 * result is pixels; on the recording path it is the log in m_state, and the pixel vector stays
 * empty. TearDown undoes the setup in reverse order.
 */
#pragma once

// The sprite engine in render mode 1 over a real graphics engine: on an EGL
// pbuffer for read-back, or on the recording device to count device calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/chipmunk/d3d_view.h"
#include "graphics/chipmunk/draw_d3d_plugin_interface.h"
#include "graphics/chipmunk/scene_renderer_d3d9.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/graph_engine.h"
#include "graphics/tests/cg_test_support.h"
#include "graphics/tests/engine_test_support.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "platform/gpu/gl_gpu.h"
#include "platform/gpu/recording_gpu.h"
#include "testing/egl_test_context.h"
#include "testing/sprite_scene_reference.h"

namespace graphtest {

// The main window as the sprite engine reads it: only the view size matters.
class CViewWindow final : public IMainWindow3 {
public:
    platform::WindowHandle GetHWND() override { return kTestWindow; }
    bool ResetWindowPosition() override { return true; }
    bool IsWindowActive() override { return true; }
    bool UpdateScreen() override { return true; }
    int GetInitialWidth() override { return m_width; }
    int GetInitialHeight() override { return m_height; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    void SetFreeResize(bool) override {}
    bool IsFreeResize() override { return false; }
    int m_width = 0;
    int m_height = 0;
};

// A 3D layer that records its calls (into the recording device's log when
// there is one) and fills a known rectangle when drawn.
class CFakeD3DPlugin final : public IDrawD3DPlugin {
public:
    // Counts without ever deleting, so a test can keep the plug-in on its stack. The count starts
    // at 1 for the test itself; a return to 1 shows that the other holders have let go.
    int AddRef() override { return ++m_count; }
    int Release() override { return --m_count; }
    bool Prepare() override {
        ++m_prepares;
        return m_prepareResult;
    }
    bool Draw() override {
        ++m_draws;
        // Logged before any drawing, so the entry falls between the device calls of the sprites
        // before and after the layer.
        if (m_log != nullptr)
            m_log->push_back("PluginDraw");
        if (m_engine != nullptr) {
            // A known rectangle: the target cleared inside a viewport.
            IViewport* viewport = m_engine->CreateViewport();
            viewport->Set(m_rect[0], m_rect[1], m_rect[2], m_rect[3], 0.0f, 1.0f);
            // The viewport must be applied before the clear, which would otherwise not be confined
            // to m_rect. With {30, 30, 20, 20} it fills pixels 30 to 49 both ways. Restore then
            // gives later sprites the full view again.
            viewport->Apply();
            m_engine->ClearTarget(m_colour);
            viewport->Restore();
            viewport->Release();
        }
        return m_drawResult;
    }
    int m_count = 1;
    int m_prepares = 0;
    int m_draws = 0;
    bool m_prepareResult = true;
    bool m_drawResult = true;
    std::vector<std::string>* m_log = nullptr;
    IGraphEngine* m_engine = nullptr;
    std::uint32_t m_colour = 0xFF00FF00u;
    std::uint32_t m_rect[4] = {0, 0, 1, 1};  // x, y, width, height
};

class SpriteRendererTest : public cgtest::CGGame {
public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 96;

protected:
    // gl: a real device on an EGL pbuffer; otherwise the recording device.
    void StartEngine(bool gl) {
        m_window.m_width = kWidth;
        m_window.m_height = kHeight;
        if (gl) {
            m_context = std::make_unique<testsupport::CEglTestContext>(kWidth, kHeight);
            // The skip returns from StartEngine only. TearDown still runs, with m_engine empty and
            // m_registered false, so it must cope with a half-made fixture.
            if (!m_context->IsValid())
                GTEST_SKIP() << "no EGL context on this machine";
            platform::gpu::RegisterWindowContext(kTestWindow, m_context.get());
            m_registered = true;
            m_engine.reset(new graphengine::CGraphEngine(0, kTestWindow, &m_option, kWidth, kHeight));
        } else {
            m_state = std::make_shared<platform::gpu::CRecordingState>();
            m_state->width = kWidth;
            m_state->height = kHeight;
            m_engine = MakeRecordingEngine(m_state, &m_option, kWidth, kHeight);
        }
        ASSERT_TRUE(m_engine->CreateDevice());
        // The services are in place before Create and Init, which run the sprite engine's own
        // start-up.
        m_main.m_services[mainsystem::kIID_MainWindow4] = static_cast<IMainWindow*>(&m_window);
        m_main.ServeCounted(mainsystem::kIID_IGraphEngine, static_cast<IGraphEngine*>(m_engine.get()));
        m_main.m_services[mainsystem::kIID_IDXOption] = static_cast<IDXOption*>(&m_option);
        ASSERT_TRUE(chipmunk::Create());
        ASSERT_TRUE(chipmunk::Init());
        EnterMode1();
    }
    void EnterMode1() { ASSERT_TRUE(chipmunk::SetRenderMode(1)); }
    void TearDown() override {
        // The sprite engine goes first, while the graphics engine it draws with still exists. The
        // context goes last, because the window registration holds a bare pointer to it. A test
        // with a plug-in on its stack may have called Destroy already, so this can be the second
        // call.
        chipmunk::Destroy();
        m_engine.reset();
        if (m_registered)
            platform::gpu::UnregisterWindowContext(kTestWindow);
        m_context.reset();
        CGGame::TearDown();
    }

    // Null while the render mode is 0.
    static chipmunk::CSceneRendererD3D9* Renderer() { return chipmunk::GetEngine()->m_renderer; }
    static chipmunk::CSpriteList& Current() { return chipmunk::GetEngine()->GetCurrentSprites(); }

    // Gives the sprite a surface (handing over the reference) at (x, y).
    static chipmunk::CSprite* Put(int number, ISurface* surface, float x, float y, int depth = 0) {
        // A number already in use yields the same sprite: surface, place and depth are replaced,
        // but alpha, clipping and the other fields keep what an earlier step set.
        chipmunk::CSprite* sprite = chipmunk::GetOrCreateSprite(number);
        sprite->SetSurface(surface);
        surface->Release();
        sprite->m_x = x;
        sprite->m_y = y;
        sprite->m_depth = depth;
        return sprite;
    }
    static ISurface* Solid(int width, int height, std::uint32_t argb, bool alpha = false) {
        ISurface* surface = MakePicture(width, height, 0, alpha);
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = surface->GetPixelAddress(0, y);
            for (int x = 0; x < width; ++x) {
                // Bytes lie in memory as blue, green, red, alpha: 0xFFE01010 is stored as 10 10 E0
                // FF. The casts keep the low eight bits of each shift.
                row[x * 4 + 0] = static_cast<std::uint8_t>(argb);
                row[x * 4 + 1] = static_cast<std::uint8_t>(argb >> 8);
                row[x * 4 + 2] = static_cast<std::uint8_t>(argb >> 16);
                row[x * 4 + 3] = static_cast<std::uint8_t>(argb >> 24);
            }
        }
        return surface;
    }

    // One frame as the main system runs it; the target read back (GL only).
    std::vector<std::uint8_t> Frame() {
        EXPECT_TRUE(chipmunk::BuildView());
        return DrawFrame();
    }
    std::vector<std::uint8_t> DrawFrame() {
        // Kept apart from the view build so that a test can draw a transition step, or a frame
        // before any build. The checks are EXPECT because ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(m_engine->BuildAllPlugins());
        m_engine->ResetRenderStates();
        EXPECT_TRUE(m_engine->BeginScene());
        EXPECT_TRUE(m_engine->DrawAllPlugins());
        EXPECT_TRUE(m_engine->EndScene());
        std::vector<std::uint8_t> pixels;
        if (m_context) {
            platform::gpu::IGpuDevice* device = m_engine->GetDevice();
            EXPECT_TRUE(device->ReadSurface(device->GetRenderTarget(), pixels));
        }
        return pixels;
    }
    static testsupport::Pixel PixelAt(const std::vector<std::uint8_t>& pixels, int x, int y) {
        // Takes rows of kWidth pixels with no padding: (3, 2) starts at byte (2 * 160 + 3) * 4 =
        // 1292. Nothing checks the range, so an empty vector from the recording device must not be
        // passed.
        const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * kWidth + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    CViewWindow m_window;
    CTestDXOption m_option;
    // Set on the GL path only; DrawFrame reads it to decide whether there are pixels to fetch.
    std::unique_ptr<testsupport::CEglTestContext> m_context;
    // Set on the recording path only, and shared with the device so that a test can read and clear
    // the log between frames.
    std::shared_ptr<platform::gpu::CRecordingState> m_state;
    EnginePtr m_engine;
    bool m_registered = false;
};

}  // namespace graphtest
