/*
 * Slides a menu strip down from above the window's top edge and removes it once the cursor is
 * below it. Show places the strip just out of sight and notes the time; Slide and CheckClose then
 * do one step per call, with the position taken from elapsed time, not from the number of calls.
 */
#include "main_system/full_screen_menu.h"

#include "foundation/threads/clock.h"

namespace kolm0 {

namespace pw = platform::window;

CFullScreenMenu::~CFullScreenMenu() {
    Close();
}

bool CFullScreenMenu::Show(platform::WindowHandle mainWindow, pw::MenuHandle menu) {
    if (!m_closed || !pw::IsWindow(mainWindow))
        return false;
    m_window = mainWindow;
    m_menu = menu;
    m_width = pw::GetSystemMetrics(pw::metric::kScreenWidth);
    m_height = 2 * pw::GetSystemMetrics(pw::metric::kFrameHeight) +
               pw::GetSystemMetrics(pw::metric::kMenuHeight) +
               pw::GetSystemMetrics(pw::metric::kCaptionHeight);
    m_shown = false;
    m_closed = false;
    m_start = common::GetTime();
    Place(-m_height);
    return true;
}

void CFullScreenMenu::Place(int y) {
    m_y = y;
    pw::SetMenuStrip(m_window, m_menu, y);
}

void CFullScreenMenu::Slide() {
    if (m_closed)
        return;
    const std::uint32_t elapsed = common::GetTime() - m_start;
    if (elapsed < kSlideMilliseconds) {
        // With a height of 60 and half the slide time gone, this gives 30 - 60 = -30.
        const int y =
            static_cast<int>(static_cast<std::uint32_t>(m_height) * elapsed / kSlideMilliseconds) - m_height;
        if (y != m_y)
            Place(y);
        return;
    }
    // The last sliding call rarely falls on the end, so the strip is put at exactly 0 once.
    if (!m_shown) {
        Place(0);
        m_shown = true;
    }
}

void CFullScreenMenu::CheckClose() {
    if (m_closed)
        return;
    pw::Point cursor = pw::GetCursorPos();
    // The limit moves with the strip: at y -30 and height 60 its bottom is 30, so a cursor at 31
    // keeps it and 32 closes it. A failed conversion closes it too.
    if (!pw::ScreenToClient(m_window, cursor) || cursor.y - (m_y + m_height) > 1)
        Close();
}

void CFullScreenMenu::Close() {
    if (m_closed)
        return;
    // The menu is shared with the main window: it is only taken off the strip.
    pw::SetMenuStrip(m_window, 0, 0);
    m_closed = true;
    m_shown = false;
    m_window = platform::kNoWindow;
}

}  // namespace kolm0
