#pragma once

#include <string>
#include <vector>

#include "platform/dialog/dialog.h"

namespace usernotice {

// The script-error dialog of the virtual machine ("Kolm3VMｴﾗｰ"): the message,
// the script's call stack, "続行" (offered only for continuable errors),
// "停止", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ" and the check box that skips this error from
// now on. Headless it takes "停止" (0) unless answers were queued.
class CVMErrorDialog : public CDialog {
public:
    static constexpr int kIdMessage = 40142;
    static constexpr int kIdStop = 40144;
    static constexpr int kIdContinue = 40146;
    static constexpr int kIdCopy = 40148;
    static constexpr int kIdCallStack = 40153;
    static constexpr int kIdSkip = 40155;

    // Texts are Shift-JIS; the call-stack lines are listed in the given order.
    CVMErrorDialog(std::string message, std::vector<std::string> callStack, bool canContinue);

    // Shows the dialog modally: 1 continue, 0 stop (also the close box).
    std::intptr_t DoModal(platform::WindowHandle owner);
    // Whether "続行" was pressed with the skip check box ticked.
    bool GetSkipFlag() const { return m_skip; }

    std::intptr_t OnInitDialog(platform::WindowHandle dialog, std::uintptr_t first,
                               std::intptr_t second) override;
    std::intptr_t OnCommand(platform::WindowHandle dialog, std::uintptr_t first,
                            std::intptr_t second) override;

    // The dialog as the program's resource describes it.
    static const platform::dialog::DialogTemplate& Template();

private:
    std::string m_message;
    std::vector<std::string> m_callStack;
    bool m_canContinue;
    platform::WindowHandle m_dialog = platform::kNoWindow;
    bool m_skip = false;
};

}  // namespace usernotice
