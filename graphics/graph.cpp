/*
 * Software drawing on 32-bit surfaces: copies, fills, blends, mirrored copies, resampling and box
 * blur. Simple operations hand a row function to ForPairedRows or ForRows, which clip the
 * rectangle and call it on the visible rows; the resamplers clip for themselves and work out
 * source positions before touching pixels. Several operations choose between the routines in rows
 * and plain loops by flags that SetAcceleration sets. The constructor fills the product and
 * saturation tables that the plain blends read. One global instance is managed by Create and
 * Destroy.
 */
#include "graphics/graph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/system/processor_features.h"
#include "graphics/pixel_rows.h"

namespace graph {
namespace {

// Null before Create, after Destroy, and when Create ran out of memory.
IGraph* g_graph = nullptr;

// Alpha is the top byte of a loaded pixel, which is byte 3 in memory on a little-endian processor;
// bytes 0 to 2 are blue, green and red.
constexpr std::uint32_t kAlphaMask = 0xFF000000u;
constexpr std::uint32_t kColourMask = 0x00FFFFFFu;

// Copying through memcpy makes no demand on the alignment of p and breaks no aliasing rule;
// Store32 does the same.
inline std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}

// Each channel is cut to its low 8 bits, so 256 becomes 0 and not 255. Red 1, green 2, blue 3 and
// alpha 255 give 0xFF010203.
inline std::uint32_t PackPixel(int r, int g, int b, int a) {
    return (std::uint32_t(a & 0xFF) << 24) | (std::uint32_t(r & 0xFF) << 16) |
           (std::uint32_t(g & 0xFF) << 8) | std::uint32_t(b & 0xFF);
}

// Every operation works on whole 4-byte pixels; other surfaces (8-bit glyph
// bitmaps) are left alone rather than overrun.
inline bool Usable(ISurface* surface) {
    return surface != nullptr && surface->GetBitsPerPixel() == 32;
}

// The indices i of 0..n−1 for which dst position d + i and the paired source
// position lie inside their surfaces. Sources run s + i, or s + n − 1 − i when
// mirrored. 64-bit so that positions near the int limits cannot wrap.
struct Span {
    std::int64_t first = 0;
    std::int64_t end = 0;
    // Fits an int after clipping, because the count cannot exceed the destination's size.
    int Count() const { return static_cast<int>(end - first); }
};

Span PairSpan(std::int64_t d, std::int64_t s, std::int64_t n, std::int64_t dstSize, std::int64_t srcSize,
              bool mirrored) {
    // The destination's limits come first. With d = -2, n = 10 and a destination of 5, indices 2
    // to 6 remain and land on positions 0 to 4.
    Span span{std::max<std::int64_t>(0, -d), std::min(n, dstSize - d)};
    if (mirrored) {
        // Index i reads s + n - 1 - i, so the source's far edge limits the first index. With s =
        // 4, n = 10 and a source of 12, index 2 is the first one allowed and reads position 11.
        span.first = std::max(span.first, s + n - srcSize);
        span.end = std::min(span.end, s + n);
    } else {
        span.first = std::max(span.first, -s);
        span.end = std::min(span.end, srcSize - s);
    }
    // Rectangles that do not meet would give an end before the start; the span is made empty so
    // that Count is never negative.
    if (span.end < span.first)
        span.end = span.first;
    return span;
}

// The same clipping for operations that have only one surface, and for source rectangles in
// ResizeArea.
Span ClipSpan(std::int64_t d, std::int64_t n, std::int64_t size) {
    Span span{std::max<std::int64_t>(0, -d), std::min(n, size - d)};
    if (span.end < span.first)
        span.end = span.first;
    return span;
}

// Calls fn(dstRow, srcRow, n) for each clipped row pair; srcRow is the source
// pixel paired with dstRow's first pixel (for mirrored columns, the rightmost
// one, walked right to left by fn).
template <typename Fn>
void ForPairedRows(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, bool mirrorX,
                   bool mirrorY, Fn fn) {
    if (!Usable(dst) || !Usable(src) || w <= 0 || h <= 0)
        return;
    const Span cols = PairSpan(dx, sx, w, dst->GetWidth(), src->GetWidth(), mirrorX);
    const Span rows = PairSpan(dy, sy, h, dst->GetHeight(), src->GetHeight(), mirrorY);
    if (cols.Count() <= 0 || rows.Count() <= 0)
        return;
    const int dstX = static_cast<int>(dx + cols.first);
    // When mirrored, clipping the left of the destination moves the source start left from the
    // rectangle's right edge. With sx = 0, w = 10 and two columns clipped, the first pixel read is
    // column 7.
    const int srcX = static_cast<int>(mirrorX ? std::int64_t{sx} + w - 1 - cols.first : sx + cols.first);
    for (std::int64_t j = rows.first; j < rows.end; ++j) {
        const int srcY = static_cast<int>(mirrorY ? std::int64_t{sy} + h - 1 - j : sy + j);
        fn(dst->GetPixelAddress(dstX, static_cast<int>(dy + j)), src->GetPixelAddress(srcX, srcY),
           cols.Count());
    }
}

// Calls fn(row, n) for each visible row of the rectangle. Empty or fully clipped rectangles never
// reach fn, so row functions can count on n being at least 1.
template <typename Fn>
void ForRows(ISurface* dst, int x, int y, int w, int h, Fn fn) {
    if (!Usable(dst) || w <= 0 || h <= 0)
        return;
    const Span cols = ClipSpan(x, w, dst->GetWidth());
    const Span rows = ClipSpan(y, h, dst->GetHeight());
    if (cols.Count() <= 0 || rows.Count() <= 0)
        return;
    for (std::int64_t j = rows.first; j < rows.end; ++j)
        fn(dst->GetPixelAddress(static_cast<int>(x + cols.first), static_cast<int>(y + j)), cols.Count());
}

// Bytes of keep from d, the others from s.
void MergeRow(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t keep) {
    for (int i = 0; i < n; ++i)
        Store32(d + i * 4, (Load32(d + i * 4) & keep) | (Load32(s + i * 4) & ~keep));
}

// Here s is the rightmost source pixel of the run, so the source index falls while the destination
// index rises.
void MergeRowMirrored(std::uint8_t* d, const std::uint8_t* s, int n, std::uint32_t keep) {
    for (int i = 0; i < n; ++i)
        Store32(d + i * 4, (Load32(d + i * 4) & keep) | (Load32(s - i * 4) & ~keep));
}

// The constant counterpart of MergeRow: bits in keep survive, the others come from value.
void MergeConstant(std::uint8_t* d, int n, std::uint32_t keep, std::uint32_t value) {
    for (int i = 0; i < n; ++i)
        Store32(d + i * 4, (Load32(d + i * 4) & keep) | (value & ~keep));
}

void FillRow(std::uint8_t* d, int n, std::uint32_t value) {
    for (int i = 0; i < n; ++i)
        Store32(d + i * 4, value);
}

// 16.16 fixed point of v: whole part shifted up plus the fraction's 16 bits,
// both truncated toward zero.
std::int64_t Fixed(float v) {
    // 2.75 gives 131072 + 49152 = 180224, and -1.5 gives -65536 - 32768 = -98304. Splitting off
    // the whole part first keeps the fraction's bits apart from the size of the number.
    const float whole = std::trunc(v);
    return (static_cast<std::int64_t>(whole) << 16) + static_cast<std::int64_t>((v - whole) * 65536.0f);
}

// index × size × 256 / length: the product may pass 64 bits for rectangles
// far outside the destination, the quotient never does.
std::int64_t Scale(std::int64_t index, std::int64_t size, std::int64_t length) {
    // The result is a position in 1/256 pixels. Index 3 with size 10 and length 4 gives 1920,
    // which is 7.5 pixels. Length must not be 0; StretchBilinear refuses such sizes first.
    return static_cast<std::int64_t>(static_cast<__int128>(index) * size * 256 / length);
}

// Floats that reach the integer conversions must be finite and well inside
// 64 bits; larger ones name no sensible rectangle.
bool Sane(float v) {
    // NaN and the infinities fail isfinite, so they never reach a cast to an integer, which would
    // be undefined for them.
    return std::isfinite(v) && std::fabs(v) < 1.0e9f;
}

}  // namespace

