/*
 * Keeps the size, text style, text, character limit and selection colour that the text box models
 * share, and tells the view through Notify when a setter stores a difference. Style changes take a
 * new stamp and text changes raise a count, so that readers can test for change without comparing
 * values. Loading stores values directly and marks style and text as changed without calling
 * Notify.
 */
#include "parts/widgets/gui_text_edit_model.h"

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/widgets/sjis_chars.h"

namespace partsengine {

namespace {

// The parts engine runs on one thread.
std::uint64_t NewStyleStamp() {
    // The first stamp is 1, so a view whose remembered stamp starts at 0 takes the first style as
    // new.
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace

CGUITextEditModel::CGUITextEditModel(int width, int height, TextCompare compare)
    : m_width(width),
      m_height(height),
      m_style(0, 16, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0),
      m_compare(compare),
      m_styleStamp(NewStyleStamp()) {}

void CGUITextEditModel::RestampStyle() {
    m_styleStamp = NewStyleStamp();
}

void CGUITextEditModel::SetSize(int width, int height) {
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    // The font is fitted before the stamp is taken, so that the new stamp stands for the style as
    // fitted.
    FitStyle();
    RestampStyle();
    Notify();
}

void CGUITextEditModel::SetTextProperty(const CCharSpriteProperty& style) {
    if (style.Equals(m_style))
        return;
    m_style = style;
    FitStyle();
    RestampStyle();
    Notify();
}

// With a limit of 3, "abc" held and "abcd" given, kAsGiven stores, cuts back to "abc" and
// notifies, while kAsCut finds the cut text equal and returns.
void CGUITextEditModel::SetText(const std::string& text) {
    if (m_compare == TextCompare::kAsGiven) {
        if (text == m_text)
            return;
        m_text = text;
        TruncateSJISText(m_maxLength, m_text);
    } else {
        std::string cut = text;
        TruncateSJISText(m_maxLength, cut);
        if (cut == m_text)
            return;
        m_text = std::move(cut);
    }
    ++m_textRevision;
    Notify();
}

void CGUITextEditModel::SetMaxLength(int characters) {
    if (characters == m_maxLength)
        return;
    m_maxLength = characters;
    TruncateSJISText(m_maxLength, m_text);
    // The count rises even when nothing was cut; a new count means the text may differ.
    ++m_textRevision;
    Notify();
}

void CGUITextEditModel::SetSelectionColor(int r, int g, int b) {
    if (r == m_selectionR && g == m_selectionG && b == m_selectionB)
        return;
    m_selectionR = r;
    m_selectionG = g;
    m_selectionB = b;
    Notify();
}

void CGUITextEditModel::SaveSizeAndStyle(fileimage::CFileImageMaker& writer) const {
    writer.WriteInt(m_width);
    writer.WriteInt(m_height);
    m_style.Save(writer);
}

bool CGUITextEditModel::LoadSize(fileimage::CFileImageAnalyser& reader) {
    std::int32_t width = 0, height = 0;
    // Read into locals, so a short read leaves the old size in place.
    if (!reader.ReadInt(width) || !reader.ReadInt(height))
        return false;
    m_width = width;
    m_height = height;
    // The style is read next.
    StyleLoaded();
    return true;
}

void CGUITextEditModel::SaveTextAndSelection(fileimage::CFileImageMaker& writer) const {
    writer.WriteString(m_text);
    writer.WriteInt(m_maxLength);
    writer.WriteInt(m_selectionR);
    writer.WriteInt(m_selectionG);
    writer.WriteInt(m_selectionB);
}

bool CGUITextEditModel::LoadTextAndSelection(fileimage::CFileImageAnalyser& reader) {
    const bool textRead = reader.ReadCString(m_text);
    // Counted even after a failed read, since m_text may have been touched.
    TextLoaded();
    return textRead && reader.ReadInt(m_maxLength) && reader.ReadInt(m_selectionR) &&
           reader.ReadInt(m_selectionG) && reader.ReadInt(m_selectionB);
}

}  // namespace partsengine
