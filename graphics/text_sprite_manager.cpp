/*
 * Caches finished character surfaces so that a repeated request skips the drawing. GetTextSurface
 * trims first, then either restamps a hit or has m_creater draw and stores the result. Trimming
 * before the lookup means a surface just added isn't evicted by its own request, though the total
 * can stay above the high mark until the next call.
 */
#include "graphics/text_sprite_manager.h"

#include <algorithm>
#include <vector>

namespace chipmunk {
namespace {

std::int64_t SurfaceBytes(ISurface* surface) {
    return std::int64_t{surface->GetWidth()} * surface->GetHeight() * 4;
}

}  // namespace

ISurface* CTextSpriteManager::GetTextSurface(std::string_view text, const CTextSpriteProperty& property) {
    Trim();
    CTextSpriteCacheProperty key(property, std::string(text));
    auto found = m_cache.find(key);
    if (found != m_cache.end()) {
        found->second->m_useNumber = m_nextUseNumber++;
        found->second->m_surface->AddRef();
        return found->second->m_surface;
    }
    ISurface* surface = m_creater.Create(property, text);
    if (!surface)
        return nullptr;
    surface->AddRef();  // the entry's reference; the creator's goes to the caller
    m_cache.emplace(std::move(key), std::make_unique<CTextSpriteCache>(surface, m_nextUseNumber++));
    m_bytesInUse += SurfaceBytes(surface);
    return surface;
}

bool CTextSpriteManager::Contains(std::string_view text, const CTextSpriteProperty& property) const {
    return m_cache.count(CTextSpriteCacheProperty(property, std::string(text))) != 0;
}

void CTextSpriteManager::Clear() {
    // Drops only the cache's references; surfaces that callers still hold live on.
    m_cache.clear();
    m_bytesInUse = 0;
}

void CTextSpriteManager::Trim() {
    if (m_bytesInUse < m_highMark)
        return;
    std::vector<decltype(m_cache)::iterator> entries;
    entries.reserve(m_cache.size());
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
        entries.push_back(it);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a->second->m_useNumber < b->second->m_useNumber; });
    for (auto it : entries) {
        if (m_bytesInUse < m_lowMark)
            break;
        // Bytes are counted before the erase, which destroys the entry and releases its surface.
        // Erasing from a map leaves the other collected iterators valid.
        m_bytesInUse -= SurfaceBytes(it->second->m_surface);
        m_cache.erase(it);
    }
}

}  // namespace chipmunk
