#pragma once

#include <string>

#include "tools/variable_viewer/dialog.h"

namespace dpvariable {

// The one-line input box of in-place editing: no caption, an edit and a "×"
// button, 160 x 24 pixels at the given screen point. Enter with a text ends
// it with 0; an empty Enter, Escape, "×" or the close box cancel (-1).
class CInputDlg : public CDialog {
public:
    static constexpr int kEditId = 40142;
    static constexpr int kCloseButtonId = 40144;

    CInputDlg() = default;
    ~CInputDlg() override = default;

    static platform::dialog::DialogTemplate Template();
    // True when a text was entered; it is then in m_text.
    bool Show(const std::string& initialText, platform::WindowHandle owner, int x, int y);

    std::intptr_t OnInitDialog(platform::WindowHandle dialog) override;
    std::intptr_t OnCommand(platform::WindowHandle dialog, std::uintptr_t first) override;

    std::string m_text;  // Shift-JIS
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace dpvariable
