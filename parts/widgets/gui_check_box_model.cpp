#include "parts/widgets/gui_check_box_model.h"

#include "foundation/text/sjis_literal.h"
#include "parts/widgets/gui_button_model.h"

namespace partsengine {

void CGUICheckBoxModel::SetBoxSize(int width, int height) {
    if (width == m_boxWidth && height == m_boxHeight)
        return;
    m_boxWidth = width;
    m_boxHeight = height;
    Notify();
}

void CGUICheckBoxModel::SetColor(int r, int g, int b) {
    if (r == m_r && g == m_g && b == m_b)
        return;
    m_r = r, m_g = g, m_b = b;
    Notify();
}

void CGUICheckBoxModel::SetTextProperty(const CCharSpriteProperty& style) {
    if (style.Equals(m_style))
        return;
    m_style = style;
    Notify();
}

void CGUICheckBoxModel::SetCGName(const std::string& name) {
    if (name == m_cgName)
        return;
    m_cgName = name;
    static const char* const kSuffixes[3] = {"／通常", "／オン", "／ダウン"};
    for (int state = 0; state < 3; ++state) {
        m_names[0][state] = name + common::SJ(kSuffixes[state]);
        m_names[1][state] = name + common::SJ("／チェック") + common::SJ(kSuffixes[state]);
    }
    Notify();
}

const std::string& CGUICheckBoxModel::GetStateCGName(bool checked, int state) const {
    static const std::string kNone;
    return state >= 1 && state <= 3 ? m_names[checked ? 1 : 0][state - 1] : kNone;
}

void CGUICheckBoxModel::Save(fileimage::CFileImageMaker& writer) const {
    writer.WriteInt(m_boxWidth);
    writer.WriteInt(m_boxHeight);
    WriteWidgetBool(writer, m_draggable);
    WriteWidgetBool(writer, m_checked);
    writer.WriteInt(m_r);
    writer.WriteInt(m_g);
    writer.WriteInt(m_b);
    m_style.Save(writer);
    writer.WriteInt(m_cursorSound);
    writer.WriteInt(m_clickSound);
    writer.WriteString(m_cgName);
    writer.WriteString(m_caption);
    writer.WriteInt(m_captionPosition);
    WriteWidgetBool(writer, m_buttonLook);
    writer.WriteInt(m_characterSpacing);
    writer.WriteInt(m_lineSpacing);
}

bool CGUICheckBoxModel::Load(fileimage::CFileImageAnalyser& reader) {
    std::int32_t width = 0, height = 0;
    if (!reader.ReadInt(width) || !reader.ReadInt(height))
        return false;
    SetBoxSize(width, height);
    bool flag = false;
    if (!ReadWidgetBool(reader, flag))
        return false;
    SetDraggable(flag);
    if (!ReadWidgetBool(reader, flag))
        return false;
    SetChecked(flag);
    if (!LoadWidgetFace(reader, *this))
        return false;
    std::int32_t value = 0;
    if (!ReadWidgetBool(reader, flag))
        return false;
    SetButtonLook(flag);
    if (!reader.ReadInt(value))
        return false;
    SetCharacterSpacing(value);
    if (!reader.ReadInt(value))
        return false;
    SetLineSpacing(value);
    return true;
}

}  // namespace partsengine
