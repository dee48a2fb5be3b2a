/*
 * Runs a modal confirmation that shows an address and a note and ends with 1 for consent or 0 for
 * refusal. The constructor keeps the texts, DoModal starts the dialog from a shared template, and
 * OnInitDialog puts the texts into its controls. After that OnCommand and OnClose decide the
 * result through EndDialog, while copying leaves the dialog open.
 */
#include "main_system/services/open_web_dlg.h"

#include "foundation/system/clipboard.h"
#include "foundation/text/sjis_literal.h"

namespace usernotice {

using platform::dialog::ControlKind;
using platform::dialog::ControlTemplate;

COpenWebDlg::COpenWebDlg(std::string caption, std::string mainText, std::string noteText)
    : m_caption(std::move(caption)), m_mainText(std::move(mainText)), m_noteText(std::move(noteText)) {}

const platform::dialog::DialogTemplate& COpenWebDlg::Template() {
    // Built once, on the first call, and shared by every instance, so nothing belonging to a
    // single dialog may go in here. The returned reference stays valid until the program ends.
    static const platform::dialog::DialogTemplate resource = [] {
        platform::dialog::DialogTemplate t;
        t.width = 330;
        t.height = 83;
        ControlTemplate ok{kIdOk, ControlKind::kPushButton, common::SJ("O  K"), 144, 60, 50, 18};
        ok.defaultButton = true;
        // The main text and note start empty because their contents differ per dialog. The buttons
        // share one row: O K covers 144 to 194, cancel 199 to 249 and copy 253 to 325, inside the
        // width of 330.
        t.controls = {
            {kIdMainText, ControlKind::kEdit, "", 6, 6, 318, 30},
            {kIdNote, ControlKind::kLabel, "", 6, 48, 318, 8},
            ok,
            {kIdCancel, ControlKind::kPushButton, common::SJ("ｷｬﾝｾﾙ"), 199, 60, 50, 18},
            {kIdCopy, ControlKind::kPushButton, common::SJ("ｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ"), 253, 60, 72, 18},
        };
        return t;
    }();
    return resource;
}

std::intptr_t COpenWebDlg::DoModal(platform::WindowHandle owner) {
    return RunModal(Template(), owner);
}

// The controls exist by now, so the stored texts can be set by their ids.
std::intptr_t COpenWebDlg::OnInitDialog(platform::WindowHandle dialog, std::uintptr_t, std::intptr_t) {
    platform::dialog::SetCaption(dialog, m_caption);
    platform::dialog::SetItemText(dialog, kIdMainText, m_mainText);
    platform::dialog::SetItemText(dialog, kIdNote, m_noteText);
    return 1;
}

std::intptr_t COpenWebDlg::OnActivate(platform::WindowHandle, std::uintptr_t, std::intptr_t) {
    return 1;
}

std::intptr_t COpenWebDlg::OnCommand(platform::WindowHandle dialog, std::uintptr_t first, std::intptr_t) {
    switch (CommandId(first)) {
        case kIdOk:
            platform::dialog::EndDialog(dialog, 1);
            break;
        // The standard OK command also ends with 0, so consent comes only from the dialog's own
        // kIdOk button.
        case kIdCancel:
        case platform::dialog::kCommandOk:
        case platform::dialog::kCommandCancel:
            platform::dialog::EndDialog(dialog, 0);
            break;
        case kIdCopy:
            // Copies the address alone, without the note, and does not end the dialog, so the user
            // can still choose.
            win32only::CClipboard().SetText(m_mainText);
            break;
        default:
            break;
    }
    return 0;
}

std::intptr_t COpenWebDlg::OnClose(platform::WindowHandle dialog, std::uintptr_t, std::intptr_t) {
    // Closing the window counts as refusal, the same result as the cancel button.
    platform::dialog::EndDialog(dialog, 0);
    return 1;
}

}  // namespace usernotice
