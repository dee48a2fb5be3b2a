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

// The settings of a multi-line text box (view kind 7): size, text style
// (the font size is the script's, never derived from the height), the text
// and its limit in characters (line feeds count), selection colour, the two
// scroll positions the view mirrors from its bars, the base CG name with the
// three names derived from it, and two spare values. Every setter stores
// only a value that differs and then tells the view.
class CGUIMultiTextBoxModel : public CGUIWidgetModel {
public:
    CGUIMultiTextBoxModel();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    const CCharSpriteProperty& GetTextProperty() const { return m_style; }
    const std::string& GetText() const { return m_text; }
    int GetMaxLength() const { return m_maxLength; }
    int GetSelectionR() const { return m_selectionR; }
    int GetSelectionG() const { return m_selectionG; }
    int GetSelectionB() const { return m_selectionB; }
    int GetVScrollPos() const { return m_vScroll; }
    int GetHScrollPos() const { return m_hScroll; }
    const std::string& GetCGName() const { return m_cgName; }
    const std::string& GetHScrollbarCGName() const { return m_hBarName; }
    const std::string& GetVScrollbarCGName() const { return m_vBarName; }
    const std::string& GetBackgroundCGName() const { return m_backgroundName; }
    int GetSpareValueA() const { return m_spareA; }
    int GetSpareValueB() const { return m_spareB; }

    void SetSize(int width, int height);
    void SetTextProperty(const CCharSpriteProperty& style);
    // Kept to the maximum length in characters.
    void SetText(const std::string& text);
    // Cuts the current text to the new limit.
    void SetMaxLength(int characters);
    // Stored as given, not clamped.
    void SetSelectionColor(int r, int g, int b);
    // The base name and the three names derived from it.
    void SetCGName(const std::string& name);
    void SetSpareValueA(int value);
    void SetSpareValueB(int value);
    // The bars' positions, copied every frame without a notice.
    void MirrorScrollPos(int vertical, int horizontal) {
        m_vScroll = vertical;
        m_hScroll = horizontal;
    }

    void Save(fileimage::CFileImageMaker& writer) const;
    // Reads what Save wrote. The text is kept as read, also when longer than
    // the limit. False on a short image, with what was read kept.
    bool Load(fileimage::CFileImageAnalyser& reader);

private:
    void DeriveNames();

    int m_width = 256;
    int m_height = 256;
    CCharSpriteProperty m_style;
    std::string m_text;
    int m_maxLength = 2000;
    int m_selectionR = 200;
    int m_selectionG = 200;
    int m_selectionB = 200;
    int m_vScroll = 0;
    int m_hScroll = 0;
    std::string m_cgName;
    std::string m_hBarName;
    std::string m_vBarName;
    std::string m_backgroundName;
    int m_spareA = 0;
    int m_spareB = 0;
};

}  // namespace partsengine
