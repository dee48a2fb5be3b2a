/*
 * Answers questions about a script function from its variable list and name: whether two
 * signatures agree, whether its cells are all plain, and whether it is a method. Parameters are
 * the first m_paramCells entries of the variable list, with the other locals after them.
 */
#include "script_vm/function.h"

#include <cstddef>

#include "foundation/text/path_functions.h"
#include "script_vm/script_types.h"

namespace kolm3vm {

bool CFunction::SignaturesMatch(const CFunction& other) const {
    if (m_returnType != other.m_returnType || m_returnStruct != other.m_returnStruct ||
        m_paramCells != other.m_paramCells) {
        return false;
    }
    for (std::int32_t i = 0; i < m_paramCells; ++i) {
        const auto index = static_cast<std::size_t>(i);
        // The loader keeps every parameter cell inside the variable list.
        if (index >= m_variables.size() || index >= other.m_variables.size())
            return false;
        const CVariable& a = m_variables[index];
        const CVariable& b = other.m_variables[index];
        if (a.m_type != b.m_type || a.m_structNumber != b.m_structNumber || a.m_rank != b.m_rank)
            return false;
    }
    return true;
}

void CFunction::PrepareLocals() {
    // The flags rest on 0 <= parameters <= locals <= variables. If the counts break that, both
    // flags become false and the list is not read.
    const bool sized = m_localCount >= 0 && static_cast<std::size_t>(m_localCount) <= m_variables.size() &&
                       m_paramCells >= 0 && m_paramCells <= m_localCount;
    m_plainLocals = sized;
    m_plainParams = sized;
    if (!sized)
        return;
    for (std::int32_t i = 0; i < m_localCount; ++i) {
        if (GetSlotClass(m_variables[static_cast<std::size_t>(i)].m_type) != SlotClass::Plain) {
            // With 2 parameter cells and 5 locals, a non-plain variable at index 3 clears only
            // m_plainLocals; one at index 1 clears both.
            m_plainLocals = false;
            if (i < m_paramCells)
                m_plainParams = false;
        }
    }
}

bool CFunction::IsMethodName() const {
    const std::size_t size = m_name.size();
    for (std::size_t i = 0; i < size;) {
        const auto c = static_cast<unsigned char>(m_name[i]);
        if (common::IsLeadByte(c)) {
            // The second byte of a Shift-JIS pair can be 0x40, the code of '@', as in 0x83 0x40,
            // so the pair is skipped whole.
            i += 2;
        } else if (c == '@') {
            return true;
        } else {
            ++i;
        }
    }
    return false;
}

}  // namespace kolm3vm
