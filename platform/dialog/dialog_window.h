#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/dialog/modal_dialog.h"
#include "platform/headless/box_recorder.h"
#include "platform/host/desktop_interface.h"

namespace platform::dialog {

// The state of one running modal dialog: its controls and how it ended.
// Shown or headless alike, every click, key and close goes through here to
// the program's procedure. Lives on the stack of RunModal; its handle names
// it while it lives. The desktop module reaches it only through
// IRunningDialog.
class CDialogWindow final : public IRunningDialog {
public:
    using Control = DialogControl;

    CDialogWindow(const DialogTemplate& dialogTemplate, WindowHandle owner, DialogProc procedure);
    ~CDialogWindow();
    CDialogWindow(const CDialogWindow&) = delete;
    CDialogWindow& operator=(const CDialogWindow&) = delete;

    // Null when the handle names no running dialog.
    static CDialogWindow* FromHandle(WindowHandle handle);

    const DialogTemplate& Template() const override { return m_template; }
    const std::vector<Control>& Controls() const override { return m_controls; }
    Control* Find(int id);

    const std::string& Caption() const override { return m_caption; }
    void SetCaption(std::string sjis) { m_caption = std::move(sjis); }
    int FocusId() const override { return m_focusId; }
    void SetFocusId(int id) { m_focusId = id; }
    std::intptr_t UserData() const { return m_userData; }
    void SetUserData(std::intptr_t value) { m_userData = value; }

    void End(std::intptr_t result);
    bool Ended() const override { return m_ended; }
    std::intptr_t Result() const { return m_result; }

    // Messages to the program's procedure.
    std::intptr_t Send(DialogMessage message, std::uintptr_t first, std::intptr_t second);
    // A click on control `id`: nothing when it is disabled; a check box
    // toggles first. An id that names no control is sent as a command (keys).
    void Click(int id) override;
    void SelectListItem(int id, int index) override;
    // Typing into an editable edit or a combo box: the text replaces what the
    // line held (it is all selected). False for any other control, or one
    // that is disabled.
    bool TypeText(int id, const std::string& sjisText) override;
    void PressEnter() override;
    // The close box: kClose, and kCommandCancel when the procedure answers 0.
    void Close() override;
    bool Placement(PixelRect& rect) const override;

    // The text of the "[box] " line (see RunModal), Shift-JIS.
    std::string HeadlessText() const;

    // Places in pixels the program gave the dialog (id 0) and its controls.
    std::map<int, PixelRect> m_pixelRects;
    BoxRecord Snapshot() const;

private:
    DialogTemplate m_template;
    std::vector<Control> m_controls;
    WindowHandle m_handle;
    WindowHandle m_owner;
    DialogProc m_procedure;
    std::string m_caption;
    int m_focusId = 0;
    std::intptr_t m_userData = 0;
    bool m_ended = false;
    std::intptr_t m_result = 0;
};

}  // namespace platform::dialog
