#include "tools/variable_viewer/dialog.h"

namespace dpvariable {

namespace pd = platform::dialog;

std::intptr_t CDialog::Run(const pd::DialogTemplate& dialogTemplate, platform::WindowHandle owner) {
    return pd::RunModal(dialogTemplate, owner, &CDialog::DialogProc, reinterpret_cast<std::intptr_t>(this));
}

std::intptr_t CDialog::DialogProc(platform::WindowHandle dialog, pd::DialogMessage message, std::uintptr_t first,
                                  std::intptr_t second) {
    if (message == pd::DialogMessage::kInitDialog) {
        pd::SetUserData(dialog, second);
        auto* self = reinterpret_cast<CDialog*>(second);
        return self ? self->OnInitDialog(dialog) : 0;
    }
    auto* self = reinterpret_cast<CDialog*>(pd::GetUserData(dialog));
    if (!self)
        return 0;
    switch (message) {
        case pd::DialogMessage::kCommand:
            return self->OnCommand(dialog, first);
        case pd::DialogMessage::kClose:
            return self->OnClose(dialog);
        default:
            return 0;
    }
}

}  // namespace dpvariable
