/*
 * Draws a dash as a horizontal bar, with optional bold and edge outlines, into a new surface of
 * the requested size. Create rasterises the bar into an enlarged coverage buffer, widens it into
 * the bold and edge buffers, then composes all three. The buffers are members reused between
 * calls, and Create answers null while the factory or graph is not held.
 */
#include "graphics/dash_text_sprite_creater.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace chipmunk {
namespace {

// The width rounded up, not clamped to a size; a negative or NaN width is none.
double Ceiling(float width) {
    // NaN fails the comparison and so also gives 0.
    return width > 0.0f ? std::ceil(static_cast<double>(width)) : 0.0;
}

}  // namespace

CDashTextSpriteCreater::~CDashTextSpriteCreater() {
    Reset();
}

void CDashTextSpriteCreater::Init(ISurfaceFactory* factory, IGraph* graph) {
    textsprite::HoldServices(m_factory, m_graph, factory, graph);
}

void CDashTextSpriteCreater::Reset() {
    m_boldBuffer.Reset();
    m_edgeBuffer.Reset();
    m_coverage.Reset();
    textsprite::HoldServices(m_factory, m_graph, nullptr, nullptr);
}

ISurface* CDashTextSpriteCreater::Create(const CTextSpriteProperty& property, int width, int height) {
    if (!m_factory || !m_graph)
        return nullptr;
    const double boldUp = Ceiling(property.m_boldWidth);
    const double edgeUp = Ceiling(property.m_edgeWidth);
    // For a 100 by 20 bar with bold 1.5 and edge 3, the rounded widths are 2 and 3, the frame is 3
    // and the inside is 94 by 14. Working in double keeps a huge width from overflowing before the
    // check below rejects it.
    const double frame = std::max(boldUp, edgeUp);
    const double innerWidth = width - 2 * frame;
    const double innerHeight = height - 2 * frame;
    // A bar smaller than twice the frame has no inside to draw.
    if (innerWidth < 1 || innerHeight < 1 || !textsprite::FitsSizeRule(width, height, 0))
        return nullptr;
    // These casts are in range: the check above ensured that twice the frame is less than the
    // bar's width and height.
    const int b = static_cast<int>(boldUp);
    const int e = static_cast<int>(edgeUp);
    const int f = std::max(b, e);
    const int iw = static_cast<int>(innerWidth);
    const int ih = static_cast<int>(innerHeight);
    if (!m_coverage.Size(textsprite::kScale * iw, textsprite::kScale * ih))
        return nullptr;
    const int wc = m_coverage.UsedWidth();
    const int hc = m_coverage.UsedHeight();
    // A coverage height of 96 gives 8 rows, 44 to 51, inset by 6 samples at both ends. Low bars
    // still get one row.
    const int rows = std::max(hc / 12, 1);
    const int inset = hc / 16;
    for (int y = (hc - rows) / 2; y < (hc - rows) / 2 + rows; ++y)
        if (wc - inset > inset)
            std::memset(m_coverage.Samples().Row(y) + inset, 255, static_cast<std::size_t>(wc - 2 * inset));
    // Set up even for width 0, since Compose receives both buffers in every case.
    if (!m_boldBuffer.Setup(iw, ih, b))
        return nullptr;
    if (b >= 1)
        m_boldBuffer.Dilate(m_coverage.Samples(), wc, hc, property.m_boldWidth);
    if (!m_edgeBuffer.Setup(iw, ih, e))
        return nullptr;
    // The edge grows from the plain bar, not from the bold result, so its width is not added to
    // the bold width.
    if (e >= 1)
        m_edgeBuffer.Dilate(m_coverage.Samples(), wc, hc, property.m_edgeWidth);
    ISurface* out = m_factory->CreateColourAlpha(width, height, 32);
    if (!out)
        return nullptr;
    if (!textsprite::Compose(m_graph, m_factory, out, property, b, e, f, m_boldBuffer, m_edgeBuffer,
                             m_coverage)) {
        // The caller never sees a half-composed surface; its reference is dropped here.
        out->Release();
        return nullptr;
    }
    return out;
}

}  // namespace chipmunk
