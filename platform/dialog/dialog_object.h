#pragma once

#include <cstdint>

#include "platform/dialog/modal_dialog.h"
#include "platform/handles.h"

namespace platform::dialog {

// The one plumbing of the program's and the tools' modal dialogs: RunModal
// hands the runner this object as the value of kInitDialog, which stores it
// in the dialog's user data; from then on every message of the dialog goes
// to the object's OnDialogMessage. Messages without an object answer 0. The
// dialog classes of each family route OnDialogMessage to their handlers.
class CDialogObject {
public:
    CDialogObject() = default;
    virtual ~CDialogObject() = default;
    CDialogObject(const CDialogObject&) = delete;
    CDialogObject& operator=(const CDialogObject&) = delete;

    // The procedure every such dialog is run with.
    static std::intptr_t ObjectDialogProc(WindowHandle dialog, DialogMessage message, std::uintptr_t first,
                                          std::intptr_t second);

protected:
    // Shows `dialogTemplate` modally with this object; the value the dialog ended with.
    std::intptr_t RunModal(const DialogTemplate& dialogTemplate, WindowHandle owner);
    virtual std::intptr_t OnDialogMessage(WindowHandle dialog, DialogMessage message, std::uintptr_t first,
                                          std::intptr_t second) = 0;
};

}  // namespace platform::dialog
