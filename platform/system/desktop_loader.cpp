/*
 * Turns the desktop module's file into one IDesktop for the process and hands it out under three
 * conditions. LoadedDesktop finds and loads the module once and keeps the outcome, null included,
 * so a failed load is not tried again. GetDesktop answers null for headless before anything is
 * loaded, and GetVisibleDesktop inherits that; GetWindowDesktop loads regardless and passes the
 * headless state on to OpenVideo.
 */
#include "platform/system/desktop_loader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/headless/headless.h"
#include "platform/system/end_request.h"
#include "platform/system/module_lifetime.h"

namespace platform::system {

std::string DesktopModulePath() {
    std::error_code error;
    const char* chosen = std::getenv("VELTORUN_DESKTOP_MODULE");
    if (chosen && *chosen) {
        // Made absolute, so that dlopen never searches the library path.
        const std::filesystem::path path = std::filesystem::absolute(chosen, error);
        return error ? std::string() : path.string();
    }
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !self.is_absolute())
        return std::string();
    return (self.parent_path() / kDesktopModuleFile).string();
}

IDesktop* LoadDesktopModule(const std::string& path, int interfaceVersion, std::string& why) {
    // dlopen searches the library folders for a name without a slash, so only absolute paths go
    // further. This also catches the empty path that DesktopModulePath gives on failure.
    if (path.empty() || path[0] != '/') {
        why = "no absolute path for the desktop module";
        return nullptr;
    }
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | kModuleLifetimeFlags);
    if (!module) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* reason = dlerror();
        why = reason ? reason : path + ": cannot be loaded";
        return nullptr;
    }
    auto entry = reinterpret_cast<DesktopEntry>(dlsym(module, kDesktopEntryName));
    if (!entry) {
        why = path + ": no entry point " + kDesktopEntryName;
        dlclose(module);
        return nullptr;
    }
    IDesktop* desktop = entry(interfaceVersion);
    if (!desktop) {
        why = path + ": built for another interface version than " + std::to_string(interfaceVersion);
        dlclose(module);
        return nullptr;
    }
    return desktop;
}

namespace {

IDesktop* LoadedDesktop() {
    static std::once_flag once;
    static IDesktop* desktop = nullptr;
    std::call_once(once, [] {
        std::string why;
        desktop = LoadDesktopModule(DesktopModulePath(), kDesktopInterfaceVersion, why);
        // Done inside the call_once, so that no caller gets a desktop that has not yet been given
        // the flag.
        if (desktop)
            desktop->WatchEndRequest(&EndRequestFlag());
        if (!desktop)
            dialog::WriteHeadlessUtf8Line("[debug] ", "desktop module not loaded (" + why +
                                                          "); boxes and dialogs answer without a window");
    });
    return desktop;
}

}  // namespace

IDesktop* GetDesktop() {
    if (dialog::HeadlessRequested())
        return nullptr;
    return LoadedDesktop();
}

IDesktop* GetWindowDesktop() {
    IDesktop* desktop = LoadedDesktop();
    return desktop && desktop->OpenVideo(dialog::HeadlessRequested()) ? desktop : nullptr;
}

IDesktop* GetVisibleDesktop() {
    IDesktop* desktop = GetDesktop();
    return desktop && desktop->OpenDisplay() ? desktop : nullptr;
}

}  // namespace platform::system
