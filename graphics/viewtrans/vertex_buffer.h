#pragma once

#include <cstdint>

class IGraphEngine;
class IVertexBuffer;

namespace viewtrans {

// Pre-transformed vertices as the effects write them.
struct ColourVertex {
    float x, y, z, rhw;
    std::uint32_t colour;  // 0xAARRGGBB
    float u, v;
};
struct PlainVertex {
    float x, y, z, rhw;
    float u, v;
};
// A world-space vertex (the pieces of the explosion).
struct WorldVertex {
    float x, y, z;
    float u, v;
};

// One dynamic engine vertex buffer of an effect with its vertex count.
class CVertexBuffer {
public:
    enum class Layout { kPlain, kColour, kWorld };

    virtual ~CVertexBuffer();
    bool Create(IGraphEngine* engine, int count, Layout layout);
    void Release();
    IVertexBuffer* Get() const { return m_buffer; }
    int GetCount() const { return m_count; }
    int GetTriangleCount() const { return m_count / 3; }
    bool HasColour() const { return m_layout == Layout::kColour; }
    // What is added to every screen-space x and y as they are written: -0.5
    // when the engine reports the half-pixel offset, so that each screen
    // pixel samples its own texel.
    float GetPixelOffset() const { return m_pixelOffset; }
    // Binds the buffer and draws it whole, as a list or a strip.
    bool DrawList();
    bool DrawStrip();

private:
    IVertexBuffer* m_buffer = nullptr;
    int m_count = 0;
    Layout m_layout = Layout::kPlain;
    float m_pixelOffset = 0.0f;
};

}  // namespace viewtrans
