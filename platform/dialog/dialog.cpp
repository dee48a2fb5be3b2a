/*
 * Splits the single message entry of a dialog object into one virtual handler per message, so a
 * derived dialog overrides just those it needs. ObjectDialogProc finds the object and calls
 * OnDialogMessage, which passes both parameters on unchanged and returns the handler's result as
 * the procedure's.
 */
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
// Answering 0 makes CDialogWindow::Close follow with kCommandCancel if the dialog has not ended,
// so an override that wants to keep the dialog open must return nonzero.
std::intptr_t CDialog::OnClose(platform::WindowHandle, std::uintptr_t, std::intptr_t) {
    return 0;
}

std::intptr_t CDialog::OnDialogMessage(platform::WindowHandle dialog, platform::dialog::DialogMessage message,
                                       std::uintptr_t first, std::intptr_t second) {
    using platform::dialog::DialogMessage;
    switch (message) {
        case DialogMessage::kInitDialog:
            return OnInitDialog(dialog, first, second);
        case DialogMessage::kActivate:
            return OnActivate(dialog, first, second);
        case DialogMessage::kCommand:
            return OnCommand(dialog, first, second);
        case DialogMessage::kNotify:
            return OnNotify(dialog, first, second);
        case DialogMessage::kTimer:
            return OnTimer(dialog, first, second);
        case DialogMessage::kClose:
            return OnClose(dialog, first, second);
        default:
            return 0;
    }
}

}  // namespace usernotice
