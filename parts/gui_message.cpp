/*
 * Fills a message's list of values one typed entry at a time and writes the message out as four
 * integers followed by its variables.
 */
#include "parts/gui_message.h"

namespace partsengine {

void CGUIMessage::AddInt(std::int32_t value) {
    CGUIMessageVariable variable;
    variable.m_type = CGUIMessageVariable::kInt;
    variable.m_int = value;
    m_variables.push_back(variable);
}

void CGUIMessage::AddBool(bool value) {
    CGUIMessageVariable variable;
    variable.m_type = CGUIMessageVariable::kBool;
    variable.m_bool = value;
    m_variables.push_back(variable);
}

void CGUIMessage::Save(fileimage::CFileImageMaker& writer) const {
    writer.WriteInt(m_part);
    writer.WriteInt(m_userValue);
    writer.WriteInt(m_kind);
    // The count goes ahead of the variables so that a reader can know how many follow.
    writer.WriteInt(static_cast<std::int32_t>(m_variables.size()));
    for (const CGUIMessageVariable& variable : m_variables)
        variable.Save(writer);
}

}  // namespace partsengine
