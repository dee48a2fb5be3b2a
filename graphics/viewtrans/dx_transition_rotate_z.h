/*
 * Declares a transition whose two constructor flags choose which picture moves and which way it
 * turns.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/viewtrans/dx_transition_type.h"

namespace viewtrans {

// A picture turning in the screen plane while it grows or shrinks.
class CDXTransitionRotateZ final : public CDXTransitionType {
public:
    CDXTransitionRotateZ(bool shrink, bool clockwiseNegative)
        : m_shrink(shrink), m_clockwiseNegative(clockwiseNegative) {}
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool ReleaseResources() override;
    bool Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) override;
    void Build(float progress) override;
    // Refilled by each Build with four corners: left top, right top, left bottom, right bottom.
    std::vector<PlainVertex> m_turned;

private:
    bool m_shrink, m_clockwiseNegative;
    CVertexBuffer m_fullBuffer, m_turnBuffer;
};

}  // namespace viewtrans
