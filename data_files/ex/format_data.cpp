/*
 * Keeps a column's name and initial values masked in memory: the setters scramble what they are
 * given and the getters undo it, so callers of these pairs see plain values.
 */
#include "data_files/ex/format_data.h"

#include "data_files/ex/scramble.h"

namespace exfile {

void CFormatData::SetName(const std::string& name) {
    m_name = ScrambleString(name);
}

std::string CFormatData::GetName() const {
    return UnscrambleString(m_name);
}

void CFormatData::SetStringDefault(const std::string& text) {
    m_initialString = ScrambleString(text);
}

std::string CFormatData::GetStringDefault() const {
    return UnscrambleString(m_initialString);
}

void CFormatData::SetIntDefault(int value) {
    m_initialInt = ScrambleIntValue(value);
}

int CFormatData::GetIntDefault() const {
    return UnscrambleIntValue(m_initialInt);
}

// The mask covers the float's bit pattern, not its numeric value, so reading it back costs no
// precision.
void CFormatData::SetFloatDefault(float value) {
    m_initialFloat = ScrambleFloatValue(value);
}

float CFormatData::GetFloatDefault() const {
    return UnscrambleFloatValue(m_initialFloat);
}

}  // namespace exfile
