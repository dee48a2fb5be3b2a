/*
 * Compares, stores and serialises the settings of a combo box. The setters here notify only on a
 * real change, while Load writes straight into the fields.
 */
#include "parts/widgets/gui_combo_box_model.h"

namespace partsengine {

CGUIComboBoxModel::CGUIComboBoxModel() : m_style(0, 16, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0) {}

void CGUIComboBoxModel::SetSize(int width, int height) {
    // Both values are compared and stored together, so changing width and height causes a single
    // notification.
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    Notify();
}

void CGUIComboBoxModel::SetTextOffset(int x, int y) {
    if (x == m_textX && y == m_textY)
        return;
    m_textX = x;
    m_textY = y;
    Notify();
}

void CGUIComboBoxModel::SetTextProperty(const CCharSpriteProperty& style) {
    if (style.Equals(m_style))
        return;
    m_style = style;
    Notify();
}

void CGUIComboBoxModel::Save(fileimage::CFileImageMaker& writer) const {
    // This order is the file layout and must match the field list in Load.
    for (int value : {m_width, m_height, m_textX, m_textY})
        writer.WriteInt(value);
    writer.WriteString(m_backgroundCG);
    writer.WriteString(m_text);
    m_style.Save(writer);
    writer.WriteInt(m_spare);
}

bool CGUIComboBoxModel::Load(fileimage::CFileImageAnalyser& reader) {
    for (int* field : {&m_width, &m_height, &m_textX, &m_textY})
        if (!reader.ReadInt(*field))
            return false;
    // The && chain stops at the first failed read; fields read before it keep their loaded values.
    return reader.ReadCString(m_backgroundCG) && reader.ReadCString(m_text) && m_style.Load(reader) &&
           reader.ReadInt(m_spare);
}

}  // namespace partsengine
