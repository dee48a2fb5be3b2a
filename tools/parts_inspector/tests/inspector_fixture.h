// Shared by the inspector's window tests: the sprite engine and the parts
// engine in this process, the settings store in a folder of the test's own,
// the in-process window backend and a test clock for the 33 ms timer.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/chipmunk/sprite.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "parts/gui_engine.h"
#include "platform/window/window.h"
#include "testing/test_surface.h"
#include "tools/parts_inspector/tests/window_clock.h"

namespace inspectortest {

namespace pw = platform::window;

inline pw::LParam At(int x, int y) {
    return static_cast<pw::LParam>(static_cast<std::uint16_t>(x) | static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16);
}

inline pw::WParam Wheel(int delta) {
    return static_cast<pw::WParam>(static_cast<std::uint16_t>(static_cast<std::int16_t>(delta))) << 16;
}

// A click as the windows see it: the move that places the cursor, the press
// and the release.
inline void Click(platform::WindowHandle window, int x, int y) {
    pw::SendMessage(window, pw::msg::kMouseMove, 0, At(x, y));
    pw::SendMessage(window, pw::msg::kLButtonDown, 0, At(x, y));
    pw::SendMessage(window, pw::msg::kLButtonUp, 0, At(x, y));
}

class InspectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("veltorun_parts_inspector_" + std::to_string(static_cast<long>(getpid())));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_hadOld = old != nullptr;
        m_old = old ? old : "";
        setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
        pw::SetBackend(pw::Backend::kInProcess);
        pw::SetTimerClock(&TestClock);
        ASSERT_TRUE(chipmunk::Create());
        ASSERT_TRUE(partsengine::Create());
    }
    void TearDown() override {
        pw::ReleaseCapture();
        Pump();
        partsengine::Destroy();
        chipmunk::Destroy();
        pw::SetTimerClock(nullptr);
        pw::SetBackend(pw::Backend::kAuto);
        if (m_hadOld)
            setenv("XDG_CONFIG_HOME", m_old.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(m_folder);
    }
    static void Pump() {
        pw::Message m;
        while (pw::PeekMessage(m))
            pw::DispatchMessage(m);
    }
    // One 33 ms tick of every timer.
    static void Tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            g_now += 33;
            Pump();
        }
    }
    // Sprite n with a surface of the size and depth (none for depth 0), at
    // (x, y); every pixel `argb` (32 bits) or its colour (24 bits).
    static chipmunk::CSprite* AddSprite(int number, int width, int height, int depth, bool shown = true,
                                        std::uint32_t argb = 0, float x = 0.0f, float y = 0.0f) {
        chipmunk::CSprite* sprite = chipmunk::GetOrCreateSprite(number);
        if (depth != 0) {
            auto* surface = new testsupport::CTestSurface(width, height, true, depth == 32, depth);
            if (depth == 32)
                surface->Fill([argb](int, int) { return argb; });
            else if (depth == 24)
                for (int row = 0; row < height; ++row)
                    for (int column = 0; column < width; ++column) {
                        std::uint8_t* p = surface->GetPixelAddress(column, row);
                        p[0] = argb & 0xFF;
                        p[1] = argb >> 8 & 0xFF;
                        p[2] = argb >> 16 & 0xFF;
                    }
            sprite->SetSurface(surface);
            surface->Release();
        }
        sprite->m_shown = shown;
        sprite->m_x = x;
        sprite->m_y = y;
        return sprite;
    }

    std::filesystem::path m_folder;
    std::string m_old;
    bool m_hadOld = false;
};

}  // namespace inspectortest
