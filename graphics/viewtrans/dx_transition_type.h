#pragma once

#include <cstdint>
#include <vector>

#include "graphics/viewtrans/vertex_buffer.h"

class IGraphEngine;
class IRenderTexture;

namespace viewtrans {

// One screen-transition effect: makes its buffers in Init and, each frame,
// writes its vertices for the progress and composes the two pictures.
// Build (public for the checks of the geometry) computes the vertices only.
class CDXTransitionType {
public:
    virtual ~CDXTransitionType() = default;
    virtual bool Init(IGraphEngine* engine, int width, int height);
    virtual bool ReleaseResources() = 0;
    virtual bool Draw(IGraphEngine* engine, IRenderTexture* a, IRenderTexture* b, float progress) = 0;
    virtual void Build(float progress) = 0;

    void SetSize(int width, int height) {
        m_width = width;
        m_height = height;
    }

    // The whole screen as a 4-vertex strip.
    static std::vector<PlainVertex> FullScreen(int width, int height);
    // clamp(trunc(p × 255), 0, 255): the alpha of most fades.
    static int FadeLevel(float progress);

protected:
    // One picture through one buffer: stage 0, no depth, fixed function
    // blended by vertex alpha when the buffer has colour.
    static bool DrawPicture(IGraphEngine* engine, IRenderTexture* picture, CVertexBuffer& buffer, bool linear,
                            bool strip);
    // Two triangles of a rectangle: top-left, top-right, bottom-left,
    // top-right, bottom-right, bottom-left.
    static void AddRect(std::vector<PlainVertex>& out, float x0, float y0, float x1, float y1, float u0,
                        float v0, float u1, float v1);
    static void AddRect(std::vector<ColourVertex>& out, float x0, float y0, float x1, float y1, float u0,
                        float v0, float u1, float v1, std::uint32_t colour);
    // Fills up to the count with vertices whose triangles are empty.
    static void Park(std::vector<PlainVertex>& out, std::size_t count);

    int m_width = 0;
    int m_height = 0;
};

}  // namespace viewtrans
