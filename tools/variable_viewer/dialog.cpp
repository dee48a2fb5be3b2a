/*
 * Hands a modal dialog's messages to virtual handlers and returns their result as the answer;
 * derived dialogs override the handlers they need, and the second message value is dropped.
 */
#include "tools/variable_viewer/dialog.h"

namespace dpvariable {

namespace pd = platform::dialog;

std::intptr_t CDialog::OnDialogMessage(platform::WindowHandle dialog, pd::DialogMessage message, std::uintptr_t first,
                                       std::intptr_t) {
    switch (message) {
        case pd::DialogMessage::kInitDialog:
            return OnInitDialog(dialog);
        case pd::DialogMessage::kCommand:
            return OnCommand(dialog, first);
        case pd::DialogMessage::kClose:
            return OnClose(dialog);
        default:
            return 0;
    }
}

}  // namespace dpvariable
