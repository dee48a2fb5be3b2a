#include "tools/inspector_kit/dialog.h"

#include "tools/inspector_kit/gui_check_box.h"

namespace inspectorkit {

namespace pd = platform::dialog;

std::intptr_t CDialog::RunModal(const pd::DialogTemplate& dialogTemplate, WindowHandle owner) {
    return pd::RunModal(dialogTemplate, owner, &CDialog::StaticDialogProc,
                        reinterpret_cast<std::intptr_t>(this));
}

std::intptr_t CDialog::StaticDialogProc(WindowHandle dialog, pd::DialogMessage message, std::uintptr_t first,
                                        std::intptr_t second) {
    if (message == pd::DialogMessage::kInitDialog)
        pd::SetUserData(dialog, second);
    auto* object = reinterpret_cast<CDialog*>(pd::GetUserData(dialog));
    if (!object)
        return 0;
    return object->DialogProc(dialog, message, first, second);
}

bool CGuiCheckBox::SetCheck(bool checked) const {
    return pd::SetItemChecked(m_dialog, m_id, checked);
}

bool CGuiCheckBox::GetCheck() const {
    return pd::IsItemChecked(m_dialog, m_id);
}

}  // namespace inspectorkit
