#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/contracts/dx_option_interface.h"
#include "foundation/contracts/graph_engine_interface.h"
#include "graphics/graphics_object_manager.h"
#include "platform/gpu/gpu_device.h"
#include "platform/handles.h"

namespace graphengine {

class CVertexBuffer;
class CIndexBuffer;
class CViewport;
class CDepthSurface;
class CVertexShader;
class CPixelShader;
class CTexture;
class CRenderTexture;
class CTextureManager;
class CSpriteShader;

// The one owner of the device: makes it for the main window and rebuilds it,
// drives the draw plug-ins through a frame, makes every device object and
// keeps them in registries that survive a rebuild, and caches device states.
// Window thread only.
class CGraphEngine final : public IGraphEngine {
public:
    class CImpl;

    // Makes the adapter of a window (stands in for the device library's
    // first object). The default reaches the window's OpenGL context.
    using GpuFactory = std::function<std::unique_ptr<platform::gpu::IGpu>(platform::WindowHandle)>;

    CGraphEngine(platform::InstanceHandle module, platform::WindowHandle window, IDXOption* option, int width,
                 int height, GpuFactory gpuFactory = {});

    // IInterface
    int AddRef() override;
    int Release() override;

    // IGraphEngine
    bool CreateDevice() override;
    bool HasDevice() override;
    bool SetScreenSize(int width, int height) override;
    int GetScreenWidth() override { return m_screenWidth; }
    int GetScreenHeight() override { return m_screenHeight; }
    bool UsesReducedTextures() override { return false; }
    float GetTextureScale() override { return 1.0f; }
    bool AddPlugin(IDXPlugin* plugin) override;
    bool RemovePlugin(IDXPlugin* plugin) override;
    IDepthSurface* CreateDepthSurface() override;
    IIndexBuffer* CreateIndexBuffer() override;
    IPixelShader* CreatePixelShader() override;
    IRenderTexture* CreateRenderTexture() override;
    ITexture* CreateTexture() override;
    IVertexBuffer* CreateVertexBuffer() override;
    IVertexShader* CreateVertexShader() override;
    IViewport* CreateViewport() override;
    ITexture* GetCachedTexture(ISurface* surface, bool mipmap, bool ignored, int& width,
                               int& height) override;
    bool ClearTarget(std::uint32_t colour) override;
    bool ClearTargetAndDepth(std::uint32_t colour, float depth) override;
    bool ClearDepth(float depth) override;
    bool BeginScene() override;
    bool EndScene() override;
    bool Present() override;
    bool DrawViewToSurface(ISurface* surface) override;
    bool SupportsRenderTextureFormat(int kind) override;
    int GetAntiAliasingMode() override;
    bool SupportsAntiAliasing(int mode) override;
    bool SupportsShaderModel20() override;
    bool SupportsShaderModel30() override;
    bool SupportsAnisotropicFilter() override;
    int GetMaxAnisotropy() override;
    bool UsesHalfPixelOffset() override { return true; }
    void ResetRenderStates() override;
    bool SetSpriteShader(bool transformed, int drawType, bool textureAlpha, std::uint32_t multiplyColour,
                         std::uint32_t addColour, bool clipped, float clipLeft, float clipTop,
                         float clipRight, float clipBottom, float clipTextureWidth, float clipTextureHeight,
                         int screenWidth, int screenHeight) override;
    bool UseFixedFunction(bool flagA, bool vertexAlpha, bool flagC) override;
    bool SetSamplerFilter(int stage, int kind, bool mipmap) override;
    bool SetTextureClamp(int stage, bool clamp) override;
    bool SetBlendType(int type) override;
    bool SetAlphaTest(bool enable, int reference) override;
    bool SetColourOp(int stage, int kind) override;
    bool SetAlphaOp(int stage, int kind) override;
    bool SetDepthTest(bool enable) override;
    bool SetDepthWrite(bool enable) override;
    bool SetColourWrite(bool enable) override;
    bool SetLighting(bool enable) override;
    bool SetWireframe(bool enable) override;
    bool SetTextureFactor(std::uint32_t colour) override;
    bool SetCullMode(int mode) override;
    bool SetWorldMatrix(const float* matrix) override;
    bool SetViewMatrix(const float* matrix) override;
    bool SetProjectionMatrix(const float* matrix) override;
    int GetVideoMemoryUse() override;
    void SetMipmapColouring(bool on) override;
    bool GetMipmapColouring() override { return m_mipmapColouring; }
    void DropUnusedObjects() override;

