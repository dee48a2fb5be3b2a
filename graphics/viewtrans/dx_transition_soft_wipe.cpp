/*
 * Uncovers A over B from one screen edge, with a soft band up to 254 pixels wide at the front.
 * Build describes A as three pairs of vertices whose alpha falls from 255 at the starting edge to
 * the band's far side. Draw lays down B in full and then this strip on top.
 */
#include "graphics/viewtrans/dx_transition_soft_wipe.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/contracts/graph_engine_interface.h"
#include "graphics/viewtrans/effect_support.h"
#include "graphics/viewtrans/write_vb.h"

namespace viewtrans {

using namespace effect;

bool CDXTransitionSoftWipe::Init(IGraphEngine* engine, int width, int height) {
    return CDXTransitionType::Init(engine, width, height) &&
           m_wipeBuffer.Create(engine, 6, Layout::kColour) && m_fullBuffer.Create(engine, 4, Layout::kPlain);
}

bool CDXTransitionSoftWipe::ReleaseResources() {
    m_wipeBuffer.Release();
    m_fullBuffer.Release();
    return true;
}

void CDXTransitionSoftWipe::Build(float progress) {
    const bool vertical = m_from == From::kTop || m_from == From::kBottom;
    const int length = vertical ? m_height : m_width;
    // The extra 254 lets the whole band leave the screen by progress 1. With length 800 and
    // progress 0.5 this is 527, so 273 pixels are fully uncovered.
    int band = static_cast<int>(static_cast<float>(length + 254) * progress);
    int revealed = band - 254;
    int startAlpha = 255;
    // The band is still entering, so its start is already part faded: a front at 105 gives alpha
    // 105 at the edge.
    if (revealed < 0) {
        revealed = 0;
        startAlpha = std::min(band, 255);
    } else {
        band = 254;
    }
    int farAlpha = 0;
    // The band is cut off at the screen's end, with the alpha it has there. With 694 of 800
    // uncovered, 106 pixels remain and the far alpha is 149.
    if (revealed + band > length) {
        band = length - revealed;
        farAlpha = 255 - (length - revealed);
    }
    // Distances from the starting edge: far edge, start edge of the band, the screen edge.
    const int distance[3] = {revealed + band, revealed, 0};
    const int alpha[3] = {std::clamp(farAlpha, 0, 255), startAlpha, 255};
    const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
    m_wipe.clear();
    for (int i = 0; i < 3; ++i) {
        const float d = static_cast<float>(distance[i]);
        const std::uint32_t colour = White(alpha[i]);
        // Mirrors the distance for the bottom and right edges. Texture coordinates follow the
        // final position, so A stays in place and does not slide.
        float pos = m_from == From::kBottom ? h - d : m_from == From::kRight ? w - d : d;
        if (vertical) {
            m_wipe.push_back({0, pos, 0.5f, 1, colour, 0, Fraction(pos, h)});
            m_wipe.push_back({w, pos, 0.5f, 1, colour, 1, Fraction(pos, h)});
        } else {
            m_wipe.push_back({pos, 0, 0.5f, 1, colour, Fraction(pos, w), 0});
            m_wipe.push_back({pos, h, 0.5f, 1, colour, Fraction(pos, w), 1});
        }
    }
}

bool CDXTransitionSoftWipe::Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) {
    Build(progress);
    return CWriteVB::Write(m_fullBuffer, FullScreen(m_width, m_height)) &&
           CWriteVB::Write(m_wipeBuffer, m_wipe) && DrawPicture(engine, b, m_fullBuffer, false, true) &&
           DrawPicture(engine, a, m_wipeBuffer, false, true);
}

}  // namespace viewtrans
