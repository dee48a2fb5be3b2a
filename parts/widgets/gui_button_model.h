#pragma once

#include <cstdint>
#include <string>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/sprites/char_sprite_property.h"
#include "parts/widgets/gui_widget_model.h"

namespace partsengine {

class IAddConstructionPartsProcess;

// The settings of a push button. Setters compare, store and tell the view.
class CGUIButtonModel : public CGUIWidgetModel {
public:
    // Default-artwork pictures a look slot may replace.
    enum Look { kLookNormal, kLookHover, kLookPressed, kLookDisabled, kLookCount };

    CGUIButtonModel();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void SetSize(int width, int height);
    bool IsDraggable() const { return m_draggable; }
    void SetDraggable(bool on) { Store(m_draggable, on); }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool on) { Store(m_enabled, on); }
    bool IsExactHit() const { return m_exactHit; }
    void SetExactHit(bool on) { Store(m_exactHit, on); }
    // The face colour, kept as set (not clamped).
    int GetR() const { return m_r; }
    int GetG() const { return m_g; }
    int GetB() const { return m_b; }
    void SetColor(int r, int g, int b);
    const CCharSpriteProperty& GetTextProperty() const { return m_style; }
    void SetTextProperty(const CCharSpriteProperty& style);
    std::int32_t GetCursorSound() const { return m_cursorSound; }
    void SetCursorSound(std::int32_t number) { Store(m_cursorSound, number); }
    std::int32_t GetClickSound() const { return m_clickSound; }
    void SetClickSound(std::int32_t number) { Store(m_clickSound, number); }
    const std::string& GetCGName() const { return m_cgName; }
    // Also derives the four state names.
    void SetCGName(const std::string& name);
    const std::string& GetNormalCGName() const { return m_normalName; }
    const std::string& GetHoverCGName() const { return m_hoverName; }
    const std::string& GetPressedCGName() const { return m_pressedName; }
    const std::string& GetDisabledCGName() const { return m_disabledName; }
    const std::string& GetCaption() const { return m_caption; }
    void SetCaption(const std::string& caption) { Store(m_caption, caption); }
    int GetCaptionPosition() const { return m_captionPosition; }
    void SetCaptionPosition(int position) { Store(m_captionPosition, position); }
    int GetCharacterSpacing() const { return m_characterSpacing; }
    void SetCharacterSpacing(int pixels) { Store(m_characterSpacing, pixels); }
    int GetLineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(int pixels) { Store(m_lineSpacing, pixels); }
    // A look owned by another widget, drawn instead of the button's own
    // plain face; never freed nor saved here. Null empties the slot.
    IAddConstructionPartsProcess* GetLook(int slot) const;
    void SetLook(int slot, IAddConstructionPartsProcess* look);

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

    int m_width = 200;
    int m_height = 30;
    bool m_draggable = false;
    bool m_enabled = true;
    bool m_exactHit = false;
    int m_r = 200;
    int m_g = 200;
    int m_b = 200;
    CCharSpriteProperty m_style;
    std::int32_t m_cursorSound = 0;
    std::int32_t m_clickSound = 0;
    std::string m_cgName;
    std::string m_normalName;
    std::string m_hoverName;
    std::string m_pressedName;
    std::string m_disabledName;
    std::string m_caption;
    int m_captionPosition = 5;
    int m_characterSpacing = 0;
    int m_lineSpacing = 0;
    IAddConstructionPartsProcess* m_looks[kLookCount] = {nullptr, nullptr, nullptr, nullptr};
};

// Shared by the button and the check box images: NUL-ended text, bools as
// one byte.
bool ReadWidgetBool(fileimage::CFileImageAnalyser& reader, bool& value);
void WriteWidgetBool(fileimage::CFileImageMaker& writer, bool value);

// The run both images share after their flags: colour (r, g, b), text
// style, cursor and click sounds, CG name, caption and caption position,
// each handed to the model's setter as it is read. False on a short image.
template <class Model>
bool LoadWidgetFace(fileimage::CFileImageAnalyser& reader, Model& model) {
    std::int32_t r = 0, g = 0, b = 0;
    if (!reader.ReadInt(r) || !reader.ReadInt(g) || !reader.ReadInt(b))
        return false;
    model.SetColor(r, g, b);
    CCharSpriteProperty style;
    if (!style.Load(reader))
        return false;
    model.SetTextProperty(style);
    std::int32_t sound = 0;
    if (!reader.ReadInt(sound))
        return false;
    model.SetCursorSound(sound);
    if (!reader.ReadInt(sound))
        return false;
    model.SetClickSound(sound);
    std::string text;
    if (!reader.ReadCString(text))
        return false;
    model.SetCGName(text);
    if (!reader.ReadCString(text))
        return false;
    model.SetCaption(text);
    std::int32_t position = 0;
    if (!reader.ReadInt(position))
        return false;
    model.SetCaptionPosition(position);
    return true;
}

}  // namespace partsengine
