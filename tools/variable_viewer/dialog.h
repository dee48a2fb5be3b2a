#pragma once

#include <cstdint>

#include "platform/dialog/dialog_object.h"
#include "platform/dialog/modal_dialog.h"

namespace dpvariable {

// The base of the viewer's modal dialogs: initialisation, commands and the
// close box reach the handlers; other messages answer 0.
class CDialog : public platform::dialog::CDialogObject {
public:
    virtual std::intptr_t OnInitDialog(platform::WindowHandle) { return 1; }
    virtual std::intptr_t OnCommand(platform::WindowHandle, std::uintptr_t) { return 0; }
    // 0 leaves the close box to the dialog, which turns it into Cancel.
    virtual std::intptr_t OnClose(platform::WindowHandle) { return 0; }

    // Runs the dialog of the template modally with this object.
    std::intptr_t Run(const platform::dialog::DialogTemplate& dialogTemplate, platform::WindowHandle owner) {
        return RunModal(dialogTemplate, owner);
    }

    std::int32_t m_endCode = 0;

protected:
    std::intptr_t OnDialogMessage(platform::WindowHandle dialog, platform::dialog::DialogMessage message,
                                  std::uintptr_t first, std::intptr_t second) override;
};

}  // namespace dpvariable
