#pragma once

class ITexture;

namespace chipmunk {

// A prepared sprite's texture: the texture cache's texture of the surface
// with its power-of-two size, which the vertices divide by.
class CTexture {
public:
    // Takes over one reference of the texture; count 1.
    CTexture(ITexture* texture, int textureWidth, int textureHeight, int width, int height, bool mipmap);
    virtual ~CTexture();
    CTexture(const CTexture&) = delete;
    CTexture& operator=(const CTexture&) = delete;

    // Deletes the object at 0; answers the count.
    int Release();

    int m_refCount = 1;
    ITexture* m_texture;
    int m_textureWidth;
    int m_textureHeight;
    int m_width;
    int m_height;
    bool m_mipmap;
};

}  // namespace chipmunk
