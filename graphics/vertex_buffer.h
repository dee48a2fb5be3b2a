#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/contracts/device_object_interfaces.h"
#include "graphics/engine_object.h"
#include "platform/gpu/gpu_device.h"

namespace graphengine {

// A vertex buffer that keeps its description (element kinds, count, dynamic)
// and re-creates its device buffer after a rebuild; its contents must then
// be written again (IsFilled tells).
class CVertexBuffer final : public CEngineObject<IVertexBuffer, CVertexBuffer> {
public:
    explicit CVertexBuffer(CGraphEngine* engine) : CEngineObject(engine) {}

    bool Create(int vertexCount, const std::uint32_t* kinds, int kindCount, bool dynamic) override;
    void Destroy() override;
    bool IsCreated() override { return m_buffer != nullptr; }
    void* Lock() override;
    bool Unlock() override;
    int GetCount() override { return m_count; }
    bool SetStream() override;
    bool DrawTriangleList(int startVertex, int triangleCount) override;
    bool DrawIndexedTriangleList(int baseVertex, int lowestIndex, int vertexCount, int startIndex,
                                 int triangleCount) override;
    bool DrawTriangleStrip() override;
    bool DrawLineList() override;
    bool IsFilled() override { return m_filled; }

    // For the registry and the engine.
    void OnIdle();
    void ReleaseDeviceObjects();
    bool RestoreDeviceObjects();
    std::uint64_t GetMemoryUse() const { return static_cast<std::uint64_t>(m_stride) * m_count; }
    std::uint32_t GetStride() const { return m_stride; }
    std::uint32_t GetFvf() const { return m_fvf; }
    bool UsesDeclaration() const { return m_declaration != nullptr; }

private:
    friend class CEngineObject<IVertexBuffer, CVertexBuffer>;
    ~CVertexBuffer() override;
    bool Draw(platform::gpu::Primitive type, std::uint32_t start, int count);

    std::unique_ptr<platform::gpu::IGpuVertexBuffer> m_buffer;
    std::shared_ptr<platform::gpu::IGpuVertexDeclaration> m_declaration;
    std::vector<std::uint32_t> m_kinds;
    std::uint32_t m_fvf = 0;
    std::uint32_t m_stride = 0;
    int m_count = 0;
    int m_triangles = 0;  // of a list
    int m_stripTriangles = 0;
    int m_lines = 0;  // of a list
    bool m_dynamic = false;
    bool m_filled = false;
};

}  // namespace graphengine