CGraph::CGraph() {
    m_product.Resize(256, 256);
    // m_product[a][b] is a × b / 255 rounded down, so 255 leaves the other factor unchanged and
    // 128 × 128 gives 64.
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            m_product[a][b] = static_cast<std::uint8_t>(a * b / 255);
    // The index is the sum of two bytes, at most 510, hence 511 entries; those from 255 up hold
    // 255.
    for (int k = 0; k < 511; ++k)
        m_saturate[k] = static_cast<std::uint8_t>(std::min(k, 255));
    SetAcceleration(true);
}

// Enabling turns on only what the processor reports. m_sse2 requires both SSE and SSE2. With the
// flags off, the operations run their plain loops, whose rounding may be read from this file.
void CGraph::SetAcceleration(bool enable) {
    if (!enable) {
        m_mmx = m_mmxSse = m_sse2 = false;
        return;
    }
    m_mmx = common::IsMMXSupported();
    m_mmxSse = m_mmx && common::IsSSESupported();
    m_sse2 = common::IsSSESupported() && common::IsSSE2Supported();
}

void CGraph::CopyRGB(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    // A destination whose alpha is no image data takes whole pixels.
    const bool whole = m_sse2 && dst != nullptr && !dst->HasAlpha();
    const auto merge = m_sse2 ? rows::Merge : MergeRow;
    ForPairedRows(dst, dx, dy, src, sx, sy, w, h, false, false,
                  [&](std::uint8_t* d, const std::uint8_t* s, int n) {
                      // memmove, because source and destination may be the same surface with
                      // overlapping columns.
                      if (whole)
                          std::memmove(d, s, static_cast<std::size_t>(n) * 4);
                      else
                          merge(d, s, n, kAlphaMask);
                  });
}

// The mirror image of CopyRGB: the colour bytes of the destination are kept and only alpha is
// taken over.
void CGraph::CopyAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    const auto merge = m_sse2 ? rows::Merge : MergeRow;
    ForPairedRows(dst, dx, dy, src, sx, sy, w, h, false, false,
                  [&](std::uint8_t* d, const std::uint8_t* s, int n) { merge(d, s, n, kColourMask); });
}

