#pragma once

#include <string>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/sprites/char_sprite_property.h"
#include "parts/widgets/gui_widget_model.h"

namespace partsengine {

// The settings of a combo box: the field's size, where its text sits, its
// background CG, the text shown and its style. Setters compare, store as
// given (no clamping) and tell the view.
class CGUIComboBoxModel : public CGUIWidgetModel {
public:
    CGUIComboBoxModel();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void SetSize(int width, int height);
    int GetTextOffsetX() const { return m_textX; }
    int GetTextOffsetY() const { return m_textY; }
    void SetTextOffset(int x, int y);
    const std::string& GetBackgroundCGName() const { return m_backgroundCG; }
    void SetBackgroundCGName(const std::string& name) { Store(m_backgroundCG, name); }
    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& text) { Store(m_text, text); }
    const CCharSpriteProperty& GetTextProperty() const { return m_style; }
    void SetTextProperty(const CCharSpriteProperty& style);
    int GetSpareValue() const { return m_spare; }
    void SetSpareValue(int value) { Store(m_spare, value); }

    void Save(fileimage::CFileImageMaker& writer) const;
    // Reads the fields in save order; false at the first short read.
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
    int m_height = 16;
    int m_textX = 8;
    int m_textY = 2;
    std::string m_backgroundCG;
    std::string m_text;
    CCharSpriteProperty m_style;
    int m_spare = 0;
};

}  // namespace partsengine
