/*
 * Declares one soft-edged wipe and four small classes that differ only in the screen edge they
 * hand to its constructor. The vertices carry a colour beside their texture position, so a
 * vertex's alpha can set how strongly a picture shows there.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/viewtrans/dx_transition_type.h"

namespace viewtrans {

// A soft edge of 254 pixels wiping A over B from one screen edge.
class CDXTransitionSoftWipe : public CDXTransitionType {
public:
    enum class From { kTop, kBottom, kLeft, kRight };
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool ReleaseResources() override;
    bool Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) override;
    void Build(float progress) override;
    std::vector<ColourVertex> m_wipe;

protected:
    // Protected, so a wipe is made through a derived class that names its edge; m_from is private
    // and those classes cannot change it afterwards.
    explicit CDXTransitionSoftWipe(From from) : m_from(from) {}

private:
    From m_from;
    CVertexBuffer m_wipeBuffer, m_fullBuffer;
};

class CDXTransitionCrossFadeTB final : public CDXTransitionSoftWipe {
public:
    CDXTransitionCrossFadeTB() : CDXTransitionSoftWipe(From::kTop) {}
};
class CDXTransitionCrossFadeBT final : public CDXTransitionSoftWipe {
public:
    CDXTransitionCrossFadeBT() : CDXTransitionSoftWipe(From::kBottom) {}
};
class CDXTransitionCrossFadeLR final : public CDXTransitionSoftWipe {
public:
    CDXTransitionCrossFadeLR() : CDXTransitionSoftWipe(From::kLeft) {}
};
class CDXTransitionCrossFadeRL final : public CDXTransitionSoftWipe {
public:
    CDXTransitionCrossFadeRL() : CDXTransitionSoftWipe(From::kRight) {}
};

}  // namespace viewtrans
