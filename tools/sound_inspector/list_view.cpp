#include "tools/sound_inspector/list_view.h"

#include <algorithm>
#include <string_view>

#include "foundation/text/path_functions.h"

namespace dpsound {

namespace {

constexpr int kCell = kFontSize / 2;

// The bytes of the character at `i` as the cell drawing reads them (a lead
// byte with a byte after it makes a pair); 1 past the end.
std::size_t CharLength(const std::string& text, std::size_t i) {
    return i + 1 < text.size() && common::IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
}

// The byte range [first, last) to draw again so that a line that showed
// `before` shows `now`: from the first differing byte to the last, widened
// to whole characters of both texts (a pair on either side of an edge is
// drawn whole). Empty when the texts are equal.
void ChangedSpan(const std::string& before, const std::string& now, std::size_t& first, std::size_t& last) {
    const std::size_t common = std::min(before.size(), now.size());
    const std::size_t longer = std::max(before.size(), now.size());
    std::size_t a = 0;
    while (a < common && before[a] == now[a])
        ++a;
    first = last = 0;
    if (a == longer)
        return;
    std::size_t b = longer;
    if (before.size() == now.size())
        while (b > a && before[b - 1] == now[b - 1])
            --b;
    // Both texts broken into characters side by side: the span runs from
    // the last position at or before `a` that starts a character in both to
    // the first such position at or after `b`.
    std::size_t i = 0;
    std::size_t j = 0;
    std::size_t start = 0;
    for (;;) {
        if (i == j) {
            if (i <= a)
                start = i;
            if (i >= b)
                break;
        }
        if (i <= j)
            i += CharLength(before, i);
        else
            j += CharLength(now, j);
    }
    first = start;
    last = std::min(i, longer);
}

}  // namespace

std::uint32_t CListView::LineBackground(std::size_t line, int selected, int hover) const {
    // The hover line was divided unsigned: it compares as such.
    if (line == static_cast<std::uint32_t>(hover))
        return m_hoverColour;
    if (static_cast<int>(line) == selected)
        return m_selection;
    return m_background;
}

PaneRect CListView::DrawLine(std::size_t i, const std::string* before, const std::string* now, bool whole,
                             std::uint32_t background, int scroll) {
    const int top = m_margin + kFontSize * static_cast<int>(i);
    PaneRect band{0, std::max(0, top), m_surface.GetWidth(),
                  std::min(m_surface.GetHeight(), top + kFontSize)};
    if (band.IsEmpty())
        return {};
    std::size_t first = 0;
    std::size_t last = 0;
    if (whole || !before || !now) {
        last = std::max(before ? before->size() : 0, now ? now->size() : 0);
        whole = true;
    } else {
        ChangedSpan(*before, *now, first, last);
        if (first == last)
            return {};
        band.left = std::max(0, m_margin - scroll + kCell * static_cast<int>(first));
        band.right = std::min(band.right, m_margin - scroll + kCell * static_cast<int>(last));
    }
    if (band.IsEmpty())
        return {};
    FillPaneRect(m_surface, band.left, band.top, band.Width(), band.Height(), m_background);
    if (now && first < now->size())
        m_font.TextOutCells(m_surface, m_margin - scroll + kCell * static_cast<int>(first), top,
                            std::string_view(*now).substr(first, last - first), 0x000000, background);
    return band;
}

PaneRect CListView::Draw(const std::vector<std::string>& lines, bool buttonDown, int cursorY, int scroll) {
    if (!m_surface.IsCreated())
        return {};
    // Divided unsigned: a point above the first line's top marks no line.
    const std::uint32_t clickLine = static_cast<std::uint32_t>(m_clickY - m_margin) / kFontSize;
    const std::uint32_t hoverLine = static_cast<std::uint32_t>(cursorY - m_margin) / kFontSize;
    m_hover = static_cast<int>(hoverLine);
    if (buttonDown && clickLine < lines.size())
        m_selected = static_cast<int>(clickLine);
    const PaneRect all{0, 0, m_surface.GetWidth(), m_surface.GetHeight()};
    PaneRect damage;
    if (!m_drawnValid || scroll != m_drawnScroll || m_margin != m_drawnMargin) {
        FillPaneRect(m_surface, 0, 0, all.right, all.bottom, m_background);
        for (std::size_t i = 0; i < lines.size(); ++i)
            m_font.TextOutCells(m_surface, m_margin - scroll, m_margin + kFontSize * static_cast<int>(i),
                                lines[i], 0x000000, LineBackground(i, m_selected, m_hover));
        damage = all;
    } else {
        const std::size_t count = std::max(lines.size(), m_drawnLines.size());
        for (std::size_t i = 0; i < count; ++i) {
            const std::string* before = i < m_drawnLines.size() ? &m_drawnLines[i] : nullptr;
            const std::string* now = i < lines.size() ? &lines[i] : nullptr;
            const std::uint32_t background = LineBackground(i, m_selected, m_hover);
            const bool recoloured =
                before && now && LineBackground(i, m_drawnSelected, m_drawnHover) != background;
            if (!recoloured && before && now && *before == *now)
                continue;
            damage.Add(DrawLine(i, before, now, recoloured, background, scroll));
        }
    }
    // What the surface shows now; the strings keep their storage.
    m_drawnLines.resize(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (m_drawnLines[i] != lines[i])
            m_drawnLines[i] = lines[i];
    m_drawnSelected = m_selected;
    m_drawnHover = m_hover;
    m_drawnScroll = scroll;
    m_drawnMargin = m_margin;
    m_drawnValid = true;
    return damage;
}

void CListView::Forget() {
    m_drawnValid = false;
    m_drawnLines.clear();
}

}  // namespace dpsound