void CGraph::BlendByRate(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h,
                         int rate) {
    // The rate wraps rather than saturates: 256 acts as 0 and leaves nothing of the source.
    rate &= 0xFF;
    // Two table rows replace the multiplications and divisions per byte. The two weights add up to
    // 255 and both products round down, so their sum cannot pass 255. At rate 128, source 200 over
    // destination 100 gives 100 + 49 = 149, while 100 over 100 gives 50 + 49 = 99.
    const std::uint8_t* keep = m_product[255 - rate];
    const std::uint8_t* take = m_product[rate];
    const bool fast = m_sse2;
    ForPairedRows(dst, dx, dy, src, sx, sy, w, h, false, false,
                  [&](std::uint8_t* d, const std::uint8_t* s, int n) {
                      if (fast)
                          return rows::BlendByRate(d, s, n, rate);
                      for (int i = 0; i < n * 4; i += 4)
                          for (int c = 0; c < 3; ++c)
                              d[i + c] = static_cast<std::uint8_t>(take[s[i + c]] + keep[d[i + c]]);
                  });
}

void CGraph::AddSaturate(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    const bool fast = m_sse2;
    ForPairedRows(dst, dx, dy, src, sx, sy, w, h, false, false,
                  [&](std::uint8_t* d, const std::uint8_t* s, int n) {
                      if (fast)
                          return rows::AddSaturate(d, s, n);
                      // Only the three colour bytes change. 200 + 100 indexes entry 300, which
                      // holds 255.
                      for (int i = 0; i < n * 4; i += 4)
                          for (int c = 0; c < 3; ++c)
                              d[i + c] = m_saturate[d[i + c] + s[i + c]];
                  });
}

void CGraph::BlendBySourceAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    // Into a destination without alpha the accelerated form halves alpha
    // first, as the 16-bit multiply of the vector units wants.
    const bool halfAlpha = (m_sse2 || m_mmxSse) && dst != nullptr && !dst->HasAlpha();
    const bool fast = m_sse2;
    ForPairedRows(
        dst, dx, dy, src, sx, sy, w, h, false, false, [&](std::uint8_t* d, const std::uint8_t* s, int n) {
            if (halfAlpha)
                return rows::BlendBySourceHalfAlpha(d, s, n);
            if (fast)
                return rows::BlendBySourceAlpha(d, s, n);
            for (int i = 0; i < n * 4; i += 4) {
                const int a = s[i + 3];
                // The shift divides by 256, not 255, and rounds toward minus infinity. At alpha
                // 255, a source of 255 over 0 gives 254, while a source of 0 over 255 gives
                // exactly 0. The difference is signed, so the bytes must be computed as int.
                for (int c = 0; c < 3; ++c)
                    d[i + c] = static_cast<std::uint8_t>(d[i + c] + ((a * (s[i + c] - d[i + c])) >> 8));
            }
        });
}

void CGraph::BlendColourBySourceAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w,
                                      int h, int r, int g, int b) {
    // Put in memory order, blue first, so that index c matches byte c of a pixel.
    const int colour[3] = {b & 0xFF, g & 0xFF, r & 0xFF};
    const bool fast = m_sse2;
    ForPairedRows(dst, dx, dy, src, sx, sy, w, h, false, false,
                  [&](std::uint8_t* d, const std::uint8_t* s, int n) {
                      if (fast)
                          return rows::BlendColourBySourceAlpha(d, s, n, colour[0], colour[1], colour[2]);
                      for (int i = 0; i < n * 4; i += 4) {
                          // The source supplies only its alpha here, as a mask for the colour.
                          // Alpha 0 leaves the pixel alone and 255 writes the colour exactly;
                          // values between add two table products whose weights sum to 255. The
                          // destination's own alpha is not written.
                          const int a = s[i + 3];
                          if (a == 0)
                              continue;
                          for (int c = 0; c < 3; ++c)
                              d[i + c] = a == 255 ? static_cast<std::uint8_t>(colour[c])
                                                  : static_cast<std::uint8_t>(m_product[255 - a][d[i + c]] +
                                                                              m_product[colour[c]][a]);
                      }
                  });
}

// Scales each colour byte of the destination by the source's: 255 leaves it as it is, 0 makes it
// 0, and 200 by 128 gives 100. Alpha plays no part.
void CGraph::Multiply(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    const bool fast = m_sse2;
    ForPairedRows(dst, dx, dy, src, sx, sy, w, h, false, false,
                  [&](std::uint8_t* d, const std::uint8_t* s, int n) {
                      if (fast)
                          return rows::Multiply(d, s, n);
                      for (int i = 0; i < n * 4; i += 4)
                          for (int c = 0; c < 3; ++c)
                              d[i + c] = m_product[d[i + c]][s[i + c]];
                  });
}

void CGraph::FillRGB(ISurface* dst, int x, int y, int w, int h, int r, int g, int b) {
    // Without alpha in the destination the whole pixel is written, with 255 in the top byte.
    // Otherwise the merge with kAlphaMask keeps the alpha that is there.
    const bool whole = m_sse2 && dst != nullptr && !dst->HasAlpha();
    const std::uint32_t value = PackPixel(r, g, b, 255);
    ForRows(dst, x, y, w, h, [&](std::uint8_t* d, int n) {
        if (whole)
            rows::Fill(d, n, value);
        else
            (m_sse2 ? rows::MergeValue : MergeConstant)(d, n, kAlphaMask, value);
    });
}

void CGraph::FillAlpha(ISurface* dst, int x, int y, int w, int h, int a) {
    // The colour bits of the value are zero but never reach the surface, because the merge keeps
    // the destination's colour.
    const std::uint32_t value = PackPixel(0, 0, 0, a);
    ForRows(dst, x, y, w, h, [&](std::uint8_t* d, int n) {
        (m_sse2 ? rows::MergeValue : MergeConstant)(d, n, kColourMask, value);
    });
}

