/*
 * Turns coloured lines into a dynamic vertex buffer and draws it. SetLines fills the buffer,
 * passing colours through Modulate, and remembers the depth states; a later Draw sends both to the
 * device. The line count ties the two together: it sizes the buffer, tells SetLines when to create
 * it again, and at zero makes Draw do nothing.
 */
#include "engine3d/drawing/drawables/line_list_view.h"

#include <cstring>

#include "engine3d/drawing/draw_param.h"
#include "engine3d/drawing/renderer.h"
#include "foundation/contracts/device_object_interfaces.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace sealengine {

namespace {

constexpr std::uint32_t kLineElements[] = {1, 4};

struct LineVertex {
    float x, y, z;
    std::uint32_t colour;
};
// The buffer is written by stepping a pointer of this type, so padding or another field would
// shift the vertices after the first.
static_assert(sizeof(LineVertex) == 16);

}  // namespace

CLineListView::~CLineListView() {
    if (m_vertexBuffer)
        m_vertexBuffer->Release();
    m_vertexBuffer = nullptr;
    m_lineCount = 0;
}

// Works on one byte at a time, so no channel carries into the next: 0x80 by 0x80 is 16384 / 255,
// cut to 64, and 255 leaves the other value unchanged.
std::uint32_t CLineListView::Modulate(std::uint32_t x, std::uint32_t y) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= (((x >> shift) & 0xFF) * ((y >> shift) & 0xFF) / 255) << shift;
    return out;
}

bool CLineListView::SetLines(IGraphEngine* engine, const std::vector<CLine>& lines, const float colour[4],
                             bool depthTest, bool depthWrite) {
    const int count = static_cast<int>(lines.size());
    // An empty list keeps the buffer object; the zero count makes the next non-empty list create
    // its storage again.
    if (count <= 0) {
        m_lineCount = 0;
        return true;
    }
    if (count != m_lineCount) {
        if (m_vertexBuffer == nullptr) {
            m_vertexBuffer = engine->CreateVertexBuffer();
            if (m_vertexBuffer == nullptr)
                return false;
        }
        if (!m_vertexBuffer->Create(2 * count, kLineElements, 2, true))
            return false;
        m_lineCount = count;
    }
    if (m_vertexBuffer != nullptr) {
        const std::uint32_t factor = math::ColorToARGB({colour[0], colour[1], colour[2], colour[3]});
        auto* out = static_cast<LineVertex*>(m_vertexBuffer->Lock());
        if (out == nullptr)
            return false;
        for (const CLine& line : lines) {
            *out++ = {line.m_start.m_x, line.m_start.m_y, line.m_start.m_z, Modulate(line.m_start.m_colour, factor)};
            *out++ = {line.m_end.m_x, line.m_end.m_y, line.m_end.m_z, Modulate(line.m_end.m_colour, factor)};
        }
        if (!m_vertexBuffer->Unlock())
            return false;
    }
    m_depthTest = depthTest;
    m_depthWrite = depthWrite;
    return true;
}

bool CLineListView::Draw(int pass, CRenderer* renderer, IGraphEngine* engine) {
    // Nothing to draw counts as success; false is kept for a device or shader step that fails.
    if (pass != kPassOpaque || m_lineCount <= 0 || m_vertexBuffer == nullptr || !m_vertexBuffer->IsCreated() ||
        !m_vertexBuffer->IsFilled())
        return true;
    CDrawParam param;
    param.m_lit = false;
    if (!engine->SetDepthTest(m_depthTest) || !engine->SetDepthWrite(m_depthWrite) || !engine->SetBlendType(0) ||
        !m_vertexBuffer->SetStream())
        return false;
    if (renderer == nullptr || !renderer->BeginShader(param))
        return false;
    return m_vertexBuffer->DrawLineList();
}

}  // namespace sealengine
