/*
 * Searches the document's shown globals by name from a dialog that stays open between searches.
 * Search reads the combo's text, walks the shown rows from the list's selected row and passes a
 * hit to AddHistory, which updates the combo and moves the selection. The next search starts from
 * that new selection, so repeated clicks step from hit to hit. The history is read from the
 * registry when the dialog opens and written back when it is cancelled.
 */
#include "tools/variable_viewer/search_dlg.h"

#include <cstdio>

#include "foundation/system/registry.h"
#include "foundation/text/sjis_literal.h"
#include "platform/dialog/message_box.h"
#include "platform/window/window.h"
#include "tools/variable_viewer/tab_window.h"
#include "tools/variable_viewer/var_document.h"
#include "tools/variable_viewer/var_wnd.h"

namespace dpvariable {
namespace {

namespace pd = platform::dialog;
namespace pw = platform::window;

// Bounds both the registry values and the combo's items; HistoryName makes two digits, so 3 gives
// "Search03".
constexpr int kHistorySize = 16;

std::string HistoryName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "Search%02d", n);
    return name;
}

bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// A case-sensitive substring search that tries only character starts, so
// that a trail byte never begins a match.
bool ContainsText(const std::string& name, const std::string& text) {
    // For the bytes 83 5C 48 50 and the text 5C, the tries are at 0, 2 and 3: the lead byte 83
    // carries the step over its trail byte, so nothing matches. A text longer than the name fails
    // the loop's condition at once, which also keeps the unsigned arithmetic from going below
    // zero.
    for (std::size_t at = 0; at + text.size() <= name.size();) {
        if (name.compare(at, text.size(), text) == 0)
            return true;
        at += IsLeadByte(static_cast<unsigned char>(name[at])) ? 2 : 1;
    }
    return false;
}

}  // namespace

pd::DialogTemplate CSearchDlg::Template() {
    pd::DialogTemplate t;
    t.caption = common::SJ("検索");
    t.width = 180;
    t.height = 50;
    pd::ControlTemplate label;
    label.kind = pd::ControlKind::kLabel;
    label.text = common::SJ("検索文字列(&N):");
    label.x = 6;
    label.y = 8;
    label.width = 50;
    label.height = 10;
    pd::ControlTemplate combo;
    combo.id = kComboId;
    combo.kind = pd::ControlKind::kListBox;
    combo.dropDown = true;
    combo.sorted = true;
    combo.x = 58;
    combo.y = 6;
    combo.width = 116;
    combo.height = 60;
    const auto button = [](int id, const char* text, int x, bool isDefault) {
        pd::ControlTemplate b;
        b.id = id;
        b.kind = pd::ControlKind::kPushButton;
        b.text = common::SJ(text);
        b.x = x;
        b.y = 32;
        b.width = 50;
        b.height = 14;
        b.defaultButton = isDefault;
        return b;
    };
    // The downward search is the default button; both search buttons leave the dialog open.
    t.controls = {label, combo, button(kSearchUpId, "上検索", 12, false),
                  button(kSearchDownId, "下検索", 66, true), button(kCancelId, "ｷｬﾝｾﾙ", 120, false)};
    return t;
}

std::intptr_t CSearchDlg::OnInitDialog(platform::WindowHandle dialog) {
    // Attach comes first, since LoadHistory reaches the combo through m_combo.m_dialog.
    m_combo.Attach(dialog, kComboId);
    LoadHistory();
    return 0;
}

std::intptr_t CSearchDlg::OnCommand(platform::WindowHandle dialog, std::uintptr_t first) {
    switch (static_cast<int>(first & 0xFFFF)) {
        case pd::kCommandCancel:
        case kCancelId:
            // The items are read from the combo, so they must be saved before the dialog ends.
            SaveHistory();
            pd::EndDialog(dialog, -1);
            return 1;
        case kSearchUpId:
            Search(true);
            return 1;
        case kSearchDownId:
            Search(false);
            return 1;
        default:
            return 0;
    }
}

void CSearchDlg::LoadHistory() {
    win32only::CRegistry key;
    if (!key.Open(CTabWindow::kViewerKey, win32only::CRegistry::kCurrentUser))
        return;
    for (int n = 0; n < kHistorySize; ++n) {
        std::string text;
        // Missing and empty values are skipped; a filled "Search00" also becomes the edit text,
        // ready to be searched again.
        if (!key.ReadString(HistoryName(n).c_str(), text) || text.empty())
            continue;
        pd::ComboAddString(m_combo.m_dialog, kComboId, text);
        if (n == 0)
            pd::SetItemText(m_combo.m_dialog, kComboId, text);
    }
}

void CSearchDlg::SaveHistory() {
    win32only::CRegistry key;
    if (!key.Create(CTabWindow::kViewerKey, win32only::CRegistry::kCurrentUser))
        return;
    for (int n = 0; n < kHistorySize; ++n) {
        std::string text;
        // All 16 values are written. With 3 items, "Search03" to "Search15" become empty, so no
        // text of an earlier session stays behind.
        if (!m_combo.GetItemText(n, text))
            text.clear();
        key.WriteString(HistoryName(n).c_str(), text);
    }
}

void CSearchDlg::AddHistory(const std::string& text, int row) {
    const platform::WindowHandle dialog = m_combo.m_dialog;
    // The first item that begins with the text goes, whatever its case.
    const int found = pd::ComboFindString(dialog, kComboId, -1, text);
    if (found >= 0)
        pd::ComboDeleteString(dialog, kComboId, found);
    pd::ComboInsertString(dialog, kComboId, 0, text);
    pd::SetItemText(dialog, kComboId, text);
    // Inserting into a full list makes 17 items, and the one at index 16 goes.
    while (pd::ComboGetCount(dialog, kComboId) > kHistorySize)
        pd::ComboDeleteString(dialog, kComboId, kHistorySize);
    // The row is an index into the shown globals, the same numbering Search walks.
    if (m_globalList) {
        m_globalList->m_selectedRow = row;
        m_globalList->ScrollToLine(row, true);
        m_globalList->Refresh();
    }
}

void CSearchDlg::Search(bool upwards) {
    const std::string text = m_combo.GetText();
    if (text.empty() || !m_document)
        return;
    const int selected = m_globalList ? m_globalList->m_selectedRow : -1;
    const int last = m_document->GetShownGlobalCount() - 1;
    if (upwards) {
        // With row 0 or no row selected (-1) the upward search starts at the last shown row. The
        // downward one starts at row 0 when nothing is selected and does not wrap. With no globals
        // shown, last is -1 and neither loop runs.
        int start = selected - 1;
        if (start < 0)
            start = last;
        for (int i = start; i >= 0; --i) {
            std::string name;
            if (m_document->GetGlobalName(m_document->GetShownGlobal(i), name) && ContainsText(name, text)) {
                AddHistory(text, i);
                return;
            }
        }
    } else {
        for (int i = selected + 1; i <= last; ++i) {
            std::string name;
            if (m_document->GetGlobalName(m_document->GetShownGlobal(i), name) && ContainsText(name, text)) {
                AddHistory(text, i);
                return;
            }
        }
    }
    // Reached without a hit; the text then does not enter the history, as only a hit calls
    // AddHistory.
    pd::MessageBoxRequest box;
    box.owner = m_combo.m_dialog;
    box.caption = common::SJ("検索");
    box.text = common::SJ("検索終了しました");
    pd::ShowMessageBox(box);
}

}  // namespace dpvariable
