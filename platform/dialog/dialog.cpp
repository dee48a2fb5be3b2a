#include "platform/dialog/dialog.h"

namespace usernotice {

std::intptr_t CDialog::OnInitDialog(platform::WindowHandle, std::uintptr_t, std::intptr_t) {
    return 1;
}
std::intptr_t CDialog::OnActivate(platform::WindowHandle, std::uintptr_t, std::intptr_t) {
    return 0;
}
std::intptr_t CDialog::OnCommand(platform::WindowHandle, std::uintptr_t, std::intptr_t) {
    return 0;
}
std::intptr_t CDialog::OnNotify(platform::WindowHandle, std::uintptr_t, std::intptr_t) {
    return 0;
}
std::intptr_t CDialog::OnTimer(platform::WindowHandle, std::uintptr_t, std::intptr_t) {
    return 0;
}
std::intptr_t CDialog::OnClose(platform::WindowHandle, std::uintptr_t, std::intptr_t) {
    return 0;
}

std::intptr_t CDialog::DialogProc(platform::WindowHandle dialog, platform::dialog::DialogMessage message,
                                  std::uintptr_t first, std::intptr_t second) {
    using platform::dialog::DialogMessage;
    if (message == DialogMessage::kInitDialog) {
        auto* object = reinterpret_cast<CDialog*>(second);
        if (!object)
            return 0;
        platform::dialog::SetUserData(dialog, second);
        return object->OnInitDialog(dialog, first, second);
    }
    auto* object = reinterpret_cast<CDialog*>(platform::dialog::GetUserData(dialog));
    if (!object)
        return 0;
    switch (message) {
        case DialogMessage::kActivate:
            return object->OnActivate(dialog, first, second);
        case DialogMessage::kCommand:
            return object->OnCommand(dialog, first, second);
        case DialogMessage::kNotify:
            return object->OnNotify(dialog, first, second);
        case DialogMessage::kTimer:
            return object->OnTimer(dialog, first, second);
        case DialogMessage::kClose:
            return object->OnClose(dialog, first, second);
        default:
            return 0;
    }
}

std::intptr_t CDialog::RunModal(const platform::dialog::DialogTemplate& dialogTemplate,
                                platform::WindowHandle owner) {
    return platform::dialog::RunModal(dialogTemplate, owner, &CDialog::DialogProc,
                                      reinterpret_cast<std::intptr_t>(this));
}

}  // namespace usernotice
