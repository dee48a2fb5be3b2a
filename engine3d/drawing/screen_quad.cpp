/*
 * Draws a textured rectangle from a four-vertex buffer. Create makes the buffer, fills it through
 * WriteVertices and remembers the values, so that Restore can fill it again after its contents are
 * lost. Draw needs a buffer and stops at the first step that fails.
 */
#include "engine3d/drawing/screen_quad.h"

#include <cstring>

#include "foundation/contracts/graph_engine_interface.h"

namespace sealengine {

namespace {

// Pre-transformed position, colour, texture coordinate.
constexpr std::uint32_t kElements[] = {0, 4, 6};

struct QuadVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};
// The array is copied into the buffer as raw bytes, so padding or a new field would shift every
// later vertex: 16 + 4 + 8 = 28.
static_assert(sizeof(QuadVertex) == CSprite::kVertexSize);

}  // namespace

CSprite::~CSprite() {
    Release();
}

void CSprite::Release() {
    if (m_vertexBuffer)
        m_vertexBuffer->Release();
    m_vertexBuffer = nullptr;
    m_created = false;
}

bool CSprite::Create(IGraphEngine* engine, float x, float y, float width, float height, float u, float v) {
    Release();
    m_vertexBuffer = engine->CreateVertexBuffer();
    if (!m_vertexBuffer)
        return false;
    if (!m_vertexBuffer->Create(4, kElements, 3, false))
        return false;
    if (!WriteVertices(engine, 0xFFFFFFFF, m_vertexBuffer, x, y, width, height, u, v))
        return false;
    // Stored without the half-pixel shift, because WriteVertices applies it again on each Restore.
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    m_colour = 0xFFFFFFFF;
    m_u = u;
    m_v = v;
    m_created = true;
    return true;
}

bool CSprite::WriteVertices(IGraphEngine* engine, std::uint32_t colour, IVertexBuffer* buffer, float x, float y,
                            float width, float height, float u, float v) {
    if (!buffer)
        return false;
    // Shifting the origin before the corners are built moves both edges and keeps the size: x = 10
    // with width 4 spans 9.5 to 13.5.
    if (engine->UsesHalfPixelOffset()) {
        x -= 0.5f;
        y -= 0.5f;
    }
    // Strip order: the first three vertices form one triangle and the last three the other,
    // sharing the diagonal.
    const QuadVertex vertices[4] = {
        {x, y, 0.5f, 1.0f, colour, 0.0f, 0.0f},
        {x + width, y, 0.5f, 1.0f, colour, u, 0.0f},
        {x, y + height, 0.5f, 1.0f, colour, 0.0f, v},
        {x + width, y + height, 0.5f, 1.0f, colour, u, v},
    };
    void* bytes = buffer->Lock();
    if (!bytes)
        return false;
    std::memcpy(bytes, vertices, sizeof vertices);
    return buffer->Unlock();
}

bool CSprite::Restore(IGraphEngine* engine) {
    if (!m_vertexBuffer)
        return true;
    if (m_vertexBuffer->IsFilled())
        return true;
    return WriteVertices(engine, m_colour, m_vertexBuffer, m_x, m_y, m_width, m_height, m_u, m_v);
}

bool CSprite::Draw() {
    return m_vertexBuffer && m_vertexBuffer->SetStream() && m_vertexBuffer->DrawTriangleStrip();
}

}  // namespace sealengine
