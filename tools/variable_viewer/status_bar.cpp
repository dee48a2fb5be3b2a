/*
 * Builds the status line from its fields and sends it to the bar's window.
 */
#include "tools/variable_viewer/status_bar.h"

#include "foundation/text/sjis_literal.h"
#include "platform/window/status_bar.h"
#include "platform/window/window.h"

namespace dpvariable {

namespace pw = platform::window;

std::string CStatusBar::MakeText() const {
    // Whole kilobytes, rounded down: 2047 bytes show as 1.
    std::string text = common::SJ("ﾒﾓﾘ使用量 ") + std::to_string(m_memoryUse / 1024) + " KB";
    text += common::SJ(", ｶﾚﾝﾄ関数 = ");
    text += m_functionName.empty() ? std::string("???") : m_functionName;
    if (!m_objectText.empty())
        text += common::SJ(", ｵﾌﾞｼﾞｪｸﾄ = ") + m_objectText;
    return text;
}

void CStatusBar::Update() {
    // The text is kept in the member, which the pointer sent below refers to; without a window it
    // is still stored.
    m_status.m_text = MakeText();
    if (pw::IsWindow(m_status.m_window))
        pw::SendMessage(m_status.m_window, pw::statusbar::kSetText, 0,
                        reinterpret_cast<pw::LParam>(m_status.m_text.c_str()));
}

}  // namespace dpvariable
