/*
 * Keeps a scroll bar's range, position and rate in step: a new total or visible amount goes back
 * through SetPos, while SetPos and SetRate each derive the other value from GetRange. The setters
 * here compare before they store, so an unchanged value raises no Notify. SetCGName derives the
 * four picture names, and Load ends in it, so a complete read notifies once.
 */
#include "parts/widgets/gui_scrollbar_model.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

#include "foundation/text/sjis_literal.h"

namespace partsengine {

CGUIScrollbarModel::CGUIScrollbarModel(bool vertical)
    : m_vertical(vertical), m_width(vertical ? 24 : 256), m_height(vertical ? 256 : 24) {}

void CGUIScrollbarModel::SetSize(int width, int height) {
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    Notify();
}

void CGUIScrollbarModel::SetTotal(int total) {
    if (total == m_total)
        return;
    m_total = total;
    // The kept position is clamped to the new range and its rate derived again: position 50 has a
    // rate of about 0.505 in a range of 99, but 0.25 in a range of 200. SetPos may notify by
    // itself, so one call can notify twice.
    SetPos(m_pos);
    Notify();
}

void CGUIScrollbarModel::SetVisible(int visible) {
    if (visible == m_visible)
        return;
    m_visible = visible;
    SetPos(m_pos);
    Notify();
}

int CGUIScrollbarModel::GetRange() const {
    const std::int64_t range = std::int64_t{m_total} - m_visible;
    return static_cast<int>(std::clamp<std::int64_t>(range, 0, INT_MAX));
}

void CGUIScrollbarModel::SetPos(std::int64_t position) {
    const int range = GetRange();
    const auto pos = static_cast<std::int32_t>(std::clamp<std::int64_t>(position, 0, range));
    // 0 / 0 counts as the end: a bar that cannot scroll stands at rate 1.
    float rate = range == 0 ? 1.0f : static_cast<float>(pos) / static_cast<float>(range);
    rate = std::clamp(rate, 0.0f, 1.0f);
    if (pos == m_pos && std::bit_cast<std::uint32_t>(rate) == std::bit_cast<std::uint32_t>(m_rate))
        return;
    m_pos = pos;
    m_rate = rate;
    Notify();
}

void CGUIScrollbarModel::SetRate(float rate) {
    rate = std::isnan(rate) ? 1.0f : std::clamp(rate, 0.0f, 1.0f);
    const int range = GetRange();
    // In float, as the rate is kept; the clamp keeps a rounded-up product of
    // a large range within it.
    const double position = std::trunc(static_cast<double>(static_cast<float>(range) * rate));
    // The fraction is dropped but the rate stays as given: 0.5 of range 99 is position 49, with
    // the rate still 0.5 and not 49/99, so a slow drag can move the bar between two positions.
    const auto pos = static_cast<std::int32_t>(std::clamp(position, 0.0, static_cast<double>(range)));
    if (pos == m_pos && std::bit_cast<std::uint32_t>(rate) == std::bit_cast<std::uint32_t>(m_rate))
        return;
    m_pos = pos;
    m_rate = rate;
    Notify();
}

void CGUIScrollbarModel::SetCGName(const std::string& name) {
    if (name == m_cgName)
        return;
    m_cgName = name;
    m_firstName = name + common::SJ(m_vertical ? "／上ボタン" : "／左ボタン");
    m_secondName = name + common::SJ(m_vertical ? "／下ボタン" : "／右ボタン");
    m_barName = name + common::SJ("／バー");
    m_backgroundName = name + common::SJ("／背景");
    Notify();
}

void CGUIScrollbarModel::Save(fileimage::CFileImageMaker& writer) const {
    // Load reads in this same order, the rate as its float bits, so the two must change together.
    for (std::int32_t value : {m_cursorOnSound, m_pressSound, m_width, m_height, m_first, m_second, m_total,
                               m_visible, m_pos, std::bit_cast<std::int32_t>(m_rate), m_step})
        writer.WriteInt(value);
    writer.WriteString(m_cgName);
}

bool CGUIScrollbarModel::Load(fileimage::CFileImageAnalyser& reader) {
    std::int32_t* fields[] = {&m_cursorOnSound, &m_pressSound, &m_width, &m_height, &m_first,
                              &m_second,        &m_total,      &m_visible, &m_pos};
    // A short read returns without Notify, with the fields before it already replaced.
    for (std::int32_t* field : fields)
        if (!reader.ReadInt(*field))
            return false;
    std::string name;
    if (!reader.ReadFloat(m_rate) || !reader.ReadInt(m_step) || !reader.ReadCString(name))
        return false;
    // Rebuilds the derived names (also when the same base was set before).
    m_cgName.clear();
    // A lone NUL differs from an empty name too; after the clear alone, an empty name would look
    // unchanged to SetCGName, which would return before deriving the names or notifying.
    m_cgName.push_back('\0');
    SetCGName(name);
    return true;
}

}  // namespace partsengine
