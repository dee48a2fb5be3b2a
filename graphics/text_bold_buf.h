#pragma once

#include <cstdint>
#include <vector>

#include "graphics/surface_8bpp.h"

namespace chipmunk {

// A coverage bitmap dilated by a disc: the bold or the edge of a character,
// with a margin of output pixels around the cell.
class CTextBoldBuf {
public:
    CTextBoldBuf() = default;
    virtual ~CTextBoldBuf() = default;
    CTextBoldBuf(const CTextBoldBuf&) = delete;
    CTextBoldBuf& operator=(const CTextBoldBuf&) = delete;

    // Clears a buffer of (cw + 2m) x (ch + 2m) pixels, 4 x 4 samples each,
    // growing the storage when needed. False when the size is 0 or below or
    // too large.
    bool Setup(int cellWidth, int cellHeight, int margin);
    // ORs the disc of `radius` pixels around every covered sample of the
    // w x h coverage, which sits in the middle of the buffer.
    void Dilate(CSurface8bpp& coverage, int width, int height, float radius);
    // Frees the storage and forgets the disc.
    void Reset();

    CSurface8bpp& Samples() { return m_surface; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    void MakeDisc(float radius);
    void DilateRuns(CSurface8bpp& coverage, int width, int height);
    void DilateRows(CSurface8bpp& coverage, int width, int height);

    CSurface8bpp m_surface;
    int m_width = 0;
    int m_height = 0;
    int m_margin = 0;
    int m_scale = 4;
    std::vector<std::uint8_t> m_disc;
    float m_radius = 0.0f;
    // Per disc row, the first and one past the last set column: the disc is
    // convex, so ORing it is filling one span a row.
    std::vector<std::pair<int, int>> m_spans;
    // Per disc row, its span's half width when every span is centred.
    std::vector<int> m_halfWidths;
    bool m_symmetric = false;
    // Bit rows of the buffer, two working rows and a run of equal rows
    // widened by each half width.
    std::vector<std::uint64_t> m_rows, m_wide, m_next, m_levels;
};

}  // namespace chipmunk