void CGraph::BlendColourByRate(ISurface* dst, int x, int y, int w, int h, int r, int g, int b, int rate) {
    rate &= 0xFF;
    const int colour[3] = {b & 0xFF, g & 0xFF, r & 0xFF};
    // The colour's share is the same for all pixels of the call, so it is looked up once; only the
    // destination's share varies.
    const int part[3] = {m_product[rate][colour[0]], m_product[rate][colour[1]], m_product[rate][colour[2]]};
    const std::uint8_t* keep = m_product[255 - rate];
    const bool fast = m_sse2;
    ForRows(dst, x, y, w, h, [&](std::uint8_t* d, int n) {
        if (fast)
            return rows::BlendColourByRate(d, n, colour[0], colour[1], colour[2], rate);
        for (int i = 0; i < n * 4; i += 4)
            for (int c = 0; c < 3; ++c)
                d[i + c] = static_cast<std::uint8_t>(part[c] + keep[d[i + c]]);
    });
}

void CGraph::StretchCopy(ISurface* dst, int dx, int dy, int dw, int dh, ISurface* src, float sx, float sy,
                         float sw, float sh) {
    Stretch(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, false);
}

void CGraph::StretchCopyRGBA(ISurface* dst, int dx, int dy, int dw, int dh, ISurface* src, float sx, float sy,
                             float sw, float sh) {
    Stretch(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, true);
}

// Nearest-neighbour scaling. Source columns and rows are worked out once for the visible part of
// the destination, then the rows are copied through those lists. Clipping does not shift the
// picture, since positions are counted from the unclipped rectangle by adding cols.first and
// rows.first.
void CGraph::Stretch(ISurface* dst, int dx, int dy, int dw, int dh, ISurface* src, float sx, float sy,
                     float sw, float sh, bool wholePixels) {
    if (!Usable(dst) || !Usable(src) || dw <= 0 || dh <= 0)
        return;
    if (!Sane(sx) || !Sane(sy) || !Sane(sw) || !Sane(sh))
        return;
    const int srcW = src->GetWidth(), srcH = src->GetHeight();
    if (srcW <= 0 || srcH <= 0)
        return;
    const Span cols = ClipSpan(dx, dw, dst->GetWidth());
    const Span rows = ClipSpan(dy, dh, dst->GetHeight());
    if (cols.Count() <= 0 || rows.Count() <= 0)
        return;

    // Source column of each destination column, and row of each row.
    std::vector<int> srcCol(cols.Count()), srcRow(rows.Count());
    // Enlarging the complete source by whole factors uses integer division, because the truncated
    // 16.16 step falls short. For a factor of 3 the step is 21845, so destination column 3 gives
    // 65535 >> 16 = 0, where 3 / 3 gives column 1. Only the whole-pixel variant takes this path.
    const bool exactMultiple = wholePixels && std::trunc(sx) == 0.0f && std::trunc(sy) == 0.0f &&
                               sw == static_cast<float>(srcW) && sh == static_cast<float>(srcH) &&
                               srcW < dw && srcH < dh && dw % srcW == 0 && dh % srcH == 0;
    if (exactMultiple) {
        const int blockW = dw / srcW, blockH = dh / srcH;
        for (int j = 0; j < cols.Count(); ++j)
            srcCol[j] = static_cast<int>((cols.first + j) / blockW);
        for (int i = 0; i < rows.Count(); ++i)
            srcRow[i] = static_cast<int>((rows.first + i) / blockH);
    } else {
        // The steps are constant, so a position comes from one multiplication and errors do not
        // pile up from column to column. Clamping is to the source surface, not to the rectangle
        // sx, sw, so positions past an edge repeat the edge pixel.
        const std::int64_t fx0 = Fixed(sx), fy0 = Fixed(sy);
        const std::int64_t stepX = Fixed(sw / static_cast<float>(dw)),
                           stepY = Fixed(sh / static_cast<float>(dh));
        for (int j = 0; j < cols.Count(); ++j)
            srcCol[j] = static_cast<int>(
                std::clamp<std::int64_t>((fx0 + (cols.first + j) * stepX) >> 16, 0, srcW - 1));
        for (int i = 0; i < rows.Count(); ++i)
            srcRow[i] = static_cast<int>(
                std::clamp<std::int64_t>((fy0 + (rows.first + i) * stepY) >> 16, 0, srcH - 1));
    }
    // A keep mask of 0 takes all four bytes from the source; otherwise the destination's alpha
    // survives.
    const std::uint32_t keep = wholePixels ? 0 : kAlphaMask;
    for (int i = 0; i < rows.Count(); ++i) {
        std::uint8_t* d =
            dst->GetPixelAddress(static_cast<int>(dx + cols.first), static_cast<int>(dy + rows.first + i));
        // The address is that of column 0, as srcCol holds columns of the surface and not offsets
        // into the rectangle.
        const std::uint8_t* s = src->GetPixelAddress(0, srcRow[i]);
        for (int j = 0; j < cols.Count(); ++j)
            Store32(d + j * 4, (Load32(d + j * 4) & keep) | (Load32(s + std::size_t{4} * srcCol[j]) & ~keep));
    }
}

void CGraph::ResizeAreaAverage(ISurface* dst, int dx, int dy, int dw, int dh, ISurface* src, int sx, int sy,
                               int sw, int sh) {
    ResizeArea(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, false);
}

