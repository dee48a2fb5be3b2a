#pragma once

#include <cstdint>

class IGraphEngine;
class IVertexBuffer;

namespace sealengine {

// A screen quad: four pre-transformed vertices (x, y, z = 0.5, 1/w = 1,
// colour, u, v; 28 bytes each) drawn as a triangle strip, in pixels of the
// current target. The corners are (x, y) with (0, 0), (x + w, y) with (u, 0),
// (x, y + h) with (0, v) and (x + w, y + h) with (u, v), each moved half a
// pixel up and left when the graph engine asks for it (it always does).
class CSprite {
public:
    static constexpr int kVertexSize = 28;

    CSprite() = default;
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    bool Create(IGraphEngine* engine, float x, float y, float width, float height, float u, float v);
    bool WriteVertices(IGraphEngine* engine, std::uint32_t colour, IVertexBuffer* buffer, float x, float y,
                       float width, float height, float u, float v);
    // Writes the vertices again when the buffer lost its contents.
    bool Restore(IGraphEngine* engine);
    bool Draw();
    void Release();

    IVertexBuffer* m_vertexBuffer = nullptr;
    float m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    std::uint32_t m_colour = 0xFFFFFFFF;
    float m_u = 0, m_v = 0;
    bool m_created = false;
};

}  // namespace sealengine
