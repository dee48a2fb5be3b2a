#pragma once

#include <cstdint>
#include <string>

#include "main_system/input/window_mouse_cursor.h"

namespace ibis {

// Shows and hides the system cursor over the game window by three settings
// (hide after resting, on keyboard or joystick input, on the script's
// request), the game's own hide request and menu activity, and keeps the
// settings in "MouseCursorSetting.sav". The system cursor is moved only
// through its display count, and only when this object's view of it changes,
// so the count moves by at most one.
class CMouseCursor : public kolm0::IWindowMouseCursor {
public:
    static constexpr int kIdleSetting = 0;
    static constexpr int kInputSetting = 1;
    static constexpr int kRequestSetting = 2;
    static constexpr std::uint32_t kIdleDelay = 3000;
    static constexpr std::uint32_t kInputHideInterval = 1000;
    static constexpr int kFileVersion = 2;

    CMouseCursor() = default;
    // A cursor it still hides is shown again, so that nothing outlives it.
    ~CMouseCursor() override;
    CMouseCursor(const CMouseCursor&) = delete;
    CMouseCursor& operator=(const CMouseCursor&) = delete;

    void Update(platform::WindowHandle window) override;
    // Setting 1: a key or the joystick.
    void HideByInput() override;
    // Setting 2: the script asks.
    void HideByRequest();
    void SetMenuOpen(bool open) override { m_menuOpen = open; }
    void SetHideByGame(bool hide) override;
    bool IsHiddenByGame() const override { return m_hiddenByGame; }
    void ShowSystemCursor() override { Show(); }
    bool SetSetting(int kind, bool on) override;
    bool GetSetting(int kind, bool& on) const override;
    // A missing file is no error; an unreadable or empty one is reported.
    // A wrong magic, a version above 2 or a short file gives false quietly,
    // keeping what was read before.
    bool Load(const std::string& saveDataFolder) override;
    bool Save(const std::string& saveDataFolder) override;
    void SetTimer(ITimer* timer) override { m_timer = timer; }
    // The current cursor position becomes the idle reference.
    void ResetIdle();

    bool IsMenuOpen() const { return m_menuOpen; }
    bool IsIdleHidden() const { return m_idleHidden; }
    bool IsInputHidden() const { return m_inputHidden; }
    bool IsRequestHidden() const { return m_requestHidden; }

private:
    std::uint32_t Now() const;
    void Show();
    void Hide();
    bool CursorInClient(platform::WindowHandle window) const;

    bool m_settings[kSettingCount] = {};
    std::string m_fileName = "MouseCursorSetting.sav";
    bool m_menuOpen = false;
    bool m_idleHidden = false;
    int m_lastX = -1;
    int m_lastY = -1;
    std::uint32_t m_idleSince = 0;
    std::uint32_t m_idleDelay = kIdleDelay;
    std::uint32_t m_lastInputHide = 0;
    bool m_inputHidden = false;
    bool m_requestHidden = false;
    bool m_hiddenByGame = false;
    bool m_shown = true;
    ITimer* m_timer = nullptr;
};

}  // namespace ibis
