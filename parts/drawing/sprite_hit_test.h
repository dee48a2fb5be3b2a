#pragma once

class ISurface;

// Hit tests of one engine sprite against a screen pixel.
namespace partsengine {

// A quad corner on the screen: x and y in pixels, z / w, and w.
struct CScreenCorner {
    float x, y, zw, w;
};

struct CTexCoord {
    float u, v;
};

// An axis-aligned picture at (x, y) (truncated), limited by the clip
// rectangle's size when it has one; with the pixel test and a surface with
// alpha, the alpha byte under the point (offset by the clip origin) must be
// non-zero, and a point whose sample falls outside the surface is a miss.
bool HitTestAxisAligned(ISurface* surface, float x, float y, int clipX, int clipY, int clipWidth,
                        int clipHeight, int px, int py, bool pixelTest);

// A projected quad (corners left-top, right-top, left-bottom, right-bottom):
// a mirrored or degenerate quad, or one with a corner that is not finite,
// never hits. With the pixel test the alpha byte at the texture coordinate
// interpolated under the point must be non-zero.
bool HitTestQuad(const CScreenCorner corners[4], const CTexCoord texCoords[4], ISurface* surface, int px,
                 int py, bool pixelTest);

// The texture coordinate under the point when the quad test of HitTestQuad
// (without the pixel test) hits it; false on a miss.
bool QuadTexCoordAt(const CScreenCorner corners[4], const CTexCoord texCoords[4], int px, int py, float* u,
                    float* v);
// A texture coordinate as a texel column or row of a picture size texels
// long: below 1 gives 0, the rest truncated and limited to size - 1.
int TexelIndex(float coordinate, int size);

// The alpha byte of pixel (x, y), interleaved or in a separate plane.
unsigned char ReadAlpha(ISurface* surface, int x, int y);

}  // namespace partsengine
