/*
 * Fades A in over a full-screen B. Build gives A's four corners one white colour whose alpha comes
 * from the progress, and Draw writes both buffers before drawing B and then A.
 */
#include "graphics/viewtrans/dx_transition_cross_fade.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/contracts/graph_engine_interface.h"
#include "graphics/viewtrans/effect_support.h"
#include "graphics/viewtrans/write_vb.h"

namespace viewtrans {

using namespace effect;

bool CDXTransitionCrossFade::Init(IGraphEngine* engine, int width, int height) {
    // The base Init runs first; if a later step fails, the buffers made so far stay until
    // ReleaseResources is called.
    return CDXTransitionType::Init(engine, width, height) &&
           m_fadeBuffer.Create(engine, 4, Layout::kColour) && m_fullBuffer.Create(engine, 4, Layout::kPlain);
}

bool CDXTransitionCrossFade::ReleaseResources() {
    m_fadeBuffer.Release();
    m_fullBuffer.Release();
    return true;
}

void CDXTransitionCrossFade::Build(float progress) {
    m_fade = WithColour(FullScreen(m_width, m_height), White(FadeLevel(progress)));
}

bool CDXTransitionCrossFade::Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b,
                                  float progress) {
    Build(progress);
    // The chain stops at the first failure, so nothing is drawn from a buffer that could not be
    // written.
    return CWriteVB::Write(m_fullBuffer, FullScreen(m_width, m_height)) &&
           CWriteVB::Write(m_fadeBuffer, m_fade) && DrawPicture(engine, b, m_fullBuffer, false, true) &&
           DrawPicture(engine, a, m_fadeBuffer, false, true);
}

}  // namespace viewtrans
