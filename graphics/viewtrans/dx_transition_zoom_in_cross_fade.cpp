/*
 * Draws A over the whole screen and then B on top, enlarged about the screen centre and fading
 * through its vertex alpha. Build computes B's quad and colour, and Draw writes both buffers
 * before it draws. A has to be drawn first, because B is blended with what is already there.
 */
#include "graphics/viewtrans/dx_transition_zoom_in_cross_fade.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/contracts/graph_engine_interface.h"
#include "graphics/viewtrans/effect_support.h"
#include "graphics/viewtrans/write_vb.h"

namespace viewtrans {

using namespace effect;

bool CDXTransitionZoomInCrossFade::Init(IGraphEngine* engine, int width, int height) {
    return CDXTransitionType::Init(engine, width, height) && m_fullBuffer.Create(engine, 4, Layout::kPlain) &&
           m_zoomBuffer.Create(engine, 4, Layout::kColour);
}

bool CDXTransitionZoomInCrossFade::ReleaseResources() {
    m_fullBuffer.Release();
    m_zoomBuffer.Release();
    return true;
}

void CDXTransitionZoomInCrossFade::Build(float progress) {
    const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
    const float p2 = progress * progress;
    // The margin B gains on each side. At 800 x 600 and progress 0.5, p2 is 0.25, so mx is (800 -
    // 600) / 2 = 100 and B spans -100 to 900, with alpha 255 - 127 = 128.
    const float mx = (w - std::max(w - w * p2, 1.0f)) / 2.0f;
    const float my = (h - std::max(h - h * p2, 1.0f)) / 2.0f;
    const std::uint32_t colour = White(255 - FadeLevel(progress));
    m_zoom = {{-mx, -my, 0.5f, 1, colour, 0, 0},
              {w + mx, -my, 0.5f, 1, colour, 1, 0},
              {-mx, h + my, 0.5f, 1, colour, 0, 1},
              {w + mx, h + my, 0.5f, 1, colour, 1, 1}};
}

bool CDXTransitionZoomInCrossFade::Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b,
                                        float progress) {
    Build(progress);
    return CWriteVB::Write(m_fullBuffer, FullScreen(m_width, m_height)) &&
           CWriteVB::Write(m_zoomBuffer, m_zoom) && DrawPicture(engine, a, m_fullBuffer, false, true) &&
           DrawPicture(engine, b, m_zoomBuffer, true, true);
}

}  // namespace viewtrans