void CGraph::ResizeAreaAverage2(ISurface* dst, int dx, int dy, int dw, int dh, ISurface* src, int sx, int sy,
                                int sw, int sh) {
    ResizeArea(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, true);
}

namespace {

// The source lines that overlap each destination line on the common scale
// (destination line j covers [j × srcLen, (j + 1) × srcLen), source line k
// covers [k × dstLen, (k + 1) × dstLen)), with the overlap as weight. Only
// overlaps above 0 are kept.
struct AreaTaps {
    // The taps of the j-th listed line are start[j] up to start[j + 1], which is why one extra
    // entry closes the list.
    std::vector<std::uint32_t> start;  // first tap of each destination line, plus the end
    std::vector<int> line;             // source line, from the region's start
    std::vector<std::int64_t> weight;
};

AreaTaps BuildAreaTaps(std::int64_t dstLen, std::int64_t srcLen, Span dstLines) {
    AreaTaps taps;
    for (std::int64_t j = dstLines.first; j < dstLines.end; ++j) {
        taps.start.push_back(static_cast<std::uint32_t>(taps.line.size()));
        const std::int64_t lo = j * srcLen, hi = (j + 1) * srcLen;
        // When hi falls on a boundary, the quotient names the line after the last one needed: for
        // hi = 6 and dstLen = 2 it is 3 of 3 lines. The limit keeps it in the source, and the
        // overlap test drops lines that only touch.
        const std::int64_t last = std::min(hi / dstLen, srcLen - 1);
        for (std::int64_t k = lo / dstLen; k <= last; ++k) {
            const std::int64_t overlap = std::min(hi, (k + 1) * dstLen) - std::max(lo, k * dstLen);
            if (overlap <= 0)
                continue;
            taps.line.push_back(static_cast<int>(k));
            taps.weight.push_back(overlap);
        }
    }
    taps.start.push_back(static_cast<std::uint32_t>(taps.line.size()));
    return taps;
}

// One destination row: rows of the source region weighted into one sum a
// byte, then the columns. Sum is 32 bits when 255 × the region height fits.
template <typename Sum>
void AreaRow(const AreaTaps& colTaps, const AreaTaps& rowTaps, std::size_t i, ISurface* src, int sx, int sy,
             int firstCol, int colCount, std::vector<Sum>& acc, std::uint8_t* d, std::int64_t area,
             int channels) {
    // The buffer is reused from row to row, so it must be cleared before the new sums.
    std::fill(acc.begin(), acc.end(), Sum{0});
    const std::size_t bytes = std::size_t{4} * colCount;
    for (std::uint32_t t = rowTaps.start[i]; t < rowTaps.start[i + 1]; ++t) {
        const std::uint8_t* s = src->GetPixelAddress(sx + firstCol, sy + rowTaps.line[t]);
        // The row weights add up to the region's height, so a sum stays at or below 255 times that
        // height. This bound decides which Sum the caller picks.
        const Sum weight = static_cast<Sum>(rowTaps.weight[t]);
        Sum* a = acc.data();
        for (std::size_t k = 0; k < bytes; ++k)
            a[k] += weight * s[k];
    }
    for (std::size_t j = 0; j + 1 < colTaps.start.size(); ++j) {
        std::uint64_t sum[4] = {0, 0, 0, 0};
        for (std::uint32_t t = colTaps.start[j]; t < colTaps.start[j + 1]; ++t) {
            // acc starts at the first source column used, not at the region's left edge, so that
            // column is subtracted.
            const Sum* a = acc.data() + std::size_t{4} * (colTaps.line[t] - firstCol);
            const std::uint64_t weight = static_cast<std::uint64_t>(colTaps.weight[t]);
            for (int c = 0; c < 4; ++c)
                sum[c] += weight * a[c];
        }
        // Row and column weights together add up to area, so the quotient is a rounded-down
        // average and fits a byte. With three channels the destination's alpha is left as it was.
        for (int c = 0; c < channels; ++c)
            d[j * 4 + c] = static_cast<std::uint8_t>(sum[c] / area);
    }
}

}  // namespace

