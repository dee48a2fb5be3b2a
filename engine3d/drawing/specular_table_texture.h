#pragma once

class IGraphEngine;
class ISurface;
class ITexture;

namespace sealengine {

class CResourceManager;

// The 256 x 256 lookup of powers the material shader samples for specular
// highlights: texel (j, i) = (j / 256) ^ (i / 256 x scale) in blue, green and
// red, alpha 0.
class CSpecularTableTexture {
public:
    static constexpr int kSize = 256;

    CSpecularTableTexture() = default;
    virtual ~CSpecularTableTexture();
    CSpecularTableTexture(const CSpecularTableTexture&) = delete;
    CSpecularTableTexture& operator=(const CSpecularTableTexture&) = delete;

    bool Create(CResourceManager* resources, float exponentScale, IGraphEngine* engine);
    void Release();

    // Writes the table into a 32-bit surface of any size.
    static void Fill(ISurface* surface, float exponentScale);

    ISurface* m_surface = nullptr;
    ITexture* m_texture = nullptr;
};

}  // namespace sealengine
