/*
 * Converts library call arguments and results between typed values and raw cells.
 */
#include "system_libraries/library_arguments.h"

#include <bit>

#include "foundation/text/string_wrapper.h"

namespace systemlibrary {

float CLibraryArguments::Float(int index) const {
    // The bits are reinterpreted, not converted: 0x3F800000 gives 1.0.
    return std::bit_cast<float>(Raw(index));
}

std::string CLibraryArguments::Text(int index) const {
    IString* text = String(index);
    const char* bytes = text ? text->Get() : nullptr;
    return bytes ? bytes : "";
}

void CLibraryArguments::SetInt(std::int32_t value) const {
    // Going through the unsigned type avoids sign extension in a wider cell, so -1 is stored as
    // 0xFFFFFFFF.
    if (m_result)
        *m_result = static_cast<kolm3vm::HLLCell>(static_cast<std::uint32_t>(value));
}

void CLibraryArguments::SetFloat(float value) const {
    if (m_result)
        *m_result = static_cast<kolm3vm::HLLCell>(std::bit_cast<std::uint32_t>(value));
}

}  // namespace systemlibrary
