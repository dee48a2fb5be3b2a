#pragma once

#include <cstdint>
#include <memory>

#include "foundation/contracts/device_object_interfaces.h"
#include "graphics/engine_object.h"
#include "platform/gpu/gpu_device.h"

namespace graphengine {

// An index buffer of 16- or 32-bit indices that keeps its count and width
// and re-creates its device buffer after a rebuild (contents to be written
// again: IsFilled tells).
class CIndexBuffer final : public CEngineObject<IIndexBuffer, CIndexBuffer> {
public:
    explicit CIndexBuffer(CGraphEngine* engine) : CEngineObject(engine) {}

    bool Create(int indexCount, bool bits32) override;
    void Destroy() override;
    bool IsFilled() override { return m_filled; }
    void* Lock() override;
    bool Unlock() override;
    bool HasIndices() override { return m_count > 0; }
    int GetCount() override { return m_count; }
    bool Is16Bit() override { return !m_format32; }
    bool SetIndices() override;

    void OnIdle();
    void ReleaseDeviceObjects();
    bool RestoreDeviceObjects();
    std::uint64_t GetMemoryUse() const { return static_cast<std::uint64_t>(m_count) * (m_bits32 ? 4 : 2); }

private:
    friend class CEngineObject<IIndexBuffer, CIndexBuffer>;
    ~CIndexBuffer() override;

    std::unique_ptr<platform::gpu::IGpuIndexBuffer> m_buffer;
    int m_count = 0;
    bool m_bits32 = false;
    bool m_format32 = false;  // the index format; 16-bit until a 32-bit Create
    bool m_filled = false;
};

}  // namespace graphengine
