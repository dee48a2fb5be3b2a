#pragma once

#include <cstdint>

#include "parts/flat/flat_key_data.h"

namespace fileimage {
class CFileImageAnalyser;
}

namespace partsengine {

// The transform of a graphic layer at one frame. Read from a 92-byte record,
// or built field by field by the views. The design's key name is always
// empty and is not kept: an animation holds one key a frame a layer.
class CFlatKeyDataGraphic : public CFlatKeyData {
public:
    static constexpr std::size_t kRecordSize = 92;

    int GetKind() const override { return kKindGraphic; }

    // Reads the record (every field): the position as two floats from
    // version 5, as two ints before it.
    static bool Read(int version, fileimage::CFileImageAnalyser& reader, CFlatKeyDataGraphic& key);
    void Reset();

    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    int m_clipX = 0;
    int m_clipY = 0;
    int m_clipWidth = 0;
    int m_clipHeight = 0;
    float m_rotationX = 0.0f;
    float m_rotationY = 0.0f;
    float m_rotationZ = 0.0f;
    int m_originX = 0;
    int m_originY = 0;
    std::uint8_t m_flipVertical = 0;
    std::uint8_t m_flipHorizontal = 0;
    int m_multiplyRed = 255;
    int m_multiplyGreen = 255;
    int m_multiplyBlue = 255;
    int m_addRed = 0;
    int m_addGreen = 0;
    int m_addBlue = 0;
    int m_drawFilter = 0;
    int m_alpha = 255;
};

}  // namespace partsengine
