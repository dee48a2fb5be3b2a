/*
 * Stores the settings that push buttons and check boxes have in common and moves them to and from
 * a binary image. A setter that finds a real change stores it and notifies; sounds can take a
 * second path, chosen at construction. The loaders go through these same setters, so changes are
 * announced while a load is still running. Nothing in the image marks which field comes next, so a
 * loader must read in exactly the order its saver wrote.
 */
#include "parts/widgets/gui_button_face_model.h"

#include "parts/sprites/change_count.h"

namespace partsengine {

bool ReadWidgetBool(fileimage::CFileImageAnalyser& reader, bool& value) {
    return reader.ReadBool(value);
}

void WriteWidgetBool(fileimage::CFileImageMaker& writer, bool value) {
    writer.GetVector().push_back(value ? 1 : 0);
}

CGUIButtonFaceModel::CGUIButtonFaceModel(int width, int height, int captionPosition, SoundStore sounds)
    : m_width(width), m_height(height), m_soundStore(sounds), m_captionPosition(captionPosition) {}

void CGUIButtonFaceModel::StoreSize(int width, int height) {
    // Width and height are compared as a pair, so a new size notifies once and an unchanged one
    // not at all.
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    Notify();
}

void CGUIButtonFaceModel::SetColor(int r, int g, int b) {
    if (r == m_r && g == m_g && b == m_b)
        return;
    m_r = r, m_g = g, m_b = b;
    Notify();
}

void CGUIButtonFaceModel::SetTextProperty(const CCharSpriteProperty& style) {
    if (style.Equals(m_style))
        return;
    m_style = style;
    Notify();
}

void CGUIButtonFaceModel::StoreSound(std::int32_t& field, std::int32_t number) {
    if (m_soundStore == SoundStore::kTell) {
        Store(field, number);
        return;
    }
    // The view hands the sounds to its inner parts in the next frame, which
    // must therefore look at it.
    field = number;
    // There is no comparison on this path: setting the same number again still notes a change.
    NoteChange();
}

void CGUIButtonFaceModel::SetCGName(const std::string& name) {
    // On a fresh model an empty name ends here, so no state names are derived from it.
    if (name == m_cgName)
        return;
    m_cgName = name;
    // The state names must be renewed before the notification, or a listener would find the old
    // ones beside the new base name.
    DeriveNames(name);
    Notify();
}

void CGUIButtonFaceModel::SaveSizeAndDrag(fileimage::CFileImageMaker& writer) const {
    writer.WriteInt(m_width);
    writer.WriteInt(m_height);
    WriteWidgetBool(writer, m_draggable);
}

bool CGUIButtonFaceModel::LoadSizeAndDrag(fileimage::CFileImageAnalyser& reader) {
    std::int32_t width = 0, height = 0;
    if (!reader.ReadInt(width) || !reader.ReadInt(height))
        return false;
    // The size is already stored when the flag is read, so a short read there leaves the new size
    // in place.
    StoreSize(width, height);
    bool flag = false;
    if (!ReadWidgetBool(reader, flag))
        return false;
    SetDraggable(flag);
    return true;
}

void CGUIButtonFaceModel::SaveFace(fileimage::CFileImageMaker& writer) const {
    writer.WriteInt(m_r);
    writer.WriteInt(m_g);
    writer.WriteInt(m_b);
    m_style.Save(writer);
    writer.WriteInt(m_cursorSound);
    writer.WriteInt(m_clickSound);
    writer.WriteString(m_cgName);
    writer.WriteString(m_caption);
    writer.WriteInt(m_captionPosition);
}

bool CGUIButtonFaceModel::LoadFace(fileimage::CFileImageAnalyser& reader) {
    std::int32_t r = 0, g = 0, b = 0;
    // The colour is stored only once its three parts are read; a short read keeps the old colour
    // whole.
    if (!reader.ReadInt(r) || !reader.ReadInt(g) || !reader.ReadInt(b))
        return false;
    SetColor(r, g, b);
    CCharSpriteProperty style;
    if (!style.Load(reader))
        return false;
    SetTextProperty(style);
    std::int32_t sound = 0;
    if (!reader.ReadInt(sound))
        return false;
    SetCursorSound(sound);
    if (!reader.ReadInt(sound))
        return false;
    SetClickSound(sound);
    std::string text;
    if (!reader.ReadCString(text))
        return false;
    // The image holds only the base name; this setter derives the state names again.
    SetCGName(text);
    if (!reader.ReadCString(text))
        return false;
    SetCaption(text);
    std::int32_t position = 0;
    if (!reader.ReadInt(position))
        return false;
    SetCaptionPosition(position);
    return true;
}

void CGUIButtonFaceModel::SaveSpacing(fileimage::CFileImageMaker& writer) const {
    writer.WriteInt(m_characterSpacing);
    writer.WriteInt(m_lineSpacing);
}

bool CGUIButtonFaceModel::LoadSpacing(fileimage::CFileImageAnalyser& reader) {
    std::int32_t value = 0;
    if (!reader.ReadInt(value))
        return false;
    SetCharacterSpacing(value);
    if (!reader.ReadInt(value))
        return false;
    SetLineSpacing(value);
    return true;
}

}  // namespace partsengine
