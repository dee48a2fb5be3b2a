#pragma once

#include <cstdint>

#include "foundation/contracts/interface.h"

class ISurface;

// The device objects the graphics engine makes for its users. Each is a small
// wrapper with a reference count that keeps its own description, so that it
// survives a device rebuild; the engine files it in a registry of its kind.
// Objects made by the engine carry one reference for the caller.

class IVertexBuffer : public IInterface {
public:
    // kinds: element kinds 0 to 10, in vertex order.
    virtual bool Create(int vertexCount, const std::uint32_t* kinds, int kindCount, bool dynamic) = 0;
    virtual void Destroy() = 0;
    virtual bool IsCreated() = 0;
    virtual void* Lock() = 0;
    virtual bool Unlock() = 0;
    virtual int GetCount() = 0;
    virtual bool SetStream() = 0;
    virtual bool DrawTriangleList(int startVertex, int triangleCount) = 0;
    virtual bool DrawIndexedTriangleList(int baseVertex, int lowestIndex, int vertexCount, int startIndex,
                                         int triangleCount) = 0;
    virtual bool DrawTriangleStrip() = 0;
    virtual bool DrawLineList() = 0;
    virtual bool IsFilled() = 0;

protected:
    ~IVertexBuffer() override = default;
};

class IIndexBuffer : public IInterface {
public:
    virtual bool Create(int indexCount, bool bits32) = 0;
    virtual void Destroy() = 0;
    virtual bool IsFilled() = 0;
    virtual void* Lock() = 0;
    virtual bool Unlock() = 0;
    virtual bool HasIndices() = 0;
    virtual int GetCount() = 0;
    virtual bool Is16Bit() = 0;
    virtual bool SetIndices() = 0;

protected:
    ~IIndexBuffer() override = default;
};

// Shader "byte code" is program text for the device (see platform/gpu).
class IPixelShader : public IInterface {
public:
    virtual bool Create(const void* code, int length) = 0;
    virtual void Destroy() = 0;
    virtual bool Apply() = 0;
    // The end of its use: takes it off the device when it is the current
    // shader there and forgets the constants uploaded since Apply.
    virtual bool End() = 0;
    // The driver's log of the last Create that failed (empty otherwise).
    virtual const char* GetCreateLog() = 0;
    virtual bool ClearConstants() = 0;
    virtual bool HasCode() = 0;
    virtual bool SetConstantFloat(int reg, float value) = 0;
    virtual bool SetConstantVector(int reg, float x, float y, float z, float w) = 0;
    virtual bool SetConstantArray(int reg, const float* floats, int vectorCount) = 0;
    virtual bool SetConstantMatrix(int reg, const float* matrix) = 0;  // 16 floats, row-major

protected:
    ~IPixelShader() override = default;
};

class IVertexShader : public IInterface {
public:
    virtual bool Create(const void* code, int length) = 0;
    virtual void Destroy() = 0;
    virtual bool Apply() = 0;
    // The end of its use: takes it off the device when it is the current
    // shader there and forgets the constants uploaded since Apply.
    virtual bool End() = 0;
    // The driver's log of the last Create that failed (empty otherwise).
    virtual const char* GetCreateLog() = 0;
    virtual bool ClearConstants() = 0;
    virtual bool SetConstantFloat(int reg, float value) = 0;
    virtual bool SetConstantVector(int reg, float x, float y, float z, float w) = 0;
    virtual bool SetConstantArray(int reg, const float* floats, int vectorCount) = 0;
    virtual bool SetConstantMatrix(int reg, const float* matrix) = 0;
    virtual bool SetConstantMatrixArray(int reg, const float* matrices, int matrixCount) = 0;

protected:
    ~IVertexShader() override = default;
};

class IViewport : public IInterface {
public:
    virtual bool Apply() = 0;
    virtual bool Restore() = 0;
    virtual std::uint32_t GetX() = 0;
    virtual std::uint32_t GetY() = 0;
    virtual std::uint32_t GetWidth() = 0;
    virtual std::uint32_t GetHeight() = 0;
    virtual float GetMinZ() = 0;
    virtual float GetMaxZ() = 0;
    virtual void Set(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height, float minZ,
                     float maxZ) = 0;

protected:
    ~IViewport() override = default;
};

class IDepthSurface : public IInterface {
public:
    // multisampleKind: 0 none, 1 to 4 for 2, 4, 8, 16 samples.
    virtual bool Create(int width, int height, int multisampleKind) = 0;
    virtual void Destroy() = 0;
    virtual bool Set() = 0;
    virtual bool Reset() = 0;

protected:
    ~IDepthSurface() override = default;
};

// Textures and render textures (made by the texture classes).
class ITexture : public IInterface {
public:
    virtual bool CreateFromSurface(ISurface* surface, bool mipmap) = 0;
    virtual void Destroy() = 0;
    virtual bool Refresh() = 0;
    virtual bool IsCreated() = 0;
    virtual bool HasColour() = 0;
    virtual bool HasAlpha() = 0;
    virtual int GetTextureWidth() = 0;
    virtual int GetTextureHeight() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual bool SetToStage(int stage) = 0;

protected:
    ~ITexture() override = default;
};

class IRenderTexture : public IInterface {
public:
    virtual bool Create(int width, int height, int levels, int formatKind, int multisampleKind,
                        bool withDepth) = 0;
    virtual void Destroy() = 0;
    virtual bool IsCreated() = 0;
    virtual bool BeginRender() = 0;
    virtual bool EndRender() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual bool SetToStage(int stage) = 0;
    virtual bool ClearStage(int stage) = 0;
    virtual bool CopyToSurface(ISurface* surface) = 0;

protected:
    ~IRenderTexture() override = default;
};

namespace graphengine {
// Sample count of a multisample kind (0 none, 1 to 4); -1 for another kind.
inline int SamplesOfKind(int kind) {
    static const int kSamples[] = {0, 2, 4, 8, 16};
    return kind >= 0 && kind <= 4 ? kSamples[kind] : -1;
}
}  // namespace graphengine
