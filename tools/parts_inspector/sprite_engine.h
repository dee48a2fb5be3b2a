#pragma once

#include <cstdint>
#include <vector>

namespace chipmunk {
class CSprite;
}

namespace dpparts {

// The inspector's reads of the sprite engine: records are only looked up,
// never made, and surfaces are never copied for writing. The sprite list
// keeps its numbers here.
class CSpriteEngine {
public:
    virtual ~CSpriteEngine() = default;

    // The record of the current scene, or null (no engine, no record).
    static chipmunk::CSprite* Find(std::int32_t number);
    // All sprite numbers, ascending; false without an engine.
    static bool GetNumbers(std::vector<std::int32_t>& numbers);
    // The position truncated toward zero; 0 without a record.
    static std::int32_t GetSpriteX(std::int32_t number);
    static std::int32_t GetSpriteY(std::int32_t number);
    static bool IsSpriteShown(std::int32_t number);

    std::vector<std::int32_t> m_numbers;
};

// A float truncated toward zero into the int range (the ends for values
// beyond it, 0 for not-a-number).
std::int32_t TruncateToInt(float value);

}  // namespace dpparts
