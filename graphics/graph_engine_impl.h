#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "graphics/graph_engine.h"
#include "platform/gpu/gpu_device.h"

namespace graphengine {

// The state cache: every state change, texture, stream and shader binding of
// the engine and its objects passes here, and reaches the device only when
// the cached value differs. Between two resets it assumes nobody changes
// device state behind its back. Without a device the setters answer false.
class CGraphEngine::CImpl {
public:
    CImpl() = default;
    ~CImpl();
    CImpl(const CImpl&) = delete;
    CImpl& operator=(const CImpl&) = delete;

    // The cache uses the device from SetDevice until ReleaseDevice.
    void SetDevice(platform::gpu::IGpuDevice* device) { m_device = device; }
    platform::gpu::IGpuDevice* GetDevice() const { return m_device; }

    bool SetRenderState(platform::gpu::RenderState state, std::uint32_t value);
    bool SetSamplerState(int sampler, platform::gpu::SamplerState state, std::uint32_t value);
    bool SetTextureStageState(int stage, platform::gpu::StageState state, std::uint32_t value);
    bool SetTexture(int stage, platform::gpu::IGpuTexture* texture);
    // The texture the cache knows as bound to the stage (null when none).
    platform::gpu::IGpuTexture* GetTexture(int stage) const;

    // The declaration of a kind list (shared with the cache) and its stride;
    // null for an invalid list or a device error.
    std::shared_ptr<platform::gpu::IGpuVertexDeclaration> GetVertexDeclaration(
        const std::vector<std::uint32_t>& kinds, std::uint32_t& stride);
    void DropUnusedDeclarations();
    std::size_t GetDeclarationCount() const { return m_declarations.size(); }

    // Bindings, each sent only when it differs from the current one.
    bool SetVertexDeclaration(platform::gpu::IGpuVertexDeclaration* declaration);
    bool SetFvf(std::uint32_t fvf);
    bool SetStreamSource(platform::gpu::IGpuVertexBuffer* buffer, std::uint32_t stride);
    bool SetIndices(platform::gpu::IGpuIndexBuffer* buffer);
    bool SetVertexShader(platform::gpu::IGpuShader* shader);
    bool SetPixelShader(platform::gpu::IGpuShader* shader);
    platform::gpu::IGpuShader* GetVertexShader() const { return m_vertexShader; }
    platform::gpu::IGpuShader* GetPixelShader() const { return m_pixelShader; }

    // A device object is going away: forget every binding of it.
    void Forget(const void* object);

    void ResetStates();
    void ReleaseDevice();

private:
    platform::gpu::IGpuDevice* m_device = nullptr;
    std::map<int, std::uint32_t> m_renderStates;
    std::map<int, std::map<int, std::uint32_t>> m_samplerStates;
    std::map<int, std::map<int, std::uint32_t>> m_stageStates;
    std::map<int, platform::gpu::IGpuTexture*> m_textures;
    platform::gpu::IGpuVertexBuffer* m_stream = nullptr;
    std::uint32_t m_stride = 0;
    std::uint32_t m_fvf = 0;
    std::map<std::vector<std::uint32_t>, std::shared_ptr<platform::gpu::IGpuVertexDeclaration>>
        m_declarations;
    platform::gpu::IGpuVertexDeclaration* m_declaration = nullptr;
    platform::gpu::IGpuIndexBuffer* m_indices = nullptr;
    platform::gpu::IGpuShader* m_vertexShader = nullptr;
    platform::gpu::IGpuShader* m_pixelShader = nullptr;
};

}  // namespace graphengine
