#pragma once

#include <string>

namespace sealengine {

// One texture entry of a POL material: an image file name and its role.
class CPOLTexture {
public:
    virtual ~CPOLTexture() = default;

    std::string m_name;
    int m_kind = 0;  // 1 colour, 6 its alpha map, 7 light map, 8 normal map, 11 its alpha
    float m_factor1 = 1.0f;
    float m_factor2 = 1.0f;
};

}  // namespace sealengine
