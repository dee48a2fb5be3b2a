/*
 * Guards the per-state setters against states outside 0..3, and writes and reads the model's save
 * image. Save and Load walk the fields in the same order, so a change to one needs the same change
 * in the other.
 */
#include "parts/widgets/gui_parts_model.h"

namespace partsengine {

void CGUIPartsModel::SetSound(int state, std::int32_t number) {
    if (IsState(state))
        Store(m_sounds[state], number);
}

void CGUIPartsModel::SetRestart(int state, std::int32_t value) {
    if (IsState(state))
        Store(m_restart[state], value);
}

void CGUIPartsModel::Save(fileimage::CFileImageMaker& writer) const {
    for (bool flag : {m_inputOn, m_clickReport, m_passThrough, m_draggable, m_exactHit})
        writer.GetVector().push_back(flag ? 1 : 0);
    for (std::int32_t sound : m_sounds)
        writer.WriteInt(sound);
    for (std::int32_t restart : m_restart)
        writer.WriteInt(restart);
}

bool CGUIPartsModel::Load(fileimage::CFileImageAnalyser& reader) {
    for (bool* flag : {&m_inputOn, &m_clickReport, &m_passThrough, &m_draggable, &m_exactHit})
        if (!reader.ReadBool(*flag))
            return false;
    for (std::int32_t& sound : m_sounds)
        if (!reader.ReadInt(sound))
            return false;
    for (std::int32_t& restart : m_restart)
        if (!reader.ReadInt(restart))
            return false;
    // Load fills the fields without going through Store, so the changed flag has to be set by
    // hand.
    m_changed = true;
    return true;
}

}  // namespace partsengine
