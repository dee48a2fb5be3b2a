#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/handles.h"

// The GPU stand-in: the device operations the graphics engine makes, in the
// units and with the results its callers were designed for (render states,
// sampler and stage states, 0xAARRGGBB colours, depth 0 to 1, row-major
// matrices applied to row vectors, bool results). Two implementations:
// OpenGL 3.3 core (gl_gpu.h) and a recording one for tests (recording_gpu.h).
//
// Conventions every implementation keeps:
// - Pixel centres sit on integers: a vertex at screen (i, j) lands on the
//   centre of pixel (i, j). Callers shift their quads by -0.5 themselves.
// - Render targets hold their top row first; read-back answers rows top first.
// - Every vertex stage (fixed function, vertex shaders) produces a clip-space
//   position with y up and z from 0 to w; the device converts.
// - Objects are owned by whoever created them (std::unique_ptr). Destroying an
//   object that is bound unbinds it first.
// Window thread only; an object is used with the device that made it.
namespace platform::gpu {

// ---- vocabularies ---------------------------------------------------------

enum class RenderState : int {
    kZEnable,               // 0 or 1
    kZWriteEnable,          // 0 or 1
    kZFunc,                 // CompareFunc
    kAlphaBlendEnable,      // 0 or 1
    kSrcBlend,              // Blend
    kDestBlend,             // Blend
    kAlphaTestEnable,       // 0 or 1
    kAlphaFunc,             // CompareFunc
    kAlphaRef,              // 0 to 255
    kColorWriteEnable,      // bit mask: 1 red, 2 green, 4 blue, 8 alpha
    kCullMode,              // Cull
    kFillMode,              // Fill
    kLighting,              // 0 or 1
    kTextureFactor,         // 0xAARRGGBB
    kMultiSampleAntiAlias,  // 0 or 1
    kCount
};

enum class CompareFunc : std::uint32_t {
    kNever,
    kLess,
    kEqual,
    kLessEqual,
    kGreater,
    kNotEqual,
    kGreaterEqual,
    kAlways
};
enum class Blend : std::uint32_t {
    kZero,
    kOne,
    kSrcColor,
    kInvSrcColor,
    kSrcAlpha,
    kInvSrcAlpha,
    kDestAlpha,
    kInvDestAlpha,
    kDestColor,
    kInvDestColor
};
// Which winding is culled, as seen on screen with y growing downwards.
enum class Cull : std::uint32_t { kNone, kClockwise, kCounterClockwise };
enum class Fill : std::uint32_t { kSolid, kWireframe };

enum class SamplerState : int {
    kAddressU,
    kAddressV,
    kMagFilter,
    kMinFilter,
    kMipFilter,
    kMaxAnisotropy,
    kCount
};
enum class Address : std::uint32_t { kWrap, kClamp };
enum class Filter : std::uint32_t { kNone, kPoint, kLinear, kAnisotropic };

enum class StageState : int { kColorOp, kColorArg1, kColorArg2, kAlphaOp, kAlphaArg1, kAlphaArg2, kCount };
enum class StageOp : std::uint32_t {
    kDisable,
    kSelectArg1,
    kSelectArg2,
    kModulate,
    kAdd,
    kBlendCurrentAlpha
};
// Stage arguments; kAlphaReplicate may be or-ed into any of them.
enum StageArg : std::uint32_t {
    kArgCurrent = 0,
    kArgDiffuse = 1,
    kArgTexture = 2,
    kArgTFactor = 3,
    kArgAlphaReplicate = 0x20,
};

enum class TransformKind : int { kWorld, kView, kProjection };

enum class Primitive : int { kTriangleList, kTriangleStrip, kLineList };

// Flexible vertex format bits (the order of the elements in a vertex is the
// order of this list).
enum FvfBits : std::uint32_t {
    kFvfXyz = 0x002,
    kFvfXyzRhw = 0x004,
    kFvfNormal = 0x010,
    kFvfDiffuse = 0x040,
    kFvfTex1 = 0x100,
};

// One element of a vertex declaration (stream 0).
enum class ElementType : int { kFloat2, kFloat3, kFloat4, kColor, kUByte4 };
enum class ElementUsage : int {
    kPositionT,
    kPosition,
    kNormal,
    kTangent,
    kColor,
    kTexCoord,
    kBlendIndices,
    kBlendWeight,
    kBinormal
};
struct VertexElement {
    int offset = 0;
    ElementType type = ElementType::kFloat4;
    ElementUsage usage = ElementUsage::kPosition;
    int usageIndex = 0;
};

enum class TextureFormat : int { kA8R8G8B8, kA16B16G16R16F, kG16R16F, kR32F };

struct Viewport {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Whether the rectangle is not empty and lies inside a width x height area.
inline bool RectInside(const Rect& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.left < r.right &&
           r.top < r.bottom;
}

// ---- objects --------------------------------------------------------------

class IGpuVertexBuffer {
public:
    virtual ~IGpuVertexBuffer() = default;
    // The whole buffer; discard hands out fresh storage (dynamic buffers).
    // Null on failure or when already locked.
    virtual void* Lock(bool discard) = 0;
    virtual bool Unlock() = 0;
    virtual std::uint32_t GetLength() = 0;
};

class IGpuIndexBuffer {
public:
    virtual ~IGpuIndexBuffer() = default;
    virtual void* Lock() = 0;
    virtual bool Unlock() = 0;
    virtual std::uint32_t GetLength() = 0;
};

class IGpuVertexDeclaration {
public:
    virtual ~IGpuVertexDeclaration() = default;
};

// Shader byte code is Direct3D 9 byte code of shader models 2.0, 2.x and 3.0
// (a version token first), translated when the shader is created, or GLSL body
// text of ours (see README.md: what a program declares and what the device
// adds). Constants are registers of four floats.
class IGpuShader {
public:
    virtual ~IGpuShader() = default;
};

// A colour target, a depth surface, or one level of a texture.
class IGpuSurface {
public:
    virtual ~IGpuSurface() = default;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual int GetSamples() = 0;  // 0: not multisampled
};

class IGpuTexture {
public:
    virtual ~IGpuTexture() = default;
    virtual int GetWidth() = 0;   // level 0
    virtual int GetHeight() = 0;  // level 0
    virtual int GetLevelCount() = 0;
    // A8R8G8B8 textures that are not render targets only: the level's pixels
    // as bytes blue, green, red, alpha, rows top first, pitch in bytes. The
    // rectangle (null: the whole level) limits what Unlock uploads; the
    // pointer addresses the rectangle's first pixel. Null on failure.
    virtual std::uint8_t* Lock(int level, const Rect* rect, int& pitch) = 0;
    virtual bool Unlock(int level) = 0;
    // Uploads a rectangle of a level from the caller's rows (bytes blue,
    // green, red, alpha; `pitch` bytes from one row to the next, a multiple
    // of 4) without a lock; the same textures as Lock. A later Lock sees what
    // was written; a chain that follows level 0 follows each write of it, as
    // it does each unlock. False for a bad rectangle or while the level is
    // locked.
    virtual bool Write(int level, const Rect& rect, const std::uint8_t* pixels, int pitch) = 0;
    // Render-target textures: level 0 as a colour target (owned by the
    // texture). Null otherwise.
    virtual IGpuSurface* GetSurfaceLevel0() = 0;
};

// ---- device ---------------------------------------------------------------

enum class CooperativeLevel : int { kOk, kLost, kNotReset };

class IGpuDevice {
public:
    virtual ~IGpuDevice() = default;

