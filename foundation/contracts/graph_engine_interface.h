#pragma once

#include <cstdint>

#include "foundation/contracts/guid.h"
#include "foundation/contracts/interface.h"
#include "foundation/contracts/device_object_interfaces.h"

class ISurface;

// A component that draws with the device inside the engine's frame (the
// sprite engine, the 3D engine). The engine holds no reference on it.
class IDXPlugin : public IInterface {
public:
    virtual bool Build() = 0;             // prepare this frame's device objects
    virtual bool Draw() = 0;              // draw into the current target inside a scene
    virtual void ReleaseResources() = 0;  // drop device objects
    virtual bool NeedsDevice() = 0;       // something to draw with the device

protected:
    ~IDXPlugin() override = default;
};

// The graphics engine: the one owner of the device. Colours are 0xAARRGGBB,
// depths floats. Objects returned by the Create functions and
// GetCachedTexture carry one reference for the caller.
class IGraphEngine : public IInterface {
public:
    virtual bool CreateDevice() = 0;
    virtual bool HasDevice() = 0;
    virtual bool SetScreenSize(int width, int height) = 0;
    virtual int GetScreenWidth() = 0;
    virtual int GetScreenHeight() = 0;
    virtual bool UsesReducedTextures() = 0;
    virtual float GetTextureScale() = 0;
    virtual bool AddPlugin(IDXPlugin* plugin) = 0;
    virtual bool RemovePlugin(IDXPlugin* plugin) = 0;
    virtual IDepthSurface* CreateDepthSurface() = 0;
    virtual IIndexBuffer* CreateIndexBuffer() = 0;
    virtual IPixelShader* CreatePixelShader() = 0;
    virtual IRenderTexture* CreateRenderTexture() = 0;
    virtual ITexture* CreateTexture() = 0;
    virtual IVertexBuffer* CreateVertexBuffer() = 0;
    virtual IVertexShader* CreateVertexShader() = 0;
    virtual IViewport* CreateViewport() = 0;
    virtual ITexture* GetCachedTexture(ISurface* surface, bool mipmap, bool ignored, int& width,
                                       int& height) = 0;
    virtual bool ClearTarget(std::uint32_t colour) = 0;
    virtual bool ClearTargetAndDepth(std::uint32_t colour, float depth) = 0;
    virtual bool ClearDepth(float depth) = 0;
    virtual bool BeginScene() = 0;
    virtual bool EndScene() = 0;
    virtual bool Present() = 0;
    virtual bool DrawViewToSurface(ISurface* surface) = 0;
    // kind 1 A8R8G8B8, 2 A16B16G16R16F, 3 G16R16F, 4 R32F.
    virtual bool SupportsRenderTextureFormat(int kind) = 0;
    virtual int GetAntiAliasingMode() = 0;
    virtual bool SupportsAntiAliasing(int mode) = 0;
    virtual bool SupportsShaderModel20() = 0;
    virtual bool SupportsShaderModel30() = 0;
    virtual bool SupportsAnisotropicFilter() = 0;
    virtual int GetMaxAnisotropy() = 0;
    // Always true: callers shift screen-space vertices by -0.5 pixel.
    virtual bool UsesHalfPixelOffset() = 0;
    virtual void ResetRenderStates() = 0;
    virtual bool SetSpriteShader(bool transformed, int drawType, bool textureAlpha,
                                 std::uint32_t multiplyColour, std::uint32_t addColour, bool clipped,
                                 float clipLeft, float clipTop, float clipRight, float clipBottom,
                                 float clipTextureWidth, float clipTextureHeight, int screenWidth,
                                 int screenHeight) = 0;
    virtual bool UseFixedFunction(bool flagA, bool vertexAlpha, bool flagC) = 0;
    virtual bool SetSamplerFilter(int stage, int kind, bool mipmap) = 0;
    virtual bool SetTextureClamp(int stage, bool clamp) = 0;
    virtual bool SetBlendType(int type) = 0;
    virtual bool SetAlphaTest(bool enable, int reference) = 0;
    virtual bool SetColourOp(int stage, int kind) = 0;
    virtual bool SetAlphaOp(int stage, int kind) = 0;
    virtual bool SetDepthTest(bool enable) = 0;
    virtual bool SetDepthWrite(bool enable) = 0;
    virtual bool SetColourWrite(bool enable) = 0;
    virtual bool SetLighting(bool enable) = 0;
    virtual bool SetWireframe(bool enable) = 0;
    virtual bool SetTextureFactor(std::uint32_t colour) = 0;
    virtual bool SetCullMode(int mode) = 0;
    virtual bool SetWorldMatrix(const float* matrix) = 0;  // 16 floats, row-major
    virtual bool SetViewMatrix(const float* matrix) = 0;
    virtual bool SetProjectionMatrix(const float* matrix) = 0;
    virtual int GetVideoMemoryUse() = 0;
    virtual void SetMipmapColouring(bool on) = 0;
    virtual bool GetMipmapColouring() = 0;
    virtual void DropUnusedObjects() = 0;

protected:
    ~IGraphEngine() override = default;
};

namespace graphengine {
inline constexpr GUID kIID_IGraphEngine = common::MakeGUID("{0C03E68B-24CE-459D-96F1-EE307D3B9DFF}");
}  // namespace graphengine
