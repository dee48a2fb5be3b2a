/*
 * Declares the plain cross-fade, which keeps the faded corners of A in a public list and redraws
 * from two four-vertex buffers made by Init.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/viewtrans/dx_transition_type.h"

namespace viewtrans {

// A fades in over B.
class CDXTransitionCrossFade final : public CDXTransitionType {
public:
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool ReleaseResources() override;
    bool Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) override;
    void Build(float progress) override;
    std::vector<ColourVertex> m_fade;

private:
    CVertexBuffer m_fadeBuffer, m_fullBuffer;
};

}  // namespace viewtrans
