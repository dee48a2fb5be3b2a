#include "parts/widgets/gui_text_box_model.h"

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/widgets/sjis_chars.h"

namespace partsengine {

namespace {

// The parts engine runs on one thread.
std::uint64_t NewStyleStamp() {
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace

CGUITextBoxModel::CGUITextBoxModel()
    : m_style(0, 16, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0), m_styleStamp(NewStyleStamp()) {}

void CGUITextBoxModel::SetSize(int width, int height) {
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    m_style.m_fontSize = height - kInset;
    m_styleStamp = NewStyleStamp();
    Notify();
}

void CGUITextBoxModel::SetTextProperty(const CCharSpriteProperty& style) {
    if (style.Equals(m_style))
        return;
    m_style = style;
    m_style.m_fontSize = m_height - kInset;
    m_styleStamp = NewStyleStamp();
    Notify();
}

void CGUITextBoxModel::SetReadOnly(bool on) {
    if (on == m_readOnly)
        return;
    m_readOnly = on;
    Notify();
}

void CGUITextBoxModel::SetText(const std::string& text) {
    if (text == m_text)
        return;
    m_text = text;
    TruncateSJISText(m_maxLength, m_text);
    ++m_textRevision;
    Notify();
}

void CGUITextBoxModel::SetMaxLength(int characters) {
    if (characters == m_maxLength)
        return;
    m_maxLength = characters;
    TruncateSJISText(m_maxLength, m_text);
    ++m_textRevision;
    Notify();
}

void CGUITextBoxModel::SetSelectionColor(int r, int g, int b) {
    if (r == m_selectionR && g == m_selectionG && b == m_selectionB)
        return;
    m_selectionR = r;
    m_selectionG = g;
    m_selectionB = b;
    Notify();
}

void CGUITextBoxModel::SetBackgroundCGName(const std::string& name) {
    if (name == m_backgroundCG)
        return;
    m_backgroundCG = name;
    Notify();
}

void CGUITextBoxModel::SetSpareValue(int value) {
    if (value == m_spare)
        return;
    m_spare = value;
    Notify();
}

void CGUITextBoxModel::Save(fileimage::CFileImageMaker& writer) const {
    writer.WriteInt(m_width);
    writer.WriteInt(m_height);
    m_style.Save(writer);
    writer.GetVector().push_back(m_readOnly ? 1 : 0);
    writer.WriteString(m_text);
    writer.WriteInt(m_maxLength);
    writer.WriteInt(m_selectionR);
    writer.WriteInt(m_selectionG);
    writer.WriteInt(m_selectionB);
    writer.WriteString(m_backgroundCG);
    writer.WriteInt(m_spare);
}

bool CGUITextBoxModel::Load(fileimage::CFileImageAnalyser& reader) {
    std::int32_t width = 0, height = 0;
    if (!reader.ReadInt(width) || !reader.ReadInt(height))
        return false;
    m_width = width;
    m_height = height;
    m_styleStamp = NewStyleStamp();
    const bool read = m_style.Load(reader) && reader.ReadBool(m_readOnly) && reader.ReadCString(m_text) &&
                      reader.ReadInt(m_maxLength) && reader.ReadInt(m_selectionR) &&
                      reader.ReadInt(m_selectionG) && reader.ReadInt(m_selectionB) &&
                      reader.ReadCString(m_backgroundCG) && reader.ReadInt(m_spare);
    // Also after a short read the text keeps within the limit the model holds.
    TruncateSJISText(m_maxLength, m_text);
    ++m_textRevision;
    return read;
}

}  // namespace partsengine
