#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gpu/gpu_device.h"

// A GPU stand-in that draws nothing and writes down every device call, for
// tests of the components above the device (state caches, registries,
// device creation). Tests share one CRecordingState with the adapter and read
// the log and switches there.
namespace platform::gpu {

class CRecordingDevice;

struct CRecordingState {
    // Calls in order, e.g. "SetRenderState 3 1", "SetTexture 0 null",
    // "CreateDevice 1 samples=4 interval=1", "DrawPrimitive 1 0 2".
    std::vector<std::string> log;

    // What the adapter answers.
    DeviceCaps caps{30, 30, true, true, true, 16};
    bool capsFail = false;
    std::set<int> supportedSamples{0, 2, 4};
    // CreateDevice fails while this is above 0 (counting down), or always.
    int failingDeviceCreations = 0;
    bool failAllDeviceCreations = false;
    // Device setters answer false (as a device error would).
    bool failSetters = false;
    bool minimised = false;
    // Back buffer size.
    int width = 640, height = 480;

    // The constant registers as uploaded, four floats each (256 vertex, 224
    // pixel registers, as the OpenGL device has).
    std::vector<float> vertexConstants = std::vector<float>(256 * 4, 0.0f);
    std::vector<float> pixelConstants = std::vector<float>(224 * 4, 0.0f);
    // Shader code that contains this text (when it is not empty) is refused
    // as a driver would refuse a program, with refusedShaderLog as its log.
    std::string refusedShaderText;
    std::string refusedShaderLog = "0:1(1): error: refused by the test";

    // The live device (null when none).
    CRecordingDevice* device = nullptr;

    // Log lines that start with the prefix.
    std::size_t Count(const std::string& prefix) const;
    void ClearLog() { log.clear(); }
};

std::unique_ptr<IGpu> CreateRecordingGpu(std::shared_ptr<CRecordingState> state);

class CRecordingDevice final : public IGpuDevice {
public:
    CRecordingDevice(std::shared_ptr<CRecordingState> state, const PresentParameters& parameters);
    ~CRecordingDevice() override;

    bool SetRenderState(RenderState state, std::uint32_t value) override;
    bool SetSamplerState(int sampler, SamplerState state, std::uint32_t value) override;
    bool SetTextureStageState(int stage, StageState state, std::uint32_t value) override;
    bool SetTexture(int stage, IGpuTexture* texture) override;
    bool SetTransform(TransformKind kind, const float matrix[16]) override;
    std::unique_ptr<IGpuVertexDeclaration> CreateVertexDeclaration(
        const std::vector<VertexElement>& elements) override;
    bool SetVertexDeclaration(IGpuVertexDeclaration* declaration) override;
    bool SetFvf(std::uint32_t fvf) override;
    std::unique_ptr<IGpuVertexBuffer> CreateVertexBuffer(std::uint32_t length, bool dynamic) override;
    std::unique_ptr<IGpuIndexBuffer> CreateIndexBuffer(std::uint32_t length, bool bits32) override;
    bool SetStreamSource(IGpuVertexBuffer* buffer, std::uint32_t stride) override;
    bool SetIndices(IGpuIndexBuffer* buffer) override;
    bool DrawPrimitive(Primitive type, std::uint32_t startVertex, std::uint32_t primitiveCount) override;
    bool DrawIndexedPrimitive(Primitive type, int baseVertex, std::uint32_t minIndex,
                              std::uint32_t vertexCount, std::uint32_t startIndex,
                              std::uint32_t primitiveCount) override;
    std::unique_ptr<IGpuShader> CreateVertexShader(const std::uint8_t* code, std::size_t length) override;
    std::unique_ptr<IGpuShader> CreatePixelShader(const std::uint8_t* code, std::size_t length) override;
    bool SetVertexShader(IGpuShader* shader) override;
    bool SetPixelShader(IGpuShader* shader) override;
    bool SetVertexShaderConstantF(int firstRegister, const float* data, int registerCount) override;
    bool SetPixelShaderConstantF(int firstRegister, const float* data, int registerCount) override;
    std::string GetShaderLog() override { return m_shaderLog; }
    bool GetViewport(Viewport& viewport) override;
    bool SetViewport(const Viewport& viewport) override;
    IGpuSurface* GetBackBuffer() override;
    IGpuSurface* GetRenderTarget() override;
    IGpuSurface* GetDepthStencilSurface() override;
    bool SetRenderTarget(IGpuSurface* surface) override;
    bool SetDepthStencilSurface(IGpuSurface* surface) override;
    std::unique_ptr<IGpuSurface> CreateDepthStencilSurface(int width, int height, int samples) override;
    std::unique_ptr<IGpuSurface> CreateRenderTarget(int width, int height, TextureFormat format,
                                                    int samples) override;
    std::unique_ptr<IGpuTexture> CreateTexture(int width, int height, int levels, TextureFormat format,
                                               bool renderTarget, bool autoMipmap) override;
    bool StretchRect(IGpuSurface* source, IGpuSurface* destination) override;
    bool ReadSurface(IGpuSurface* surface, std::vector<std::uint8_t>& pixels) override;
    bool Clear(int flags, std::uint32_t colour, float depth) override;
    bool BeginScene() override;
    bool EndScene() override;
    bool Present() override;
    CooperativeLevel TestCooperativeLevel() override { return m_level; }
    void SimulateLoss(CooperativeLevel level) override { m_level = level; }

    // Called by the recording objects as they go.
    void Forget(IGpuSurface* surface);

private:
    bool Record(const std::string& line, bool result = true);
    std::shared_ptr<CRecordingState> m_state;
    CooperativeLevel m_level = CooperativeLevel::kOk;
    std::unique_ptr<IGpuSurface> m_backBuffer;
    std::unique_ptr<IGpuSurface> m_backDepth;
    IGpuSurface* m_renderTarget = nullptr;
    IGpuSurface* m_depthSurface = nullptr;
    Viewport m_viewport;
    std::string m_shaderLog;
    std::unique_ptr<IGpuShader> CreateShader(bool vertex, const std::uint8_t* code,
                                             std::size_t length);
};

}  // namespace platform::gpu
