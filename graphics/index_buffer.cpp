/*
 * Manages a device index buffer through creation, filling and loss. Create allocates it, Lock and
 * Unlock fill it, and only after a successful Unlock does SetIndices bind it through the state
 * cache.
 */
#include "graphics/index_buffer.h"

#include "graphics/graph_engine.h"
#include "graphics/graph_engine_impl.h"

namespace graphengine {

CIndexBuffer::~CIndexBuffer() {
    Destroy();
}

bool CIndexBuffer::Create(int indexCount, bool bits32) {
    Destroy();
    if (indexCount < 0)
        return false;
    m_format32 = bits32;
    if (indexCount > 0) {
        platform::gpu::IGpuDevice* device = m_engine->GetDevice();
        // Computed in 64 bits: 1073741824 indices of 4 bytes give 4294967296, one more than the
        // 32-bit length can hold, and are refused.
        const std::uint64_t length = static_cast<std::uint64_t>(indexCount) * (bits32 ? 4 : 2);
        if (device == nullptr || length > 0xFFFFFFFFull)
            return false;
        m_buffer = device->CreateIndexBuffer(static_cast<std::uint32_t>(length), bits32);
        if (!m_buffer)
            return false;
    }
    m_count = indexCount;
    m_bits32 = bits32;
    return true;
}

void CIndexBuffer::Destroy() {
    ReleaseDeviceObjects();
    m_count = 0;
    m_bits32 = false;
}

void* CIndexBuffer::Lock() {
    return m_buffer ? m_buffer->Lock() : nullptr;
}

bool CIndexBuffer::Unlock() {
    if (!m_buffer || !m_buffer->Unlock())
        return false;
    m_filled = true;
    return true;
}

bool CIndexBuffer::SetIndices() {
    if (!m_filled || !m_buffer)
        return false;
    return m_engine->GetStateCache().SetIndices(m_buffer.get());
}

void CIndexBuffer::OnIdle() {
    m_engine->GetIndexBuffers().AddDropCandidate(this);
}

void CIndexBuffer::ReleaseDeviceObjects() {
    if (m_buffer) {
        // The cache holds a plain pointer, so it must forget the buffer before it is destroyed.
        m_engine->GetStateCache().Forget(m_buffer.get());
        m_buffer.reset();
    }
    m_filled = false;
}

bool CIndexBuffer::RestoreDeviceObjects() {
    // Arguments pass by value, so Create's initial Destroy cannot zero them.
    return m_count <= 0 || Create(m_count, m_bits32);
}

}  // namespace graphengine
