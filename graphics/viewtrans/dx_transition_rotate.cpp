/*
 * Turns one picture about an axis through the middle of the screen and swaps B for A when it
 * stands edge-on. Build does the 3D work on the CPU: it places the four screen corners in space,
 * turns them and projects them back to pixels. Draw runs Build, clears the target and draws the
 * result.
 */
#include "graphics/viewtrans/dx_transition_rotate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/contracts/graph_engine_interface.h"
#include "graphics/viewtrans/effect_support.h"
#include "graphics/viewtrans/write_vb.h"

namespace viewtrans {

using namespace effect;

namespace {
constexpr double kTurnNear = 10.0, kTurnFar = 100.0;
}

bool CDXTransitionRotate::Init(IGraphEngine* engine, int width, int height) {
    return CDXTransitionType::Init(engine, width, height) && m_buffer.Create(engine, 4, Layout::kPlain);
}

bool CDXTransitionRotate::ReleaseResources() {
    m_buffer.Release();
    return true;
}

// Rises from 0 toward 90 degrees, then jumps to -90 and returns to 0, so A does not appear
// mirrored. Progress 0.25 gives 45 and 0.75 gives -45; reversed swaps the signs.
float CDXTransitionRotate::Angle(float progress) const {
    const float q = m_reversed ? 1.0f - progress : progress;
    return q < 0.5f ? 180.0f * q : -180.0f * (1.0f - q);
}

void CDXTransitionRotate::Build(float progress) {
    const double ys = 1.0 / std::tan(std::numbers::pi / 8.0);
    const double zs = kTurnFar / (kTurnFar - kTurnNear), zo = -kTurnFar * kTurnNear / (kTurnFar - kTurnNear);
    const double depth = (kTurnNear + kTurnFar) / 2.0;
    const double angle = Angle(progress) * kDegree;
    const double c = std::cos(angle), s = std::sin(angle);
    const double w = m_width, h = m_height;
    m_turned.clear();
    for (int i = 0; i < 4; ++i) {
        const double sx = i & 1 ? w : 0.0, sy = i & 2 ? h : 0.0;
        // Back through the projection at the middle depth.
        double x = (Fraction(2.0 * sx, w) - 1.0) * depth, y = (1.0 - Fraction(2.0 * sy, h)) * depth / ys,
               z = depth;
        if (m_horizontal) {
            const double ny = y * c, nz = depth + y * s;
            y = ny;
            z = nz;
        } else {
            const double nx = x * c, nz = depth + x * s;
            x = nx;
            z = nz;
        }
        // An edge-on corner would reach the eye; keep it on the near plane.
        z = std::max(z, kTurnNear);
        // Undoes the unprojection above when the angle is 0: z is 55, and the left edge gives (-55
        // / 55 + 1) * w / 2 = 0.
        const double px = (x / z + 1.0) * w / 2.0, py = (1.0 - y * ys / z) * h / 2.0;
        // Passing 1 / z along lets the texture be interpolated in perspective.
        m_turned.push_back({static_cast<float>(px), static_cast<float>(py), static_cast<float>(zs + zo / z),
                            static_cast<float>(1.0 / z), i & 1 ? 1.0f : 0.0f, i & 2 ? 1.0f : 0.0f});
    }
}

bool CDXTransitionRotate::Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) {
    Build(progress);
    // The turned picture leaves parts of the screen uncovered, and these show black.
    engine->ClearTargetAndDepth(0xFF000000u, 1.0f);
    return CWriteVB::Write(m_buffer, m_turned) &&
           DrawPicture(engine, progress < 0.5f ? b : a, m_buffer, true, true);
}

}  // namespace viewtrans
