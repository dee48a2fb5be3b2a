#pragma once

#include <string>

namespace sealengine {

// One texture entry of a loaded model's material. Kinds: 1 colour, 6 its
// alpha map, 7 light map, 8 normal map, 11 the normal map's alpha; other
// kinds stay in the list and load nothing.
class CPolyTexture {
public:
    CPolyTexture() = default;
    CPolyTexture(const std::string& name, int kind, float factor1, float factor2)
        : m_name(name), m_kind(kind), m_factor1(factor1), m_factor2(factor2) {}
    virtual ~CPolyTexture() = default;
    CPolyTexture(const CPolyTexture&) = default;
    CPolyTexture& operator=(const CPolyTexture&) = default;

    std::string m_name;  // relative to the model's folder
    int m_kind = 0;
    float m_factor1 = 1.0f;
    float m_factor2 = 1.0f;
};

}  // namespace sealengine
