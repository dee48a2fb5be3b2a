#pragma once

#include <cstdint>
#include <vector>

#include "graphics/viewtrans/dx_transition_type.h"

namespace viewtrans {

// Both pictures drawn as rows swaying sideways while A fades in.
class CDXTransitionCrossFadeUneuneY final : public CDXTransitionType {
public:
    CDXTransitionCrossFadeUneuneY(bool scrolling, float amplitude)
        : m_scrolling(scrolling), m_amplitude(amplitude) {}
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool ReleaseResources() override;
    bool Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) override;
    void Build(float progress) override;
    // The horizontal offset of screen row i of A (new) or B.
    int RowOffset(bool newPicture, int row, float progress) const;
    std::vector<ColourVertex> m_rowsA, m_rowsB;

private:
    bool m_scrolling;
    float m_amplitude;
    CVertexBuffer m_bufferA, m_bufferB;
};

}  // namespace viewtrans
