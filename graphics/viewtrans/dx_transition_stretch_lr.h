#pragma once

#include <cstdint>
#include <vector>

#include "graphics/viewtrans/dx_transition_type.h"

namespace viewtrans {

// The screen split at a moving line, each side a whole picture squeezed.
class CDXTransitionStretchLR final : public CDXTransitionType {
public:
    explicit CDXTransitionStretchLR(bool reversed) : m_reversed(reversed) {}
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool ReleaseResources() override;
    bool Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) override;
    void Build(float progress) override;
    std::vector<PlainVertex> m_left, m_right;

private:
    bool m_reversed;
    CVertexBuffer m_leftBuffer, m_rightBuffer;
};

}  // namespace viewtrans
