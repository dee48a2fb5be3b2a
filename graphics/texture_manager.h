#pragma once

#include <map>
#include <set>

class ISurface;

namespace graphengine {

class CCachedTexture;
class CGraphEngine;

// The texture cache: one shared texture per surface. The map holds one
// reference on each surface and on its cached texture; entries go only when
// nobody else uses the texture (DropUnused) or with the engine.
class CTextureManager {
public:
    explicit CTextureManager(CGraphEngine* engine) : m_engine(engine) {}
    ~CTextureManager();
    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;

    // The surface's texture with one reference for the caller, or null. A
    // mipmapped request upgrades an entry that is not mipmapped; a plain
    // request is served by a mipmapped entry.
    CCachedTexture* GetCachedTexture(ISurface* surface, bool mipmap);
    void AddDropCandidate(CCachedTexture* texture) { m_candidates.insert(texture); }
    // Frees the entries whose texture only the map still holds.
    void DropUnused();
    void ReleaseAll();
    std::size_t GetCount() const { return m_entries.size(); }

private:
    CGraphEngine* m_engine;
    std::map<ISurface*, CCachedTexture*> m_entries;
    std::set<CCachedTexture*> m_candidates;
};

}  // namespace graphengine
