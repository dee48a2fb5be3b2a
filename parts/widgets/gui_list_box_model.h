#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/sprites/char_sprite_property.h"
#include "parts/widgets/gui_widget_model.h"

namespace partsengine {

// The settings and items of a list box. The selected index is clamped to
// -1..count-1 only by SetSelect and DeleteItem: adding, inserting and
// clearing leave it as it is, so it may name another item afterwards or lie
// outside the list.
class CGUIListBoxModel : public CGUIWidgetModel {
public:
    CGUIListBoxModel();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Both kept when either is negative.
    void SetSize(int width, int height);
    int GetItemHeight() const { return m_itemHeight; }
    // Kept at least 1 (rows are measured by it).
    void SetItemHeight(int height);
    int GetTextOffsetX() const { return m_textX; }
    int GetTextOffsetY() const { return m_textY; }
    void SetTextOffset(int x, int y);
    const std::string& GetBackgroundCGName() const { return m_backgroundCG; }
    void SetBackgroundCGName(const std::string& name) { Store(m_backgroundCG, name); }
    int GetTopItem() const { return m_topItem; }
    void SetTopItem(int index) { Store(m_topItem, index); }
    const CCharSpriteProperty& GetTextProperty() const { return m_style; }
    void SetTextProperty(const CCharSpriteProperty& style);
    int GetSpareValue() const { return m_spare; }
    void SetSpareValue(int value) { Store(m_spare, value); }

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // The empty text for an index out of range.
    const std::string& GetItem(int index) const;
    void AddItem(const std::string& text);
    // The index clamped to 0..count.
    void InsertItem(int index, const std::string& text);
    // An index out of range changes nothing.
    void SetItemText(int index, const std::string& text);
    // Erases the item and selects the one before it (none after item 0).
    void DeleteItem(int index);
    void ClearItems();
    int GetSelect() const { return m_selected; }
    // Clamped to -1..count-1.
    void SetSelect(int index);

    void Save(fileimage::CFileImageMaker& writer) const;
    // Reads the fields in save order, the items appended to the list; false
    // at the first short read. An item height below 1 is kept at 1.
    bool Load(fileimage::CFileImageAnalyser& reader);

private:
    template <typename T>
    void Store(T& field, const T& value) {
        if (field == value)
            return;
        field = value;
        Notify();
    }

    int m_width = 200;
    int m_itemHeight = 16;
    int m_height = 150;
    int m_textX = 8;
    int m_textY = 2;
    std::string m_backgroundCG;
    int m_topItem = 0;
    CCharSpriteProperty m_style;
    std::vector<std::string> m_items;
    int m_selected = -1;
    int m_spare = 0;
    std::string m_empty;
};

}  // namespace partsengine
