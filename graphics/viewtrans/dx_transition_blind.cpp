/*
 * Reveals A over B through stripes that get thinner ahead of a moving solid area. Build turns the
 * progress into a head position per direction and lists the rectangles; Draw writes both buffers,
 * draws B over the whole screen and then A's rectangles on top. Texture coordinates follow the
 * screen position, so A stands still while the stripes move.
 */
#include "graphics/viewtrans/dx_transition_blind.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/contracts/graph_engine_interface.h"
#include "graphics/viewtrans/effect_support.h"
#include "graphics/viewtrans/write_vb.h"

namespace viewtrans {

using namespace effect;

bool CDXTransitionBlind::Init(IGraphEngine* engine, int width, int height) {
    // One direction needs at most 16 rectangles, 15 stripes and the solid part, of six vertices
    // each: 96. Both directions need twice that.
    const int count = m_columns && m_rows ? 192 : 96;
    return CDXTransitionType::Init(engine, width, height) &&
           m_stripeBuffer.Create(engine, count, Layout::kPlain) &&
           m_fullBuffer.Create(engine, 4, Layout::kPlain);
}

bool CDXTransitionBlind::ReleaseResources() {
    m_stripeBuffer.Release();
    m_fullBuffer.Release();
    return true;
}

// The head moves in steps of 16 pixels from −224 to at least the length. For length 640, progress
// 0.5 gives 432 + 15 = 447, rounded to 432, so the head is at 208.
int CDXTransitionBlind::Head(int length, float progress) {
    const int travelled = static_cast<int>(static_cast<float>(length + 224) * progress) + 15;
    // Rounded toward minus infinity, so a negative sum stays below it.
    const int rounded = travelled >= 0 ? travelled / 16 * 16 : -((-travelled + 15) / 16 * 16);
    return rounded - 224;
}

void CDXTransitionBlind::AddStripes(bool columns, float progress) {
    const int length = columns ? m_width : m_height;
    const float w = static_cast<float>(m_width), h = static_cast<float>(m_height),
                l = static_cast<float>(length);
    const int head = Head(length, progress);
    auto add = [&](int from, int to) {
        const float a = static_cast<float>(from), b = static_cast<float>(to);
        if (columns)
            AddRect(m_stripes, a, 0, b, h, Fraction(a, l), 0, Fraction(b, l), 1);
        else
            AddRect(m_stripes, 0, a, w, b, 0, Fraction(a, l), 1, Fraction(b, l));
    };
    for (int k = 0; k < 15; ++k) {
        const int start = head + 16 * k;
        if (start < 0 || start >= length)
            continue;
        // Stripe k is 15 − k pixels wide and is cut at the screen's end; the first is 15 wide, the
        // last 1.
        add(start, std::min(start + 15 - k, length));
    }
    if (head > 0)
        add(0, std::min(length, head));
}

void CDXTransitionBlind::Build(float progress) {
    m_stripes.clear();
    // Stripes and bands each follow their own head; both sets are written
    // whole, so neither waits on the other.
    if (m_columns)
        AddStripes(true, progress);
    if (m_rows)
        AddStripes(false, progress);
    // The count must equal the one Init made the stripe buffer with.
    Park(m_stripes, m_columns && m_rows ? 192 : 96);
}

bool CDXTransitionBlind::Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) {
    Build(progress);
    return CWriteVB::Write(m_fullBuffer, FullScreen(m_width, m_height)) &&
           CWriteVB::Write(m_stripeBuffer, m_stripes) && DrawPicture(engine, b, m_fullBuffer, false, true) &&
           DrawPicture(engine, a, m_stripeBuffer, false, false);
}

}  // namespace viewtrans
