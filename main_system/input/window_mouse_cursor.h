#pragma once

#include <string>

#include "platform/handles.h"

class ITimer;

namespace kolm0 {

// The input service's mouse cursor as the main window and its two cursor
// proxies drive it: it shows and hides the system cursor over the window by
// three settings, the game's hide request and menu activity, and keeps the
// settings in the save-data folder. The input service supplies it
// (ComponentServices::getMouseCursor); without one the window does none of
// this. Not reference-counted: the input service owns it, and the window
// drops it on a reset and at the end.
class IWindowMouseCursor {
public:
    // The three settings: hide after resting, on keyboard or joystick input,
    // on the game's request.
    static constexpr int kSettingCount = 3;

    virtual ~IWindowMouseCursor() = default;
    // The cursor moved, or the 200 ms tick came: show, hide or let it rest.
    virtual void Update(platform::WindowHandle window) = 0;
    // A key went down with the cursor over the client area, or a joystick moved.
    virtual void HideByInput() = 0;
    virtual void SetMenuOpen(bool open) = 0;
    virtual void SetHideByGame(bool hide) = 0;
    virtual bool IsHiddenByGame() const = 0;
    // Makes the system cursor visible (a reset, the end).
    virtual void ShowSystemCursor() = 0;
    // The settings (kind 0..2); a change shows or re-measures as each needs.
    // False for another kind.
    virtual bool SetSetting(int kind, bool on) = 0;
    virtual bool GetSetting(int kind, bool& on) const = 0;
    // The settings file in the save-data folder ("MouseCursorSetting.sav").
    virtual bool Load(const std::string& saveDataFolder) = 0;
    virtual bool Save(const std::string& saveDataFolder) = 0;
    // The game timer its idle measurement reads; null reads 0.
    virtual void SetTimer(ITimer* timer) = 0;
};

}  // namespace kolm0
