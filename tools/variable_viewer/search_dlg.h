#pragma once

#include <string>

#include "tools/variable_viewer/combo_box.h"
#include "tools/variable_viewer/dialog.h"

namespace dpvariable {

class CVarDocument;
class CVarWnd;

// The search dialog: finds a shown global whose name contains the text,
// upwards or downwards from the global list's selected row, and selects it.
// Its combo box keeps the last 16 texts searched, newest first, under the
// viewer's key as "Search00" to "Search15".
class CSearchDlg : public CDialog {
public:
    static constexpr int kComboId = 40172;
    static constexpr int kSearchUpId = 40144;
    static constexpr int kSearchDownId = 40146;
    static constexpr int kCancelId = 40148;

    CSearchDlg(CVarDocument* document, CVarWnd* globalList) : m_document(document), m_globalList(globalList) {}
    ~CSearchDlg() override = default;

    static platform::dialog::DialogTemplate Template();
    std::intptr_t Show(platform::WindowHandle owner) { return Run(Template(), owner); }

    std::intptr_t OnInitDialog(platform::WindowHandle dialog) override;
    std::intptr_t OnCommand(platform::WindowHandle dialog, std::uintptr_t first) override;

    void LoadHistory();
    void SaveHistory();
    void AddHistory(const std::string& text, int row);
    void Search(bool upwards);

    CComboBox m_combo;
    CVarDocument* m_document;
    CVarWnd* m_globalList;
};

}  // namespace dpvariable
