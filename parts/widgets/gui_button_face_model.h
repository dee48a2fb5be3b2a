#pragma once

#include <cstdint>
#include <string>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/sprites/char_sprite_property.h"
#include "parts/widgets/gui_widget_model.h"

namespace partsengine {

// Shared by the button and the check box images: NUL-ended text, bools as
// one byte.
bool ReadWidgetBool(fileimage::CFileImageAnalyser& reader, bool& value);
void WriteWidgetBool(fileimage::CFileImageMaker& writer, bool value);

// What the push-button and check-box models share: a size, the drag flag,
// the face colour, the caption's text style, position and spacing, the
// cursor and click sounds and a CG base name with state names derived from
// it. Setters compare, store and tell the view.
class CGUIButtonFaceModel : public CGUIWidgetModel {
public:
    bool IsDraggable() const { return m_draggable; }
    void SetDraggable(bool on) { Store(m_draggable, on); }
    // The face colour, kept as set (not clamped).
    int GetR() const { return m_r; }
    int GetG() const { return m_g; }
    int GetB() const { return m_b; }
    void SetColor(int r, int g, int b);
    const CCharSpriteProperty& GetTextProperty() const { return m_style; }
    void SetTextProperty(const CCharSpriteProperty& style);
    std::int32_t GetCursorSound() const { return m_cursorSound; }
    void SetCursorSound(std::int32_t number) { StoreSound(m_cursorSound, number); }
    std::int32_t GetClickSound() const { return m_clickSound; }
    void SetClickSound(std::int32_t number) { StoreSound(m_clickSound, number); }
    const std::string& GetCGName() const { return m_cgName; }
    // Also derives the state names.
    void SetCGName(const std::string& name);
    const std::string& GetCaption() const { return m_caption; }
    void SetCaption(const std::string& caption) { Store(m_caption, caption); }
    int GetCaptionPosition() const { return m_captionPosition; }
    void SetCaptionPosition(int position) { Store(m_captionPosition, position); }
    int GetCharacterSpacing() const { return m_characterSpacing; }
    void SetCharacterSpacing(int pixels) { Store(m_characterSpacing, pixels); }
    int GetLineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(int pixels) { Store(m_lineSpacing, pixels); }

protected:
    // How a sound is stored: compared and told like any setting, or stored
    // without a rebuild as a change the next frame must look at.
    enum class SoundStore { kTell, kNoteChange };

    CGUIButtonFaceModel(int width, int height, int captionPosition, SoundStore sounds);

    // The state names of a new CG base name.
    virtual void DeriveNames(const std::string& name) = 0;

    void StoreSize(int width, int height);

    // The image runs both models share, in this order: size and drag flag
    // (the model's own flags follow), the face (colour, text style, cursor
    // and click sounds, CG name, caption and its position), and the
    // spacing last. A load hands each value to its setter as it is read
    // and answers false at the first short read.
    void SaveSizeAndDrag(fileimage::CFileImageMaker& writer) const;
    bool LoadSizeAndDrag(fileimage::CFileImageAnalyser& reader);
    void SaveFace(fileimage::CFileImageMaker& writer) const;
    bool LoadFace(fileimage::CFileImageAnalyser& reader);
    void SaveSpacing(fileimage::CFileImageMaker& writer) const;
    bool LoadSpacing(fileimage::CFileImageAnalyser& reader);

    int m_width;
    int m_height;
    CCharSpriteProperty m_style;

private:
    void StoreSound(std::int32_t& field, std::int32_t number);

    const SoundStore m_soundStore;
    bool m_draggable = false;
    int m_r = 200;
    int m_g = 200;
    int m_b = 200;
    std::int32_t m_cursorSound = 0;
    std::int32_t m_clickSound = 0;
    std::string m_cgName;
    std::string m_caption;
    int m_captionPosition;
    int m_characterSpacing = 0;
    int m_lineSpacing = 0;
};

}  // namespace partsengine