    // Called by the main system.
    // True when the device was lost and can now be rebuilt. One check per
    // call, never a wait: the caller asks again on its next frame.
    bool WaitForDeviceReset();
    bool ReleaseDeviceResources();
    bool RestoreDeviceResources();
    bool BuildAllPlugins();
    bool DrawAllPlugins();
    void ReleaseAllPlugins();
    bool IsAnyPluginActive();

    // Test switch: forget which sample counts were reported as missing, so
    // that a test sees the once-per-process warning.
    static void ForgetReportedSampleCounts();

    // For the engine's objects.
    CImpl& GetStateCache() { return *m_impl; }
    // The device while the state cache holds one, else null.
    platform::gpu::IGpuDevice* GetDevice();
    CGraphicsObjectManager<CVertexBuffer>& GetVertexBuffers() { return m_vertexBuffers; }
    CGraphicsObjectManager<CIndexBuffer>& GetIndexBuffers() { return m_indexBuffers; }
    CGraphicsObjectManager<CTexture>& GetTextures() { return m_textures; }
    CGraphicsObjectManager<CRenderTexture>& GetRenderTextures() { return m_renderTextures; }
    CTextureManager& GetTextureManager() { return *m_textureManager; }
    CSpriteShader& GetSpriteShaders() { return *m_spriteShader; }
    CGraphicsObjectManager<CViewport>& GetViewports() { return m_viewports; }
    CGraphicsObjectManager<CDepthSurface>& GetDepthSurfaces() { return m_depthSurfaces; }
    CGraphicsObjectManager<CVertexShader>& GetVertexShaders() { return m_vertexShaders; }
    CGraphicsObjectManager<CPixelShader>& GetPixelShaders() { return m_pixelShaders; }

private:
    ~CGraphEngine() override;
    bool CheckMultiSample(int samples);
    // The kept capture target, made again when the size or sampling differs;
    // null when it cannot be made.
    CRenderTexture* TakeCaptureTarget(int width, int height, int multisampleKind);
    void DropCaptureTarget();
    bool ReadCaps(platform::gpu::DeviceCaps& caps);
    int GetOption(int index);

    int m_refCount = 1;
    int m_screenWidth;
    int m_screenHeight;
    bool m_madeDevice = false;
    platform::WindowHandle m_window;
    platform::InstanceHandle m_module;
    GpuFactory m_gpuFactory;
    std::unique_ptr<platform::gpu::IGpu> m_gpu;
    std::unique_ptr<platform::gpu::IGpuDevice> m_device;
    std::unique_ptr<CImpl> m_impl;
    CGraphicsObjectManager<CVertexBuffer> m_vertexBuffers;
    CGraphicsObjectManager<CIndexBuffer> m_indexBuffers;
    CGraphicsObjectManager<CTexture> m_textures;
    CGraphicsObjectManager<CRenderTexture> m_renderTextures;
    CGraphicsObjectManager<CViewport> m_viewports;
    CGraphicsObjectManager<CDepthSurface> m_depthSurfaces;
    CGraphicsObjectManager<CVertexShader> m_vertexShaders;
    CGraphicsObjectManager<CPixelShader> m_pixelShaders;
    std::unique_ptr<CTextureManager> m_textureManager;
    std::unique_ptr<CSpriteShader> m_spriteShader;
    IDXOption* m_option;
    std::vector<IDXPlugin*> m_plugins;
    bool m_mipmapColouring = false;
    // DrawViewToSurface's target with its depth surface, kept between
    // captures: a fresh one costs the driver a fill of every byte. Let go
    // with the device's resources and with the engine.
    CRenderTexture* m_captureTarget = nullptr;
    bool m_capturing = false;
};

}  // namespace graphengine
