/*
 * Hands out one shared, reference-counted texture for each drawing surface and makes the device
 * textures in a separate step. GetSurfaceTexture only adds an entry, so CreateTextures has to run
 * before that texture has any content. One critical section guards the map in every method and
 * stays held during the device work.
 */
#include "engine3d/drawing/drawables/surface_texture_manager.h"

#include "engine3d/drawing/drawables/surface_texture.h"
#include "foundation/contracts/surface_interface.h"
#include "foundation/contracts/device_object_interfaces.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace sealengine {

CSurfaceTextureManager::~CSurfaceTextureManager() {
    Clear();
}

CSurfaceTexture* CSurfaceTextureManager::GetSurfaceTexture(ISurface* surface) {
    if (!surface)
        return nullptr;
    thread::CCriticalLock lock(&m_section);
    const auto found = m_textures.find(surface);
    if (found != m_textures.end()) {
        found->second->AddRef();
        return found->second;
    }
    // Construction leaves the reference the map keeps and the AddRef is the caller's, so the count
    // falls back to 1 once the caller lets go, which is what ReleaseUnused looks for.
    auto* texture = new CSurfaceTexture();
    surface->AddRef();
    texture->AddRef();
    m_textures.emplace(surface, texture);
    return texture;
}

bool CSurfaceTextureManager::CreateTextures(IGraphEngine* engine, bool oneOnly) {
    thread::CCriticalLock lock(&m_section);
    for (auto& [surface, texture] : m_textures) {
        if (texture->IsCreated())
            continue;
        // A null engine leads to false here, but only if some entry still needs its texture.
        texture->SetTexture(engine ? engine->CreateTexture() : nullptr);
        ITexture* device = texture->GetTexture();
        if (!device || !device->CreateFromSurface(surface, true))
            return false;
        if (oneOnly)
            return true;
    }
    return true;
}

bool CSurfaceTextureManager::AreTexturesCreated() {
    thread::CCriticalLock lock(&m_section);
    for (const auto& [surface, texture] : m_textures) {
        if (!texture->IsCreated())
            return false;
    }
    return true;
}

void CSurfaceTextureManager::ReleaseUnused() {
    thread::CCriticalLock lock(&m_section);
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // GetSurfaceTexture hands out references under the same lock, so a count of 1 cannot rise
        // before the entry is gone.
        if (it->second->GetRefCount() == 1) {
            it->first->Release();
            it->second->Release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void CSurfaceTextureManager::Clear() {
    thread::CCriticalLock lock(&m_section);
    for (auto& [surface, texture] : m_textures) {
        surface->Release();
        texture->Release();
    }
    m_textures.clear();
}

std::size_t CSurfaceTextureManager::GetCount() {
    thread::CCriticalLock lock(&m_section);
    return m_textures.size();
}

}  // namespace sealengine
