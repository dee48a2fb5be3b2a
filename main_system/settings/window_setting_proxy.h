#pragma once

#include "main_system/settings/window_setting_interface.h"

namespace kolm0 {

class CWindowSetting;

// What the window-settings interface needs of the main window: the settings it
// holds and the three settings that take effect at once.
class IWindowSettingOwner {
public:
    virtual CWindowSetting& GetWindowSetting() = 0;
    // The full-screen method changed: display-mode kind 2 (desktop size) or 0;
    // in full screen leave it, wait 200 ms and enter it again.
    virtual void ChangeFullScreenMethod(bool desktopSize) = 0;
    // Presents the current frame again (after a filter or vertical-sync change).
    virtual void PresentAgain() = 0;
    // Sets display option 1 (vertical sync, 1 = wait for the retrace); false
    // when the presentation could not be rebuilt.
    virtual bool SetVSyncOption(int value) = 0;

protected:
    virtual ~IWindowSettingOwner() = default;
};

// The main window's settings as components see them (IWindowSetting).
class CWindowSettingProxy : public IWindowSetting {
public:
    CWindowSettingProxy() = default;
    ~CWindowSettingProxy() override = default;

    void SetOwner(IWindowSettingOwner* owner) { m_owner = owner; }

    bool Set(int kind, int value) override;
    bool Get(int kind, int* value) override;

private:
    IWindowSettingOwner* m_owner = nullptr;
};

}  // namespace kolm0
