#pragma once

#include <cstdint>
#include <string>

#include "parts/sprites/char_sprite_property.h"
#include "parts/widgets/gui_widget_model.h"

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

// The settings of a one-line text box (view kind 4): size, text style, the
// text and its limit in characters, read-only, selection colour, background
// CG and a spare value the script keeps there. Every setter stores only a
// value that differs and then tells the view.
class CGUITextBoxModel : public CGUIWidgetModel {
public:
    // Total inset of the text area, 3 pixels each side; fixed, not saved.
    static constexpr int kInset = 6;

    CGUITextBoxModel();

    int GetInset() const { return kInset; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    const CCharSpriteProperty& GetTextProperty() const { return m_style; }
    // Taken anew, unique in the process, whenever the text style may change:
    // a stamp seen before means the style it had then.
    std::uint64_t GetTextPropertyStamp() const { return m_styleStamp; }
    bool IsReadOnly() const { return m_readOnly; }
    const std::string& GetText() const { return m_text; }
    // Counts the changes to the text: equal counts, equal text.
    std::uint64_t GetTextRevision() const { return m_textRevision; }
    int GetMaxLength() const { return m_maxLength; }
    int GetSelectionR() const { return m_selectionR; }
    int GetSelectionG() const { return m_selectionG; }
    int GetSelectionB() const { return m_selectionB; }
    const std::string& GetBackgroundCGName() const { return m_backgroundCG; }
    int GetSpareValue() const { return m_spare; }

    // The font size follows the height: height - inset.
    void SetSize(int width, int height);
    void SetTextProperty(const CCharSpriteProperty& style);
    void SetReadOnly(bool on);
    // Kept to the maximum length in characters.
    void SetText(const std::string& text);
    // Cuts the current text to the new limit.
    void SetMaxLength(int characters);
    // Stored as given, not clamped.
    void SetSelectionColor(int r, int g, int b);
    void SetBackgroundCGName(const std::string& name);
    void SetSpareValue(int value);

    void Save(fileimage::CFileImageMaker& writer) const;
    // Reads what Save wrote; the text is cut to the limit read and the font
    // size is kept as read. False on a short image, with what was read kept.
    bool Load(fileimage::CFileImageAnalyser& reader);

private:
    int m_width = 200;
    int m_height = 30;
    CCharSpriteProperty m_style;
    std::uint64_t m_styleStamp;
    bool m_readOnly = false;
    std::string m_text;
    std::uint64_t m_textRevision = 0;
    int m_maxLength = 2000;
    int m_selectionR = 200;
    int m_selectionG = 200;
    int m_selectionB = 200;
    std::string m_backgroundCG;
    int m_spare = 0;
};

}  // namespace partsengine
