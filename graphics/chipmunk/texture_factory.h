#pragma once

class IGraphEngine;
class ISurface;

namespace chipmunk {

class CTexture;

// The smallest power of two at or above n, 1 for n ≤ 1.
int NextPowerOfTwo(int n);

// Makes prepared sprites' textures from the graphics engine's texture cache.
class CTextureFactory {
public:
    CTextureFactory() = default;
    virtual ~CTextureFactory() = default;

    // A texture with one reference for the caller, or null for an empty
    // surface or when the cache has none.
    CTexture* Create(IGraphEngine* engine, ISurface* surface, bool mipmap);
};

}  // namespace chipmunk
