/*
 * Turns a list of element kinds into a vertex layout and stride, owns the device buffer for it and
 * draws from that buffer. The layout is either a flexible-format mask or a shared declaration from
 * the state cache. Callers create, lock, write and unlock, then call SetStream before drawing;
 * SetStream refuses until an Unlock has succeeded, while the draw methods do not check that the
 * stream is set. Releasing device objects keeps the description, from which RestoreDeviceObjects
 * calls Create again.
 */
#include "graphics/vertex_buffer.h"

#include <algorithm>
#include <limits>

#include "graphics/graph_engine.h"
#include "graphics/graph_engine_impl.h"
#include "graphics/vertex_element_kinds.h"

namespace graphengine {

using namespace platform::gpu;

CVertexBuffer::~CVertexBuffer() {
    Destroy();
}

bool CVertexBuffer::Create(int vertexCount, const std::uint32_t* kinds, int kindCount, bool dynamic) {
    // The caller may hand in our own list (a restore), so copy it first.
    std::vector<std::uint32_t> list;
    if (kinds != nullptr && kindCount > 0)
        list.assign(kinds, kinds + kindCount);
    // The old buffer goes before the new arguments are checked, and the description is stored only
    // at the end, so a failed Create leaves the object empty.
    Destroy();
    if (vertexCount < 0 || list.empty())
        return false;
    // Kinds without a flexible-format bit need a declaration.
    const bool needsDeclaration = std::any_of(list.begin(), list.end(), [](std::uint32_t kind) {
        // These are the kinds whose table entry has an fvfBit of 0; this list and the table must
        // change together.
        return kind == 3 || kind == 5 || kind == 7 || kind == 8 || kind == 9 || kind == 10;
    });
    std::uint32_t fvf = 0, stride = 0;
    std::shared_ptr<IGpuVertexDeclaration> declaration;
    if (needsDeclaration) {
        declaration = m_engine->GetStateCache().GetVertexDeclaration(list, stride);
        if (!declaration)
            return false;
    } else {
        // The bits are ORed together, so the mask does not record the order of the list. Kinds 1,
        // 2 and 6 give a stride of 12 + 12 + 8 = 32.
        for (std::uint32_t kind : list) {
            if (kind >= static_cast<std::uint32_t>(kVertexElementKindCount))
                return false;
            fvf |= GetVertexElementKind(kind).fvfBit;
            stride += static_cast<std::uint32_t>(GetVertexElementKind(kind).bytes);
        }
    }
    // A count of zero succeeds without a device or a buffer, and IsCreated then stays false.
    if (vertexCount > 0) {
        // The product is formed in 64 bits so that it cannot wrap before the check: 150,000,000
        // vertices of 32 bytes need 4,800,000,000 bytes, more than 32 bits hold.
        const std::uint64_t length = static_cast<std::uint64_t>(vertexCount) * stride;
        IGpuDevice* device = m_engine->GetDevice();
        if (device == nullptr || length > std::numeric_limits<std::uint32_t>::max())
            return false;
        m_buffer = device->CreateVertexBuffer(static_cast<std::uint32_t>(length), dynamic);
        if (!m_buffer)
            return false;
    }
    m_declaration = std::move(declaration);
    m_kinds = std::move(list);
    m_fvf = m_declaration ? 0 : fvf;
    m_stride = stride;
    m_count = vertexCount;
    m_triangles = vertexCount / 3;
    // A strip of n vertices makes n - 2 triangles. With 0 or 1 vertices this is negative, and Draw
    // refuses it.
    m_stripTriangles = vertexCount - 2;
    m_lines = vertexCount / 2;
    m_dynamic = dynamic;
    return true;
}

void CVertexBuffer::Destroy() {
    ReleaseDeviceObjects();
    m_kinds.clear();
    m_fvf = 0;
    m_stride = 0;
    m_count = m_triangles = m_stripTriangles = m_lines = 0;
    m_dynamic = false;
}

void* CVertexBuffer::Lock() {
    return m_buffer ? m_buffer->Lock(m_dynamic) : nullptr;
}

bool CVertexBuffer::Unlock() {
    if (!m_buffer || !m_buffer->Unlock())
        return false;
    m_filled = true;
    return true;
}

bool CVertexBuffer::SetStream() {
    if (!m_filled || !m_buffer)
        return false;
    CGraphEngine::CImpl& cache = m_engine->GetStateCache();
    // A stored declaration decides the layout; m_fvf is 0 in that case and is not used.
    const bool layout = m_declaration ? cache.SetVertexDeclaration(m_declaration.get()) : cache.SetFvf(m_fvf);
    return layout && cache.SetStreamSource(m_buffer.get(), m_stride);
}

bool CVertexBuffer::Draw(Primitive type, std::uint32_t start, int count) {
    IGpuDevice* device = m_engine->GetDevice();
    if (device == nullptr || count < 0)
        return false;
    return device->DrawPrimitive(type, start, static_cast<std::uint32_t>(count));
}

bool CVertexBuffer::DrawTriangleList(int startVertex, int triangleCount) {
    return startVertex >= 0 &&
           Draw(Primitive::kTriangleList, static_cast<std::uint32_t>(startVertex), triangleCount);
}

bool CVertexBuffer::DrawIndexedTriangleList(int baseVertex, int lowestIndex, int vertexCount, int startIndex,
                                            int triangleCount) {
    IGpuDevice* device = m_engine->GetDevice();
    // Negative values are refused because the casts below would turn -1 into 4,294,967,295.
    // baseVertex stays signed and is passed on as it is.
    if (device == nullptr || lowestIndex < 0 || vertexCount < 0 || startIndex < 0 || triangleCount < 0)
        return false;
    return device->DrawIndexedPrimitive(
        Primitive::kTriangleList, baseVertex, static_cast<std::uint32_t>(lowestIndex),
        static_cast<std::uint32_t>(vertexCount), static_cast<std::uint32_t>(startIndex),
        static_cast<std::uint32_t>(triangleCount));
}

bool CVertexBuffer::DrawTriangleStrip() {
    return Draw(Primitive::kTriangleStrip, 0, m_stripTriangles);
}

bool CVertexBuffer::DrawLineList() {
    return Draw(Primitive::kLineList, 0, m_lines);
}

void CVertexBuffer::OnIdle() {
    m_engine->GetVertexBuffers().AddDropCandidate(this);
    m_engine->GetStateCache().DropUnusedDeclarations();
}

void CVertexBuffer::ReleaseDeviceObjects() {
    if (m_buffer) {
        // The state cache is told while the pointer is still valid, before the buffer is
        // destroyed.
        m_engine->GetStateCache().Forget(m_buffer.get());
        m_buffer.reset();
    }
    m_declaration.reset();
    // A re-created buffer has no contents yet, so SetStream must fail until it has been written
    // and unlocked again.
    m_filled = false;
}

bool CVertexBuffer::RestoreDeviceObjects() {
    if (m_count <= 0)
        return true;
    const std::vector<std::uint32_t> kinds = m_kinds;
    // The count and the dynamic flag are passed by value, so the Destroy inside Create can reset
    // the members without changing the arguments.
    return Create(m_count, kinds.data(), static_cast<int>(kinds.size()), m_dynamic);
}

}  // namespace graphengine
