#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine3d/resources/pol_texture.h"

namespace sealengine {

// A material as the POL file stores it; version 4 and 5 files nest children.
class CPOLMaterial {
public:
    virtual ~CPOLMaterial() = default;

    std::string m_name;
    int m_multi = 0;
    std::vector<CPOLTexture> m_textures;
    std::vector<std::unique_ptr<CPOLMaterial>> m_children;
};

}  // namespace sealengine
