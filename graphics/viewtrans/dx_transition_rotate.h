#pragma once

#include <cstdint>
#include <vector>

#include "graphics/viewtrans/dx_transition_type.h"

namespace viewtrans {

// The screen turned over in 3D about the vertical or horizontal axis: B
// until edge-on, then A.
class CDXTransitionRotate final : public CDXTransitionType {
public:
    CDXTransitionRotate(bool horizontalAxis, bool reversed)
        : m_horizontal(horizontalAxis), m_reversed(reversed) {}
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool ReleaseResources() override;
    bool Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) override;
    void Build(float progress) override;
    float Angle(float progress) const;
    std::vector<PlainVertex> m_turned;

private:
    bool m_horizontal, m_reversed;
    CVertexBuffer m_buffer;
};

}  // namespace viewtrans
