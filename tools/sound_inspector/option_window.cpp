/*
 * Shows the group chain of one selected row as text in a pane that scrolls both ways. Update turns
 * the chain of rows[index] into lines and goes on to Redraw, which sets the scroll ranges and has
 * the view draw into a back buffer; the paint message then just copies that buffer to the window.
 * The buffer is made by the size message, so nothing can be painted before one arrives. A font or
 * surface that cannot be made sets m_broken, after which Update returns false.
 */
#include "tools/sound_inspector/option_window.h"

#include "foundation/text/sjis_literal.h"
#include "tools/sound_inspector/pane_drawing.h"

namespace dpsound {

namespace {
namespace pw = platform::window;
namespace msg = pw::msg;
constexpr int kMargin = 15;
}  // namespace

COptionWindow::~COptionWindow() {
    Destroy();
}

LResult COptionWindow::WindowProc(WindowHandle window, std::uint32_t message, WParam first, LParam second) {
    switch (message) {
        case msg::kCreate:
            m_hScroll.m_window = window;
            m_vScroll.m_window = window;
            if (CreatePaneFont(m_view.m_font)) {
                m_view.m_margin = kMargin;
            } else {
                ShowFontError();
                m_broken = true;
            }
            return 0;
        case msg::kDestroy:
            Destroy();
            return 0;
        case msg::kSize:
            OnSize(static_cast<int>(second & 0xFFFF), static_cast<int>((second >> 16) & 0xFFFF));
            return 0;
        case msg::kPaint:
            PaintPaneSurface(window, m_view.m_surface, 0, 0);
            return 0;
        case msg::kHScroll:
            m_hScroll.OnScroll(static_cast<int>(first & 0xFFFF));
            Redraw();
            return 0;
        case msg::kVScroll:
            m_vScroll.OnScroll(static_cast<int>(first & 0xFFFF));
            Redraw();
            return 0;
        case msg::kMouseMove:
        case msg::kMouseLeave:
            m_mouse.On(window, message, second);
            return 0;
        case msg::kMouseWheel:
            if (m_mouse.m_inside) {
                // The high word is signed: 0xFF88 is -120 and moves the position down by 3 lines,
                // while 120 moves it up by 3. This changes the scroll position alone; the lines
                // follow at the next Redraw, which Update runs even when the chain is the same.
                const int delta = static_cast<std::int16_t>((first >> 16) & 0xFFFF);
                pw::SetScrollPos(window, pw::kScrollBarVertical, GetVerticalPos() - delta / 120 * 3);
            }
            return 0;
        default:
            return CWindow::WindowProc(window, message, first, second);
    }
}

bool COptionWindow::Update(const std::vector<CSoundData>& rows, int index) {
    if (m_broken)
        return false;
    const bool shows = index >= 0 && index < static_cast<int>(rows.size());
    const std::vector<std::int32_t>* chain =
        shows ? &rows[static_cast<std::size_t>(index)].m_groupChain : nullptr;
    // The lines are made again only for another chain; the same lines
    // leave the surface as it is.
    if (shows != m_showsChain || (chain && *chain != m_chain)) {
        m_lines.clear();
        m_textWidth = 0;
        m_chain.clear();
        if (chain) {
            const std::string text = FormatGroupChain(*chain);
            m_lines.push_back(common::SJ("[ボリューム計算]"));
            m_lines.push_back(" ");
            m_lines.push_back(text);
            m_textWidth = static_cast<int>(text.size());
            m_chain = *chain;
        }
        m_showsChain = shows;
    }
    Redraw();
    return true;
}

void COptionWindow::Redraw() {
    m_vScroll.m_count = static_cast<int>(m_lines.size()) + 1;
    // The text's bytes are counted as half-width cells of 8 pixels, with 4 cells to spare: 40
    // bytes give (40 + 4) * 8 = 352, in pixels like m_hScroll.m_page.
    m_hScroll.m_count = (m_textWidth + 4) * (kFontSize / 2);
    m_vScroll.Apply();
    m_hScroll.Apply();
    if (m_view.Draw(m_lines, m_hScroll.GetPos(), m_vScroll.GetPos()))
        pw::InvalidateWindow(GetHandle());
}

void COptionWindow::OnSize(int width, int height) {
    if (width == 0 || height == 0)
        return;
    m_vScroll.m_page = height / kFontSize;
    m_hScroll.m_page = width;
    m_vScroll.Apply();
    m_hScroll.Apply();
    // The new surface holds none of the earlier drawing, so the view must forget what it drew
    // before Redraw runs.
    m_view.Forget();
    if (CreatePaneSurface(m_view.m_surface, GetHandle(), width, height))
        Redraw();
    else
        m_broken = true;
}

}  // namespace dpsound
