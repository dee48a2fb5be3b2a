/*
 * Computes the expected picture of the pixel operations on plain byte arrays, so that a test can
 * compare it with the component's output. Paired and Solo walk a rectangle and hand each pixel
 * inside the images to a formula given by the caller, while the Ref functions do the stretch,
 * resize, blur and bilinear work themselves. They draw into the target image in place and take
 * their numbers from Args. Rectangle positions are tested in 64 bits, so one far outside an image
 * cannot wrap back into it.
 */
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

// Plain per-pixel loops of the pixel operations' formulas, written from the
// formulas and not from the component, for comparison on random surfaces.
// Positions outside a surface are skipped pixel by pixel.
namespace graphtest {

// px holds w × h × 4 bytes, row after row without padding, with alpha in byte 3 of a pixel. That
// byte exists even if alpha is false.
struct Image {
    int w = 0, h = 0;
    bool alpha = true;
    std::vector<std::uint8_t> px;
    bool Inside(std::int64_t x, std::int64_t y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    // Makes no check of its own: the position must be one for which Inside is true.
    std::uint8_t* At(std::int64_t x, std::int64_t y) {
        return &px[(static_cast<std::size_t>(y) * w + x) * 4];
    }
    const std::uint8_t* At(std::int64_t x, std::int64_t y) const {
        return &px[(static_cast<std::size_t>(y) * w + x) * 4];
    }
};

// Which accelerated forms are in force.
struct Accel {
    bool wholeCopy = false;  // CopyRGB / FillRGB into a destination without alpha
    bool halfAlpha = false;  // BlendBySourceAlpha into a destination without alpha
};

// All arguments a trial may use; each operation reads its own.
struct Args {
    // Unscaled operations use dx to h, and the area resize adds dw to sh. The nearest stretch
    // combines an integer target with the float source, and the bilinear one uses floats alone.
    int dx = 0, dy = 0, sx = 0, sy = 0, w = 0, h = 0;
    int dw = 0, dh = 0, sw = 0, sh = 0;
    int rate = 0, r = 0, g = 0, b = 0, a = 0, radius = 0;
    float fdx = 0, fdy = 0, fdw = 0, fdh = 0, fsx = 0, fsy = 0, fsw = 0, fsh = 0;
};

// Drops the fraction, so a blend of two parts can lose 1: T(100, 200) + T(155, 200) = 78 + 121 =
// 199. The two divisions must therefore not be merged into one.
inline int T(int a, int b) {
    return a * b / 255;
}

// Calls fn(target, source) for each pair with both pixels inside. Mirroring uses the full
// rectangle, before that test: with sx = 2 and w = 4 the source columns run 5, 4, 3, 2, and
// clipping drops pairs without shifting the others. Zero or negative sizes visit nothing.
template <typename Fn>
void Paired(Image& d, const Image& s, const Args& a, bool mirrorX, bool mirrorY, Fn fn) {
    for (int j = 0; j < a.h; ++j)
        for (int i = 0; i < a.w; ++i) {
            const std::int64_t dX = std::int64_t{a.dx} + i, dY = std::int64_t{a.dy} + j;
            const std::int64_t sX = mirrorX ? std::int64_t{a.sx} + a.w - 1 - i : std::int64_t{a.sx} + i;
            const std::int64_t sY = mirrorY ? std::int64_t{a.sy} + a.h - 1 - j : std::int64_t{a.sy} + j;
            if (d.Inside(dX, dY) && s.Inside(sX, sY))
                fn(d.At(dX, dY), s.At(sX, sY));
        }
}

template <typename Fn>
void Solo(Image& d, const Args& a, Fn fn) {
    for (int j = 0; j < a.h; ++j)
        for (int i = 0; i < a.w; ++i)
            if (d.Inside(std::int64_t{a.dx} + i, std::int64_t{a.dy} + j))
                fn(d.At(std::int64_t{a.dx} + i, std::int64_t{a.dy} + j));
}

// Converts to 16.16 fixed point, cutting towards zero: 1.5 gives 98304 and 1 / 3 gives 21845.
inline std::int64_t Fixed(float v) {
    const float whole = std::trunc(v);
    return static_cast<std::int64_t>(whole) * 65536 + static_cast<std::int64_t>((v - whole) * 65536.0f);
}

inline void RefStretch(Image& d, const Image& s, const Args& a, bool whole) {
    // The exact path needs the whole source and a target that is a larger whole multiple on both
    // axes. The start is compared after truncation, so 0.5 still qualifies.
    const bool exact = whole && std::trunc(a.fsx) == 0 && std::trunc(a.fsy) == 0 && a.fsw == float(s.w) &&
                       a.fsh == float(s.h) && s.w < a.dw && s.h < a.dh && a.dw % s.w == 0 && a.dh % s.h == 0;
    for (int i = 0; i < a.dh; ++i)
        for (int j = 0; j < a.dw; ++j) {
            const std::int64_t X = std::int64_t{a.dx} + j, Y = std::int64_t{a.dy} + i;
            if (!d.Inside(X, Y))
                continue;
            std::int64_t col, row;
            if (exact) {
                // Whole-number division has no step error: for 2 columns into 6, j = 3 gives 1,
                // where the fixed-point branch gives 3 × 21845 >> 16 = 0.
                col = std::int64_t{j} * s.w / a.dw;
                row = std::int64_t{i} * s.h / a.dh;
            } else {
                const std::int64_t fx = Fixed(a.fsx) + j * Fixed(a.fsw / float(a.dw));
                const std::int64_t fy = Fixed(a.fsy) + i * Fixed(a.fsh / float(a.dh));
                // Positions outside the source repeat its edge pixel instead of being skipped.
                col = std::clamp<std::int64_t>(fx >> 16, 0, s.w - 1);
                row = std::clamp<std::int64_t>(fy >> 16, 0, s.h - 1);
            }
            for (int c = 0; c < (whole ? 4 : 3); ++c)
                d.At(X, Y)[c] = s.At(col, row)[c];
        }
}

// Makes each target pixel the mean of the source area it covers. The scale comes from the clipped
// source rectangle, so a source that is partly outside is still spread over all of dw × dh.
inline void RefResizeArea(Image& d, const Image& s, Args a, bool withAlpha) {
    if (a.dw <= 0 || a.dh <= 0 || a.sw <= 0 || a.sh <= 0)
        return;
    // The source rectangle clipped to the source.
    const int x0 = std::max(a.sx, 0), y0 = std::max(a.sy, 0);
    const int x1 = std::min<std::int64_t>(std::int64_t{a.sx} + a.sw, s.w),
              y1 = std::min<std::int64_t>(std::int64_t{a.sy} + a.sh, s.h);
    if (x1 <= x0 || y1 <= y0)
        return;
    const std::int64_t sw = x1 - x0, sh = y1 - y0, dw = a.dw, dh = a.dh;
    auto overlap = [](std::int64_t lo1, std::int64_t hi1, std::int64_t lo2, std::int64_t hi2) {
        return std::max<std::int64_t>(0, std::min(hi1, hi2) - std::max(lo1, lo2));
    };
    for (std::int64_t i = 0; i < dh; ++i)
        for (std::int64_t j = 0; j < dw; ++j) {
            if (!d.Inside(a.dx + j, a.dy + i))
                continue;
            std::int64_t sum[4] = {0, 0, 0, 0};
            for (std::int64_t l = 0; l < sh; ++l) {
                const std::int64_t wy = overlap(i * sh, (i + 1) * sh, l * dh, (l + 1) * dh);
                if (wy == 0)
                    continue;
                for (std::int64_t k = 0; k < sw; ++k) {
                    // Scaling both sides to sw × dw units keeps the weights whole. For 3 columns
                    // into 2, target 0 spans 0 to 3 and the first sources span 0 to 2 and 2 to 4,
                    // so they weigh 2 and 1.
                    const std::int64_t wx = overlap(j * sw, (j + 1) * sw, k * dw, (k + 1) * dw);
                    for (int c = 0; c < 4; ++c)
                        sum[c] += wx * wy * s.At(x0 + k, y0 + l)[c];
                }
            }
            // The weights of one target pixel add up to sw × sh.
            for (int c = 0; c < (withAlpha ? 4 : 3); ++c)
                d.At(a.dx + j, a.dy + i)[c] = static_cast<std::uint8_t>(sum[c] / (sw * sh));
        }
}

// Averages 2r + 1 pixels along one axis and leaves alpha alone. The line ends at the clipped
// rectangle, so pixels beyond it are not read even where the source has them.
inline void RefBlur(Image& d, const Image& s, const Args& a, bool columns) {
    // The clipped rectangle: the pairs with both pixels inside.
    int i0 = INT_MAX, i1 = -1, j0 = INT_MAX, j1 = -1;
    for (int i = 0; i < a.w; ++i)
        if (d.Inside(std::int64_t{a.dx} + i, 0) && s.Inside(std::int64_t{a.sx} + i, 0))
            i0 = std::min(i0, i), i1 = i;
    for (int j = 0; j < a.h; ++j)
        if (d.Inside(0, std::int64_t{a.dy} + j) && s.Inside(0, std::int64_t{a.sy} + j))
            j0 = std::min(j0, j), j1 = j;
    if (i1 < i0 || j1 < j0)
        return;
    const int w = i1 - i0 + 1, h = j1 - j0 + 1, len = columns ? h : w;
    // The two limits exclude each other: with len = 3 a radius of 0 becomes 1, but a radius of 1
    // becomes 3 / 2 - 1 = 0, a plain copy.
    int r = a.radius;
    if (r < 1)
        r = 1;
    else if (r >= len / 2)
        r = len / 2 - 1;
    const Image src = s;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            std::uint8_t* out = d.At(a.dx + i0 + i, a.dy + j0 + j);
            for (int c = 0; c < 3; ++c) {
                // For a one-pixel line r can come out as -1, which leaves the window empty, so the
                // pixel is copied.
                if (len < 2) {
                    out[c] = src.At(a.sx + i0 + i, a.sy + j0 + j)[c];
                    continue;
                }
                std::int64_t sum = 0;
                for (int k = -r; k <= r; ++k) {
                    const int x = columns ? i : std::clamp(i + k, 0, w - 1);
                    const int y = columns ? std::clamp(j + k, 0, h - 1) : j;
                    sum += src.At(a.sx + i0 + x, a.sy + j0 + y)[c];
                }
                out[c] = static_cast<std::uint8_t>(sum / (2 * r + 1));
            }
        }
}

// Cuts positions and sizes to whole pixels. Only the source start keeps its fraction, in 256ths:
// fsx = 2.5 gives SX = 2 and fx0 = 128.
inline void RefBilinear(Image& d, const Image& s, const Args& a) {
    const std::int64_t DX = std::int64_t(a.fdx), DY = std::int64_t(a.fdy), DW = std::int64_t(a.fdw),
                       DH = std::int64_t(a.fdh), SX = std::int64_t(a.fsx), SY = std::int64_t(a.fsy),
                       SW = std::int64_t(a.fsw), SH = std::int64_t(a.fsh);
    if (DW < 1 || DH < 1 || SW < 1 || SH < 1)
        return;
    const std::int64_t fx0 = std::int64_t((a.fsx - std::trunc(a.fsx)) * 256),
                       fy0 = std::int64_t((a.fsy - std::trunc(a.fsy)) * 256);
    const std::int64_t loX = std::max<std::int64_t>(SX, 0), hiX = std::min<std::int64_t>(SX + SW, s.w) - 1;
    const std::int64_t loY = std::max<std::int64_t>(SY, 0), hiY = std::min<std::int64_t>(SY + SH, s.h) - 1;
    if (hiX < loX || hiY < loY)
        return;
    // First and second sample (absolute) and weight of a position.
    auto sample = [](std::int64_t pos, std::int64_t start, std::int64_t size, std::int64_t lo,
                     std::int64_t hi, std::int64_t& p, std::int64_t& q) {
        // Before the first pixel, and from the last one on, both samples are the same, so the
        // weight has no effect there. This also covers a negative pos.
        std::int64_t whole = pos >> 8;
        if (whole < 0)
            whole = 0, q = 0;
        else if (whole >= size - 1)
            whole = size - 1, q = size - 1;
        else
            q = whole + 1;
        p = std::clamp(start + whole, lo, hi);
        q = std::clamp(start + q, lo, hi);
        return static_cast<int>(pos & 255);
    };
    // The weight ends at 255, so going from 0 to 255 gives 127 at f = 128 and 254 at f = 255.
    auto lerp = [](int p, int q, int f) { return p + (((q - p) * f) >> 8); };
    for (std::int64_t i = 0; i < DH; ++i)
        for (std::int64_t j = 0; j < DW; ++j) {
            if (!d.Inside(DX + j, DY + i))
                continue;
            std::int64_t x0, x1, y0, y1;
            const int fx = sample(j * SW * 256 / DW + fx0, SX, SW, loX, hiX, x0, x1);
            const int fy = sample(i * SH * 256 / DH + fy0, SY, SH, loY, hiY, y0, y1);
            // Blends along x and then along y. Each step drops a fraction, so the order is part of
            // the result.
            for (int c = 0; c < 4; ++c)
                d.At(DX + j, DY + i)[c] =
                    static_cast<std::uint8_t>(lerp(lerp(s.At(x0, y0)[c], s.At(x1, y0)[c], fx),
                                                   lerp(s.At(x0, y1)[c], s.At(x1, y1)[c], fx), fy));
        }
}

}  // namespace graphtest
