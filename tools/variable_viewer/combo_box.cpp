/*
 * Reads the typed line and the list entries of a combo box through the dialog handle and id that
 * Attach stored.
 */
#include "tools/variable_viewer/combo_box.h"

#include "platform/dialog/modal_dialog.h"

namespace dpvariable {

std::string CComboBox::GetText() const {
    std::string text = platform::dialog::GetItemText(m_dialog, m_id);
    if (text.size() > 16383)
        text.resize(16383);
    return text;
}

bool CComboBox::GetItemText(int index, std::string& text) const {
    return platform::dialog::ComboGetItemText(m_dialog, m_id, index, text);
}

}  // namespace dpvariable
