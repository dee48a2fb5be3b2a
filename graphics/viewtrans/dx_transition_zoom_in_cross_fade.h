/*
 * Declares the effect that lays a growing, fading B over a still A, with one buffer for each
 * picture.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/viewtrans/dx_transition_type.h"

namespace viewtrans {

// B grows and fades out over A.
class CDXTransitionZoomInCrossFade final : public CDXTransitionType {
public:
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool ReleaseResources() override;
    bool Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) override;
    void Build(float progress) override;
    // Four strip vertices in pixels, replaced by every Build.
    std::vector<ColourVertex> m_zoom;

private:
    CVertexBuffer m_fullBuffer, m_zoomBuffer;
};

}  // namespace viewtrans
