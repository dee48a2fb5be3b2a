/*
 * Works out which part of a clipped picture is visible and where a part's corners land on the
 * screen. The three projection functions share ProjectLocal, which takes a pixel offset back onto
 * the picture plane, through the model matrix and through the camera, and leaves the result
 * undivided. They differ in what they do with w and with the part's screen position. The angle
 * tests at the end stand alone.
 */
#include "parts/drawing/sprite_geometry.h"

#include "parts/drawing/part_camera.h"

#include <algorithm>
#include <cmath>

namespace partsengine {

namespace {

// One positive side is enough: a clip of 16 x 0 is set and shows nothing, while 0 x 0 or -3 x -3
// shows the whole picture.
bool ClipIsSet(const CPixelRect& clip) {
    return clip.m_width > 0 || clip.m_height > 0;
}

// Row vector times matrix, so a translation sits in row 3 and matrices apply from left to right.
math::Vector4 Transform(const math::Vector4& v, const math::Matrix& m) {
    math::Vector4 r;
    r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0];
    r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1];
    r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2];
    r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3];
    return r;
}

// A corner in pixels from the origin point, through the picture plane, the
// model matrix and the camera: homogeneous clip coordinates.
math::Vector4 ProjectLocal(const CPartCamera& p, const math::Matrix& model, float cx, float cy) {
    // Back from the screen onto the picture plane at distance 20.
    math::Vector4 v =
        Transform({cx * p.m_invHalfWidth, -(cy * p.m_invHalfHeight), p.m_viewPlaneDepth, 1.0f}, p.m_inverse);
    float x = v.x;
    float y = v.y;
    // Dividing by 1 changes nothing and dividing by 0 would give infinities, so both skip this.
    if (v.w != 1.0f && v.w != 0.0f) {
        x /= v.w;
        y /= v.w;
    }
    const math::Vector4 t = Transform({x, y, 0.0f, 1.0f}, model);
    math::Vector4 world{t.x, t.y, t.z, 1.0f};
    if (t.w != 1.0f) {
        // A w of 0 has no finite point; the corner then stays where it was on the picture plane,
        // as if the model were the identity.
        if (t.w == 0.0f) {
            world = {x, y, 0.0f, 1.0f};
        } else {
            world = {t.x / t.w, t.y / t.w, t.z / t.w, 1.0f};
        }
    }
    // Added after the model matrix, so that the part turns about its own plane at z = 0 and only
    // then moves out to the camera's viewing distance.
    world.z += p.m_viewOffset.z;
    return Transform(world, p.m_matrix);
}

}  // namespace

CPixelRect GetVisibleRect(const CPixelRect& clip, int width, int height) {
    if (!ClipIsSet(clip)) {
        return CPixelRect(0, 0, width, height);
    }
    // A negative start moves to 0 without shortening the clip: x -8 with width 20 shows columns 0
    // to 19.
    const int x = std::max(clip.m_x, 0);
    const int y = std::max(clip.m_y, 0);
    // 64-bit sums: clip sizes come from scripts and may be near the int range.
    const std::int64_t w = width < std::int64_t{clip.m_width} + x ? std::int64_t{width} - x : clip.m_width;
    const std::int64_t h = height < std::int64_t{clip.m_height} + y ? std::int64_t{height} - y : clip.m_height;
    // A start beyond the edge leaves a negative size, which callers receive as it is: x 70 in a
    // picture 64 wide gives -6. The clamp only keeps the conversion to int in range.
    return CPixelRect(x, y, static_cast<int>(std::clamp<std::int64_t>(w, INT32_MIN, INT32_MAX)),
                 static_cast<int>(std::clamp<std::int64_t>(h, INT32_MIN, INT32_MAX)));
}

CVisibleSize GetVisibleSize(const CPixelRect& clip, float width, float height) {
    if (!ClipIsSet(clip)) {
        return {width, height};
    }
    const int x0 = std::max(clip.m_x, 0);
    const int y0 = std::max(clip.m_y, 0);
    // A double holds these sums exactly, where a float would round large ones.
    const double clipRight = static_cast<double>(std::int64_t{clip.m_width} + x0);
    const double clipBottom = static_cast<double>(std::int64_t{clip.m_height} + y0);
    const float w =
        width < clipRight ? std::trunc(width) - static_cast<float>(x0) : static_cast<float>(clip.m_width);
    const float h =
        height < clipBottom ? std::trunc(height) - static_cast<float>(y0) : static_cast<float>(clip.m_height);
    return {w, h};
}

math::Vector4 ProjectPoint(const CPartCamera* projection, const math::Matrix& model, float cx, float cy) {
    if (!projection) {
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
    const math::Vector4 c = ProjectLocal(*projection, model, cx, cy);
    if (c.w == 0.0f) {
        // Without a finite point the undivided values go out, marked by w = 0, which the quad hit
        // test rejects.
        return {c.x * projection->m_halfWidth, -c.y * projection->m_halfHeight, c.z, 0.0f};
    }
    // Clip space has y pointing up and the screen has it pointing down, hence the minus.
    return {c.x / c.w * projection->m_halfWidth, -(c.y / c.w) * projection->m_halfHeight, c.z / c.w, c.w};
}

void ProjectQuadToClip(const math::Matrix& model, const math::Vector3 corners[4], float x, float y,
                       const CPartCamera& projection, math::Vector4 out[4]) {
    for (int i = 0; i < 4; ++i) {
        const math::Vector4 c = ProjectLocal(projection, model, corners[i].x, corners[i].y);
        // The position is scaled by w so that the later division by w gives it back: x = 400 with
        // a half width of 400 adds exactly w, which is 1 after the division.
        out[i] = {c.x + c.w * x * projection.m_invHalfWidth, c.y - c.w * y * projection.m_invHalfHeight, c.z,
                  c.w};
    }
}

void ProjectQuadCorners(const math::Matrix& model, math::Vector3 corners[4], float x, float y,
                        const CPartCamera& projection) {
    for (int i = 0; i < 4; ++i) {
        const math::Vector4 c = ProjectLocal(projection, model, corners[i].x, corners[i].y);
        corners[i].x = c.x / c.w * projection.m_halfWidth + x;
        corners[i].y = y - c.y / c.w * projection.m_halfHeight;
    }
}

bool IsAngleRotated(std::int32_t degrees) {
    // The remainder keeps the sign of the angle, so -90 gives -90 and -720 gives 0; comparing with
    // 0 serves both directions.
    return degrees % 360 != 0;
}

bool IsNonTrivialAngle(float degrees) {
    // The usual angle, answered before the division.
    if (degrees == 0.0f) {
        return false;
    }
    // fmod rather than a cast to int: a whole angle beyond the int range
    // must not overflow the conversion.
    if (std::trunc(degrees) != degrees) {
        // NaN also ends here, because it is unequal even to itself, and so counts as rotated.
        return true;
    }
    return std::fmod(degrees, 360.0f) != 0.0f;
}

}  // namespace partsengine
