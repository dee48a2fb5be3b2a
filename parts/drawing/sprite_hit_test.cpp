#include "parts/drawing/sprite_hit_test.h"

#include "foundation/contracts/surface_interface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace partsengine {

namespace {

// (int)v for a finite v; values beyond the int range saturate instead of
// being undefined.
int Trunc(float v) {
    if (v >= 2147483647.0f) {
        return 2147483647;
    }
    if (v <= -2147483648.0f) {
        return -2147483647 - 1;
    }
    return static_cast<int>(v);
}

float Cross(float ax, float ay, float bx, float by) {
    return ax * by - ay * bx;
}

struct Barycentric {
    float a, b, c;
};

// Weights of the vertices a, b, c at point p.
Barycentric Weights(const CScreenCorner& a, const CScreenCorner& b, const CScreenCorner& c, float px,
                    float py) {
    const float d = Cross(b.x - a.x, b.y - a.y, c.x - a.x, c.y - a.y);
    const float wb = Cross(px - a.x, py - a.y, c.x - a.x, c.y - a.y) / d;
    const float wc = Cross(b.x - a.x, b.y - a.y, px - a.x, py - a.y) / d;
    return {1.0f - wb - wc, wb, wc};
}

}  // namespace

unsigned char ReadAlpha(ISurface* surface, int x, int y) {
    if (const std::uint8_t* alpha = surface->GetAlphaAddress(x, y)) {
        return *alpha;
    }
    return surface->GetPixelAddress(x, y)[3];
}

bool HitTestAxisAligned(ISurface* surface, float x, float y, int clipX, int clipY, int clipWidth,
                        int clipHeight, int px, int py, bool pixelTest) {
    if (!surface || !std::isfinite(x) || !std::isfinite(y)) {
        return false;
    }
    const std::int64_t left = Trunc(x);
    const std::int64_t top = Trunc(y);
    const std::int64_t width = surface->GetWidth();
    const std::int64_t height = surface->GetHeight();
    if (px < left || px >= left + width || py < top || py >= top + height) {
        return false;
    }
    if (clipWidth >= 1 || clipHeight >= 1) {
        if (px >= left + clipWidth || py >= top + clipHeight) {
            return false;
        }
    }
    if (!pixelTest || !surface->HasAlpha()) {
        return true;
    }
    const std::int64_t sx = clipX + px - left;
    const std::int64_t sy = clipY + py - top;
    // A clip origin near the edge (or a negative one) moves the sample off
    // the surface: nothing is there to hit.
    if (sx < 0 || sx >= width || sy < 0 || sy >= height) {
        return false;
    }
    return ReadAlpha(surface, static_cast<int>(sx), static_cast<int>(sy)) != 0;
}

namespace {

// Steps shared by the pixel and the plain quad test: the corners' checks, the
// shape, the areas, the bounding box and the four outer edges. On a hit inA
// holds the point's weights in the triangle 0-1-2 and perspective whether
// the corners lie at different depths.
bool QuadContains(const CScreenCorner c[4], int px, int py, Barycentric* inA, bool* perspective) {
    for (int i = 0; i < 4; ++i) {
        // A corner turned past the camera (w = 0) lies at infinity.
        if (c[i].w == 0.0f || !std::isfinite(c[i].x) || !std::isfinite(c[i].y) || !std::isfinite(c[i].zw) ||
            !std::isfinite(c[i].w)) {
            return false;
        }
    }
    *perspective = false;
    for (int i = 1; i < 4; ++i) {
        if (std::fabs(c[i].zw - c[0].zw) >= 1e-4f) {
            *perspective = true;
        }
    }
    const bool shaped = !(Trunc(c[0].x) == Trunc(c[2].x) && Trunc(c[1].x) == Trunc(c[3].x) &&
                          Trunc(c[0].y) == Trunc(c[1].y) && Trunc(c[2].y) == Trunc(c[3].y));
    // Twice the signed areas of 0-1-2 and 1-3-2; a mirrored quad turns them negative.
    const float areaA = Cross(c[1].x - c[0].x, c[1].y - c[0].y, c[2].x - c[0].x, c[2].y - c[0].y);
    const float areaB = Cross(c[3].x - c[1].x, c[3].y - c[1].y, c[2].x - c[1].x, c[2].y - c[1].y);
    if (!(areaA >= 1e-4f) || !(areaB >= 1e-4f)) {
        return false;
    }
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, c[i].x);
        maxX = std::max(maxX, c[i].x);
        minY = std::min(minY, c[i].y);
        maxY = std::max(maxY, c[i].y);
    }
    const std::int64_t left = Trunc(minX);
    const std::int64_t top = Trunc(minY);
    const std::int64_t width = Trunc(maxX) - left;
    const std::int64_t height = Trunc(maxY) - top;
    if (px < left || px >= left + width || py < top || py >= top + height) {
        return false;
    }
    const float fx = static_cast<float>(px);
    const float fy = static_cast<float>(py);
    *inA = Weights(c[0], c[1], c[2], fx, fy);
    if (shaped) {
        const Barycentric inB = Weights(c[1], c[3], c[2], fx, fy);
        // Corners 1 and 2 in both triangles: their weights vanish on the four
        // outer edges; the diagonal 1-2 is not an edge of the quad.
        if (inA->b < 0 || inA->c < 0 || inB.a < 0 || inB.c < 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool QuadTexCoordAt(const CScreenCorner c[4], const CTexCoord t[4], int px, int py, float* u, float* v) {
    Barycentric inA{};
    bool perspective = false;
    if (!QuadContains(c, px, py, &inA, &perspective)) {
        return false;
    }
    if (perspective) {
        const float wa = inA.a / c[0].w, wb = inA.b / c[1].w, wc = inA.c / c[2].w;
        const float sum = wa + wb + wc;
        *u = (wa * t[0].u + wb * t[1].u + wc * t[2].u) / sum;
        *v = (wa * t[0].v + wb * t[1].v + wc * t[2].v) / sum;
    } else {
        *u = inA.a * t[0].u + inA.b * t[1].u + inA.c * t[2].u;
        *v = inA.a * t[0].v + inA.b * t[1].v + inA.c * t[2].v;
    }
    return std::isfinite(*u) && std::isfinite(*v);
}

int TexelIndex(float coordinate, int size) {
    return coordinate < 1.0f ? 0 : std::min(Trunc(coordinate), size - 1);
}

bool HitTestQuad(const CScreenCorner c[4], const CTexCoord t[4], ISurface* surface, int px, int py,
                 bool pixelTest) {
    if (!surface) {
        return false;
    }
    if (!pixelTest) {
        Barycentric inA{};
        bool perspective = false;
        return QuadContains(c, px, py, &inA, &perspective);
    }
    float u = 0.0f, v = 0.0f;
    if (!QuadTexCoordAt(c, t, px, py, &u, &v)) {
        return false;
    }
    const int width2 = surface->GetWidth();
    const int height2 = surface->GetHeight();
    if (width2 <= 0 || height2 <= 0) {
        return false;
    }
    return ReadAlpha(surface, TexelIndex(u, width2), TexelIndex(v, height2)) != 0;
}

}  // namespace partsengine
