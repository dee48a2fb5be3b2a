/*
 * Decides whether a screen point falls in an invisible area and reports that area's size and
 * edges. Both setters fill the same eight corner floats and a mode flag, which HitTest, the size
 * getters and Save then read. A rectangle is first cut by the clip rectangle, then tested as a
 * pixel rectangle when its placement is axis aligned, or else as a projected quad. A free quad is
 * tested as it stands, against the point taken relative to the part's position. Load depends on
 * the exact field order that Save writes.
 */
#include "parts/sprites/rectangle_detection_sprite.h"

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/drawing/origin_pos_mode.h"
#include "parts/drawing/part_placement.h"
#include "parts/drawing/sprite_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace partsengine {

namespace {

struct CPoint {
    float x, y;
};

// A cross product whose sign tells the side of the line s-t on which r lies, and which is zero on
// the line. With s (0,0) and t (10,0), r (3,4) gives -40 and r (3,-4) gives 40.
float EdgeSide(const CPoint& s, const CPoint& t, const CPoint& r) {
    return (s.x - r.x) * (s.y - t.y) + (r.y - s.y) * (s.x - t.x);
}

// Inside when the point lies on the centroid's side of all three edges (on
// an edge counts), so the corners' order does not matter.
bool InTriangle(const CPoint& a, const CPoint& b, const CPoint& c, const CPoint& q) {
    // Three equal corners would make every product below zero, and any point would then pass.
    if (a.x == b.x && a.y == b.y && a.x == c.x && a.y == c.y) {
        return false;
    }
    const CPoint g{(a.x + b.x + c.x) * 0.33333334f, (a.y + b.y + c.y) * 0.33333334f};
    const CPoint edges[3][2] = {{a, b}, {b, c}, {c, a}};
    for (const auto& edge : edges) {
        if (EdgeSide(edge[0], edge[1], q) * EdgeSide(edge[0], edge[1], g) < 0.0f) {
            return false;
        }
    }
    return true;
}

// The triangles share the diagonal p[1]-p[2], so the corners must come left-top, right-top,
// left-bottom, right-bottom. In a square of side 10, (8,8) misses the first triangle and hits the
// second.
bool InQuad(const CPoint p[4], const CPoint& q) {
    return InTriangle(p[0], p[1], p[2], q) || InTriangle(p[2], p[1], p[3], q);
}

// A width (or height) cut like a visible size by the clip rectangle's start
// and length, when the clip rectangle is set.
int CutByClip(int size, const CPixelRect& clip, int start, int length) {
    if (clip.m_width <= 0 && clip.m_height <= 0) {
        return size;
    }
    // A negative start counts as 0. Size 100 with start 20 gives 50 for length 50, but 80 for
    // length 90, where the picture ends first. The sum is taken in 64 bits so that a huge length
    // cannot overflow.
    const int c = std::max(start, 0);
    return size < static_cast<long long>(length) + c ? size - c : length;
}

// Writes the float's bit pattern as an int, so the value is stored without rounding.
void WriteFloat(fileimage::CFileImageMaker& writer, float value) {
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    writer.WriteInt(bits);
}

}  // namespace

