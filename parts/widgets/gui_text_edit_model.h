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

// What the one-line and the multi-line text box models share: the size, the
// text style, the text with its limit in characters and the selection
// colour. Every setter stores only a value that differs and then tells the
// view.
class CGUITextEditModel : public CGUIWidgetModel {
public:
    // What SetText compares with the text held: the text as given (a text
    // that differs is stored, cut and told even when the cut equals the text
    // held), or the text as cut to the limit.
    enum class TextCompare { kAsGiven, kAsCut };

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    const CCharSpriteProperty& GetTextProperty() const { return m_style; }
    // Taken anew, unique in the process, whenever the text style may change:
    // a stamp seen before means the style it had then.
    std::uint64_t GetTextPropertyStamp() const { return m_styleStamp; }
    const std::string& GetText() const { return m_text; }
    // Counts the changes to the text: equal counts, equal text.
    std::uint64_t GetTextRevision() const { return m_textRevision; }
    int GetMaxLength() const { return m_maxLength; }
    int GetSelectionR() const { return m_selectionR; }
    int GetSelectionG() const { return m_selectionG; }
    int GetSelectionB() const { return m_selectionB; }

    void SetSize(int width, int height);
    void SetTextProperty(const CCharSpriteProperty& style);
    // Kept to the maximum length in characters.
    void SetText(const std::string& text);
    // Cuts the current text to the new limit.
    void SetMaxLength(int characters);
    // Stored as given, not clamped.
    void SetSelectionColor(int r, int g, int b);

protected:
    CGUITextEditModel(int width, int height, TextCompare compare);

    // After a new size or style is stored, before the view is told: a box
    // whose font follows its size sets it here.
    virtual void FitStyle() {}
    // A load changed the style or the text (or may have).
    void StyleLoaded() { RestampStyle(); }
    void TextLoaded() { ++m_textRevision; }
    void RestampStyle();

    // The image runs both models share: the size and the style first, then
    // (after the one-line box's read-only flag) the text, its limit and the
    // selection colour. A load stores what it reads as read, answering false
    // at the first short read.
    void SaveSizeAndStyle(fileimage::CFileImageMaker& writer) const;
    bool LoadSize(fileimage::CFileImageAnalyser& reader);
    void SaveTextAndSelection(fileimage::CFileImageMaker& writer) const;
    bool LoadTextAndSelection(fileimage::CFileImageAnalyser& reader);

    int m_width;
    int m_height;
    CCharSpriteProperty m_style;
    std::string m_text;
    int m_maxLength = 2000;
    int m_selectionR = 200;
    int m_selectionG = 200;
    int m_selectionB = 200;

private:
    const TextCompare m_compare;
    std::uint64_t m_styleStamp = 0;
    std::uint64_t m_textRevision = 0;
};

}  // namespace partsengine
