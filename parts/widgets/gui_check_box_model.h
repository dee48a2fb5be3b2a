#pragma once

#include <cstdint>
#include <string>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/sprites/change_count.h"
#include "parts/sprites/char_sprite_property.h"
#include "parts/widgets/gui_widget_model.h"

namespace partsengine {

// The settings of a check box. Setters compare, store and tell the view;
// the check state is changed through the view's SetCheck, which also tells
// the listeners.
class CGUICheckBoxModel : public CGUIWidgetModel {
public:
    int GetBoxWidth() const { return m_boxWidth; }
    int GetBoxHeight() const { return m_boxHeight; }
    void SetBoxSize(int width, int height);
    bool IsDraggable() const { return m_draggable; }
    void SetDraggable(bool on) { Store(m_draggable, on); }
    bool IsChecked() const { return m_checked; }
    void SetChecked(bool on) { Store(m_checked, on); }
    int GetR() const { return m_r; }
    int GetG() const { return m_g; }
    int GetB() const { return m_b; }
    void SetColor(int r, int g, int b);
    const CCharSpriteProperty& GetTextProperty() const { return m_style; }
    void SetTextProperty(const CCharSpriteProperty& style);
    // The two sounds are stored without a rebuild: the view hands them to
    // its inner parts in the next frame, which must therefore look at it.
    std::int32_t GetCursorSound() const { return m_cursorSound; }
    void SetCursorSound(std::int32_t number) {
        m_cursorSound = number;
        NoteChange();
    }
    std::int32_t GetClickSound() const { return m_clickSound; }
    void SetClickSound(std::int32_t number) {
        m_clickSound = number;
        NoteChange();
    }
    const std::string& GetCGName() const { return m_cgName; }
    // Also derives the six state names.
    void SetCGName(const std::string& name);
    // Unchecked (checked false) or checked state names, states 1 to 3.
    const std::string& GetStateCGName(bool checked, int state) const;
    const std::string& GetCaption() const { return m_caption; }
    void SetCaption(const std::string& caption) { Store(m_caption, caption); }
    int GetCaptionPosition() const { return m_captionPosition; }
    void SetCaptionPosition(int position) { Store(m_captionPosition, position); }
    bool IsButtonLook() const { return m_buttonLook; }
    void SetButtonLook(bool on) { Store(m_buttonLook, on); }
    int GetCharacterSpacing() const { return m_characterSpacing; }
    void SetCharacterSpacing(int pixels) { Store(m_characterSpacing, pixels); }
    int GetLineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(int pixels) { Store(m_lineSpacing, pixels); }

    void Save(fileimage::CFileImageMaker& writer) const;
    // Reads the fields in save order; false at the first short read, with
    // the fields read so far kept.
    bool Load(fileimage::CFileImageAnalyser& reader);

private:
    template <typename T>
    void Store(T& field, const T& value) {
        if (field == value)
            return;
        field = value;
        Notify();
    }

    int m_boxWidth = 16;
    int m_boxHeight = 16;
    bool m_draggable = false;
    bool m_checked = false;
    int m_r = 200;
    int m_g = 200;
    int m_b = 200;
    CCharSpriteProperty m_style;
    std::int32_t m_cursorSound = 0;
    std::int32_t m_clickSound = 0;
    std::string m_cgName;
    std::string m_names[2][3];
    std::string m_caption;
    int m_captionPosition = 4;
    bool m_buttonLook = false;
    int m_characterSpacing = 0;
    int m_lineSpacing = 0;
};

}  // namespace partsengine
