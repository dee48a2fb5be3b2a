/*
 * Splits the screen at a vertical line and shows one whole picture on each side, squeezed to fit.
 * Draw has Build work out both quads for the progress, writes them to their buffers and then draws
 * left and right. In both directions A takes the screen over from B as progress goes from 0 to 1.
 */
#include "graphics/viewtrans/dx_transition_stretch_lr.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/contracts/graph_engine_interface.h"
#include "graphics/viewtrans/effect_support.h"
#include "graphics/viewtrans/write_vb.h"

namespace viewtrans {

using namespace effect;

bool CDXTransitionStretchLR::Init(IGraphEngine* engine, int width, int height) {
    return CDXTransitionType::Init(engine, width, height) && m_leftBuffer.Create(engine, 4, Layout::kPlain) &&
           m_rightBuffer.Create(engine, 4, Layout::kPlain);
}

bool CDXTransitionStretchLR::ReleaseResources() {
    m_leftBuffer.Release();
    m_rightBuffer.Release();
    return true;
}

void CDXTransitionStretchLR::Build(float progress) {
    const float q = m_reversed ? 1.0f - progress : progress;
    // Cutting to a whole pixel gives both quads the same edge on a pixel boundary. At width 800
    // and progress 0.25 the line is at 200, or at 600 when reversed.
    const float x = static_cast<float>(static_cast<int>(static_cast<float>(m_width) * q));
    const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
    m_left = {{0, 0, 0.5f, 1, 0, 0}, {x, 0, 0.5f, 1, 1, 0}, {0, h, 0.5f, 1, 0, 1}, {x, h, 0.5f, 1, 1, 1}};
    m_right = {{x, 0, 0.5f, 1, 0, 0}, {w, 0, 0.5f, 1, 1, 0}, {x, h, 0.5f, 1, 0, 1}, {w, h, 0.5f, 1, 1, 1}};
}

bool CDXTransitionStretchLR::Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b,
                                  float progress) {
    Build(progress);
    IRenderTexture* left = m_reversed ? b : a;
    IRenderTexture* right = m_reversed ? a : b;
    return CWriteVB::Write(m_leftBuffer, m_left) && CWriteVB::Write(m_rightBuffer, m_right) &&
           DrawPicture(engine, left, m_leftBuffer, true, true) &&
           DrawPicture(engine, right, m_rightBuffer, true, true);
}

}  // namespace viewtrans
