/*
 * Converts between the raw cells of a script call and typed values. Floats travel as their bit
 * pattern, so 1.0f is the cell value 0x3F800000. The setters do nothing when the pointer they
 * write through is null, so a library function can answer without testing first.
 */
#include "script_vm/library_call.h"

#include <bit>

#include "foundation/text/string_wrapper.h"

namespace kolm3vm {

float CLibraryCall::Float(int index) const {
    return std::bit_cast<float>(Raw(index));
}

std::string CLibraryCall::Text(int index) const {
    IString* text = String(index);
    const char* bytes = text ? text->Get() : nullptr;
    return bytes ? bytes : "";
}

void CLibraryCall::SetRefInt(int index, std::int32_t value) const {
    if (std::int32_t* cell = RefInt(index))
        *cell = value;
}

void CLibraryCall::SetRefFloat(int index, float value) const {
    if (float* cell = RefFloat(index))
        *cell = value;
}

void CLibraryCall::SetRefText(int index, const std::string& text) const {
    if (IString* out = String(index))
        out->Set(text.c_str());
}

void CLibraryCall::SetInt(std::int32_t value) const {
    // Going through the unsigned type keeps the upper half of a 64-bit cell zero: -1 is stored as
    // 0xFFFFFFFF.
    if (m_result)
        *m_result = static_cast<HLLCell>(static_cast<std::uint32_t>(value));
}

void CLibraryCall::SetFloat(float value) const {
    if (m_result)
        *m_result = static_cast<HLLCell>(std::bit_cast<std::uint32_t>(value));
}

void CLibraryCall::SetPointer(const void* value) const {
    if (m_result)
        *m_result = reinterpret_cast<HLLCell>(value);
}

}  // namespace kolm3vm
