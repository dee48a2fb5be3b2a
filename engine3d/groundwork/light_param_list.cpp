/*
 * Keeps the light and fog values in a vector and converts them to and from a tagged block. The
 * constructor and Read both start with Reset, so the list has its full length before anything is
 * laid over it. Write and Read must keep the same order: magic, version, values.
 */
#include "engine3d/groundwork/light_param_list.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace sealengine {

namespace {

constexpr char kMagic[4] = {'L', 'I', 'T', 'P'};

// The position is the index in the file as well: the fog values start at 4 + 4 + 3 + 9 = 20.
constexpr float kDefaults[33] = {
    1.0f,  1.0f,  0.22f, 0.3f,    // pixel register 4
    0.1f,  0.2f,  0.01f, 0.3f,    // pixel register 5
    -1.0f, -1.0f, 1.0f,           // light direction
    1.2f,  1.2f,  1.2f,           // colours
    0.5f,  0.5f,  0.5f,           //
    0.3f,  0.3f,  0.3f,           //
    0.25f, 1.25f, 0.05f, 140.0f,  // fog
    -1.0f, -1.0f, 1.0f,           // fog direction
    1.0f,  1.0f,  1.0f,           // fog colours
    0.5f,  0.5f,  0.5f,
};

}  // namespace

CLightParamList::CLightParamList() {
    Reset();
}

void CLightParamList::Reset() {
    // Values() lets callers change the length, so the size is restored before the copy; only newly
    // added elements become 0.
    m_values.resize(kValueCount, 0.0f);
    std::memcpy(m_values.data(), kDefaults, sizeof kDefaults);
}

bool CLightParamList::CopyTo(CLightParamList* target) const {
    if (!target || target->m_values.size() != m_values.size())
        return false;
    target->m_values = m_values;
    return true;
}

bool CLightParamList::Write(fileimage::CFileImageMaker& maker) const {
    maker.GetVector().insert(maker.GetVector().end(), kMagic, kMagic + 4);
    maker.WriteInt(0);
    if (m_values.size() != kValueCount)
        return false;
    // Writes the bit pattern, not a rounded number: 1.0f goes out as 0x3F800000.
    for (float value : m_values)
        maker.WriteInt(std::bit_cast<std::int32_t>(value));
    return true;
}

bool CLightParamList::Read(fileimage::CFileImageAnalyser& analyser) {
    // On a reused list, a wrong magic therefore still leaves the former values 33 to 40 in place.
    Reset();
    char magic[4];
    if (!analyser.ReadBytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0)
        return false;
    std::int32_t version = 0;
    if (!analyser.ReadInt(version) || version != 0)
        return false;
    for (float& value : m_values) {
        if (!analyser.ReadFloat(value))
            return false;
    }
    return true;
}

}  // namespace sealengine
