/*
 * Keeps the live state of modal dialogs and turns user actions into messages for the program's
 * procedure. The constructor copies the template's controls and registers the object under a fresh
 * handle, which FromHandle resolves until the destructor removes it. Clicks, list selections,
 * Enter and the close box all go out through Send, while typed text only changes the control. End
 * fixes the result, and Snapshot copies the state into a record with its texts in UTF-8.
 */
#include "platform/dialog/dialog_window.h"

#include <map>
#include <mutex>

#include "platform/text/sjis.h"

namespace platform::dialog {
namespace {

std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

// Built at first use; callers hold RegistryMutex for as long as they touch the map or an iterator
// into it.
std::map<WindowHandle, CDialogWindow*>& Registry() {
    static std::map<WindowHandle, CDialogWindow*> registry;
    return registry;
}

// Handles of dialogs count up from here: never 0 and never reused within a
// run, so a stale handle names nothing.
WindowHandle g_nextHandle = 0x7D000;

}  // namespace

CDialogWindow::CDialogWindow(const DialogTemplate& dialogTemplate, WindowHandle owner, DialogProc procedure)
    : m_template(dialogTemplate), m_owner(owner), m_procedure(procedure), m_caption(dialogTemplate.caption) {
    for (const ControlTemplate& t : m_template.controls) {
        Control c;
        c.tmpl = t;
        c.text = t.text;
        m_controls.push_back(std::move(c));
    }
    // One lock covers both taking the number and registering it, so dialogs created on different
    // threads cannot share a handle.
    std::lock_guard<std::mutex> lock(RegistryMutex());
    m_handle = g_nextHandle++;
    Registry()[m_handle] = this;
}

CDialogWindow::~CDialogWindow() {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().erase(m_handle);
}

// The lock guards the lookup only; the returned pointer is good just while that dialog lives.
CDialogWindow* CDialogWindow::FromHandle(WindowHandle handle) {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    auto it = Registry().find(handle);
    return it == Registry().end() ? nullptr : it->second;
}

// Id 0 marks controls without an id, possibly several, so it finds none. Among equal ids the first
// in template order wins.
CDialogWindow::Control* CDialogWindow::Find(int id) {
    if (id == 0)
        return nullptr;
    for (Control& c : m_controls) {
        if (c.tmpl.id == id)
            return &c;
    }
    return nullptr;
}

// The first result stands; later calls change nothing.
void CDialogWindow::End(std::intptr_t result) {
    if (m_ended)
        return;
    m_ended = true;
    m_result = result;
}

std::intptr_t CDialogWindow::Send(DialogMessage message, std::uintptr_t first, std::intptr_t second) {
    if (!m_procedure)
        return 0;
    return m_procedure(m_handle, message, first, second);
}

void CDialogWindow::Click(int id) {
    if (Control* c = Find(id)) {
        if (!c->enabled)
            return;
        if (c->tmpl.kind == ControlKind::kCheckBox)
            c->checked = !c->checked;
        // Labels and edits send no command when clicked.
        if (c->tmpl.kind == ControlKind::kLabel || c->tmpl.kind == ControlKind::kEdit)
            return;
    }
    Send(DialogMessage::kCommand, static_cast<std::uintptr_t>(id & 0xFFFF), 0);
}

bool CDialogWindow::TypeText(int id, const std::string& sjisText) {
    Control* c = Find(id);
    // A list box counts as a combo box when its template sets dropDown. Typing there leaves the
    // selected index as it was.
    const bool typed = c && ((c->tmpl.kind == ControlKind::kEdit && c->tmpl.editable) ||
                             (c->tmpl.kind == ControlKind::kListBox && c->tmpl.dropDown));
    if (!typed || !c->enabled)
        return false;
    c->text = sjisText;
    return true;
}

void CDialogWindow::SelectListItem(int id, int index) {
    Control* c = Find(id);
    if (!c || !c->enabled || c->tmpl.kind != ControlKind::kListBox)
        return;
    // Choosing the item already selected sends nothing, so the procedure hears of real changes
    // only.
    if (index < 0 || index >= static_cast<int>(c->items.size()) || index == c->selected)
        return;
    c->selected = index;
    // The low 16 bits hold the control id, which CommandId reads back, and the bits above hold the
    // notification code.
    Send(DialogMessage::kCommand, static_cast<std::uintptr_t>((id & 0xFFFF) | (kListSelectionChanged << 16)),
         0);
}

void CDialogWindow::Close() {
    // A procedure that leaves kClose to the default handling gets the Cancel
    // command, as a dialog's close box gives.
    if (Send(DialogMessage::kClose, 0, 0) == 0 && !m_ended) {
        // Not reached when the kClose handler has ended the dialog itself, so no command follows
        // its end.
        Send(DialogMessage::kCommand, kCommandCancel, 0);
    }
}

// A focused push button takes precedence over the default button. If the button picked is
// disabled, Click does nothing and no other is tried; kCommandOk goes out only when neither
// exists.
void CDialogWindow::PressEnter() {
    const Control* focused = Find(m_focusId);
    if (focused && focused->tmpl.kind == ControlKind::kPushButton) {
        Click(focused->tmpl.id);
        return;
    }
    for (const Control& c : m_controls) {
        if (c.tmpl.kind == ControlKind::kPushButton && c.tmpl.defaultButton) {
            Click(c.tmpl.id);
            return;
        }
    }
    Send(DialogMessage::kCommand, kCommandOk, 0);
}

// Edits and labels come first, then the items of the list boxes, each group in template order;
// empty texts add no line.
std::string CDialogWindow::HeadlessText() const {
    std::string text;
    auto add = [&text](const std::string& line) {
        if (line.empty())
            return;
        if (!text.empty())
            text += '\n';
        text += line;
    };
    for (const Control& c : m_controls) {
        if (c.tmpl.kind != ControlKind::kEdit && c.tmpl.kind != ControlKind::kLabel)
            continue;
        // A label without an id is fixed chrome of the dialog, not its message.
        if (c.tmpl.kind == ControlKind::kLabel && c.tmpl.id == 0)
            continue;
        std::string line;
        for (std::size_t i = 0; i < c.text.size(); ++i) {
            // Drops a carriage return only before a line feed: "a\r\nb" becomes "a\nb", while a
            // lone one stays. Bytewise scanning suits Shift-JIS, whose trail bytes start at 0x40.
            if (c.text[i] == '\r' && i + 1 < c.text.size() && c.text[i + 1] == '\n')
                continue;
            line += c.text[i];
        }
        add(line);
    }
    for (const Control& c : m_controls) {
        if (c.tmpl.kind != ControlKind::kListBox)
            continue;
        for (const std::string& item : c.items)
            add(item);
    }
    return text;
}

// Key 0 is the dialog itself; without such an entry `rect` is left untouched.
bool CDialogWindow::Placement(PixelRect& rect) const {
    auto placed = m_pixelRects.find(0);
    if (placed == m_pixelRects.end())
        return false;
    rect = placed->second;
    return true;
}

BoxRecord CDialogWindow::Snapshot() const {
    BoxRecord record;
    record.kind = BoxRecord::Kind::kDialog;
    record.owner = m_owner;
    record.caption = text::SjisToUtf8(m_caption);
    record.text = text::SjisToUtf8(HeadlessText());
    // Still 0 if the snapshot is taken before End.
    record.answer = m_result;
    record.focusId = m_focusId;
    PixelRect placed;
    if (Placement(placed)) {
        record.placed = true;
        record.x = placed.x;
        record.y = placed.y;
        record.width = placed.width;
        record.height = placed.height;
    }
    for (const Control& c : m_controls) {
        ControlRecord r;
        r.id = c.tmpl.id;
        r.text = text::SjisToUtf8(c.text);
        for (const std::string& item : c.items)
            r.items.push_back(text::SjisToUtf8(item));
        r.enabled = c.enabled;
        r.checked = c.checked;
        record.controls.push_back(std::move(r));
    }
    return record;
}

}  // namespace platform::dialog
