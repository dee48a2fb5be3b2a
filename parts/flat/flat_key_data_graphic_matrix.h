#pragma once

#include <cstdint>

#include "foundation/maths/vector_math.h"

namespace partsengine {

class CFlatKeyDataGraphic;
class CPartCamera;

// The render state a Flat layer view hands down the layer tree: every
// level's key folded into one transform, colour, alpha, filter, clip and
// flip parity. Copied whole from parent to child.
class CFlatKeyDataGraphicMatrix {
public:
    explicit CFlatKeyDataGraphicMatrix(const CPartCamera* projection);
    virtual ~CFlatKeyDataGraphicMatrix() = default;
    CFlatKeyDataGraphicMatrix(const CFlatKeyDataGraphicMatrix&) = default;
    CFlatKeyDataGraphicMatrix& operator=(const CFlatKeyDataGraphicMatrix&) = default;

    // Folds a key into the state: its colours and alpha scale the state's
    // (x value / 255), its add colour adds, a non-zero filter replaces, its
    // flips invert the parity, its clip replaces, and its local transform
    // (mirror, then minus its origin, then its placement) applies inside
    // the state's. Values from nested files may pass int32: the products and
    // sums are taken in 64 bits and saturate.
    static void Combine(CFlatKeyDataGraphicMatrix& state, const CFlatKeyDataGraphic& key);

    const CPartCamera* m_projection;
    math::Matrix m_transform{};
    int m_clipX = 0;
    int m_clipY = 0;
    int m_clipWidth = 0;
    int m_clipHeight = 0;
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
