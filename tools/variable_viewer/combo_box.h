#pragma once

#include <string>

#include "platform/handles.h"

namespace dpvariable {

// A drop-down combo box of a running dialog.
class CComboBox {
public:
    CComboBox() = default;
    virtual ~CComboBox() = default;

    void Attach(platform::WindowHandle dialog, int id) {
        m_dialog = dialog;
        m_id = id;
    }
    // The typed line, at most 16383 bytes.
    std::string GetText() const;
    bool GetItemText(int index, std::string& text) const;

    platform::WindowHandle m_dialog = platform::kNoWindow;
    int m_id = 0;
};

}  // namespace dpvariable
