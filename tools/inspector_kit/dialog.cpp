/*
 * Passes check box reads and writes to the platform dialog by handle and id, keeping no state of
 * its own.
 */
#include "tools/inspector_kit/dialog.h"

#include "tools/inspector_kit/gui_check_box.h"

namespace inspectorkit {

namespace pd = platform::dialog;

bool CGuiCheckBox::SetCheck(bool checked) const {
    return pd::SetItemChecked(m_dialog, m_id, checked);
}

bool CGuiCheckBox::GetCheck() const {
    return pd::IsItemChecked(m_dialog, m_id);
}

}  // namespace inspectorkit
