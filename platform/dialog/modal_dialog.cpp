#include "platform/dialog/modal_dialog.h"

#include <memory>

#include "platform/desktop_interface.h"
#include "platform/dialog/box_recorder.h"
#include "platform/dialog/dialog_window.h"
#include "platform/dialog/headless.h"
#include "platform/system/desktop_loader.h"

namespace platform::dialog {
namespace {

// Without a person to answer: the queued answers, then the default button,
// then the close box, then 0, so that nothing can block.
void AnswerWithoutDisplay(CDialogWindow& window) {
    std::intptr_t answer = 0;
    while (!window.Ended() && detail::TakeQueuedAnswer(answer)) {
        if (answer == kAnswerClose) {
            window.Close();
        } else {
            window.Click(static_cast<int>(answer));
        }
    }
    if (!window.Ended()) {
        for (const CDialogWindow::Control& c : window.Controls()) {
            if (c.tmpl.kind == ControlKind::kPushButton && c.tmpl.defaultButton && c.enabled) {
                window.Click(c.tmpl.id);
                break;
            }
        }
    }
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
    std::unique_ptr<IDialogView> view;
    if (IDesktop* desktop = recording ? nullptr : system::GetVisibleDesktop())
        view = desktop->OpenDialog(window);
    window.Send(DialogMessage::kInitDialog, 0, param);
    if (!window.Ended())
        window.Send(DialogMessage::kActivate, 1, 0);
    if (view) {
        view->Run();
    } else {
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
    c->enabled = enable;
    return true;
}

bool AddListItem(WindowHandle dialog, int id, const std::string& sjisText) {
    CDialogWindow* w = CDialogWindow::FromHandle(dialog);
    CDialogWindow::Control* c = w ? w->Find(id) : nullptr;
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
    return w ? w->UserData() : 0;
}

}  // namespace platform::dialog
