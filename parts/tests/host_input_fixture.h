#pragma once

// Host inputs for tests, each given to the parts engine for as long as it
// lives, as the engine's creator gives one: the main system's (the real input
// path of a game window made in process) and one the test sets by hand.
#include <set>

#include "parts/part_tree/host_input.h"
#include "parts/part_tree/main_system_input.h"

namespace partstest {

class CInstalledHostInput {
public:
    CInstalledHostInput() { partsengine::SetHostInput(&m_input); }
    ~CInstalledHostInput() { partsengine::SetHostInput(nullptr); }
    CInstalledHostInput(const CInstalledHostInput&) = delete;
    CInstalledHostInput& operator=(const CInstalledHostInput&) = delete;

    partsengine::CMainSystemInput& Get() { return m_input; }

private:
    partsengine::CMainSystemInput m_input;
};

// Reads nothing of a window or a main system: the cursor, keys, wheel counts
// and screen size are what the test set.
class CScriptedHostInput final : public partsengine::IHostInput {
public:
    CScriptedHostInput() { partsengine::SetHostInput(this); }
    ~CScriptedHostInput() { partsengine::SetHostInput(nullptr); }
    CScriptedHostInput(const CScriptedHostInput&) = delete;
    CScriptedHostInput& operator=(const CScriptedHostInput&) = delete;

    bool GetCursorPos(int& x, int& y) override {
        if (!m_onScreen)
            return false;
        x = m_x;
        y = m_y;
        return true;
    }
    bool GetWheel(int& forward, int& backward) override {
        forward = m_forward;
        backward = m_backward;
        return m_hasWheel;
    }
    bool IsKeyDown(int virtualKey) override { return m_down.count(virtualKey) != 0; }
    bool GetScreenSize(int& width, int& height) override {
        width = m_width;
        height = m_height;
        return m_width > 0 && m_height > 0;
    }

    bool m_onScreen = true;
    int m_x = 0;
    int m_y = 0;
    std::set<int> m_down;
    bool m_hasWheel = true;
    int m_forward = 0;
    int m_backward = 0;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace partstest
