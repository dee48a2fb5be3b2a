#pragma once

#include <memory>
#include <vector>

#include "parts/drawing/ll_sprite.h"

namespace partsengine {

// The handles of a sprite made of several pictures (a numeral's characters);
// destroying the list destroys every handle and so its engine sprite.
class CLLSpriteList {
public:
    CLLSpriteList() = default;
    virtual ~CLLSpriteList() = default;

    void Add(std::unique_ptr<CLLSprite> sprite) { m_sprites.push_back(std::move(sprite)); }
    void Clear() { m_sprites.clear(); }
    std::size_t GetCount() const { return m_sprites.size(); }
    CLLSprite* Get(std::size_t index) const {
        return index < m_sprites.size() ? m_sprites[index].get() : nullptr;
    }

    // Every engine sprite's add colour (add alpha 0) or multiply colour
    // (multiply alpha 255), each component clamped to 0..255.
    void SetAddColor(int r, int g, int b);
    void SetMultiplyColor(int r, int g, int b);

private:
    std::vector<std::unique_ptr<CLLSprite>> m_sprites;
};

}  // namespace partsengine
