/*
 * Shares textures by key, so that asking twice for one image gives the same object. The public
 * getters pass a key and a load step to Get, which looks in the map first and loads only on a
 * miss. The map keeps its own reference to each texture, so one stays loaded until ReleaseUnused
 * or Clear drops it.
 */
#include "engine3d/resources/game_texture_manager.h"

#include "engine3d/resources/game_texture.h"
#include "foundation/text/string_functions.h"

namespace sealengine {

namespace {

std::string TextureKey(const std::string& name, const std::string& alphaName) {
    return alphaName.empty() ? name : name + "+" + alphaName;
}

}  // namespace

CGameTextureManager::~CGameTextureManager() {
    Clear();
}

template <class Load>
CGameTexture* CGameTextureManager::Get(const std::string& key, int bias, Load load) {
    // Held from lookup to insertion, so two threads asking for the same key cannot both load it.
    thread::CCriticalLock lock(&m_section);
    const auto found = m_textures.find(key);
    if (found != m_textures.end()) {
        found->second->AddRef();
        return found->second;
    }
    auto* texture = new CGameTexture(bias);
    // Both settings must be in place before the load step: without a resource manager it fails,
    // and the level decides whether a reduced copy is made.
    texture->SetResourceManager(m_resourceManager);
    texture->SetReductionLevel(m_reductionLevel);
    if (!load(*texture)) {
        texture->Release();
        return nullptr;
    }
    // One reference stays with the map, the other goes to the caller, who must release it.
    texture->AddRef();
    m_textures.emplace(key, texture);
    return texture;
}

CGameTexture* CGameTextureManager::GetTexture(const std::string& name, const std::string& alphaName,
                                              bool test) {
    return Get(TextureKey(name, alphaName), 0, [&](CGameTexture& texture) {
        return alphaName.empty() ? texture.LoadTexture(name, test)
                                 : texture.LoadTextureWithAlphaMap(name, alphaName, test);
    });
}

CGameTexture* CGameTextureManager::GetNormalTexture(const std::string& name, const std::string& alphaName) {
    return Get(TextureKey(name, alphaName), 0, [&](CGameTexture& texture) {
        return alphaName.empty() ? texture.LoadNormalTexture(name)
                                 : texture.LoadNormalTextureWithAlphaMap(name, alphaName);
    });
}

CGameTexture* CGameTextureManager::GetCGTexture(int number) {
    return Get(common::FormatString("CGTexture/%d", number), -1,
               [&](CGameTexture& texture) { return texture.LoadCGTexture(number); });
}

bool CGameTextureManager::SetReductionLevel(int level) {
    if (level == m_reductionLevel)
        return true;
    thread::CCriticalLock lock(&m_section);
    for (auto& [key, texture] : m_textures) {
        if (texture->GetReductionLevel() == level)
            continue;
        texture->SetReductionLevel(level);
        // ApplyReduction replaces the copy, so a surface got from GetSurface earlier has to be
        // fetched again.
        if (texture->GetSourceSurface() && !texture->ApplyReduction(texture->GetSourceSurface()))
            return false;
    }
    m_reductionLevel = level;
    return true;
}

void CGameTextureManager::ReleaseUnused() {
    thread::CCriticalLock lock(&m_section);
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A count of 1 is the map's own reference. Get needs the same lock, so it cannot hand out
        // the texture between this test and the release.
        if (it->second->GetRefCount() == 1) {
            it->second->Release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void CGameTextureManager::Clear() {
    thread::CCriticalLock lock(&m_section);
    for (auto& [key, texture] : m_textures)
        texture->Release();
    m_textures.clear();
}

std::size_t CGameTextureManager::GetCount() {
    thread::CCriticalLock lock(&m_section);
    return m_textures.size();
}

}  // namespace sealengine
