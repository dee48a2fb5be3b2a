/*
 * Shows a script error as a modal dialog and turns the button pressed into a return value. The
 * layout comes from Template, DoModal clears the skip flag and runs the dialog, OnInitDialog fills
 * the controls from the constructor's arguments, and OnCommand ends the dialog with 0 or 1. The
 * skip flag is meant to be read after DoModal has returned.
 */
#include "script_vm/dialogs/vm_error_dialog.h"

#include "foundation/system/clipboard.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"

namespace usernotice {
namespace {

using platform::dialog::ControlKind;
using platform::dialog::ControlTemplate;

// The edit control breaks lines at CR LF: a carriage return goes before each
// line feed that is not the second byte of a double-byte character.
std::string WithCarriageReturns(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A lead byte that ends the text has no partner: it falls through and is copied as a
        // single byte, so the read of text[++i] stays in range.
        if (common::IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
            out += c;
            out += text[++i];
            continue;
        }
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

CVMErrorDialog::CVMErrorDialog(std::string message, std::vector<std::string> callStack, bool canContinue)
    : m_message(std::move(message)), m_callStack(std::move(callStack)), m_canContinue(canContinue) {}

const platform::dialog::DialogTemplate& CVMErrorDialog::Template() {
    // The lambda runs once, on the first call; later calls get a reference to the same object.
    static const platform::dialog::DialogTemplate resource = [] {
        platform::dialog::DialogTemplate t;
        t.caption = common::SJ("Kolm3VMｴﾗｰ");
        t.width = 263;
        t.height = 165;
        // The message and stop controls are built ahead of the list because each needs a flag set.
        // The list takes copies, so the flags must be set before the assignment to t.controls.
        ControlTemplate message{kIdMessage, ControlKind::kEdit, "", 5, 5, 255, 50};
        message.multiLine = true;
        ControlTemplate stop{kIdStop, ControlKind::kPushButton, common::SJ("停止"), 217, 144, 40, 14};
        stop.defaultButton = true;
        t.controls = {
            message,
            {0, ControlKind::kLabel, common::SJ("関数呼び出しｽﾀｯｸ"), 5, 60, 55, 8},
            {kIdCallStack, ControlKind::kListBox, "", 5, 70, 155, 50},
            {kIdSkip, ControlKind::kCheckBox, common::SJ("次回以降このｴﾗｰはｽｷｯﾌﾟする"), 6, 126, 106, 10},
            {kIdCopy, ControlKind::kPushButton, common::SJ("ｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ"), 102, 144, 65, 14},
            {kIdContinue, ControlKind::kPushButton, common::SJ("続行"), 172, 144, 40, 14},
            stop,
        };
        return t;
    }();
    return resource;
}

std::intptr_t CVMErrorDialog::DoModal(platform::WindowHandle owner) {
    // Only the continue button writes this flag, so without the reset a second run that ends with
    // stop would still report the tick of the first.
    m_skip = false;
    return RunModal(Template(), owner);
}

std::intptr_t CVMErrorDialog::OnInitDialog(platform::WindowHandle dialog, std::uintptr_t, std::intptr_t) {
    m_dialog = dialog;
    if (!m_canContinue)
        platform::dialog::EnableItem(dialog, kIdContinue, false);
    // Only the control gets the converted text. m_message keeps its bare line feeds, which the
    // copy button uses.
    platform::dialog::SetItemText(dialog, kIdMessage, WithCarriageReturns(m_message));
    for (const std::string& line : m_callStack)
        platform::dialog::AddListItem(dialog, kIdCallStack, line);
    platform::dialog::SetFocusItem(dialog, kIdStop);
    return 1;
}

std::intptr_t CVMErrorDialog::OnCommand(platform::WindowHandle dialog, std::uintptr_t first, std::intptr_t) {
    switch (CommandId(first)) {
        case kIdStop:
        // Closing the dialog counts as stop. The check box is not read here, so a tick has no
        // effect unless continue is pressed.
        case platform::dialog::kCommandCancel:
            platform::dialog::EndDialog(dialog, 0);
            break;
        case kIdContinue:
            m_skip = platform::dialog::IsItemChecked(dialog, kIdSkip);
            platform::dialog::EndDialog(dialog, 1);
            break;
        // Copying does not end the dialog: the user can still choose between stop and continue
        // afterwards.
        case kIdCopy: {
            std::string text = m_message + common::SJ("\n\n関数呼び出しスタック:\n");
            for (const std::string& line : m_callStack)
                text += line + "\n";
            win32only::CClipboard().SetText(text);
            break;
        }
        default:
            break;
    }
    return 0;
}

}  // namespace usernotice
