/*
 * Keeps a list box's settings, item texts and selection, and tells the observer about changes.
 * Setters of plain settings notify only on a real difference, whereas adding, inserting, clearing
 * or setting the text of a valid item notifies even if the result is the same. Load fills the
 * fields directly and calls no Notify.
 */
#include "parts/widgets/gui_list_box_model.h"

#include <algorithm>

namespace partsengine {

CGUIListBoxModel::CGUIListBoxModel() : m_style(0, 16, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0) {}

void CGUIListBoxModel::SetSize(int width, int height) {
    if (width < 0 || height < 0 || (width == m_width && height == m_height))
        return;
    m_width = width;
    m_height = height;
    Notify();
}

void CGUIListBoxModel::SetItemHeight(int height) {
    Store(m_itemHeight, std::max(height, 1));
}

void CGUIListBoxModel::SetTextOffset(int x, int y) {
    if (x == m_textX && y == m_textY)
        return;
    m_textX = x;
    m_textY = y;
    Notify();
}

void CGUIListBoxModel::SetTextProperty(const CCharSpriteProperty& style) {
    if (style.Equals(m_style))
        return;
    m_style = style;
    Notify();
}

const std::string& CGUIListBoxModel::GetItem(int index) const {
    // The reference points into m_items, so a later change to the list may invalidate it; m_empty
    // gives an index out of range something lasting to refer to.
    return index >= 0 && index < GetItemCount() ? m_items[static_cast<std::size_t>(index)] : m_empty;
}

void CGUIListBoxModel::AddItem(const std::string& text) {
    m_items.push_back(text);
    Notify();
}

void CGUIListBoxModel::InsertItem(int index, const std::string& text) {
    // With 3 items, index -5 inserts at the front and index 10 appends.
    const int at = std::clamp(index, 0, GetItemCount());
    m_items.insert(m_items.begin() + at, text);
    Notify();
}

void CGUIListBoxModel::SetItemText(int index, const std::string& text) {
    if (index < 0 || index >= GetItemCount())
        return;
    m_items[static_cast<std::size_t>(index)] = text;
    Notify();
}

void CGUIListBoxModel::DeleteItem(int index) {
    if (index < 0 || index >= GetItemCount())
        return;
    m_items.erase(m_items.begin() + index);
    // Must follow the erase, since SetSelect clamps against the new count. Deleting item 0 passes
    // -1, which selects nothing. A changed selection notifies here already, so one deletion can
    // notify twice.
    SetSelect(index - 1);
    Notify();
}

void CGUIListBoxModel::ClearItems() {
    m_items.clear();
    Notify();
}

void CGUIListBoxModel::SetSelect(int index) {
    // The lower bound is applied last, so an empty list gives -1; index 7 with 3 items gives 2.
    Store(m_selected, std::max(std::min(index, GetItemCount() - 1), -1));
}

void CGUIListBoxModel::Save(fileimage::CFileImageMaker& writer) const {
    // The item height is written between width and height; Load lists its fields in the same
    // order.
    for (int value : {m_width, m_itemHeight, m_height, m_textX, m_textY})
        writer.WriteInt(value);
    writer.WriteString(m_backgroundCG);
    writer.WriteInt(m_topItem);
    m_style.Save(writer);
    writer.WriteInt(GetItemCount());
    for (const std::string& item : m_items)
        writer.WriteString(item);
    writer.WriteInt(m_selected);
    writer.WriteInt(m_spare);
}

bool CGUIListBoxModel::Load(fileimage::CFileImageAnalyser& reader) {
    for (int* field : {&m_width, &m_itemHeight, &m_height, &m_textX, &m_textY})
        if (!reader.ReadInt(*field))
            return false;
    // The rows are measured by the item height: a loaded one is kept at 1
    // or more as the setter keeps it.
    m_itemHeight = std::max(m_itemHeight, 1);
    // A count of 0 or less reads no items. After a short read, the items already appended stay in
    // the list.
    std::int32_t count = 0;
    if (!reader.ReadCString(m_backgroundCG) || !reader.ReadInt(m_topItem) || !m_style.Load(reader) ||
        !reader.ReadInt(count))
        return false;
    // Nothing is reserved for the count: the items must be there to be read.
    for (std::int32_t i = 0; i < count; ++i) {
        std::string item;
        if (!reader.ReadCString(item))
            return false;
        m_items.push_back(std::move(item));
    }
    return reader.ReadInt(m_selected) && reader.ReadInt(m_spare);
}

}  // namespace partsengine