void CGraph::ResizeArea(ISurface* dst, int dx, int dy, int dw, int dh, ISurface* src, int sx, int sy, int sw,
                        int sh, bool withAlpha) {
    if (!Usable(dst) || !Usable(src) || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    // The source rectangle is clipped to the source; its clipped size is the
    // scale. Destination lines outside dst are skipped.
    const Span srcCols = ClipSpan(sx, sw, src->GetWidth());
    const Span srcRows = ClipSpan(sy, sh, src->GetHeight());
    if (srcCols.Count() <= 0 || srcRows.Count() <= 0)
        return;
    // From here on the rectangle is the clipped one, and it is stretched over the full dw × dh.
    // With sx = -10 and sw = 100, the 90 columns from 0 are spread over the destination.
    sx = static_cast<int>(sx + srcCols.first);
    sy = static_cast<int>(sy + srcRows.first);
    sw = srcCols.Count();
    sh = srcRows.Count();
    const Span cols = ClipSpan(dx, dw, dst->GetWidth());
    const Span rows = ClipSpan(dy, dh, dst->GetHeight());
    if (cols.Count() <= 0 || rows.Count() <= 0)
        return;

    const AreaTaps colTaps = BuildAreaTaps(dw, sw, cols);
    const AreaTaps rowTaps = BuildAreaTaps(dh, sh, rows);
    if (colTaps.line.empty() || rowTaps.line.empty())
        return;
    // Taps are built in ascending order, so the first and last entries bound the source columns
    // needed. Columns that feed only clipped destination pixels are never read.
    const int firstCol = colTaps.line.front();
    const int colCount = colTaps.line.back() - firstCol + 1;
    const std::int64_t area = std::int64_t{sw} * sh;
    const int channels = withAlpha ? 4 : 3;
    // True up to a height of 16843009, where 255 times the height is exactly 0xFFFFFFFF. Only the
    // buffer of the chosen width gets any elements.
    const bool narrow = std::uint64_t{255} * static_cast<std::uint64_t>(sh) <= 0xFFFFFFFFu;
    std::vector<std::uint32_t> acc32(narrow ? std::size_t{4} * colCount : 0);
    std::vector<std::uint64_t> acc64(narrow ? 0 : std::size_t{4} * colCount);
    for (int i = 0; i < rows.Count(); ++i) {
        std::uint8_t* d =
            dst->GetPixelAddress(static_cast<int>(dx + cols.first), static_cast<int>(dy + rows.first + i));
        if (narrow)
            AreaRow(colTaps, rowTaps, i, src, sx, sy, firstCol, colCount, acc32, d, area, channels);
        else
            AreaRow(colTaps, rowTaps, i, src, sx, sy, firstCol, colCount, acc64, d, area, channels);
    }
}

// Destination column dx + i takes source column sx + w - 1 - i. The mirrored copies use the plain
// row functions whatever the acceleration flags say.
void CGraph::CopyRGBMirrorX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    ForPairedRows(
        dst, dx, dy, src, sx, sy, w, h, true, false,
        [](std::uint8_t* d, const std::uint8_t* s, int n) { MergeRowMirrored(d, s, n, kAlphaMask); });
}

void CGraph::CopyRGBMirrorY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    ForPairedRows(dst, dx, dy, src, sx, sy, w, h, false, true,
                  [](std::uint8_t* d, const std::uint8_t* s, int n) { MergeRow(d, s, n, kAlphaMask); });
}

void CGraph::CopyAlphaMirrorX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    ForPairedRows(
        dst, dx, dy, src, sx, sy, w, h, true, false,
        [](std::uint8_t* d, const std::uint8_t* s, int n) { MergeRowMirrored(d, s, n, kColourMask); });
}

void CGraph::CopyAlphaMirrorY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    ForPairedRows(dst, dx, dy, src, sx, sy, w, h, false, true,
                  [](std::uint8_t* d, const std::uint8_t* s, int n) { MergeRow(d, s, n, kColourMask); });
}

// Averages along rows only; BoxBlur2 averages along columns. A blur in both directions takes one
// call of each.
void CGraph::BoxBlur(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int radius) {
    Blur(dst, dx, dy, src, sx, sy, w, h, radius, false);
}

void CGraph::BoxBlur2(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h,
                      int radius) {
    Blur(dst, dx, dy, src, sx, sy, w, h, radius, true);
}

namespace {

// Running box sums of the three colour bytes. Sum is 32 bits while the
// division table is used (radius up to 4096); wider radii divide directly,
// since their table would not fit in memory.
constexpr int kMaxTableRadius = 4096;

template <typename Sum, typename Divide>
void BlurRows(const std::uint8_t* pixels, int w, int h, int r, Divide divide, ISurface* dst, int dx, int dy) {
    for (int j = 0; j < h; ++j) {
        const std::uint8_t* p = pixels + std::size_t{4} * w * j;
        std::uint8_t* d = dst->GetPixelAddress(dx, dy + j);
        // The window is 2r + 1 pixels wide, and places beyond an edge repeat the edge pixel. So
        // the first sum is r copies of pixel 0 plus pixels 0 to r. For 10, 20, 40, 40 and r = 1 it
        // is 10 + 10 + 20 = 40, which gives 13.
        Sum s0 = static_cast<Sum>(r) * p[0], s1 = static_cast<Sum>(r) * p[1], s2 = static_cast<Sum>(r) * p[2];
        for (int k = 0; k <= r; ++k)
            s0 += p[k * 4], s1 += p[k * 4 + 1], s2 += p[k * 4 + 2];
        for (int x = 0; x < w; ++x) {
            d[x * 4] = divide(s0);
            d[x * 4 + 1] = divide(s1);
            d[x * 4 + 2] = divide(s2);
            // One pixel enters and one leaves, so the cost does not depend on the radius. In the
            // same example 40 enters and 10 leaves, giving 70 and the average 23. The clamps
            // repeat the edge pixels at both ends.
            const std::uint8_t* enter = p + std::size_t{4} * std::min(x + r + 1, w - 1);
            const std::uint8_t* leave = p + std::size_t{4} * std::max(x - r, 0);
            s0 += enter[0] - leave[0];
            s1 += enter[1] - leave[1];
            s2 += enter[2] - leave[2];
        }
    }
}

// Columns: one sum a byte of the row, moved down row by row.
template <typename Sum, typename Divide>
void BlurColumns(const std::uint8_t* pixels, int w, int h, int r, Divide divide, ISurface* dst, int dx,
                 int dy) {
    // Walking whole rows keeps the memory access sequential, at the price of one sum per byte of a
    // row. Alpha sums are carried along but never written.
    const std::size_t stride = std::size_t{4} * w;
    std::vector<Sum> sums(stride);
    for (std::size_t k = 0; k < stride; ++k) {
        sums[k] = static_cast<Sum>(r) * pixels[k];
        for (int l = 0; l <= r; ++l)
            sums[k] += pixels[stride * l + k];
    }
    for (int y = 0; y < h; ++y) {
        std::uint8_t* d = dst->GetPixelAddress(dx, dy + y);
        // Both rows come from the copied pixels, and the sums are moved only after this row's
        // averages have been written.
        const std::uint8_t* enter = pixels + stride * std::min(y + r + 1, h - 1);
        const std::uint8_t* leave = pixels + stride * std::max(y - r, 0);
        for (std::size_t k = 0; k < stride; k += 4)
            for (int c = 0; c < 3; ++c)
                d[k + c] = divide(sums[k + c]);
        for (std::size_t k = 0; k < stride; ++k)
            sums[k] += enter[k] - leave[k];
    }
}

}  // namespace

