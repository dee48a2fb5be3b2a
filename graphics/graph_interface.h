#pragma once

#include "foundation/contracts/guid.h"
#include "foundation/contracts/interface.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "foundation/contracts/surface_interface.h"

// Software pixel operations on 32-bit surfaces (bytes blue, green, red,
// alpha). In every rectangle operation the w × h pixels from (dx, dy) in dst
// pair with the w × h pixels from (sx, sy) in src, row by row from the top.
// Colour, alpha and rate arguments use their low byte; the colour operations
// leave the alpha byte alone unless stated. A rectangle of width or height 0 or
// below does nothing, and every rectangle is clipped to its surface so nothing
// outside a surface is read or written.
//
// Not reference counted: AddRef answers 1 and Release 0, and the owner deletes
// the object.
class IGraph : public IInterface {
public:
    // True: detect the processor again and take the accelerated paths it
    // allows; false: plain paths only.
    virtual void SetAcceleration(bool enable) = 0;
    // Colour bytes. Into a destination without alpha the accelerated path
    // copies whole pixels.
    virtual void CopyRGB(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void CopyAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    // d = s × rate / 255 + d × (255 − rate) / 255, each product rounded down.
    virtual void BlendByRate(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h,
                             int rate) = 0;
    // d = min(d + s, 255).
    virtual void AddSaturate(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    // d = d + ((a × (s − d)) >> 8) with a the source alpha. Into a destination
    // without alpha the accelerated path computes d + (((s − d) × (a >> 1)) >> 7)
    // on all four bytes (one off for odd a).
    virtual void BlendBySourceAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w,
                                    int h) = 0;
    // d = d × (255 − a) / 255 + c × a / 255 with a the source alpha: the colour
    // (r, g, b) laid over dst through the source's coverage.
    virtual void BlendColourBySourceAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w,
                                          int h, int r, int g, int b) = 0;
    // d = d × s / 255.
    virtual void Multiply(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    // Colour bytes = (b, g, r); into a destination without alpha the
    // accelerated path writes alpha 255 too.
    virtual void FillRGB(ISurface* dst, int x, int y, int w, int h, int r, int g, int b) = 0;
    virtual void FillAlpha(ISurface* dst, int x, int y, int w, int h, int a) = 0;
    virtual void BlendColourByRate(ISurface* dst, int x, int y, int w, int h, int r, int g, int b,
                                   int rate) = 0;
    // Nearest-neighbour stretch of the colour bytes in 16.16 fixed point, the
    // source positions taken from the whole source surface and clamped to it.
    virtual void StretchCopy(ISurface* dst, int dx, int dy, int dw, int dh, ISurface* src, float sx, float sy,
                             float sw, float sh) = 0;
    // Exact area average of the colour bytes (ResizeAreaAverage2: all four).
    virtual void ResizeAreaAverage(ISurface* dst, int dx, int dy, int dw, int dh, ISurface* src, int sx,
                                   int sy, int sw, int sh) = 0;
    virtual void ResizeAreaAverage2(ISurface* dst, int dx, int dy, int dw, int dh, ISurface* src, int sx,
                                    int sy, int sw, int sh) = 0;
    // dst (dx + i, dy + j) = src (sx + w − 1 − i, sy + j).
    virtual void CopyRGBMirrorX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w,
                                int h) = 0;
    // dst (dx + i, dy + j) = src (sx + i, sy + h − 1 − j).
    virtual void CopyRGBMirrorY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w,
                                int h) = 0;
    virtual void CopyAlphaMirrorX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w,
                                  int h) = 0;
    virtual void CopyAlphaMirrorY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w,
                                  int h) = 0;
    // Box blur of the colour bytes along rows (BoxBlur) or columns (BoxBlur2),
    // over 2 × radius + 1 pixels with the line's ends repeated.
    virtual void BoxBlur(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h,
                         int radius) = 0;
    virtual void BoxBlur2(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h,
                          int radius) = 0;
    // Whole pixels, alpha included.
    virtual void CopyRect(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void FillRect(ISurface* dst, int x, int y, int w, int h, int r, int g, int b, int a) = 0;
    // As StretchCopy for whole pixels; a source scaled up by whole multiples
    // from its corner is replicated exactly.
    virtual void StretchCopyRGBA(ISurface* dst, int dx, int dy, int dw, int dh, ISurface* src, float sx,
                                 float sy, float sw, float sh) = 0;
    // Bilinear stretch of whole pixels with 8-bit fractions.
    virtual void StretchBilinear(ISurface* dst, float dx, float dy, float dw, float dh, ISurface* src,
                                 float sx, float sy, float sw, float sh) = 0;

    ~IGraph() override = default;
};

namespace graph {
inline constexpr GUID kIID_IGraph = kolm0::kIID_IGraph;
}  // namespace graph
