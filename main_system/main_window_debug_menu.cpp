// The main window's part in the debug tools: the debug pop-up of the bar and
// its commands. Kept apart from the window's own file.
#include "foundation/text/sjis_literal.h"
#include "main_system/debug_plugin.h"
#include "main_system/main_system.h"
#include "main_system/main_window.h"
#include "main_system/main_window_resources.h"

namespace kolm0 {

namespace pw = platform::window;

namespace {

constexpr int kDebugMenuPosition = 2;

}  // namespace

bool CMainWindow::BuildDebugMenu(const CDebugPlugin& tools) {
    if (tools.GetUsedCount() == 0)
        return true;
    const bool exists = m_debugMenu.GetHandle() != 0 && pw::IsMenu(m_debugMenu.GetHandle());
    if (!exists) {
        // Built once: the items and captions stay across resets.
        if (!m_debugMenu.CreatePopup())
            return false;
        for (int i = 0; i < tools.GetUsedCount(); ++i) {
            const std::string caption = tools.GetMenuCaption(i);
            if (!m_debugMenu.InsertItem(i, caption.c_str(),
                                        static_cast<std::uint16_t>(command::kDebugToolFirst + i)))
                return false;
        }
    }
    const pw::MenuHandle bar = pw::GetMenu(m_hwnd);
    if (pw::GetSubMenu(bar, kDebugMenuPosition) == 0) {
        if (!pw::InsertMenuItem(bar, kDebugMenuPosition, pw::menuflag::kPopup, m_debugMenu.GetHandle(),
                                common::SJ("ﾃﾞﾊﾞｯｸﾞﾌﾟﾗｸﾞｲﾝ(&P)"))) {
            return false;
        }
        // The bar destroys the pop-up with itself from now on.
        m_debugMenu.Attach(m_debugMenu.GetHandle(), false);
    }
    pw::DrawMenuBar(m_hwnd);
    return true;
}

bool CMainWindow::OpenDebugTool(int index) {
    return m_mainSystem && m_mainSystem->GetDebugPlugin().OpenWindow(index);
}

}  // namespace kolm0
