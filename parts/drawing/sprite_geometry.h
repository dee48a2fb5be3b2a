#pragma once

#include "foundation/maths/vector_math.h"
#include "parts/drawing/pixel_rect.h"

#include <cstdint>

// Geometry the part sprites share: the visible part of a clipped picture and
// the projection of a part's corners to the screen. Corners are ordered
// left-top, right-top, left-bottom, right-bottom.
namespace partsengine {

class CPartCamera;

struct CVisibleSize {
    float width;
    float height;
};

// A clip rectangle counts as set when its width or its height is positive;
// unset, the whole width x height picture is visible.
CPixelRect GetVisibleRect(const CPixelRect& clip, int width, int height);
CVisibleSize GetVisibleSize(const CPixelRect& clip, float width, float height);

// A corner (cx, cy), in pixels from the part's origin point, through the
// model matrix and the projection: the offset (x, y) from the part's screen
// position with z / w and w. Without a projection: all zero.
math::Vector4 ProjectPoint(const CPartCamera* projection, const math::Matrix& model, float cx, float cy);

// Clip-space corners for the renderer: dividing by w puts each corner at the
// screen position (x, y) plus its projected offset.
void ProjectQuadToClip(const math::Matrix& model, const math::Vector3 corners[4], float x, float y,
                       const CPartCamera& projection, math::Vector4 out[4]);
// Screen positions of the corners, written back into x and y of corners.
void ProjectQuadCorners(const math::Matrix& model, math::Vector3 corners[4], float x, float y,
                        const CPartCamera& projection);

// True unless the angle is a whole number of turns.
bool IsAngleRotated(std::int32_t degrees);
// A float angle with a fraction counts as rotated; a whole one goes through
// IsAngleRotated.
bool IsNonTrivialAngle(float degrees);

}  // namespace partsengine
