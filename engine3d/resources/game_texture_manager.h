#pragma once

#include <map>
#include <string>

#include "foundation/threads/critical_section.h"

namespace sealengine {

class CGameTexture;
class CResourceManager;

// Shares game textures by key ("name", or "name+alpha name"; game CG
// textures "CGTexture/%d"). The lock covers lookup, loading and insertion,
// so two threads asking for one key load it once.
class CGameTextureManager {
public:
    CGameTextureManager() = default;
    virtual ~CGameTextureManager();
    CGameTextureManager(const CGameTextureManager&) = delete;
    CGameTextureManager& operator=(const CGameTextureManager&) = delete;

    void SetResourceManager(CResourceManager* manager) { m_resourceManager = manager; }
    CResourceManager* GetResourceManager() const { return m_resourceManager; }

    // A texture with a reference for the caller, or null.
    CGameTexture* GetTexture(const std::string& name, const std::string& alphaName, bool test);
    CGameTexture* GetNormalTexture(const std::string& name, const std::string& alphaName);
    CGameTexture* GetCGTexture(int number);

    // Reduces every texture to the level; on the first failure false, the
    // manager's level unchanged.
    bool SetReductionLevel(int level);
    int GetReductionLevel() const { return m_reductionLevel; }
    // Drops the textures only the manager still holds.
    void ReleaseUnused();
    void Clear();
    std::size_t GetCount();

private:
    template <class Load>
    CGameTexture* Get(const std::string& key, int bias, Load load);

    std::map<std::string, CGameTexture*> m_textures;
    thread::CCriticalSection m_section;
    int m_reductionLevel = 0;
    CResourceManager* m_resourceManager = nullptr;
};

}  // namespace sealengine
