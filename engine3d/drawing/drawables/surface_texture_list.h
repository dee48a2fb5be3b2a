#pragma once

#include <vector>

namespace sealengine {

class CSurfaceTexture;

// The surface textures of one material, one reference each.
class CSurfaceTextureList {
public:
    CSurfaceTextureList() = default;
    virtual ~CSurfaceTextureList();
    CSurfaceTextureList(const CSurfaceTextureList&) = delete;
    CSurfaceTextureList& operator=(const CSurfaceTextureList&) = delete;

    // Takes over the caller's reference (null allowed).
    void Add(CSurfaceTexture* texture) { m_textures.push_back(texture); }
    void Clear();
    // Every element that is not null has a created device texture.
    bool AreTexturesCreated() const;
    const std::vector<CSurfaceTexture*>& GetTextures() const { return m_textures; }

private:
    std::vector<CSurfaceTexture*> m_textures;
};

}  // namespace sealengine
