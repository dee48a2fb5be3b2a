#pragma once

#include "tools/inspector_kit/window.h"

namespace inspectorkit {

// A check box of a running dialog: the dialog and the control's id.
class CGuiCheckBox {
public:
    virtual ~CGuiCheckBox() = default;
    void Attach(WindowHandle dialog, int id) {
        m_dialog = dialog;
        m_id = id;
    }
    bool SetCheck(bool checked) const;
    bool GetCheck() const;

    WindowHandle m_dialog = platform::kNoWindow;
    int m_id = 0;
};

}  // namespace inspectorkit
