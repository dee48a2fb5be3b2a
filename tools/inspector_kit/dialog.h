#pragma once

#include <cstdint>

#include "platform/dialog/modal_dialog.h"
#include "tools/inspector_kit/window.h"

namespace inspectorkit {

// Base of the inspectors' modal dialogs: RunModal hands StaticDialogProc the
// dialog object as its parameter; every message then reaches DialogProc.
class CDialog {
public:
    virtual ~CDialog() = default;
    virtual std::intptr_t DialogProc(WindowHandle dialog, platform::dialog::DialogMessage message,
                                     std::uintptr_t first, std::intptr_t second) = 0;
    // Runs the dialog modally with this object and returns EndDialog's value.
    std::intptr_t RunModal(const platform::dialog::DialogTemplate& dialogTemplate, WindowHandle owner);
    static std::intptr_t StaticDialogProc(WindowHandle dialog, platform::dialog::DialogMessage message,
                                          std::uintptr_t first, std::intptr_t second);

    bool m_initialised = false;
};

}  // namespace inspectorkit
