/*
 * Lists the first display's modes through SDL and keeps the wanted one in a function-local static,
 * without switching the screen here. ChangeMode writes that value, RestoreMode clears it, and
 * CSdlHostWindow::SetFullScreen reads it through Chosen, so a change takes effect only when
 * exclusive full screen is entered afterwards.
 */
#include "platform/desktop/sdl_display_modes.h"

#include <SDL.h>

#include <algorithm>

namespace platform::desktop {
namespace {

window::DisplayMode& ChosenMode() {
    static window::DisplayMode mode;
    return mode;
}

window::DisplayMode FromSdl(const SDL_DisplayMode& mode) {
    // Four bytes a pixel count as 32 bits, as the screens report them.
    return {mode.w, mode.h, static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8};
}

}  // namespace

bool CSdlDisplayModes::EnumerateModes(std::vector<window::DisplayMode>& modes) {
    const int count = SDL_GetNumDisplayModes(0);
    if (count < 0)
        return false;
    // Cleared only once SDL has given a count, so a failed call leaves the caller's list as it
    // was.
    modes.clear();
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode = {};
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            modes.push_back(FromSdl(mode));
    }
    return true;
}

window::DisplayMode CSdlDisplayModes::CurrentMode() {
    SDL_DisplayMode mode = {};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return {1280, 720, 32};
    return FromSdl(mode);
}

bool CSdlDisplayModes::ChangeMode(const window::DisplayMode& mode) {
    SDL_DisplayMode wanted = {0, mode.width, mode.height, 0, nullptr};
    SDL_DisplayMode closest = {};
    if (!SDL_GetClosestDisplayMode(0, &wanted, &closest))
        return false;
    // The size asked for is kept, not SDL's match; SetFullScreen searches again.
    ChosenMode() = mode;
    return true;
}

bool CSdlDisplayModes::RestoreMode() {
    ChosenMode() = {};
    return true;
}

window::DisplayMode CSdlDisplayModes::Chosen() {
    return ChosenMode();
}

}  // namespace platform::desktop
