#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "foundation/contracts/surface_interface.h"
#include "graphics/text_sprite_creater.h"
#include "graphics/text_sprite_property.h"

namespace chipmunk {

// One finished character: its surface (one reference) and when it was last used.
class CTextSpriteCache {
public:
    explicit CTextSpriteCache(ISurface* surface, int useNumber)
        : m_surface(surface), m_useNumber(useNumber) {}
    virtual ~CTextSpriteCache() {
        if (m_surface)
            m_surface->Release();
    }
    CTextSpriteCache(const CTextSpriteCache&) = delete;
    CTextSpriteCache& operator=(const CTextSpriteCache&) = delete;

    ISurface* m_surface = nullptr;
    int m_useNumber = 0;
};

// Finished characters by style and text, trimmed from 16 MiB down below 8 MiB,
// least recently used first.
class CTextSpriteManager {
public:
    static constexpr std::int64_t kHighMark = 16777216;
    static constexpr std::int64_t kLowMark = 8388608;

    CTextSpriteManager() = default;
    virtual ~CTextSpriteManager() = default;
    CTextSpriteManager(const CTextSpriteManager&) = delete;
    CTextSpriteManager& operator=(const CTextSpriteManager&) = delete;

    // The surface with one reference for the caller, made when missing; null
    // when it cannot be made (the cache is then unchanged).
    ISurface* GetTextSurface(std::string_view text, const CTextSpriteProperty& property);
    void Clear();

    CTextSpriteCreater& Creater() { return m_creater; }
    std::int64_t BytesInUse() const { return m_bytesInUse; }
    std::size_t Entries() const { return m_cache.size(); }
    // Whether (property, text) is cached, without counting as a use.
    bool Contains(std::string_view text, const CTextSpriteProperty& property) const;

private:
    void Trim();

    std::map<CTextSpriteCacheProperty, std::unique_ptr<CTextSpriteCache>> m_cache;
    // 64-bit: surfaces of up to 1 GiB each would overflow a 32-bit sum.
    std::int64_t m_bytesInUse = 0;
    std::int64_t m_highMark = kHighMark;
    std::int64_t m_lowMark = kLowMark;
    CTextSpriteCreater m_creater;
    int m_nextUseNumber = 0;
};

}  // namespace chipmunk
