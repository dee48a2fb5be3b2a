/*
 * Derives a multi-line text box's CG names from one base name and stores and reads back its
 * settings. Save and Load go through the fields in the same order, so a field added to one belongs
 * at the same place in the other.
 */
#include "parts/widgets/gui_multi_text_box_model.h"

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/sjis_literal.h"

namespace partsengine {

CGUIMultiTextBoxModel::CGUIMultiTextBoxModel() : CGUITextEditModel(256, 256, TextCompare::kAsCut) {}

void CGUIMultiTextBoxModel::DeriveNames() {
    m_hBarName = m_cgName + common::SJ("／横スクロール");
    m_vBarName = m_cgName + common::SJ("／縦スクロール");
    m_backgroundName = m_cgName + common::SJ("／背景");
}

void CGUIMultiTextBoxModel::SetCGName(const std::string& name) {
    if (name == m_cgName)
        return;
    // The view is told last, when all four names already agree.
    m_cgName = name;
    DeriveNames();
    Notify();
}

void CGUIMultiTextBoxModel::Save(fileimage::CFileImageMaker& writer) const {
    SaveSizeAndStyle(writer);
    SaveTextAndSelection(writer);
    writer.WriteInt(m_vScroll);
    writer.WriteInt(m_hScroll);
    writer.WriteString(m_cgName);
    writer.WriteInt(m_spareA);
    writer.WriteInt(m_spareB);
}

bool CGUIMultiTextBoxModel::Load(fileimage::CFileImageAnalyser& reader) {
    if (!LoadSize(reader) || !m_style.Load(reader) || !LoadTextAndSelection(reader) ||
        !reader.ReadInt(m_vScroll) || !reader.ReadInt(m_hScroll))
        return false;
    // Read into a local first, so a failed read leaves the old names whole.
    std::string name;
    if (!reader.ReadCString(name))
        return false;
    // As SetCGName: the derived names follow a base name that differs.
    if (name != m_cgName) {
        // Unlike SetCGName, this sends no notice.
        m_cgName = name;
        DeriveNames();
    }
    return reader.ReadInt(m_spareA) && reader.ReadInt(m_spareB);
}

}  // namespace partsengine
