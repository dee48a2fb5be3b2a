/*
 * Translates between SDL key codes and virtual-key codes, and finds which window an SDL event
 * belongs to. Both directions work out letters, digits, function keys and numpad digits by offset
 * within a run of codes, then search one shared table for the rest. Several SDL keys may share a
 * virtual key, so going to a virtual key and back can end at a different SDL key. Nothing here
 * keeps state.
 */
#include "platform/desktop/key_codes.h"

#include "platform/window/messages.h"

namespace platform::desktop {
namespace {

namespace vk = window::vk;

// One row serves both directions, so the order of the table matters: SdlKeyOf takes the first row
// that fits.
struct Pair {
    SDL_Keycode sdl;
    int virtualKey;
};

// Keys whose codes differ; letters, digits and function keys are computed.
constexpr Pair kPairs[] = {
    {SDLK_BACKSPACE, vk::kBack},
    {SDLK_TAB, vk::kTab},
    {SDLK_RETURN, vk::kReturn},
    {SDLK_KP_ENTER, vk::kReturn},
    {SDLK_LSHIFT, vk::kShift},
    {SDLK_RSHIFT, vk::kShift},
    {SDLK_LCTRL, vk::kControl},
    {SDLK_RCTRL, vk::kControl},
    {SDLK_LALT, vk::kMenu},
    {SDLK_RALT, vk::kMenu},
    {SDLK_PAUSE, vk::kPause},
    {SDLK_CAPSLOCK, vk::kCapital},
    {SDLK_ESCAPE, vk::kEscape},
    {SDLK_SPACE, vk::kSpace},
    {SDLK_PAGEUP, vk::kPrior},
    {SDLK_PAGEDOWN, vk::kNext},
    {SDLK_END, vk::kEnd},
    {SDLK_HOME, vk::kHome},
    {SDLK_LEFT, vk::kLeft},
    {SDLK_UP, vk::kUp},
    {SDLK_RIGHT, vk::kRight},
    {SDLK_DOWN, vk::kDown},
    {SDLK_PRINTSCREEN, vk::kSnapshot},
    {SDLK_INSERT, vk::kInsert},
    {SDLK_DELETE, vk::kDelete},
    {SDLK_KP_MULTIPLY, vk::kMultiply},
    {SDLK_KP_PLUS, vk::kAdd},
    {SDLK_KP_MINUS, vk::kSubtract},
    {SDLK_KP_PERIOD, vk::kDecimal},
    {SDLK_KP_DIVIDE, vk::kDivide},
    {SDLK_NUMLOCKCLEAR, vk::kNumLock},
    {SDLK_SCROLLLOCK, vk::kScroll},
    {SDLK_SEMICOLON, vk::kOem1},
    {SDLK_EQUALS, vk::kOemPlus},
    {SDLK_COMMA, vk::kOemComma},
    {SDLK_MINUS, vk::kOemMinus},
    {SDLK_PERIOD, vk::kOemPeriod},
    {SDLK_SLASH, vk::kOem2},
    {SDLK_BACKQUOTE, vk::kOem3},
    {SDLK_LEFTBRACKET, vk::kOem4},
    {SDLK_BACKSLASH, vk::kOem5},
    {SDLK_RIGHTBRACKET, vk::kOem6},
    {SDLK_QUOTE, vk::kOem7},
};

}  // namespace

int VirtualKeyOf(SDL_Keycode key) {
    // SDL names letter keys by their lower-case codes whether or not Shift is held, while virtual
    // keys use the capitals: SDLK_c gives 'A' + 2, which is 'C'.
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return vk::kF1 + (key - SDLK_F1);
    // SDL's codes for F13 to F24 do not follow on from F12, so they need a range of their own.
    // SDLK_F15 gives kF1 + 12 + 2.
    if (key >= SDLK_F13 && key <= SDLK_F24)
        return vk::kF1 + 12 + (key - SDLK_F13);
    // SDL places keypad 0 after keypad 9, so it is tested apart from 1 to 9. SDLK_KP_3 gives
    // kNumpad0 + 1 + 2.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return vk::kNumpad0 + 1 + (key - SDLK_KP_1);
    if (key == SDLK_KP_0)
        return vk::kNumpad0;
    for (const Pair& pair : kPairs) {
        if (pair.sdl == key)
            return pair.virtualKey;
    }
    return 0;
}

SDL_Keycode SdlKeyOf(int virtualKey) {
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return SDLK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return SDLK_0 + (virtualKey - '0');
    if (virtualKey >= vk::kF1 && virtualKey < vk::kF1 + 12)
        return SDLK_F1 + (virtualKey - vk::kF1);
    // The virtual codes run on without a gap, so the split at kF1 + 12 exists only for SDL's side:
    // kF1 + 14 gives SDLK_F13 + 2, which is F15.
    if (virtualKey >= vk::kF1 + 12 && virtualKey < vk::kF1 + 24)
        return SDLK_F13 + (virtualKey - vk::kF1 - 12);
    if (virtualKey == vk::kNumpad0)
        return SDLK_KP_0;
    if (virtualKey > vk::kNumpad0 && virtualKey <= vk::kNumpad0 + 9)
        return SDLK_KP_1 + (virtualKey - vk::kNumpad0 - 1);
    // The first SDL key of each pair is the one a virtual key stands for.
    for (const Pair& pair : kPairs) {
        // With the present order kReturn gives the main Return key, not the keypad's Enter, and
        // kShift, kControl and kMenu give the left-hand keys.
        if (pair.virtualKey == virtualKey)
            return pair.sdl;
    }
    return SDLK_UNKNOWN;
}

// SDL_Event is a union, so the id must be read from the member that matches the type.
Uint32 EventWindowId(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT:
            return e.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return e.key.windowID;
        case SDL_TEXTEDITING:
            return e.edit.windowID;
        case SDL_TEXTINPUT:
            return e.text.windowID;
        case SDL_MOUSEMOTION:
            return e.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return e.button.windowID;
        case SDL_MOUSEWHEEL:
            return e.wheel.windowID;
        default:
            // User events carry a window id too. Other types give 0, SDL_QUIT among them, which
            // RunMessageBox tests for separately.
            return e.type >= SDL_USEREVENT ? e.user.windowID : 0;
    }
}

}  // namespace platform::desktop
