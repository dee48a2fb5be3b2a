/*
 * Gives components access to the main window's settings by number. Set and Get both answer false
 * for an unknown kind or while no owner is set; otherwise they work directly on the settings
 * object the owner holds, so nothing is cached here. For the full-screen method, the filter and
 * vertical sync, Set also makes the owner act on a change at once, while the other kinds are just
 * stored.
 */
#include "main_system/settings/window_setting_proxy.h"

#include "main_system/settings/window_setting.h"

namespace kolm0 {

namespace {

// The values must stay contiguous, because Set and Get check only the first and the last. A new
// kind needs that upper bound moved and a case in both switches; without a case the call would
// answer true and do nothing.
enum Kind {
    kDesktopSizeFullScreen = 0,
    kFilterMode = 1,
    kVSync = 2,
    kRestorePlacement = 3,
    kMinimiseOnDeactivation = 4,
    kConfirmReturnToTitle = 5,
    kConfirmQuit = 6,
};

}  // namespace

bool CWindowSettingProxy::Set(int kind, int value) {
    if (kind < kDesktopSizeFullScreen || kind > kConfirmQuit) {
        return false;
    }
    if (m_owner == nullptr) {
        return false;
    }
    CWindowSetting& setting = m_owner->GetWindowSetting();
    // For the on/off kinds any nonzero value means on; the filter mode uses value itself.
    const bool flag = value != 0;
    switch (kind) {
        case kDesktopSizeFullScreen:
            // An unchanged value must not reach the owner, which in full screen would leave that
            // mode and enter it again.
            if (flag != setting.GetDesktopSizeFullScreen()) {
                setting.SetDesktopSizeFullScreen(flag);
                m_owner->ChangeFullScreenMethod(flag);
            }
            break;
        case kFilterMode:
            if (value != setting.GetFilterMode()) {
                setting.SetFilterMode(value);
                m_owner->PresentAgain();
            }
            break;
        case kVSync:
            // The option is applied first and stored only on success, so after a refusal Get still
            // reports the old state.
            if (flag != setting.GetVSync() && m_owner->SetVSyncOption(flag ? 1 : 0)) {
                setting.SetVSync(flag);
                m_owner->PresentAgain();
            }
            break;
        case kRestorePlacement:
            setting.SetRestorePlacement(flag);
            break;
        case kMinimiseOnDeactivation:
            setting.SetMinimiseOnDeactivation(flag);
            break;
        case kConfirmReturnToTitle:
            setting.SetConfirmReturnToTitle(flag);
            break;
        case kConfirmQuit:
            setting.SetConfirmQuit(flag);
            break;
    }
    return true;
}

bool CWindowSettingProxy::Get(int kind, int* value) {
    if (kind < kDesktopSizeFullScreen || kind > kConfirmQuit || m_owner == nullptr || value == nullptr) {
        return false;
    }
    const CWindowSetting& setting = m_owner->GetWindowSetting();
    switch (kind) {
        case kDesktopSizeFullScreen:
            *value = setting.GetDesktopSizeFullScreen() ? 1 : 0;
            break;
        case kFilterMode:
            *value = setting.GetFilterMode();
            break;
        case kVSync:
            *value = setting.GetVSync() ? 1 : 0;
            break;
        case kRestorePlacement:
            *value = setting.GetRestorePlacement() ? 1 : 0;
            break;
        case kMinimiseOnDeactivation:
            *value = setting.GetMinimiseOnDeactivation() ? 1 : 0;
            break;
        case kConfirmReturnToTitle:
            *value = setting.GetConfirmReturnToTitle() ? 1 : 0;
            break;
        case kConfirmQuit:
            *value = setting.GetConfirmQuit() ? 1 : 0;
            break;
    }
    return true;
}

}  // namespace kolm0
