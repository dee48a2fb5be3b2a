#pragma once

#include <SDL.h>

// SDL's keys and the virtual-key codes of our window messages, both ways.
namespace platform::desktop {

// 0 for a key that has no virtual key.
int VirtualKeyOf(SDL_Keycode key);
// SDLK_UNKNOWN for a virtual key with no SDL key.
SDL_Keycode SdlKeyOf(int virtualKey);

// The SDL id of the window an event belongs to; 0 for none.
Uint32 EventWindowId(const SDL_Event& event);

}  // namespace platform::desktop
