#pragma once

#include "graphics/chipmunk/sprite_list.h"

namespace chipmunk {

// One picture's worth of sprites: the current scene, or the frozen copy a
// screen transition starts from.
class CTrelScene {
public:
    CTrelScene() = default;
    virtual ~CTrelScene() = default;
    CTrelScene(const CTrelScene&) = delete;
    CTrelScene& operator=(const CTrelScene&) = delete;

    CSpriteList& GetSpriteList() { return m_sprites; }

private:
    CSpriteList m_sprites;
};

}  // namespace chipmunk
