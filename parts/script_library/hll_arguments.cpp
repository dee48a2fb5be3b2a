/*
 * Converts between the untyped cells of a library call and C++ values: numbers travel as 32-bit
 * patterns, while text and references are pointers held in the slot and tested for null before
 * use.
 */
#include "parts/script_library/hll_arguments.h"

#include <bit>

#include "foundation/string_wrapper.h"

namespace partsengine {

float CHLLArguments::Float(int index) const {
    // The bits are reinterpreted, not converted: 0x3F800000 reads as 1.0.
    return std::bit_cast<float>(Raw(index));
}

std::string CHLLArguments::Text(int index) const {
    auto* text = reinterpret_cast<IString*>(m_arguments[index]);
    // A null wrapper and null bytes both end as an empty string, since std::string cannot be built
    // from null.
    const char* bytes = text ? text->Get() : nullptr;
    return bytes ? bytes : "";
}

void CHLLArguments::SetRefInt(int index, std::int32_t value) const {
    if (auto* cell = reinterpret_cast<std::int32_t*>(m_arguments[index]))
        *cell = value;
}

void CHLLArguments::SetRefFloat(int index, float value) const {
    if (auto* cell = reinterpret_cast<float*>(m_arguments[index]))
        *cell = value;
}

void CHLLArguments::SetRefText(int index, const std::string& text) const {
    if (auto* out = reinterpret_cast<IString*>(m_arguments[index]))
        out->Set(text.c_str());
}

void CHLLArguments::SetResultInt(std::int32_t value) const {
    // Going through the unsigned type avoids sign extension: -1 is stored as 0xFFFFFFFF.
    if (m_result)
        *m_result = static_cast<kolm3vm::HLLCell>(static_cast<std::uint32_t>(value));
}

void CHLLArguments::SetResultFloat(float value) const {
    if (m_result)
        *m_result = static_cast<kolm3vm::HLLCell>(std::bit_cast<std::uint32_t>(value));
}

}  // namespace partsengine
