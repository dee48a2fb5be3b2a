#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/desktop_interface.h"

namespace platform {

// The desktop through SDL2: its video subsystem, message boxes and
// clipboard, and dialog windows drawn with Dear ImGui. One for the process,
// handed out by the module's entry point.
class CSdlDesktop final : public IDesktop {
public:
    bool OpenDisplay() override;
    bool ShowMessageBox(const std::string& caption, const std::string& text, bool okCancel,
                        int& answer) override;
    std::unique_ptr<dialog::IDialogView> OpenDialog(dialog::IRunningDialog& dialog) override;
    bool SetClipboardText(const std::string& text) override;
    bool GetClipboardText(std::string& text) override;

private:
    std::once_flag m_openOnce;
    bool m_visible = false;
};

}  // namespace platform

// The module's entry point (see DesktopEntry).
extern "C" __attribute__((visibility("default"))) platform::IDesktop* VeltorunDesktopEntry(
    int interfaceVersion);
