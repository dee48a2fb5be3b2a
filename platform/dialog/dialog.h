#pragma once

#include <cstdint>

#include "platform/dialog/dialog_object.h"
#include "platform/dialog/modal_dialog.h"
#include "platform/handles.h"

namespace usernotice {

// Base of the program's modal dialogs: the dialog plumbing hands each
// message to one handler; each handler takes the dialog, the message's first
// and second parameter, and returns the procedure's result.
class CDialog : public platform::dialog::CDialogObject {
public:
    virtual std::intptr_t OnInitDialog(platform::WindowHandle dialog, std::uintptr_t first,
                                       std::intptr_t second);
    virtual std::intptr_t OnActivate(platform::WindowHandle dialog, std::uintptr_t first,
                                     std::intptr_t second);
    virtual std::intptr_t OnCommand(platform::WindowHandle dialog, std::uintptr_t first,
                                    std::intptr_t second);
    virtual std::intptr_t OnNotify(platform::WindowHandle dialog, std::uintptr_t first, std::intptr_t second);
    virtual std::intptr_t OnTimer(platform::WindowHandle dialog, std::uintptr_t first, std::intptr_t second);
    virtual std::intptr_t OnClose(platform::WindowHandle dialog, std::uintptr_t first, std::intptr_t second);

    // The one procedure of these dialogs. kInitDialog stores the object (its
    // second parameter) in the dialog's user data; later messages go to that
    // object's handlers, and messages without an object answer 0.
    static std::intptr_t DialogProc(platform::WindowHandle dialog, platform::dialog::DialogMessage message,
                                    std::uintptr_t first, std::intptr_t second) {
        return ObjectDialogProc(dialog, message, first, second);
    }

protected:
    std::intptr_t OnDialogMessage(platform::WindowHandle dialog, platform::dialog::DialogMessage message,
                                  std::uintptr_t first, std::intptr_t second) override;
};

// The command id in the low 16 bits of a command's first parameter.
inline int CommandId(std::uintptr_t first) {
    return static_cast<int>(first & 0xFFFF);
}

}  // namespace usernotice
