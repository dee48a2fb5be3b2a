#pragma once

// The handle fixture over a real OpenGL device on an EGL pbuffer: the sprite
// engine enters render mode 1 and a frame is built, drawn and read back as
// the main system would run it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/chipmunk/d3d_view.h"
#include "graphics/tests/engine_test_support.h"
#include "graphics/tests/sprite_renderer_support.h"
#include "parts/tests/sprite_fixture.h"
#include "platform/gpu/gl_gpu.h"
#include "testing/egl_test_context.h"

namespace partsengine::testsupport_parts {

class ReadbackFixture : public SpriteFixture {
protected:
    // Starts the device and render mode 1 at the given screen size; skips
    // the test where the machine has no EGL.
    void StartDevice(int width, int height) {
        m_width = width;
        m_height = height;
        m_window.m_width = width;
        m_window.m_height = height;
        m_context = std::make_unique<::testsupport::CEglTestContext>(width, height);
        if (!m_context->IsValid())
            GTEST_SKIP() << "no EGL context on this machine";
        platform::gpu::RegisterWindowContext(graphtest::kTestWindow, m_context.get());
        m_registered = true;
        m_device.reset(new graphengine::CGraphEngine(0, graphtest::kTestWindow, &m_option, width, height));
        ASSERT_TRUE(m_device->CreateDevice());
        m_system.ServeCounted(mainsystem::kIID_IGraphEngine, static_cast<IGraphEngine*>(m_device.get()));
        m_system.m_services[mainsystem::kIID_IDXOption] = static_cast<IDXOption*>(&m_option);
        // What Init would take from the main system's window.
        chipmunk::GetEngine()->m_mainWindow = static_cast<IMainWindow*>(&m_window);
        ASSERT_TRUE(chipmunk::SetRenderMode(1));
    }

    void TearDown() override {
        chipmunk::SetRenderMode(0);
        m_handles.clear();
        chipmunk::Destroy();
        m_device.reset();
        if (m_registered)
            platform::gpu::UnregisterWindowContext(graphtest::kTestWindow);
        m_context.reset();
        SpriteFixture::TearDown();
    }

    // One frame built and drawn; the render target read back (BGRA rows).
    std::vector<std::uint8_t> Frame() {
        EXPECT_TRUE(chipmunk::BuildView());
        EXPECT_TRUE(m_device->BuildAllPlugins());
        m_device->ResetRenderStates();
        EXPECT_TRUE(m_device->BeginScene());
        EXPECT_TRUE(m_device->DrawAllPlugins());
        EXPECT_TRUE(m_device->EndScene());
        std::vector<std::uint8_t> pixels;
        platform::gpu::IGpuDevice* device = m_device->GetDevice();
        EXPECT_TRUE(device->ReadSurface(device->GetRenderTarget(), pixels));
        EXPECT_EQ(pixels.size(), static_cast<std::size_t>(m_width) * m_height * 4);
        return pixels;
    }
    const std::uint8_t* At(const std::vector<std::uint8_t>& frame, int x, int y) const {
        return frame.data() + (static_cast<std::size_t>(y) * m_width + x) * 4;
    }

    int m_width = 0;
    int m_height = 0;
    graphtest::CViewWindow m_window;
    graphtest::CTestDXOption m_option;
    std::unique_ptr<::testsupport::CEglTestContext> m_context;
    graphtest::EnginePtr m_device;
    bool m_registered = false;
};

}  // namespace partsengine::testsupport_parts
