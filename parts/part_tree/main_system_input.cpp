/*
 * Answers questions about cursor, wheel, keys and window size by asking the main system. The input
 * calls go through Bind, which looks the interfaces up on first use and keeps them; the screen
 * size is looked up afresh on each call.
 */
#include "parts/part_tree/main_system_input.h"

#include "foundation/app.h"
#include "main_system/input/game_key_state.h"
#include "foundation/contracts/main_system_interfaces.h"

namespace partsengine {

bool CMainSystemInput::Bind() {
    if (m_bound)
        return true;
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (!mainSystem)
        return false;
    m_inputDevice = static_cast<IInputDevice*>(mainSystem->QueryInterface(mainsystem::kIID_IInputDevice));
    m_mouseWheel = static_cast<IMouseWheel*>(mainSystem->QueryInterface(mainsystem::kIID_IMouseWheel));
    m_windowActive =
        static_cast<IWindowActiveState*>(mainSystem->QueryInterface(mainsystem::kIID_IWindowActiveState));
    // The wheel may be missing, and only GetWheel then fails. Without the other two, m_bound stays
    // false and the next call tries again.
    if (!m_inputDevice || !m_windowActive)
        return false;
    m_bound = true;
    return true;
}

bool CMainSystemInput::GetCursorPos(int& x, int& y) {
    return Bind() && m_inputDevice->GetCursorPos(&x, &y);
}

bool CMainSystemInput::GetWheel(int& forward, int& backward) {
    // On failure both counts are left as the caller had them.
    if (!Bind() || !m_mouseWheel)
        return false;
    forward = m_mouseWheel->GetForwardCount();
    backward = m_mouseWheel->GetBackwardCount();
    return true;
}

bool CMainSystemInput::IsKeyDown(int virtualKey) {
    return Bind() && mainsystem::IsGameKeyDown(*m_windowActive, *m_inputDevice, virtualKey);
}

bool CMainSystemInput::GetScreenSize(int& width, int& height) {
    // Zeroed first, so a failed call reports 0 by 0.
    width = 0;
    height = 0;
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (!mainSystem)
        return false;
    auto* window = static_cast<IMainWindow2*>(mainSystem->QueryInterface(mainsystem::kIID_MainWindow2));
    if (!window)
        return false;
    width = window->GetWidth();
    height = window->GetHeight();
    return true;
}

}  // namespace partsengine
