/*
 * Runs a one-line text box as a dialog and hands the typed text back in m_text. Show stores the
 * start text and the screen place before Run, because OnInitDialog reads them while Run is under
 * way. OnCommand then ends the dialog with 0 or -1, which Show turns into its result.
 */
#include "tools/variable_viewer/input_dlg.h"

#include "foundation/text/sjis_literal.h"

namespace dpvariable {

namespace pd = platform::dialog;

pd::DialogTemplate CInputDlg::Template() {
    pd::DialogTemplate t;
    t.width = 80;
    t.height = 12;
    pd::ControlTemplate edit;
    edit.id = kEditId;
    edit.kind = pd::ControlKind::kEdit;
    edit.editable = true;
    edit.x = 1;
    edit.y = 1;
    edit.width = 68;
    edit.height = 10;
    pd::ControlTemplate close;
    close.id = kCloseButtonId;
    close.kind = pd::ControlKind::kPushButton;
    close.text = common::SJ("×");
    close.x = 69;
    close.y = 1;
    close.width = 10;
    close.height = 10;
    t.controls = {edit, close};
    return t;
}

bool CInputDlg::Show(const std::string& initialText, platform::WindowHandle owner, int x, int y) {
    m_text = initialText;
    m_x = x;
    m_y = y;
    m_width = 160;
    m_height = 24;
    m_endCode = static_cast<std::int32_t>(Run(Template(), owner));
    return m_endCode == 0;
}

std::intptr_t CInputDlg::OnInitDialog(platform::WindowHandle dialog) {
    pd::SetItemText(dialog, kEditId, m_text);
    pd::MoveDialog(dialog, {m_x, m_y, m_width, m_height});
    // At 160 x 24 the edit becomes 136 x 20 at (2, 2) and the button 20 x 20 at x = 138, replacing
    // the template's sizes.
    pd::MoveItem(dialog, kEditId, {2, 2, m_width - m_height, m_height - 4});
    pd::MoveItem(dialog, kCloseButtonId, {m_width - m_height + 2, 2, m_height - 4, m_height - 4});
    pd::SetFocusItem(dialog, kEditId);
    return 0;
}

std::intptr_t CInputDlg::OnCommand(platform::WindowHandle dialog, std::uintptr_t first) {
    const int command = static_cast<int>(first & 0xFFFF);
    if (command == pd::kCommandOk) {
        // The text is read back before the dialog ends; after Escape or the button m_text still
        // holds the initial text.
        m_text = pd::GetItemText(dialog, kEditId);
        if (m_text.size() > 2047)
            m_text.resize(2047);
        // An empty text ends as a cancel would.
        pd::EndDialog(dialog, m_text.empty() ? -1 : 0);
        return 1;
    }
    if (command == pd::kCommandCancel || command == kCloseButtonId) {
        pd::EndDialog(dialog, -1);
        return 1;
    }
    return 0;
}

}  // namespace dpvariable
