#pragma once

#include <cstdint>

#include "platform/dialog/dialog_object.h"
#include "platform/dialog/modal_dialog.h"
#include "tools/inspector_kit/window.h"

namespace inspectorkit {

// Base of the inspectors' modal dialogs: every message of the dialog reaches
// DialogProc.
class CDialog : public platform::dialog::CDialogObject {
public:
    virtual std::intptr_t DialogProc(WindowHandle dialog, platform::dialog::DialogMessage message,
                                     std::uintptr_t first, std::intptr_t second) = 0;
    // Runs the dialog modally with this object and returns EndDialog's value.
    using platform::dialog::CDialogObject::RunModal;

    bool m_initialised = false;

protected:
    std::intptr_t OnDialogMessage(WindowHandle dialog, platform::dialog::DialogMessage message,
                                  std::uintptr_t first, std::intptr_t second) override {
        return DialogProc(dialog, message, first, second);
    }
};

}  // namespace inspectorkit
