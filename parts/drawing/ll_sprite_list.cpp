/*
 * Passes one add or multiply colour to each held handle in turn, ignoring the false a handle
 * without an engine sprite answers.
 */
#include "parts/drawing/ll_sprite_list.h"

namespace partsengine {

void CLLSpriteList::SetAddColor(int r, int g, int b) {
    for (const auto& sprite : m_sprites) {
        sprite->SetAddColor(r, g, b);
    }
}

void CLLSpriteList::SetMultiplyColor(int r, int g, int b) {
    for (const auto& sprite : m_sprites) {
        sprite->SetMultiplyColor(r, g, b);
    }
}

}  // namespace partsengine
