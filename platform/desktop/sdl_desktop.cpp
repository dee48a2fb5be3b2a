#include "platform/desktop/sdl_desktop.h"

#include <SDL.h>

#include <cstring>
#include <string_view>

#include "platform/desktop/dialog_view.h"
#include "platform/dialog/message_box.h"

namespace platform {

bool CSdlDesktop::OpenDisplay() {
    std::call_once(m_openOnce, [this] {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return;
        const char* driver = SDL_GetCurrentVideoDriver();
        m_visible = driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    });
    return m_visible;
}

bool CSdlDesktop::ShowMessageBox(const std::string& caption, const std::string& text, bool okCancel,
                                 int& answer) {
    using dialog::kBoxCancel;
    using dialog::kBoxOk;
    SDL_MessageBoxButtonData buttons[2] = {};
    int count = 0;
    Uint32 okFlags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (!okCancel)
        okFlags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons[count++] = {okFlags, kBoxOk, "OK"};
    if (okCancel)
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kBoxCancel, "キャンセル"};
    SDL_MessageBoxData data = {};
    data.flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = nullptr;
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = count;
    data.buttons = buttons;
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
        return false;
    if (pressed == kBoxOk || pressed == kBoxCancel) {
        answer = pressed;
    } else {
        answer = okCancel ? kBoxCancel : kBoxOk;
    }
    return true;
}

std::unique_ptr<dialog::IDialogView> CSdlDesktop::OpenDialog(dialog::IRunningDialog& dialog) {
    auto view = std::make_unique<dialog::CDialogView>(dialog);
    if (!view->Open())
        return nullptr;
    return view;
}

bool CSdlDesktop::SetClipboardText(const std::string& text) {
    return SDL_SetClipboardText(text.c_str()) == 0;
}

bool CSdlDesktop::GetClipboardText(std::string& text) {
    char* utf8 = SDL_GetClipboardText();
    if (!utf8)
        return false;
    text = utf8;
    SDL_free(utf8);
    return true;
}

}  // namespace platform

platform::IDesktop* VeltorunDesktopEntry(int interfaceVersion) {
    if (interfaceVersion != platform::kDesktopInterfaceVersion)
        return nullptr;
    static platform::CSdlDesktop desktop;
    return &desktop;
}

static_assert(std::string_view(platform::kDesktopEntryName) == "VeltorunDesktopEntry",
              "the loader looks the entry point up by this name");
