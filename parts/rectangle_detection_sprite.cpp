/*
 * Implements a hit area that has geometry but no picture: four corners, a clip rectangle and a
 * mode flag. In rectangle mode the width and height are read straight from two corner slots;
 * otherwise they come from the bounding box of the corners. GetLeft and GetTop place the clipped
 * size around the origin point, and HitTest builds a similar rectangle to test a point against.
 * Save and Load must keep the same field order, since the data carries no field names.
 */
#include "parts/rectangle_detection_sprite.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "foundation/file_image_analyser.h"
#include "foundation/file_image_maker.h"
#include "parts/origin_pos_mode.h"
#include "parts/sprite_geometry.h"

namespace partsengine {

namespace {

// Drops the fraction toward zero: 2.9 gives 2 and -1.5 gives -1.
int Trunc(float value) {
    return static_cast<int>(value);
}

// A length cut by the clip rectangle's offset and size, as a visible width.
int ClippedLength(int length, const CRect& clip, int offset, int clipLength) {
    // A clip with neither width nor height means no clipping.
    if (clip.m_width <= 0 && clip.m_height <= 0)
        return length;
    const int start = std::max(offset, 0);
    // For a length of 100 and a clip length of 50, offset 10 gives 50 and offset 70 gives the 30
    // that remain.
    return length < clipLength + start ? length - start : clipLength;
}

}  // namespace

int CRectangleDetectionSprite::Release() {
    // The count starts at 1 for the creator. After a return of 0 the object is gone and the
    // pointer must not be used again.
    if (--m_refs > 0)
        return m_refs;
    delete this;
    return 0;
}

void CRectangleDetectionSprite::SetRectangle(float width, float height) {
    m_rectangleMode = true;
    // Slot 2 therefore holds the width and slot 5 the height, which GetWidth, GetHeight and
    // HitTest rely on.
    const float corners[8] = {0, 0, width, 0, 0, height, width, height};
    std::copy(corners, corners + 8, m_corners);
}

void CRectangleDetectionSprite::GetCorners(float corners[8]) const {
    std::copy(m_corners, m_corners + 8, corners);
}

int CRectangleDetectionSprite::GetWidth() const {
    if (m_rectangleMode)
        return Trunc(m_corners[2]);
    const float xs[4] = {m_corners[0], m_corners[2], m_corners[4], m_corners[6]};
    return Trunc(*std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4));
}

int CRectangleDetectionSprite::GetHeight() const {
    if (m_rectangleMode)
        return Trunc(m_corners[5]);
    const float ys[4] = {m_corners[1], m_corners[3], m_corners[5], m_corners[7]};
    return Trunc(*std::max_element(ys, ys + 4) - *std::min_element(ys, ys + 4));
}

int CRectangleDetectionSprite::GetLeft(float x, float, int originMode, float, float, float, float, float,
                                       const CProjection&) const {
    const int a = ClippedLength(GetWidth(), m_clip, m_clip.m_x, m_clip.m_width);
    // Modes 1 to 9 form a grid of three columns, and GetTop reads its rows. With x = 100 and a
    // visible width of 50, mode 3 gives 50, mode 2 gives 75 and mode 1 gives 100.
    switch (originMode) {
        case 3:
        case 6:
        case 9:
            return Trunc(x - static_cast<float>(a));
        case 2:
        case 5:
        case 8:
            return Trunc(x - static_cast<float>(a / 2));
        default:
            return Trunc(x);
    }
}

int CRectangleDetectionSprite::GetTop(float, float y, int originMode, float, float, float, float, float,
                                      const CProjection&) const {
    const int a = ClippedLength(GetHeight(), m_clip, m_clip.m_y, m_clip.m_height);
    switch (originMode) {
        case 7:
        case 8:
        case 9:
            return Trunc(y - static_cast<float>(a));
        case 4:
        case 5:
        case 6:
            return Trunc(y - static_cast<float>(a / 2));
        default:
            return Trunc(y);
    }
}

bool CRectangleDetectionSprite::HitTest(int px, int py, float x, float y, int originMode, float scaleX,
                                        float scaleY, float rotationX, float rotationY, float rotationZ,
                                        const CProjection&, bool) {
    // Only the screen-aligned rectangle is answered here; scaled, rotated and
    // free quadrilateral areas come with the rest of the hit-area sprites.
    if (!m_rectangleMode)
        return false;
    const bool aligned = scaleX == 1.0f && scaleY == 1.0f && !IsNonTrivialAngle(rotationX) &&
                         !IsNonTrivialAngle(rotationY) && !IsNonTrivialAngle(rotationZ);
    if (!aligned)
        return false;
    // The clipped size is what can be hit, and it is cut to whole pixels before the origin offsets
    // are derived from it.
    const CVisibleSize size = GetVisibleSize(m_clip, m_corners[2], m_corners[5]);
    const int w = Trunc(size.width);
    const int h = Trunc(size.height);
    const COriginPosMode origin(originMode);
    const CRect area(Trunc(x) + origin.GetXOffset(w), Trunc(y) + origin.GetYOffset(h), w, h);
    return area.Contains(px, py);
}

bool CRectangleDetectionSprite::Save(fileimage::CFileImageMaker& writer) const {
    writer.GetVector().push_back(m_rectangleMode ? 1 : 0);
    for (float corner : m_corners)
        writer.WriteInt(std::bit_cast<std::int32_t>(corner));
    writer.WriteInt(m_clip.m_x);
    writer.WriteInt(m_clip.m_y);
    writer.WriteInt(m_clip.m_width);
    writer.WriteInt(m_clip.m_height);
    return true;
}

bool CRectangleDetectionSprite::Load(fileimage::CFileImageAnalyser& reader) {
    std::uint8_t mode = 0;
    if (!reader.ReadBytes(&mode, 1))
        return false;
    // Values other than 1 select the free corner mode. If a later read fails, the fields read so
    // far keep their new values.
    m_rectangleMode = mode == 1;
    for (float& corner : m_corners)
        if (!reader.ReadFloat(corner))
            return false;
    return reader.ReadInt(m_clip.m_x) && reader.ReadInt(m_clip.m_y) && reader.ReadInt(m_clip.m_width) &&
           reader.ReadInt(m_clip.m_height);
}

}  // namespace partsengine