int CRectangleDetectionSprite::Release() {
    // The count is kept in a local because no member may be read after the delete.
    const int count = --m_refCount;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

void CRectangleDetectionSprite::SetRectangle(float width, float height) {
    m_rectangleMode = true;
    // Width lands in index 2 and height in index 5, where HitTest, GetWidth and GetHeight look for
    // them in rectangle mode.
    const float corners[8] = {0.0f, 0.0f, width, 0.0f, 0.0f, height, width, height};
    std::copy(corners, corners + 8, m_corners);
}

void CRectangleDetectionSprite::SetQuad(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                                        float y3) {
    m_rectangleMode = false;
    const float corners[8] = {x0, y0, x1, y1, x2, y2, x3, y3};
    std::copy(corners, corners + 8, m_corners);
}

bool CRectangleDetectionSprite::HitTest(int px, int py, float x, float y, int originMode, float scaleX,
                                        float scaleY, float rotX, float rotY, float rotZ,
                                        const CPartCamera& projection, bool) {
    const CPoint q{static_cast<float>(px), static_cast<float>(py)};
    if (!m_rectangleMode) {
        // Subtracting in 64 bits keeps extreme coordinates from overflowing. Origin mode, scale,
        // rotation and clip rectangle play no part for a quad.
        const CPoint local{static_cast<float>(std::int64_t{px} - PlacedEdge(x, 0)),
                           static_cast<float>(std::int64_t{py} - PlacedEdge(y, 0))};
        const CPoint p[4] = {{m_corners[0], m_corners[1]},
                             {m_corners[2], m_corners[3]},
                             {m_corners[4], m_corners[5]},
                             {m_corners[6], m_corners[7]}};
        return InQuad(p, local);
    }
    const CVisibleSize size = GetVisibleSize(m_clipRect, m_corners[2], m_corners[5]);
    const int w = static_cast<int>(size.width);
    const int h = static_cast<int>(size.height);
    const COriginPosMode origin(originMode);
    if (IsAxisAlignedPlacement(scaleX, scaleY, rotX, rotY, rotZ)) {
        const CPixelRect area(PlacedEdge(x, origin.GetXOffset(w)), PlacedEdge(y, origin.GetYOffset(h)), w, h);
        return area.Contains(px, py);
    }
    // A size below one pixel truncates to 0 and cannot be hit.
    if (w < 1 || h < 1) {
        return false;
    }
    const float ox = static_cast<float>(origin.GetXOffset(w));
    const float oy = static_cast<float>(origin.GetYOffset(h));
    const math::Matrix model = MakePlacementMatrix(scaleX, scaleY, rotX, rotY, rotZ, true);
    // Listed in the corner order InQuad needs; the origin offsets come from the truncated size,
    // the extents from the float size.
    const CPoint local[4] = {
        {ox, oy}, {ox + size.width, oy}, {ox, oy + size.height}, {ox + size.width, oy + size.height}};
    CPoint screen[4];
    for (int i = 0; i < 4; ++i) {
        const math::Vector4 p = ProjectPoint(&projection, model, local[i].x, local[i].y);
        // The matrix is built without the position, so x and y are added after projection.
        screen[i] = {p.x + x, p.y + y};
    }
    return InQuad(screen, q);
}

int CRectangleDetectionSprite::GetWidth() const {
    if (m_rectangleMode) {
        return static_cast<int>(m_corners[2]);
    }
    const float xs[4] = {m_corners[0], m_corners[2], m_corners[4], m_corners[6]};
    // The extent is truncated after the subtraction: x values 5, 25, 0 and 30 give 30.
    return static_cast<int>(*std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4));
}

int CRectangleDetectionSprite::GetHeight() const {
    if (m_rectangleMode) {
        return static_cast<int>(m_corners[5]);
    }
    const float ys[4] = {m_corners[1], m_corners[3], m_corners[5], m_corners[7]};
    return static_cast<int>(*std::max_element(ys, ys + 4) - *std::min_element(ys, ys + 4));
}

int CRectangleDetectionSprite::GetLeft(float x, float, int originMode, float, float, float, float, float,
                                       const CPartCamera&) const {
    // The origin offset is taken from the clipped width; scale and rotation are ignored.
    const int a = CutByClip(GetWidth(), m_clipRect, m_clipRect.m_x, m_clipRect.m_width);
    return static_cast<int>(x + static_cast<float>(COriginPosMode(originMode).GetXOffset(a)));
}

int CRectangleDetectionSprite::GetTop(float, float y, int originMode, float, float, float, float, float,
                                      const CPartCamera&) const {
    const int a = CutByClip(GetHeight(), m_clipRect, m_clipRect.m_y, m_clipRect.m_height);
    return static_cast<int>(y + static_cast<float>(COriginPosMode(originMode).GetYOffset(a)));
}

bool CRectangleDetectionSprite::Save(fileimage::CFileImageMaker& writer) const {
    writer.GetVector().push_back(m_rectangleMode ? 1 : 0);
    for (float corner : m_corners) {
        WriteFloat(writer, corner);
    }
    writer.WriteInt(m_clipRect.m_x);
    writer.WriteInt(m_clipRect.m_y);
    writer.WriteInt(m_clipRect.m_width);
    writer.WriteInt(m_clipRect.m_height);
    return true;
}

// Stops at the first failed read and returns false, with the fields read before it already
// overwritten.
bool CRectangleDetectionSprite::Load(fileimage::CFileImageAnalyser& reader) {
    if (!reader.ReadBool(m_rectangleMode)) {
        return false;
    }
    for (float& corner : m_corners) {
        if (!reader.ReadFloat(corner)) {
            return false;
        }
    }
    return reader.ReadInt(m_clipRect.m_x) && reader.ReadInt(m_clipRect.m_y) &&
           reader.ReadInt(m_clipRect.m_width) && reader.ReadInt(m_clipRect.m_height);
}

}  // namespace partsengine