void CGraph::Blur(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int radius,
                  bool columns) {
    if (!Usable(dst) || !Usable(src) || w <= 0 || h <= 0)
        return;
    const Span cols = PairSpan(dx, sx, w, dst->GetWidth(), src->GetWidth(), false);
    const Span rows = PairSpan(dy, sy, h, dst->GetHeight(), src->GetHeight(), false);
    if (cols.Count() <= 0 || rows.Count() <= 0)
        return;
    // Both rectangles move by the same clipped amount, so they stay paired. Pixels clipped away do
    // not enter the averages; the new edge pixels are repeated instead.
    dx = static_cast<int>(dx + cols.first);
    sx = static_cast<int>(sx + cols.first);
    dy = static_cast<int>(dy + rows.first);
    sy = static_cast<int>(sy + rows.first);
    w = cols.Count();
    h = rows.Count();

    // Only the direction of the blur counts: a single row can still be blurred along its width.
    const int length = columns ? h : w;
    if (length < 2) {
        // Too short to blur: the colour is copied as it is.
        ForPairedRows(dst, dx, dy, src, sx, sy, w, h, false, false,
                      [](std::uint8_t* d, const std::uint8_t* s, int n) { MergeRow(d, s, n, kAlphaMask); });
        return;
    }
    // The window is kept shorter than the line: radius 8 on a length of 10 becomes 4, a window of
    // 9. On a length of 2 or 3, a radius of 1 or more becomes 0, which copies the colour
    // unchanged. This limit also keeps the first sums inside the line.
    int r = radius;
    if (r < 1)
        r = 1;
    else if (r >= length / 2)
        r = length / 2 - 1;

    // The source rectangle's colour, one line per row, read up front so that
    // a destination overlapping the source cannot feed back into the sums.
    std::vector<std::uint8_t> pixels(std::size_t{4} * w * h);
    for (int j = 0; j < h; ++j)
        std::memcpy(&pixels[std::size_t{4} * w * j], src->GetPixelAddress(sx, sy + j), std::size_t{4} * w);

    if (r <= kMaxTableRadius) {
        // The largest sum is 255 × (2r + 1) = 510r + 255, so the table needs one entry more. At
        // the widest radius allowed here, 4096, that is 2089216 bytes.
        std::vector<std::uint8_t> table(std::size_t{510} * r + 256);
        for (std::size_t k = 0; k < table.size(); ++k)
            table[k] = static_cast<std::uint8_t>(k / (2 * r + 1));
        auto divide = [&table](std::int32_t sum) { return table[static_cast<std::size_t>(sum)]; };
        if (columns)
            BlurColumns<std::int32_t>(pixels.data(), w, h, r, divide, dst, dx, dy);
        else
            BlurRows<std::int32_t>(pixels.data(), w, h, r, divide, dst, dx, dy);
        return;
    }
    const std::int64_t divisor = 2 * std::int64_t{r} + 1;
    auto divide = [divisor](std::int64_t sum) { return static_cast<std::uint8_t>(sum / divisor); };
    if (columns)
        BlurColumns<std::int64_t>(pixels.data(), w, h, r, divide, dst, dx, dy);
    else
        BlurRows<std::int64_t>(pixels.data(), w, h, r, divide, dst, dx, dy);
}

// Takes all four bytes, alpha included, whether or not either surface counts alpha as image data.
void CGraph::CopyRect(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) {
    ForPairedRows(dst, dx, dy, src, sx, sy, w, h, false, false,
                  [](std::uint8_t* d, const std::uint8_t* s, int n) {
                      std::memmove(d, s, static_cast<std::size_t>(n) * 4);
                  });
}

// Overwrites alpha along with colour, unlike FillRGB on a surface that has alpha.
void CGraph::FillRect(ISurface* dst, int x, int y, int w, int h, int r, int g, int b, int a) {
    const std::uint32_t value = PackPixel(r, g, b, a);
    ForRows(dst, x, y, w, h, [&](std::uint8_t* d, int n) { (m_sse2 ? rows::Fill : FillRow)(d, n, value); });
}

