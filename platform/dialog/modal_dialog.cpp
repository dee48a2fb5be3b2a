/*
 * Runs a dialog from its template and lets the program's procedure change it while it runs.
 * RunModal keeps the dialog window on its stack, sends the opening messages, then hands control
 * either to the desktop's view or to the queued answers, and returns the window's result. The
 * functions after it find that same window again by its handle, so they work on live state and
 * report failure when the handle or id finds nothing. The combo functions share one lookup that
 * also checks the kind of control.
 */
#include "platform/dialog/modal_dialog.h"

#include <algorithm>
#include <memory>

#include "platform/dialog/dialog_window.h"
#include "platform/headless/box_recorder.h"
#include "platform/headless/headless.h"
#include "platform/host/desktop_interface.h"
#include "platform/system/desktop_loader.h"

namespace platform::dialog {
namespace {

// Without a person to answer: the queued answers, then the default button,
// then the close box, then 0, so that nothing can block.
void AnswerWithoutDisplay(CDialogWindow& window) {
    std::intptr_t answer = 0;
    // Ended() is tested before an answer is taken, so answers left over when the dialog ends stay
    // queued for the next box.
    while (!window.Ended() && detail::TakeQueuedAnswer(answer)) {
        int id = 0;
        std::string typed;
        if (answer == kAnswerClose) {
            window.Close();
        } else if (answer == kAnswerType) {
            // The control id and the text are fetched separately from the answer; when none is
            // waiting, the answer is used up and the loop goes on.
            if (detail::TakeQueuedTypedText(id, typed))
                window.TypeText(id, typed);
        } else {
            window.Click(static_cast<int>(answer));
        }
    }
    if (!window.Ended()) {
        // One click at most: the search stops at the first enabled default button, even if its
        // command does not end the dialog.
        for (const CDialogWindow::Control& c : window.Controls()) {
            if (c.tmpl.kind == ControlKind::kPushButton && c.tmpl.defaultButton && c.enabled) {
                window.Click(c.tmpl.id);
                break;
            }
        }
    }
    // The procedure may leave the dialog running after a click or a close, so each step is tried
    // only if the one before did not end it.
    if (!window.Ended())
        window.Close();
    if (!window.Ended())
        window.End(0);
}

}  // namespace

std::intptr_t RunModal(const DialogTemplate& dialogTemplate, WindowHandle owner, DialogProc procedure,
                       std::intptr_t param) {
    CDialogWindow window(dialogTemplate, owner, procedure);
    const bool recording = detail::RecorderActive();
    // Declared after `window`, so the view is destroyed first, while the window it was opened on
    // still exists.
    std::unique_ptr<IDialogView> view;
    if (IDesktop* desktop = recording ? nullptr : system::GetVisibleDesktop())
        view = desktop->OpenDialog(window);
    window.Send(DialogMessage::kInitDialog, 0, param);
    // The procedure may end the dialog while handling kInitDialog, and then no activation follows.
    if (!window.Ended())
        window.Send(DialogMessage::kActivate, 1, 0);
    if (view) {
        view->Run();
    } else {
        // A null view, whether from a missing desktop or a failed OpenDialog, leads here. The text
        // is built after kInitDialog so that it holds what the procedure filled in.
        WriteHeadlessLine("[box] ", window.HeadlessText());
        AnswerWithoutDisplay(window);
    }
    if (recording)
        detail::Record(window.Snapshot());
    return window.Result();
}

bool EndDialog(WindowHandle dialog, std::intptr_t result) {
    CDialogWindow* w = CDialogWindow::FromHandle(dialog);
    if (!w)
        return false;
    // The window object outlives this call: it stays on RunModal's stack until that function
    // returns.
    w->End(result);
    return true;
}

bool SetCaption(WindowHandle dialog, const std::string& sjisText) {
    CDialogWindow* w = CDialogWindow::FromHandle(dialog);
    if (!w)
        return false;
    w->SetCaption(sjisText);
    return true;
}

bool SetItemText(WindowHandle dialog, int id, const std::string& sjisText) {
    CDialogWindow* w = CDialogWindow::FromHandle(dialog);
    CDialogWindow::Control* c = w ? w->Find(id) : nullptr;
    if (!c)
        return false;
    c->text = sjisText;
    return true;
}

std::string GetItemText(WindowHandle dialog, int id) {
    CDialogWindow* w = CDialogWindow::FromHandle(dialog);
    CDialogWindow::Control* c = w ? w->Find(id) : nullptr;
    return c ? c->text : std::string();
}

bool EnableItem(WindowHandle dialog, int id, bool enable) {
    CDialogWindow* w = CDialogWindow::FromHandle(dialog);
    CDialogWindow::Control* c = w ? w->Find(id) : nullptr;
    if (!c)
        return false;
    // A disabled default button is also passed over when the dialog is answered without a display.
    c->enabled = enable;
    return true;
}

bool AddListItem(WindowHandle dialog, int id, const std::string& sjisText) {
    CDialogWindow* w = CDialogWindow::FromHandle(dialog);
    CDialogWindow::Control* c = w ? w->Find(id) : nullptr;
    // Drop-down boxes pass this test too, as they are list boxes with a flag. The item goes at the
    // end even in a sorted box; ComboAddString is the one that looks for the place.
    if (!c || c->tmpl.kind != ControlKind::kListBox)
        return false;
    c->items.push_back(sjisText);
    return true;
}

bool SetFocusItem(WindowHandle dialog, int id) {
    CDialogWindow* w = CDialogWindow::FromHandle(dialog);
    if (!w || !w->Find(id))
        return false;
    w->SetFocusId(id);
    return true;
}

bool IsItemChecked(WindowHandle dialog, int id) {
    CDialogWindow* w = CDialogWindow::FromHandle(dialog);
    CDialogWindow::Control* c = w ? w->Find(id) : nullptr;
    // Reads the flag of any kind of control, whereas SetItemChecked accepts check boxes alone.
    return c && c->checked;
}

bool SetItemChecked(WindowHandle dialog, int id, bool checked) {
    CDialogWindow* w = CDialogWindow::FromHandle(dialog);
    CDialogWindow::Control* c = w ? w->Find(id) : nullptr;
    if (!c || c->tmpl.kind != ControlKind::kCheckBox)
        return false;
    c->checked = checked;
    return true;
}

bool SetUserData(WindowHandle dialog, std::intptr_t value) {
    CDialogWindow* w = CDialogWindow::FromHandle(dialog);
    if (!w)
        return false;
    w->SetUserData(value);
    return true;
}

std::intptr_t GetUserData(WindowHandle dialog) {
    CDialogWindow* w = CDialogWindow::FromHandle(dialog);
    // 0 stands both for an unknown dialog and for a value of 0, so callers can't tell them apart.
    return w ? w->UserData() : 0;
}

namespace {

CDialogWindow::Control* FindCombo(WindowHandle dialog, int id) {
    CDialogWindow* w = CDialogWindow::FromHandle(dialog);
    CDialogWindow::Control* c = w ? w->Find(id) : nullptr;
    // A plain list box gives null here, so the combo functions refuse it.
    return c && c->tmpl.kind == ControlKind::kListBox && c->tmpl.dropDown ? c : nullptr;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Byte order without regard to the case of ASCII letters.
int CompareNoCase(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned bytes, so that Shift-JIS lead bytes such as 0x83 sort after ASCII
        // where char is signed.
        const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one text is the start of the other, the shorter comes first: "ab" sorts before "ABC".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool BeginsWithNoCase(const std::string& item, const std::string& text) {
    // An empty text matches every item.
    return item.size() >= text.size() && CompareNoCase(item.substr(0, text.size()), text) == 0;
}

}  // namespace

int ComboAddString(WindowHandle dialog, int id, const std::string& sjisText) {
    CDialogWindow::Control* c = FindCombo(dialog, id);
    if (!c)
        return -1;
    std::size_t at = c->items.size();
    if (c->tmpl.sorted) {
        at = 0;
        // Equal items are stepped over, so a new one lands after them: adding "APPLE" to "apple",
        // "Banana" gives index 1.
        while (at < c->items.size() && CompareNoCase(c->items[at], sjisText) <= 0)
            ++at;
    }
    c->items.insert(c->items.begin() + static_cast<std::ptrdiff_t>(at), sjisText);
    return static_cast<int>(at);
}

int ComboInsertString(WindowHandle dialog, int id, int index, const std::string& sjisText) {
    CDialogWindow::Control* c = FindCombo(dialog, id);
    // An index equal to the item count is allowed and appends. The sorted flag plays no part here:
    // the caller's index decides the place.
    if (!c || index < -1 || index > static_cast<int>(c->items.size()))
        return -1;
    const std::size_t at = index == -1 ? c->items.size() : static_cast<std::size_t>(index);
    c->items.insert(c->items.begin() + static_cast<std::ptrdiff_t>(at), sjisText);
    return static_cast<int>(at);
}

int ComboFindString(WindowHandle dialog, int id, int after, const std::string& sjisText) {
    CDialogWindow::Control* c = FindCombo(dialog, id);
    if (!c)
        return -1;
    const int count = static_cast<int>(c->items.size());
    // The search starts behind `after` and visits each item once, `after` itself last: with 3
    // items and `after` 0 the order is 1, 2, 0. With `after` 2 the start is 3, which the modulo
    // brings back to 0. An `after` outside the list starts at the top, and an empty list never
    // reaches the modulo.
    const int start = after >= 0 && after < count ? after + 1 : 0;
    for (int n = 0; n < count; ++n) {
        const int i = (start + n) % count;
        if (BeginsWithNoCase(c->items[static_cast<std::size_t>(i)], sjisText))
            return i;
    }
    return -1;
}

int ComboDeleteString(WindowHandle dialog, int id, int index) {
    CDialogWindow::Control* c = FindCombo(dialog, id);
    if (!c || index < 0 || index >= static_cast<int>(c->items.size()))
        return -1;
    c->items.erase(c->items.begin() + index);
    if (c->selected >= static_cast<int>(c->items.size()))
        c->selected = -1;
    return static_cast<int>(c->items.size());
}

int ComboGetCount(WindowHandle dialog, int id) {
    CDialogWindow::Control* c = FindCombo(dialog, id);
    return c ? static_cast<int>(c->items.size()) : -1;
}

bool ComboGetItemText(WindowHandle dialog, int id, int index, std::string& sjisText) {
    CDialogWindow::Control* c = FindCombo(dialog, id);
    if (!c || index < 0 || index >= static_cast<int>(c->items.size()))
        return false;
    sjisText = c->items[static_cast<std::size_t>(index)];
    return true;
}

bool MoveDialog(WindowHandle dialog, const PixelRect& rect) {
    CDialogWindow* w = CDialogWindow::FromHandle(dialog);
    if (!w)
        return false;
    // Entry 0 is the dialog itself; MoveItem stores its places in the same member under the
    // control's id.
    w->m_pixelRects[0] = rect;
    return true;
}

bool MoveItem(WindowHandle dialog, int id, const PixelRect& rect) {
    CDialogWindow* w = CDialogWindow::FromHandle(dialog);
    if (!w || !w->Find(id))
        return false;
    w->m_pixelRects[id] = rect;
    return true;
}

}  // namespace platform::dialog
