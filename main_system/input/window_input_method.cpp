#include "main_system/input/window_input_method.h"

#include <cstdlib>

#include "platform/window/window.h"

namespace kolm0 {

namespace {
// A composition rectangle needs a height; without a font, a line of 16 pixels.
constexpr int kDefaultLineHeight = 16;
}  // namespace

void CWindowInputMethod::SetCompositionFont(const CompositionFont& font) {
    m_font = font;
    // The rectangle follows the font's height.
    SetCompositionPoint(m_x, m_y);
}

void CWindowInputMethod::SetCompositionPoint(int x, int y) {
    m_x = x;
    m_y = y;
    if (m_window == platform::kNoWindow)
        return;
    const int height = m_font.height != 0 ? std::abs(m_font.height) : kDefaultLineHeight;
    platform::window::SetTextInputRect(m_window, {x, y, x + 1, y + height});
}

bool CWindowInputMethod::GetCandidates(std::vector<std::string>& candidates) {
    candidates.clear();
    return false;
}

}  // namespace kolm0