void CGraph::StretchBilinear(ISurface* dst, float dx, float dy, float dw, float dh, ISurface* src, float sx,
                             float sy, float sw, float sh) {
    if (!Usable(dst) || !Usable(src))
        return;
    for (float v : {dx, dy, dw, dh, sx, sy, sw, sh})
        if (!Sane(v))
            return;
    // Positions and sizes lose their fractions toward zero. Only the source start keeps its
    // fraction, in the two offsets below: 2.75 becomes pixel 2 and an offset of 192 / 256.
    const std::int64_t DX = static_cast<std::int64_t>(dx), DY = static_cast<std::int64_t>(dy);
    const std::int64_t DW = static_cast<std::int64_t>(dw), DH = static_cast<std::int64_t>(dh);
    const std::int64_t SX = static_cast<std::int64_t>(sx), SY = static_cast<std::int64_t>(sy);
    const std::int64_t SW = static_cast<std::int64_t>(sw), SH = static_cast<std::int64_t>(sh);
    // Sizes that truncate below 1 would divide by zero or name no pixels.
    if (DW < 1 || DH < 1 || SW < 1 || SH < 1)
        return;
    const std::int64_t fx0 = static_cast<std::int64_t>((sx - std::trunc(sx)) * 256.0f);
    const std::int64_t fy0 = static_cast<std::int64_t>((sy - std::trunc(sy)) * 256.0f);
    const Span cols = ClipSpan(DX, DW, dst->GetWidth());
    const Span rows = ClipSpan(DY, DH, dst->GetHeight());
    // Samples stay inside both the region and the source surface.
    const std::int64_t loX = std::max<std::int64_t>(SX, 0),
                       hiX = std::min<std::int64_t>(SX + SW, src->GetWidth()) - 1;
    const std::int64_t loY = std::max<std::int64_t>(SY, 0),
                       hiY = std::min<std::int64_t>(SY + SH, src->GetHeight()) - 1;
    if (cols.Count() <= 0 || rows.Count() <= 0 || hiX < loX || hiY < loY)
        return;

    // Two neighbouring source positions and the weight, in 1/256, of the second one.
    struct Tap {
        int first, second, f;
    };
    auto makeTap = [](std::int64_t position, std::int64_t start, std::int64_t size, std::int64_t lo,
                      std::int64_t hi) {
        // Position 640 is 2.5 pixels, so it mixes pixels 2 and 3 with weight 128. Before the
        // region's start or from its last pixel on, both samples are the same, which makes the
        // weight irrelevant. The final clamp moves samples outside the surface to its nearest
        // usable column or row.
        const std::int64_t whole = position >> 8;
        std::int64_t first = whole, second = whole + 1;
        if (whole < 0)
            first = second = 0;
        else if (whole >= size - 1)
            first = second = size - 1;
        return Tap{static_cast<int>(std::clamp(start + first, lo, hi)),
                   static_cast<int>(std::clamp(start + second, lo, hi)), static_cast<int>(position & 0xFF)};
    };
    // Taps depend on the column or the row alone, so they are computed once. Enlarging 2 columns
    // to 4 gives positions 0, 128, 256 and 384, and thus weights 0, 128, 0 and 128.
    std::vector<Tap> colTap(cols.Count()), rowTap(rows.Count());
    for (int j = 0; j < cols.Count(); ++j)
        colTap[j] = makeTap(Scale(cols.first + j, SW, DW) + fx0, SX, SW, loX, hiX);
    for (int i = 0; i < rows.Count(); ++i)
        rowTap[i] = makeTap(Scale(rows.first + i, SH, DH) + fy0, SY, SH, loY, hiY);

    // Moves from p toward q and rounds down: from 100 to 50 with weight 128 gives 75. The weight
    // stops at 255, so the result lies between the two inputs.
    auto lerp = [](int p, int q, int f) { return p + (((q - p) * f) >> 8); };
    // A weight of 0 takes the first sample as it is: where every weight of a
    // row is 0 (a reduction by a whole factor), its pixels are plain copies.
    const bool columnsWhole =
        std::all_of(colTap.begin(), colTap.end(), [](const Tap& t) { return t.f == 0; });
    for (int i = 0; i < rows.Count(); ++i) {
        const Tap& ty = rowTap[i];
        const std::uint8_t* top = src->GetPixelAddress(0, ty.first);
        const std::uint8_t* bottom = src->GetPixelAddress(0, ty.second);
        std::uint8_t* d =
            dst->GetPixelAddress(static_cast<int>(DX + cols.first), static_cast<int>(DY + rows.first + i));
        if (columnsWhole && ty.f == 0) {
            for (int j = 0; j < cols.Count(); ++j)
                std::memmove(d + j * 4, top + colTap[j].first * 4, 4);
            continue;
        }
        for (int j = 0; j < cols.Count(); ++j) {
            const Tap& tx = colTap[j];
            for (int c = 0; c < 4; ++c) {
                // Mixes across in both source rows first, then down between the two results. Alpha
                // goes through the same steps as colour and is written too.
                const int upper = lerp(top[tx.first * 4 + c], top[tx.second * 4 + c], tx.f);
                const int lower = lerp(bottom[tx.first * 4 + c], bottom[tx.second * 4 + c], tx.f);
                d[j * 4 + c] = static_cast<std::uint8_t>(lerp(upper, lower, ty.f));
            }
        }
    }
}

// Any earlier instance is deleted first, so pointers obtained from GetGraph before this call must
// not be used again. The answer is true even when memory runs out, so callers have to test
// GetGraph for null.
bool Create() {
    Destroy();
    g_graph = new (std::nothrow) CGraph();
    return true;
}

void Destroy() {
    delete g_graph;
    // Cleared so that a second Destroy deletes null, which does nothing, and GetGraph shows that
    // no instance exists.
    g_graph = nullptr;
}

IGraph* GetGraph() {
    return g_graph;
}

}  // namespace graph
