#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/desktop/sdl_display_modes.h"
#include "platform/desktop/sdl_game_controllers.h"

#include "platform/host/desktop_interface.h"

namespace platform {

// The desktop through SDL2: its video subsystem, message boxes and
// clipboard, and dialog windows drawn with Dear ImGui. One for the process,
// handed out by the module's entry point.
class CSdlDesktop final : public IDesktop {
public:
    bool OpenDisplay() override;
    bool ShowMessageBox(std::uint32_t owner, const std::string& caption, const std::string& text, int buttons,
                        int& answer) override;
    std::unique_ptr<dialog::IDialogView> OpenDialog(dialog::IRunningDialog& dialog) override;
    bool SetClipboardText(const std::string& text) override;
    bool GetClipboardText(std::string& text) override;
    bool OpenVideo(bool headless) override;
    std::unique_ptr<window::IHostWindow> CreateHostWindow(const window::HostWindowParams& params) override;
    bool PollEvent(window::HostEvent& event) override;
    bool PushEvent(const window::HostEvent& event) override;
    bool ShowSaveDialog(dialog::SaveDialogRequest& request, dialog::ISaveDialogHooks& hooks,
                        bool& chosen) override;
    window::IDisplayModeSource* DisplayModes() override;
    void ShowCursor(bool shown) override;
    window::IGameControllerSource* GameControllers() override;
    void SetCursorShape(int id) override;
    bool ShowFolderDialog(dialog::FolderChooserRequest& request, bool& chosen) override;
    bool ShowColourDialog(dialog::ColourChooserRequest& request, bool& chosen) override;
    void WatchEndRequest(const std::atomic<int>* request) override;
    void SetModalPass(IModalPass* pass) override;

private:
    class CModalOthers;

    bool Convert(const SDL_Event& event, window::HostEvent& out);

    std::once_flag m_openOnce;
    bool m_videoOpen = false;
    bool m_visible = false;
    std::deque<window::HostEvent> m_pending;
    IModalPass* m_modalPass = nullptr;
    // The owners of the open boxes, the innermost last: while one is open,
    // PollEvent gives only what the boxes handed over, and the owners'
    // events stay with the boxes.
    std::vector<Uint32> m_heldOwners;
    desktop::CSdlDisplayModes m_modes;
    desktop::CSdlGameControllers m_controllers;
    SDL_Cursor* m_arrow = nullptr;
    SDL_Cursor* m_sizeWE = nullptr;
    SDL_Cursor* m_sizeNS = nullptr;
    SDL_Cursor* m_sizeNWSE = nullptr;
};

}  // namespace platform

// The module's entry point (see DesktopEntry).
extern "C" __attribute__((visibility("default"))) platform::IDesktop* VeltorunDesktopEntry(
    int interfaceVersion);
