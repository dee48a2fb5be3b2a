#pragma once

#include <string>

#include "parts/sprites/char_sprite_property.h"

namespace partsengine {

// One drawing step of a construction sprite; every step type uses its own
// subset of the fields (see CConstructionSprite).
class CConstructionSpriteData {
public:
    CConstructionSpriteData() = default;
    virtual ~CConstructionSpriteData() = default;
    CConstructionSpriteData(const CConstructionSpriteData&) = default;
    CConstructionSpriteData& operator=(const CConstructionSpriteData&) = default;

    // 0..18; any other value is a step that does nothing.
    int m_type = -1;
    // Types 13, 14: 1 nearest pixel, 2 bilinear, other no stretch.
    int m_flag = 1;
    int m_cutX = 0;
    int m_cutY = 0;
    int m_cutWidth = 0;
    int m_cutHeight = 0;
    int m_x = 0;
    int m_y = 0;
    int m_x2 = 0;
    int m_y2 = 0;
    int m_width = 0;
    int m_height = 0;
    int m_r = 0;
    int m_g = 0;
    int m_b = 0;
    int m_a = 0;
    int m_endR = 0;
    int m_endG = 0;
    int m_endB = 0;
    int m_characterSpacing = 0;
    int m_lineSpacing = 0;
    CCharSpriteProperty m_style;
    std::string m_text;
    std::string m_cgName;
    bool m_wholePicture = false;
};

}  // namespace partsengine
