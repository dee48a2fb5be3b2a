/*
 * Draws one picture still across the full screen and over it the other, which makes one full turn
 * about the centre while its size changes. When growing, A turns in over B; when shrinking, B
 * turns away and uncovers A. The still picture has to be drawn first, or it would hide the turning
 * one.
 */
#include "graphics/viewtrans/dx_transition_rotate_z.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/contracts/graph_engine_interface.h"
#include "graphics/viewtrans/effect_support.h"
#include "graphics/viewtrans/write_vb.h"

namespace viewtrans {

using namespace effect;

bool CDXTransitionRotateZ::Init(IGraphEngine* engine, int width, int height) {
    return CDXTransitionType::Init(engine, width, height) && m_fullBuffer.Create(engine, 4, Layout::kPlain) &&
           m_turnBuffer.Create(engine, 4, Layout::kPlain);
}

bool CDXTransitionRotateZ::ReleaseResources() {
    m_fullBuffer.Release();
    m_turnBuffer.Release();
    return true;
}

void CDXTransitionRotateZ::Build(float progress) {
    const double scale = m_shrink ? 1.0 - progress : progress;
    double angle = 360.0 * progress * kDegree;
    if (m_clockwiseNegative)
        angle = -angle;
    const double c = std::cos(angle), s = std::sin(angle);
    const double cx = m_width / 2.0, cy = m_height / 2.0;
    m_turned.clear();
    for (int i = 0; i < 4; ++i) {
        // Offsets are taken from the centre, so the turn and the scale leave it in place. Growing
        // on 800 x 600 at progress 0.25, the left top corner (-400, -300) turns to (300, -400),
        // shrinks to (75, -100) and lands at (475, 200).
        const double dx = (i & 1 ? m_width : 0) - cx, dy = (i & 2 ? m_height : 0) - cy;
        const float x = static_cast<float>(cx + (dx * c - dy * s) * scale);
        const float y = static_cast<float>(cy + (dx * s + dy * c) * scale);
        m_turned.push_back({x, y, 0.5f, 1, i & 1 ? 1.0f : 0.0f, i & 2 ? 1.0f : 0.0f});
    }
}

bool CDXTransitionRotateZ::Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) {
    Build(progress);
    IRenderTexture* still = m_shrink ? a : b;
    IRenderTexture* turning = m_shrink ? b : a;
    return CWriteVB::Write(m_fullBuffer, FullScreen(m_width, m_height)) &&
           CWriteVB::Write(m_turnBuffer, m_turned) && DrawPicture(engine, still, m_fullBuffer, false, true) &&
           DrawPicture(engine, turning, m_turnBuffer, true, true);
}

}  // namespace viewtrans