    // States. False when the device refuses (unknown value, lost device).
    virtual bool SetRenderState(RenderState state, std::uint32_t value) = 0;
    virtual bool SetSamplerState(int sampler, SamplerState state, std::uint32_t value) = 0;
    virtual bool SetTextureStageState(int stage, StageState state, std::uint32_t value) = 0;
    virtual bool SetTexture(int stage, IGpuTexture* texture) = 0;  // null unbinds
    virtual bool SetTransform(TransformKind kind, const float matrix[16]) = 0;

    // Vertex input.
    virtual std::unique_ptr<IGpuVertexDeclaration> CreateVertexDeclaration(
        const std::vector<VertexElement>& elements) = 0;
    virtual bool SetVertexDeclaration(IGpuVertexDeclaration* declaration) = 0;
    virtual bool SetFvf(std::uint32_t fvf) = 0;
    virtual std::unique_ptr<IGpuVertexBuffer> CreateVertexBuffer(std::uint32_t length, bool dynamic) = 0;
    virtual std::unique_ptr<IGpuIndexBuffer> CreateIndexBuffer(std::uint32_t length, bool bits32) = 0;
    virtual bool SetStreamSource(IGpuVertexBuffer* buffer, std::uint32_t stride) = 0;  // stream 0
    virtual bool SetIndices(IGpuIndexBuffer* buffer) = 0;
    virtual bool DrawPrimitive(Primitive type, std::uint32_t startVertex, std::uint32_t primitiveCount) = 0;
    virtual bool DrawIndexedPrimitive(Primitive type, int baseVertex, std::uint32_t minIndex,
                                      std::uint32_t vertexCount, std::uint32_t startIndex,
                                      std::uint32_t primitiveCount) = 0;

