/*
 * Declares the stripe effect once, with its direction fixed at construction by three small
 * subclasses. Build fills the public vertex list from the progress and the stored size alone, and
 * Draw sends that list to the buffers that Init made.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/viewtrans/dx_transition_type.h"

namespace viewtrans {

// Stripes 15 to 1 pixels wide running across the screen (columns, rows or both).
class CDXTransitionBlind : public CDXTransitionType {
public:
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool ReleaseResources() override;
    bool Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) override;
    void Build(float progress) override;
    // ((trunc((length + 224) × p) + 15) rounded down to 16) − 224.
    static int Head(int length, float progress);
    std::vector<PlainVertex> m_stripes;

protected:
    // Protected, so the direction is picked through a subclass. With both flags false there would
    // be no stripes at all.
    CDXTransitionBlind(bool columns, bool rows) : m_columns(columns), m_rows(rows) {}

private:
    void AddStripes(bool columns, float progress);
    bool m_columns, m_rows;
    // The stripe buffer is rewritten for each drawn frame; the other holds the full-screen B.
    CVertexBuffer m_stripeBuffer, m_fullBuffer;
};

class CDXTransitionBlindLR final : public CDXTransitionBlind {
public:
    CDXTransitionBlindLR() : CDXTransitionBlind(true, false) {}
};
class CDXTransitionBlindTB final : public CDXTransitionBlind {
public:
    CDXTransitionBlindTB() : CDXTransitionBlind(false, true) {}
};
class CDXTransitionBlindTBLR final : public CDXTransitionBlind {
public:
    CDXTransitionBlindTBLR() : CDXTransitionBlind(true, true) {}
};

}  // namespace viewtrans
