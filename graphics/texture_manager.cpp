/*
 * Hands out cached textures by surface, building, reusing or upgrading the map entry on request.
 * Textures that may have become idle are filed as candidates, and DropUnused later checks each one
 * against its reference count before letting the entry go. ReleaseAll gives back the map's
 * references whatever the counts are.
 */
#include "graphics/texture_manager.h"

#include <vector>

#include "foundation/contracts/surface_interface.h"
#include "graphics/cached_texture.h"
#include "graphics/graph_engine.h"
#include "graphics/texture.h"

namespace graphengine {

CTextureManager::~CTextureManager() {
    ReleaseAll();
}

CCachedTexture* CTextureManager::GetCachedTexture(ISurface* surface, bool mipmap) {
    if (surface == nullptr)
        return nullptr;
    auto found = m_entries.find(surface);
    if (found != m_entries.end() && (found->second->IsMipmapped() || !mipmap)) {
        found->second->AddRef();
        return found->second;
    }
    auto* texture = static_cast<CTexture*>(m_engine->CreateTexture());
    if (texture == nullptr)
        return nullptr;
    // The new texture is complete before the map is touched, so a failed upgrade leaves the
    // existing entry as it was.
    if (!texture->CreateFromSurface(surface, mipmap)) {
        texture->Release();
        return nullptr;
    }
    CCachedTexture* cached = nullptr;
    texture->AddRef();  // for the cached texture
    if (found == m_entries.end()) {
        cached = new CCachedTexture(this, texture, mipmap);
        surface->AddRef();
        m_entries.emplace(surface, cached);
    } else {
        // Users of the entry see the mipmapped texture from now on.
        cached = found->second;
        cached->Replace(texture, mipmap);
    }
    // This reference is the caller's; the creation reference on the plain texture is then given
    // back.
    cached->AddRef();
    texture->Release();
    return cached;
}

void CTextureManager::DropUnused() {
    std::set<CCachedTexture*> candidates;
    candidates.swap(m_candidates);
    for (CCachedTexture* candidate : candidates) {
        auto entry = m_entries.end();
        // Candidates are matched by address alone and touched only when still mapped, since an
        // unmapped one may already be destroyed.
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->second == candidate)
                entry = it;
        if (entry == m_entries.end())
            continue;
        // The count is read through Release's result: 1 after this pair means that only the map's
        // reference is left.
        candidate->AddRef();
        if (candidate->Release() != 1)
            continue;
        ISurface* surface = entry->first;
        m_entries.erase(entry);
        candidate->Release();
        surface->Release();
    }
    // Releases above filed nothing new that is still mapped.
    m_candidates.clear();
}

void CTextureManager::ReleaseAll() {
    std::map<ISurface*, CCachedTexture*> entries;
    // The map is emptied first, so nothing called during the releases can find a half-released
    // entry.
    entries.swap(m_entries);
    m_candidates.clear();
    for (auto& [surface, cached] : entries) {
        cached->Release();
        surface->Release();
    }
}

}  // namespace graphengine
