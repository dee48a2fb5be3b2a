#pragma once

#include <string>
#include <vector>

class IGraphEngine;
class ITexture;

namespace sealengine {

class CGameTexture;
class CGameTextureManager;

// The texture frames of a billboard quad (a billboard instance's or a
// particle's): the game textures in frame order, had through the texture
// manager, and the device textures made from them. The holder releases both.
class CBillboardFrames {
public:
    CBillboardFrames(const CBillboardFrames&) = delete;
    CBillboardFrames& operator=(const CBillboardFrames&) = delete;

    // Appends the game texture of the file; false, nothing appended, without
    // a texture manager or when the file cannot be had.
    bool AddTexture(const std::string& fileName);
    void ReleaseFrames();
    void ReleaseDeviceTextures();
    // One device texture for every frame, made anew: from the frame's source
    // surface, mipmapped, for particles; from its prepared surface otherwise.
    // Fails at the first frame that gives none, reporting its size.
    bool MakeDeviceTextures(IGraphEngine* engine, bool fromSourceSurface);

    std::vector<CGameTexture*> m_frames;
    std::vector<ITexture*> m_deviceTextures;
    CGameTextureManager* m_textureManager = nullptr;

protected:
    CBillboardFrames() = default;
    ~CBillboardFrames();
};

}  // namespace sealengine
