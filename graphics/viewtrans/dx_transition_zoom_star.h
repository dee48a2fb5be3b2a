#pragma once

#include <cstdint>
#include <vector>

#include "graphics/viewtrans/dx_transition_type.h"

namespace viewtrans {

// A turning star of five or six points opening on A (grow) or closing on B.
class CDXTransitionZoomStar final : public CDXTransitionType {
public:
    CDXTransitionZoomStar(bool grow, bool sixPoints) : m_grow(grow), m_six(sixPoints) {}
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool ReleaseResources() override;
    bool Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) override;
    void Build(float progress) override;
    float Radius(float progress) const;
    std::vector<PlainVertex> m_star;

private:
    bool m_grow, m_six;
    CVertexBuffer m_fullBuffer, m_starBuffer;
};

}  // namespace viewtrans
