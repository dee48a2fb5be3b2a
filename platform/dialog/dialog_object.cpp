/*
 * Carries an object through a plain procedure pointer by passing its address as an integer, so the
 * object must outlive the modal run.
 */
#include "platform/dialog/dialog_object.h"

namespace platform::dialog {

std::intptr_t CDialogObject::ObjectDialogProc(WindowHandle dialog, DialogMessage message, std::uintptr_t first,
                                              std::intptr_t second) {
    CDialogObject* object = nullptr;
    if (message == DialogMessage::kInitDialog) {
        object = reinterpret_cast<CDialogObject*>(second);
        if (!object)
            return 0;
        // Stored before the handler runs, so messages sent from inside the kInitDialog handling
        // already find the object.
        SetUserData(dialog, second);
    } else {
        object = reinterpret_cast<CDialogObject*>(GetUserData(dialog));
        if (!object)
            return 0;
    }
    return object->OnDialogMessage(dialog, message, first, second);
}

// The qualified call is needed: unqualified, this member would hide the free function.
std::intptr_t CDialogObject::RunModal(const DialogTemplate& dialogTemplate, WindowHandle owner) {
    return platform::dialog::RunModal(dialogTemplate, owner, &CDialogObject::ObjectDialogProc,
                                      reinterpret_cast<std::intptr_t>(this));
}

}  // namespace platform::dialog
