/*
 * Looks sprites up in the running engine and gives plain values for the inspector. The record is
 * searched for again on each call and no pointer to it is kept, so a missing engine or sprite
 * simply yields 0 or false.
 */
#include "tools/parts_inspector/sprite_engine.h"

#include <cmath>
#include <limits>

#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/chipmunk/sprite_list.h"

namespace dpparts {

std::int32_t TruncateToInt(float value) {
    if (std::isnan(value))
        return 0;
    // The range tests come first because casting a float outside the int range is undefined. The
    // bound is 2 to the 31st, as a float cannot hold 2147483647 exactly.
    if (value >= 2147483648.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

chipmunk::CSprite* CSpriteEngine::Find(std::int32_t number) {
    chipmunk::CTrelEngine* engine = chipmunk::GetEngine();
    return engine ? engine->GetCurrentSprites().Find(number) : nullptr;
}

bool CSpriteEngine::GetNumbers(std::vector<std::int32_t>& numbers) {
    numbers.clear();
    if (!chipmunk::GetEngine())
        return false;
    const int* first = nullptr;
    int count = 0;
    if (!chipmunk::GetSpriteNumberList(first, count))
        return false;
    // An empty list still counts as success, with no numbers.
    if (first && count > 0)
        numbers.assign(first, first + count);
    return true;
}

std::int32_t CSpriteEngine::GetSpriteX(std::int32_t number) {
    const chipmunk::CSprite* sprite = Find(number);
    return sprite ? TruncateToInt(sprite->m_x) : 0;
}

std::int32_t CSpriteEngine::GetSpriteY(std::int32_t number) {
    const chipmunk::CSprite* sprite = Find(number);
    return sprite ? TruncateToInt(sprite->m_y) : 0;
}

bool CSpriteEngine::IsSpriteShown(std::int32_t number) {
    const chipmunk::CSprite* sprite = Find(number);
    return sprite && sprite->m_shown;
}

}  // namespace dpparts
