/*
 * Folds one key after another into the state that is handed down a layer tree. Colours and alpha
 * go through helpers that calculate in double and clamp to the int range, while the transform is
 * built as a local matrix and multiplied in front of the state's. Combine changes the state it is
 * given, so a caller that needs the parent's values afterwards passes a copy.
 */
#include "parts/flat/flat_key_data_graphic_matrix.h"

#include <cmath>
#include <limits>

#include "parts/flat/flat_key_data_graphic.h"
#include "parts/drawing/part_camera.h"

namespace partsengine {

namespace {

// Slightly above 1 / 255, so that 255 into 255 stays 255.
constexpr double kByteScale = 0.003921569;

int Saturate(double value) {
    // NaN is sorted out first: it fails both range tests and would reach the cast, which is
    // undefined for it.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);  // truncated toward zero
}

// Half of half: 128 x 128 x 0.003921569 is about 64.25, cut to 64.
int Scale(int key, int state) {
    return Saturate(static_cast<double>(key) * static_cast<double>(state) * kByteScale);
}

int Add(int state, int key) {
    return Saturate(static_cast<double>(static_cast<std::int64_t>(state) + key));
}

math::Matrix Identity() {
    math::Matrix m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

}  // namespace

CFlatKeyDataGraphicMatrix::CFlatKeyDataGraphicMatrix(const CPartCamera* projection)
    : m_projection(projection), m_transform(Identity()) {}

void CFlatKeyDataGraphicMatrix::Combine(CFlatKeyDataGraphicMatrix& s, const CFlatKeyDataGraphic& k) {
    s.m_multiplyRed = Scale(k.m_multiplyRed, s.m_multiplyRed);
    s.m_multiplyGreen = Scale(k.m_multiplyGreen, s.m_multiplyGreen);
    s.m_multiplyBlue = Scale(k.m_multiplyBlue, s.m_multiplyBlue);
    s.m_addRed = Add(s.m_addRed, k.m_addRed);
    s.m_addGreen = Add(s.m_addGreen, k.m_addGreen);
    s.m_addBlue = Add(s.m_addBlue, k.m_addBlue);
    s.m_alpha = Scale(k.m_alpha, s.m_alpha);
    if (k.m_drawFilter != 0)
        s.m_drawFilter = k.m_drawFilter;
    // A toggle: two flipped levels cancel out.
    if (k.m_flipHorizontal)
        s.m_flipHorizontal = s.m_flipHorizontal ? 0 : 1;
    if (k.m_flipVertical)
        s.m_flipVertical = s.m_flipVertical ? 0 : 1;

    math::Matrix local = Identity();
    if (k.m_flipHorizontal || k.m_flipVertical) {
        local.m[0][0] = k.m_flipHorizontal ? -1.0f : 1.0f;
        local.m[1][1] = k.m_flipVertical ? -1.0f : 1.0f;
    }
    if (k.m_originX != 0 || k.m_originY != 0) {
        math::MatrixMultiplyInPlace(
            &local,
            CPartCamera::MakeWorldMatrix(s.m_projection, -static_cast<float>(k.m_originX),
                                         -static_cast<float>(k.m_originY), 1.0f, 1.0f, 0.0f, 0.0f, 0.0f));
    }
    math::MatrixMultiplyInPlace(
        &local, CPartCamera::MakeWorldMatrix(s.m_projection, k.m_x, k.m_y, k.m_scaleX, k.m_scaleY,
                                             k.m_rotationX, k.m_rotationY, k.m_rotationZ));
    // The local matrix stands on the left, so it applies before the state's; swapped, a parent's
    // move would be scaled and turned by the child.
    math::MatrixMultiply(local, s.m_transform, &s.m_transform);

    // Not intersected with the parent's: a clip of all zeros replaces it too.
    s.m_clipX = k.m_clipX;
    s.m_clipY = k.m_clipY;
    s.m_clipWidth = k.m_clipWidth;
    s.m_clipHeight = k.m_clipHeight;
}

}  // namespace partsengine
