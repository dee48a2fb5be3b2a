#include "parts/widgets/gui_button_model.h"

#include "foundation/text/sjis_literal.h"

namespace partsengine {

bool ReadWidgetBool(fileimage::CFileImageAnalyser& reader, bool& value) {
    return reader.ReadBool(value);
}

void WriteWidgetBool(fileimage::CFileImageMaker& writer, bool value) {
    writer.GetVector().push_back(value ? 1 : 0);
}

CGUIButtonModel::CGUIButtonModel() {
    m_style.m_color = {0, 0, 0, 255};
}

void CGUIButtonModel::SetSize(int width, int height) {
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    Notify();
}

void CGUIButtonModel::SetColor(int r, int g, int b) {
    if (r == m_r && g == m_g && b == m_b)
        return;
    m_r = r, m_g = g, m_b = b;
    Notify();
}

void CGUIButtonModel::SetTextProperty(const CCharSpriteProperty& style) {
    if (style.Equals(m_style))
        return;
    m_style = style;
    Notify();
}

void CGUIButtonModel::SetCGName(const std::string& name) {
    if (name == m_cgName)
        return;
    m_cgName = name;
    m_normalName = name + common::SJ("／通常");
    m_hoverName = name + common::SJ("／オン");
    m_pressedName = name + common::SJ("／ダウン");
    m_disabledName = name + common::SJ("／無効");
    Notify();
}

IAddConstructionPartsProcess* CGUIButtonModel::GetLook(int slot) const {
    return slot >= 0 && slot < kLookCount ? m_looks[slot] : nullptr;
}

void CGUIButtonModel::SetLook(int slot, IAddConstructionPartsProcess* look) {
    if (slot >= 0 && slot < kLookCount)
        Store(m_looks[slot], look);
}

void CGUIButtonModel::Save(fileimage::CFileImageMaker& writer) const {
    writer.WriteInt(m_width);
    writer.WriteInt(m_height);
    WriteWidgetBool(writer, m_draggable);
    WriteWidgetBool(writer, m_enabled);
    WriteWidgetBool(writer, m_exactHit);
    writer.WriteInt(m_r);
    writer.WriteInt(m_g);
    writer.WriteInt(m_b);
    m_style.Save(writer);
    writer.WriteInt(m_cursorSound);
    writer.WriteInt(m_clickSound);
    writer.WriteString(m_cgName);
    writer.WriteString(m_caption);
    writer.WriteInt(m_captionPosition);
    writer.WriteInt(m_characterSpacing);
    writer.WriteInt(m_lineSpacing);
}

bool CGUIButtonModel::Load(fileimage::CFileImageAnalyser& reader) {
    std::int32_t width = 0, height = 0;
    if (!reader.ReadInt(width) || !reader.ReadInt(height))
        return false;
    SetSize(width, height);
    bool flag = false;
    if (!ReadWidgetBool(reader, flag))
        return false;
    SetDraggable(flag);
    if (!ReadWidgetBool(reader, flag))
        return false;
    SetEnabled(flag);
    if (!ReadWidgetBool(reader, flag))
        return false;
    SetExactHit(flag);
    if (!LoadWidgetFace(reader, *this))
        return false;
    std::int32_t value = 0;
    if (!reader.ReadInt(value))
        return false;
    SetCharacterSpacing(value);
    if (!reader.ReadInt(value))
        return false;
    SetLineSpacing(value);
    return true;
}

}  // namespace partsengine