    // Shaders and their constant registers (device state: they survive
    // shader changes). Null shader: fixed function for that stage.
    virtual std::unique_ptr<IGpuShader> CreateVertexShader(const std::uint8_t* code, std::size_t length) = 0;
    virtual std::unique_ptr<IGpuShader> CreatePixelShader(const std::uint8_t* code, std::size_t length) = 0;
    virtual bool SetVertexShader(IGpuShader* shader) = 0;
    virtual bool SetPixelShader(IGpuShader* shader) = 0;
    virtual bool SetVertexShaderConstantF(int firstRegister, const float* data, int registerCount) = 0;
    virtual bool SetPixelShaderConstantF(int firstRegister, const float* data, int registerCount) = 0;
    // The driver's log of the last shader creation that failed; empty after
    // one that succeeded.
    virtual std::string GetShaderLog() = 0;

    // Targets. The back buffer is the device's own colour target; its depth
    // surface is the automatic 16-bit one. Setting a render target also sets
    // the viewport to the whole target.
    virtual bool GetViewport(Viewport& viewport) = 0;
    virtual bool SetViewport(const Viewport& viewport) = 0;
    virtual IGpuSurface* GetBackBuffer() = 0;
    virtual IGpuSurface* GetRenderTarget() = 0;         // borrowed
    virtual IGpuSurface* GetDepthStencilSurface() = 0;  // borrowed; null when none
    virtual bool SetRenderTarget(IGpuSurface* surface) = 0;
    virtual bool SetDepthStencilSurface(IGpuSurface* surface) = 0;  // null: no depth
    virtual std::unique_ptr<IGpuSurface> CreateDepthStencilSurface(int width, int height, int samples) = 0;
    virtual std::unique_ptr<IGpuSurface> CreateRenderTarget(int width, int height, TextureFormat format,
                                                            int samples) = 0;
    // levels 0: a full chain. autoMipmap: the chain follows level 0 on each
    // Unlock of level 0.
    virtual std::unique_ptr<IGpuTexture> CreateTexture(int width, int height, int levels,
                                                       TextureFormat format, bool renderTarget,
                                                       bool autoMipmap) = 0;
    // Copies a whole colour target into another of the same size (resolving
    // samples); point filtering.
    virtual bool StretchRect(IGpuSurface* source, IGpuSurface* destination) = 0;
    // Reads a colour target: bytes blue, green, red, alpha, rows top first,
    // width × 4 bytes a row.
    virtual bool ReadSurface(IGpuSurface* surface, std::vector<std::uint8_t>& pixels) = 0;

    // Frame. Clear covers the current viewport of the current targets and
    // ignores the write masks. flags: 1 target, 2 depth.
    virtual bool Clear(int flags, std::uint32_t colour, float depth) = 0;
    virtual bool BeginScene() = 0;
    virtual bool EndScene() = 0;
    // Shows the whole back buffer in the window.
    virtual bool Present() = 0;

    // No device loss exists on this platform: kOk, unless a test made the
    // device answer otherwise with SimulateLoss (kOk ends the simulation).
    // While it answers kLost or kNotReset, drawing calls fail.
    virtual CooperativeLevel TestCooperativeLevel() = 0;
    virtual void SimulateLoss(CooperativeLevel level) = 0;
};

// ---- the adapter ----------------------------------------------------------

struct DeviceCaps {
    int vertexShaderModel = 0;  // major × 10 + minor
    int pixelShaderModel = 0;
    bool hardwareTransform = false;
    bool pureDevice = false;
    bool anisotropicFilter = false;
    int maxAnisotropy = 1;
};

enum class VertexProcessing : int { kPureHardware, kHardware, kSoftware };

struct PresentParameters {
    int samples = 0;   // 0 or 2, 4, 8, 16
    int interval = 1;  // 1 waits for the vertical blank, 0 presents at once
    int depthBits = 16;
};

// The adapter of one window (what the device is made for).
class IGpu {
public:
    virtual ~IGpu() = default;
    virtual bool GetDeviceCaps(DeviceCaps& caps) = 0;
    // Whether a back buffer with this many samples can be made.
    virtual bool CheckMultiSample(int samples) = 0;
    virtual bool CheckRenderTargetFormat(TextureFormat format) = 0;
    // True while the window cannot show anything (minimised).
    virtual bool IsWindowMinimised() = 0;
    // Null on failure.
    virtual std::unique_ptr<IGpuDevice> CreateDevice(VertexProcessing processing,
                                                     const PresentParameters& parameters) = 0;
};

}  // namespace platform::gpu
