#pragma once

#include <string>

#include "platform/dialog/dialog.h"

namespace usernotice {

// The confirmation before a web page or browser is opened: the caption, the
// address and a note, with "O  K", "ｷｬﾝｾﾙ" and "ｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ".
// Headless it takes its default button, "O  K" (1), unless answers were queued.
class COpenWebDlg : public CDialog {
public:
    static constexpr int kIdMainText = 40142;
    static constexpr int kIdOk = 40144;
    static constexpr int kIdCancel = 40146;
    static constexpr int kIdCopy = 40148;
    static constexpr int kIdNote = 40150;

    // Texts are Shift-JIS.
    COpenWebDlg(std::string caption, std::string mainText, std::string noteText);

    // Shows the dialog modally: 1 when the user confirmed, else 0.
    std::intptr_t DoModal(platform::WindowHandle owner);

    std::intptr_t OnInitDialog(platform::WindowHandle dialog, std::uintptr_t first,
                               std::intptr_t second) override;
    std::intptr_t OnActivate(platform::WindowHandle dialog, std::uintptr_t first,
                             std::intptr_t second) override;
    std::intptr_t OnCommand(platform::WindowHandle dialog, std::uintptr_t first,
                            std::intptr_t second) override;
    std::intptr_t OnClose(platform::WindowHandle dialog, std::uintptr_t first, std::intptr_t second) override;

    // The dialog as the program's resource describes it.
    static const platform::dialog::DialogTemplate& Template();

private:
    std::string m_caption;
    std::string m_mainText;
    std::string m_noteText;
};

}  // namespace usernotice
