/*
 * Writes and reads one tagged value: the type number goes first and alone decides what follows, so
 * Load has to mirror Save case by case or every later read of the image falls out of step.
 */
#include "parts/part_tree/gui_message_variable.h"

#include <bit>

namespace partsengine {

void CGUIMessageVariable::Save(fileimage::CFileImageMaker& writer) const {
    writer.WriteInt(m_type);
    switch (m_type) {
        case kInt:
            writer.WriteInt(m_int);
            break;
        case kFloat:
            // The float's bits travel unchanged as an int32.
            writer.WriteInt(std::bit_cast<std::int32_t>(m_float));
            break;
        case kBool:
            writer.GetVector().push_back(m_bool ? 1 : 0);
            break;
        case kString:
            writer.WriteString(m_string);
            break;
        default:
            break;
    }
}

bool CGUIMessageVariable::Load(fileimage::CFileImageAnalyser& reader) {
    if (!reader.ReadInt(m_type))
        return false;
    switch (m_type) {
        case kInt:
            return reader.ReadInt(m_int);
        case kFloat:
            return reader.ReadFloat(m_float);
        case kBool:
            return reader.ReadBool(m_bool);
        case kString:
            return reader.ReadCString(m_string);
        // Still a success: Save put nothing after such a type, so the reader already stands at the
        // next value.
        default:
            return true;
    }
}

}  // namespace partsengine
