/*
 * Holds what the effects share: the size check, ready-made quads and the one routine that sets the
 * engine's state and draws a picture. Effects build vertex lists with these helpers, copy them
 * into a CVertexBuffer and pass that to DrawPicture.
 */
#include "graphics/viewtrans/dx_transition_type.h"

#include <algorithm>

#include "foundation/contracts/graph_engine_interface.h"

namespace viewtrans {

bool CDXTransitionType::Init(IGraphEngine* /*engine*/, int width, int height) {
    // The size is stored even when it is refused, so the result has to be checked before anything
    // is drawn.
    SetSize(width, height);
    return width > 0 && height > 0;
}

std::vector<PlainVertex> CDXTransitionType::FullScreen(int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    return {{0, 0, 0.5f, 1, 0, 0}, {w, 0, 0.5f, 1, 1, 0}, {0, h, 0.5f, 1, 0, 1}, {w, h, 0.5f, 1, 1, 1}};
}

int CDXTransitionType::FadeLevel(float progress) {
    return std::clamp(static_cast<int>(progress * 255.0f), 0, 255);
}

bool CDXTransitionType::DrawPicture(IGraphEngine* engine, IRenderTexture* picture, CVertexBuffer& buffer,
                                    bool linear, bool strip) {
    // This test comes first, so a missing or unusable picture leaves the render states below as
    // they were.
    if (picture == nullptr || !picture->SetToStage(0))
        return false;
    engine->SetDepthTest(false);
    engine->SetDepthWrite(false);
    // Shapes are written in either winding; none may vanish.
    engine->SetCullMode(0);
    engine->UseFixedFunction(false, buffer.HasColour(), false);
    engine->SetSamplerFilter(0, linear ? 1 : 0, false);
    // Without clamping, linear filtering at u or v of 0 or 1 would blend in texels from the
    // picture's opposite edge.
    engine->SetTextureClamp(0, true);
    return strip ? buffer.DrawStrip() : buffer.DrawList();
}

void CDXTransitionType::AddRect(std::vector<PlainVertex>& out, float x0, float y0, float x1, float y1,
                                float u0, float v0, float u1, float v1) {
    out.push_back({x0, y0, 0.5f, 1, u0, v0});
    out.push_back({x1, y0, 0.5f, 1, u1, v0});
    out.push_back({x0, y1, 0.5f, 1, u0, v1});
    out.push_back({x1, y0, 0.5f, 1, u1, v0});
    out.push_back({x1, y1, 0.5f, 1, u1, v1});
    out.push_back({x0, y1, 0.5f, 1, u0, v1});
}

void CDXTransitionType::AddRect(std::vector<ColourVertex>& out, float x0, float y0, float x1, float y1,
                                float u0, float v0, float u1, float v1, std::uint32_t colour) {
    out.push_back({x0, y0, 0.5f, 1, colour, u0, v0});
    out.push_back({x1, y0, 0.5f, 1, colour, u1, v0});
    out.push_back({x0, y1, 0.5f, 1, colour, u0, v1});
    out.push_back({x1, y0, 0.5f, 1, colour, u1, v0});
    out.push_back({x1, y1, 0.5f, 1, colour, u1, v1});
    out.push_back({x0, y1, 0.5f, 1, colour, u0, v1});
}

// DrawList draws the whole buffer, so a shorter shape has to be filled up or old vertices would
// show. With 6 vertices and a count of 12, six equal points make two empty triangles; the list
// must already hold whole triangles.
void CDXTransitionType::Park(std::vector<PlainVertex>& out, std::size_t count) {
    while (out.size() < count)
        out.push_back({-1024.0f, -1024.0f, 0.5f, 1, 0, 0});
}

}  // namespace viewtrans
