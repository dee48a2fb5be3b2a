/*
 * Derives the check box's six state picture names from one base name and moves its settings to and
 * from a file image. Save and Load must keep the same field order, since the shown code writes no
 * tags between fields.
 */
#include "parts/widgets/gui_check_box_model.h"

#include "foundation/text/sjis_literal.h"

namespace partsengine {

CGUICheckBoxModel::CGUICheckBoxModel() : CGUIButtonFaceModel(16, 16, 4, SoundStore::kNoteChange) {}

void CGUICheckBoxModel::DeriveNames(const std::string& name) {
    static const char* const kSuffixes[3] = {"／通常", "／オン", "／ダウン"};
    for (int state = 0; state < 3; ++state) {
        m_names[0][state] = name + common::SJ(kSuffixes[state]);
        m_names[1][state] = name + common::SJ("／チェック") + common::SJ(kSuffixes[state]);
    }
}

const std::string& CGUICheckBoxModel::GetStateCGName(bool checked, int state) const {
    static const std::string kNone;
    // States count from 1 but the array from 0. Any other state gets the static empty string, so
    // the returned reference stays valid.
    return state >= 1 && state <= 3 ? m_names[checked ? 1 : 0][state - 1] : kNone;
}

void CGUICheckBoxModel::Save(fileimage::CFileImageMaker& writer) const {
    SaveSizeAndDrag(writer);
    WriteWidgetBool(writer, m_checked);
    SaveFace(writer);
    WriteWidgetBool(writer, m_buttonLook);
    SaveSpacing(writer);
}

bool CGUICheckBoxModel::Load(fileimage::CFileImageAnalyser& reader) {
    if (!LoadSizeAndDrag(reader))
        return false;
    bool flag = false;
    if (!ReadWidgetBool(reader, flag))
        return false;
    // Going through the setter notifies only when the loaded value differs from the stored one.
    SetChecked(flag);
    if (!LoadFace(reader))
        return false;
    if (!ReadWidgetBool(reader, flag))
        return false;
    SetButtonLook(flag);
    return LoadSpacing(reader);
}

}  // namespace partsengine
