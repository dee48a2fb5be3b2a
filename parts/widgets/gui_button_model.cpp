/*
 * Adds to the shared face settings what belongs to the push button: the enabled and exact-hit
 * flags, four state picture names and the look slots. The looks are not part of the image, so a
 * load leaves the slots as they were.
 */
#include "parts/widgets/gui_button_model.h"

#include "foundation/text/sjis_literal.h"

namespace partsengine {

CGUIButtonModel::CGUIButtonModel() : CGUIButtonFaceModel(200, 30, 5, SoundStore::kTell) {
    m_style.m_color = {0, 0, 0, 255};
}

void CGUIButtonModel::DeriveNames(const std::string& name) {
    // A base name "ok" gives "ok／通常" for the normal face.
    m_normalName = name + common::SJ("／通常");
    m_hoverName = name + common::SJ("／オン");
    m_pressedName = name + common::SJ("／ダウン");
    m_disabledName = name + common::SJ("／無効");
}

IAddConstructionPartsProcess* CGUIButtonModel::GetLook(int slot) const {
    // A slot outside the range, kLookCount included, answers null just as an empty slot does.
    return slot >= 0 && slot < kLookCount ? m_looks[slot] : nullptr;
}

void CGUIButtonModel::SetLook(int slot, IAddConstructionPartsProcess* look) {
    if (slot >= 0 && slot < kLookCount)
        Store(m_looks[slot], look);
}

void CGUIButtonModel::Save(fileimage::CFileImageMaker& writer) const {
    SaveSizeAndDrag(writer);
    // These two flags sit between the shared runs, and Load expects them there.
    WriteWidgetBool(writer, m_enabled);
    WriteWidgetBool(writer, m_exactHit);
    SaveFace(writer);
    SaveSpacing(writer);
}

bool CGUIButtonModel::Load(fileimage::CFileImageAnalyser& reader) {
    if (!LoadSizeAndDrag(reader))
        return false;
    bool flag = false;
    if (!ReadWidgetBool(reader, flag))
        return false;
    SetEnabled(flag);
    if (!ReadWidgetBool(reader, flag))
        return false;
    SetExactHit(flag);
    return LoadFace(reader) && LoadSpacing(reader);
}

}  // namespace partsengine
