#pragma once

#include <cstdint>

#include "graphics/array_2d.h"
#include "graphics/graph_interface.h"

namespace graph {

// The built-in pixel-operation component. Blends read a 256 × 256 table of
// products a × b / 255 rounded down; with acceleration on, the same formulas
// run four pixels at a time (pixel_rows.h), and the few operations whose
// accelerated form differs by design say so in graph_interface.h.
class CGraph : public IGraph {
public:
    CGraph();
    ~CGraph() override = default;
    CGraph(const CGraph&) = delete;
    CGraph& operator=(const CGraph&) = delete;

    int AddRef() override { return 1; }
    int Release() override { return 0; }
    void SetAcceleration(bool enable) override;
    void CopyRGB(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void CopyAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void BlendByRate(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h,
                     int rate) override;
    void AddSaturate(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void BlendBySourceAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w,
                            int h) override;
    void BlendColourBySourceAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h,
                                  int r, int g, int b) override;
    void Multiply(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void FillRGB(ISurface* dst, int x, int y, int w, int h, int r, int g, int b) override;
    void FillAlpha(ISurface* dst, int x, int y, int w, int h, int a) override;
    void BlendColourByRate(ISurface* dst, int x, int y, int w, int h, int r, int g, int b, int rate) override;
    void StretchCopy(ISurface* dst, int dx, int dy, int dw, int dh, ISurface* src, float sx, float sy,
                     float sw, float sh) override;
    void ResizeAreaAverage(ISurface* dst, int dx, int dy, int dw, int dh, ISurface* src, int sx, int sy,
                           int sw, int sh) override;
    void ResizeAreaAverage2(ISurface* dst, int dx, int dy, int dw, int dh, ISurface* src, int sx, int sy,
                            int sw, int sh) override;
    void CopyRGBMirrorX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void CopyRGBMirrorY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void CopyAlphaMirrorX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w,
                          int h) override;
    void CopyAlphaMirrorY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w,
                          int h) override;
    void BoxBlur(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h,
                 int radius) override;
    void BoxBlur2(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h,
                  int radius) override;
    void CopyRect(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void FillRect(ISurface* dst, int x, int y, int w, int h, int r, int g, int b, int a) override;
    void StretchCopyRGBA(ISurface* dst, int dx, int dy, int dw, int dh, ISurface* src, float sx, float sy,
                         float sw, float sh) override;
    void StretchBilinear(ISurface* dst, float dx, float dy, float dw, float dh, ISurface* src, float sx,
                         float sy, float sw, float sh) override;

private:
    void Stretch(ISurface* dst, int dx, int dy, int dw, int dh, ISurface* src, float sx, float sy, float sw,
                 float sh, bool wholePixels);
    void ResizeArea(ISurface* dst, int dx, int dy, int dw, int dh, ISurface* src, int sx, int sy, int sw,
                    int sh, bool withAlpha);
    void Blur(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int radius,
              bool columns);

    CArray2D<std::uint8_t> m_product;  // [a][b] = a × b / 255 rounded down
    std::uint8_t m_saturate[511];      // [k] = min(k, 255)
    bool m_mmx = false;
    bool m_mmxSse = false;
    bool m_sse2 = false;
};

// Component creation: deletes an existing object, then makes a new one.
// Always true (the global stays null when memory runs out).
bool Create();
// Component tear-down: deletes the object and clears the global.
void Destroy();
// The object, or null before Create; not reference counted.
IGraph* GetGraph();

}  // namespace graph
