/*
 * Draws both pictures as one-pixel rows pushed sideways by sine waves while their alphas cross
 * over. RowOffset gives the push of a row, Build turns it into rectangles for A and B, and Draw
 * puts B's rows down first and A's over them. No full-screen picture lies below the rows.
 */
#include "graphics/viewtrans/dx_transition_cross_fade_uneune_y.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/contracts/graph_engine_interface.h"
#include "graphics/viewtrans/effect_support.h"
#include "graphics/viewtrans/write_vb.h"

namespace viewtrans {

using namespace effect;

bool CDXTransitionCrossFadeUneuneY::Init(IGraphEngine* engine, int width, int height) {
    if (!CDXTransitionType::Init(engine, width, height))
        return false;
    // Three rectangles of six vertices per row, so 480 rows need 8640. The product is taken in 64
    // bits and checked before it is narrowed to int.
    const long long count = static_cast<long long>(height) * 18;
    return count <= 0x7FFFFFFF && m_bufferA.Create(engine, static_cast<int>(count), Layout::kColour) &&
           m_bufferB.Create(engine, static_cast<int>(count), Layout::kColour);
}

bool CDXTransitionCrossFadeUneuneY::ReleaseResources() {
    m_bufferA.Release();
    m_bufferB.Release();
    return true;
}

int CDXTransitionCrossFadeUneuneY::RowOffset(bool newPicture, int row, float progress) const {
    // Rises from 0 to 1 at half time and falls back to 0, so both pictures start and finish
    // unbent.
    const double envelope = progress < 0.5f ? 2.0 * progress : 2.0 * (1.0 - progress);
    const double amplitude = static_cast<double>(m_width) * m_amplitude;
    const long long h = m_height;
    const double angle = newPicture ? 1440.0 * progress + 90.0 + static_cast<double>(row * 360LL / h)
                                    : 1440.0 * progress + static_cast<double>(row * 720LL / h);
    // For width 640, amplitude 0.5 and progress 0.5, row 0 of A has the angle 810 degrees and
    // moves about 320 pixels, while row 0 of B is at 720 degrees and stays put.
    return static_cast<int>(std::sin(angle * kDegree) * amplitude * envelope);
}

void CDXTransitionCrossFadeUneuneY::Build(float progress) {
    const int level = static_cast<int>(progress * 255.0f);
    const int shift = m_scrolling ? static_cast<int>(static_cast<float>(m_height) * progress) : 0;
    const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
    m_rowsA.clear();
    m_rowsB.clear();
    for (int i = 0; i < m_height; ++i) {
        // The picture row shown on screen row i, wrapped into 0 to height − 1. With height 480 and
        // shift 240, screen row 300 shows picture row 60.
        const int g = ((i + shift) % m_height + m_height) % m_height;
        const float v0 = static_cast<float>(g) / h, v1 = static_cast<float>(g + 1) / h;
        const float y0 = static_cast<float>(i), y1 = static_cast<float>(i + 1);
        for (int which = 0; which < 2; ++which) {
            const bool isA = which == 0;
            const float m = static_cast<float>(RowOffset(isA, i, progress));
            const std::uint32_t colour = White(std::clamp(isA ? level : 255 - level, 0, 255));
            auto& rows = isA ? m_rowsA : m_rowsB;
            // Copies to the left and right fill the gap that the moved middle copy leaves at one
            // side.
            for (float x : {m - w, m, m + w})
                AddRect(rows, x, y0, x + w, y1, 0, v0, 1, v1, colour);
        }
    }
}

bool CDXTransitionCrossFadeUneuneY::Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b,
                                         float progress) {
    Build(progress);
    return CWriteVB::Write(m_bufferA, m_rowsA) && CWriteVB::Write(m_bufferB, m_rowsB) &&
           DrawPicture(engine, b, m_bufferB, false, false) && DrawPicture(engine, a, m_bufferA, false, false);
}

}  // namespace viewtrans
