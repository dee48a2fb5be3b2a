#include "parts/widgets/gui_multi_text_box_model.h"

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/sjis_literal.h"
#include "parts/widgets/sjis_chars.h"

namespace partsengine {

CGUIMultiTextBoxModel::CGUIMultiTextBoxModel() : m_style(0, 16, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0) {}

void CGUIMultiTextBoxModel::SetSize(int width, int height) {
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    Notify();
}

void CGUIMultiTextBoxModel::SetTextProperty(const CCharSpriteProperty& style) {
    if (style.Equals(m_style))
        return;
    m_style = style;
    Notify();
}

void CGUIMultiTextBoxModel::SetText(const std::string& text) {
    std::string cut = text;
    TruncateSJISText(m_maxLength, cut);
    if (cut == m_text)
        return;
    m_text = std::move(cut);
    Notify();
}

void CGUIMultiTextBoxModel::SetMaxLength(int characters) {
    if (characters == m_maxLength)
        return;
    m_maxLength = characters;
    TruncateSJISText(m_maxLength, m_text);
    Notify();
}

void CGUIMultiTextBoxModel::SetSelectionColor(int r, int g, int b) {
    if (r == m_selectionR && g == m_selectionG && b == m_selectionB)
        return;
    m_selectionR = r;
    m_selectionG = g;
    m_selectionB = b;
    Notify();
}

void CGUIMultiTextBoxModel::DeriveNames() {
    m_hBarName = m_cgName + common::SJ("／横スクロール");
    m_vBarName = m_cgName + common::SJ("／縦スクロール");
    m_backgroundName = m_cgName + common::SJ("／背景");
}

void CGUIMultiTextBoxModel::SetCGName(const std::string& name) {
    if (name == m_cgName)
        return;
    m_cgName = name;
    DeriveNames();
    Notify();
}

void CGUIMultiTextBoxModel::SetSpareValueA(int value) {
    if (value == m_spareA)
        return;
    m_spareA = value;
    Notify();
}

void CGUIMultiTextBoxModel::SetSpareValueB(int value) {
    if (value == m_spareB)
        return;
    m_spareB = value;
    Notify();
}

void CGUIMultiTextBoxModel::Save(fileimage::CFileImageMaker& writer) const {
    writer.WriteInt(m_width);
    writer.WriteInt(m_height);
    m_style.Save(writer);
    writer.WriteString(m_text);
    writer.WriteInt(m_maxLength);
    writer.WriteInt(m_selectionR);
    writer.WriteInt(m_selectionG);
    writer.WriteInt(m_selectionB);
    writer.WriteInt(m_vScroll);
    writer.WriteInt(m_hScroll);
    writer.WriteString(m_cgName);
    writer.WriteInt(m_spareA);
    writer.WriteInt(m_spareB);
}

bool CGUIMultiTextBoxModel::Load(fileimage::CFileImageAnalyser& reader) {
    std::int32_t width = 0, height = 0;
    if (!reader.ReadInt(width) || !reader.ReadInt(height))
        return false;
    m_width = width;
    m_height = height;
    if (!m_style.Load(reader) || !reader.ReadCString(m_text) || !reader.ReadInt(m_maxLength) ||
        !reader.ReadInt(m_selectionR) || !reader.ReadInt(m_selectionG) || !reader.ReadInt(m_selectionB) ||
        !reader.ReadInt(m_vScroll) || !reader.ReadInt(m_hScroll))
        return false;
    std::string name;
    if (!reader.ReadCString(name))
        return false;
    // As SetCGName: the derived names follow a base name that differs.
    if (name != m_cgName) {
        m_cgName = name;
        DeriveNames();
    }
    return reader.ReadInt(m_spareA) && reader.ReadInt(m_spareB);
}

}  // namespace partsengine
