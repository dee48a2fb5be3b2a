/*
 * Wraps one engine vertex buffer, from its creation in a chosen layout to its drawing and release.
 * Create drops any earlier buffer first, so it can be called again, and after a failure no buffer
 * is held and the draw calls return false.
 */
#include "graphics/viewtrans/vertex_buffer.h"

#include "foundation/contracts/graph_engine_interface.h"

namespace viewtrans {

CVertexBuffer::~CVertexBuffer() {
    Release();
}

bool CVertexBuffer::Create(IGraphEngine* engine, int count, Layout layout) {
    Release();
    if (engine == nullptr || count < 1)
        return false;
    // Element kinds: 0 position with rhw, 1 position, 4 diffuse, 6 texture pair.
    static const std::uint32_t kPlain[] = {0, 6};
    static const std::uint32_t kColour[] = {0, 4, 6};
    static const std::uint32_t kWorld[] = {1, 6};
    const std::uint32_t* kinds = layout == Layout::kColour  ? kColour
                                 : layout == Layout::kWorld ? kWorld
                                                            : kPlain;
    // Must equal the length of the array chosen above.
    const int kindCount = layout == Layout::kColour ? 3 : 2;
    m_buffer = engine->CreateVertexBuffer();
    if (m_buffer == nullptr)
        return false;
    if (!m_buffer->Create(count, kinds, kindCount, true)) {
        Release();
        return false;
    }
    m_count = count;
    m_layout = layout;
    // World-space vertices are still to be transformed, so a shift in pixels would have no meaning
    // for them.
    m_pixelOffset = layout != Layout::kWorld && engine->UsesHalfPixelOffset() ? -0.5f : 0.0f;
    return true;
}

void CVertexBuffer::Release() {
    if (m_buffer != nullptr)
        m_buffer->Release();
    m_buffer = nullptr;
    m_count = 0;
}

bool CVertexBuffer::DrawList() {
    // The count is divided by three, so one or two vertices left over are not drawn.
    return m_buffer != nullptr && m_buffer->SetStream() && m_buffer->DrawTriangleList(0, GetTriangleCount());
}

bool CVertexBuffer::DrawStrip() {
    return m_buffer != nullptr && m_buffer->SetStream() && m_buffer->DrawTriangleStrip();
}

}  // namespace viewtrans
