#pragma once

#include <functional>
#include <string>

#include "foundation/contracts/main_system_services.h"

namespace kolm0 {

// Opens web pages and local HTML files for a script (IOpenWeb).
//
// On this platform the page goes to the desktop's opener (xdg-open) as one
// argument, never through a shell: addresses only when they are http or
// https, files only as absolute host paths. Headless, nothing is started and
// one debug line says what would have been opened.
class LOpenWeb : public IOpenWeb {
public:
    // Starts the host opener with one UTF-8 argument; false when it could not
    // be started.
    using Launcher = std::function<bool(const std::string& argument)>;
    // Called before a page is shown (leaving full screen, when the game is in it).
    using BeforeOpen = std::function<void()>;

    LOpenWeb();
    ~LOpenWeb() override = default;

    // Asks the player (COpenWebDlg) with the internet title and note for an
    // http:// or https:// address (prefix compared without ASCII case), the
    // browser title and note otherwise; on OK an http or https address is
    // opened; any other address is never handed to the host.
    void OpenURL(const char* address) override;
    // Only paths ending in "html" or "htm" (without case); waits 200 ms after
    // leaving full screen, then opens the file.
    void OpenFile(const char* path) override;

    void SetLauncher(Launcher launcher) { m_launcher = std::move(launcher); }
    void SetBeforeOpen(BeforeOpen beforeOpen) { m_beforeOpen = std::move(beforeOpen); }
    void SetOwner(platform::WindowHandle owner) { m_owner = owner; }
    // The pause before a file is opened; tests shorten it.
    void SetFileDelay(int milliseconds) { m_fileDelay = milliseconds; }

    // Starts `xdg-open ARGUMENT` without a shell and without waiting for it.
    static bool LaunchHostOpener(const std::string& argument);
    // The launcher a new object uses: headless, one debug line and nothing
    // started; otherwise LaunchHostOpener.
    static bool DefaultLauncher(const std::string& argument);
    // True when the address starts with http:// or https://, without ASCII case.
    static bool IsInternetAddress(const std::string& address);

private:
    void Launch(const std::string& argument);

    Launcher m_launcher;
    BeforeOpen m_beforeOpen;
    platform::WindowHandle m_owner = platform::kNoWindow;
    int m_fileDelay = 200;
};

}  // namespace kolm0
