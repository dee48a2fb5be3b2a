#pragma once

#include <map>

#include "foundation/threads/critical_section.h"

class IGraphEngine;
class ISurface;

namespace sealengine {

class CSurfaceTexture;

// One per scene view: maps each drawing surface (the object itself) to its
// surface texture. The map holds a reference to both. Materials may ask from
// the loading threads while the view builds a frame on the window thread.
class CSurfaceTextureManager {
public:
    CSurfaceTextureManager() = default;
    virtual ~CSurfaceTextureManager();
    CSurfaceTextureManager(const CSurfaceTextureManager&) = delete;
    CSurfaceTextureManager& operator=(const CSurfaceTextureManager&) = delete;

    // The surface's texture with a reference for the caller; no device
    // texture is made here. Null for no surface.
    CSurfaceTexture* GetSurfaceTexture(ISurface* surface);
    // Makes the device textures that are missing or not created, in key
    // order; with oneOnly, stops after the first one made. False at the
    // first texture that cannot be made or filled.
    bool CreateTextures(IGraphEngine* engine, bool oneOnly);
    bool AreTexturesCreated();
    // Drops the entries only the map still holds.
    void ReleaseUnused();
    void Clear();
    std::size_t GetCount();

private:
    std::map<ISurface*, CSurfaceTexture*> m_textures;
    thread::CCriticalSection m_section;
};

}  // namespace sealengine
