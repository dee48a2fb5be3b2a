/*
 * Test doubles that stand in for the graphics engine and its presentation side, turning calls into
 * text lines in one shared EngineLog. A call goes through Rec or Record, which appends its line
 * and returns false when that line equals failOn, so a test can check order and force a failure at
 * a chosen step. The engine's factories hand out recorded objects that write to the same log under
 * a short name prefix, which keeps engine, object and plugin calls in one sequence. Methods that
 * return a fixed value without recording leave no trace and cannot be made to fail. The log is
 * held by plain pointer and must outlive everything that writes to it.
 */
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "foundation/contracts/graph_engine_interface.h"
#include "main_system/presentation_engine.h"

// A graphics engine that records what the presentation asks of it, as one
// line a call, and fails the call named in `failOn`.
namespace kolm0::testing {

// The comparison covers the whole line, arguments included, so failOn must be spelled exactly as
// recorded, such as "SetDepthTest 1" or "rt.BeginRender". It applies to every matching call, not
// just the first.
struct EngineLog {
    std::vector<std::string> calls;
    std::string failOn;
    bool Record(const std::string& call) {
        // Appended before the comparison, so a failing call still shows up in the list.
        calls.push_back(call);
        return call != failOn;
    }
    // Matches at the start of a line only, since rfind with position 0 looks nowhere else. A short
    // prefix gathers several calls: "vp." counts what viewports recorded, and "Create" counts both
    // "CreateDevice" and "CreateViewport" but not "vb.Create 4".
    int Count(const std::string& prefix) const {
        int count = 0;
        for (const std::string& call : calls)
            count += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
};

// Shared reference counting and logging for the objects the engine creates. An object starts with
// one reference, which belongs to whoever asked for it.
template <typename Base>
class CRecordedObject : public Base {
public:
    CRecordedObject(EngineLog* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    int AddRef() override { return ++m_refs; }
    int Release() override {
        if (--m_refs > 0)
            return m_refs;
        // Recorded only when the last reference goes, and before the delete because the name and
        // log pointer are members. The result is ignored, so failOn cannot keep the object alive.
        m_log->Record(m_name + ".Release");
        delete this;
        // A literal, because m_refs no longer exists after the delete.
        return 0;
    }

protected:
    // Prefixes the object's name, giving lines such as "rt.EndRender". Objects of one kind share a
    // name, so the log does not tell two of them apart.
    bool Rec(const std::string& call) { return m_log->Record(m_name + "." + call); }
    EngineLog* m_log;
    std::string m_name;
    int m_refs = 1;
};

class CRecordedRenderTexture final : public CRecordedObject<IRenderTexture> {
public:
    using CRecordedObject::CRecordedObject;
    // Only the size reaches the log, as in "rt.Create 640x480"; the other arguments are dropped.
    bool Create(int w, int h, int, int, int, bool) override {
        return Rec("Create " + std::to_string(w) + "x" + std::to_string(h));
    }
    void Destroy() override {}
    bool IsCreated() override { return true; }
    bool BeginRender() override { return Rec("BeginRender"); }
    bool EndRender() override { return Rec("EndRender"); }
    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    bool SetToStage(int stage) override { return Rec("SetToStage " + std::to_string(stage)); }
    bool ClearStage(int) override { return true; }
    bool CopyToSurface(ISurface*) override { return true; }
};

class CRecordedViewport final : public CRecordedObject<IViewport> {
public:
    using CRecordedObject::CRecordedObject;
    bool Apply() override { return Rec("Apply"); }
    bool Restore() override { return Rec("Restore"); }
    std::uint32_t GetX() override { return 0; }
    std::uint32_t GetY() override { return 0; }
    std::uint32_t GetWidth() override { return 0; }
    std::uint32_t GetHeight() override { return 0; }
    float GetMinZ() override { return 0; }
    float GetMaxZ() override { return 1; }
    // Records the rectangle as "vp.Set 0,0,640,480" and leaves out the depth range. With no return
    // value, naming this line in failOn has no visible effect.
    void Set(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, float, float) override {
        Rec("Set " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
            std::to_string(h));
    }
};

// Backs the buffer with real memory, so that vertices written through Lock can be read back with
// Float.
class CRecordedVertexBuffer final : public CRecordedObject<IVertexBuffer> {
public:
    using CRecordedObject::CRecordedObject;
    bool Create(int count, const std::uint32_t*, int, bool) override {
        // 28 bytes is seven four-byte fields per vertex, whatever format the caller passes. Four
        // vertices take 112 zeroed bytes. The storage is set up before the call is recorded, so it
        // exists even when Create is told to fail.
        m_bytes.assign(static_cast<std::size_t>(count) * 28, 0);
        m_count = count;
        return Rec("Create " + std::to_string(count));
    }
    void Destroy() override {}
    bool IsCreated() override { return true; }
    // The pointer leads straight into m_bytes and stays usable until the next Create or the final
    // Release. A forced failure gives null.
    void* Lock() override { return Rec("Lock") ? m_bytes.data() : nullptr; }
    bool Unlock() override { return Rec("Unlock"); }
    int GetCount() override { return m_count; }
    bool SetStream() override { return Rec("SetStream"); }
    bool DrawTriangleList(int, int) override { return true; }
    bool DrawIndexedTriangleList(int, int, int, int, int) override { return true; }
    bool DrawTriangleStrip() override { return Rec("DrawTriangleStrip"); }
    bool DrawLineList() override { return true; }
    bool IsFilled() override { return true; }
    // Vertex i: x, y, z, rhw, colour, u, v.
    float Float(int vertex, int field) const {
        float value = 0;
        // Copying the bytes avoids reading a float through a byte pointer. Vertex 2, field 5 (u)
        // starts at 2 * 28 + 5 * 4 = 76. Nothing is range-checked: vertex must be below the
        // created count and field within 0 to 6. Field 4 yields the colour's raw bits seen as a
        // float, not a colour value.
        std::memcpy(&value, m_bytes.data() + vertex * 28 + field * 4, 4);
        return value;
    }

private:
    std::vector<std::uint8_t> m_bytes;
    int m_count = 0;
};

class CRecordedPixelShader final : public CRecordedObject<IPixelShader> {
public:
    using CRecordedObject::CRecordedObject;
    bool Create(const void*, int) override { return Rec("Create"); }
    void Destroy() override {}
    bool Apply() override { return Rec("Apply"); }
    bool End() override { return true; }
    const char* GetCreateLog() override { return ""; }
    bool ClearConstants() override { return true; }
    bool HasCode() override { return true; }
    bool SetConstantFloat(int, float) override { return true; }
    bool SetConstantVector(int reg, float x, float y, float z, float w) override {
        // Registers outside 0 to 31 are still recorded but not stored. The values are kept before
        // the call is recorded, so a forced failure does not undo them.
        if (reg >= 0 && reg < 32)
            m_registers[reg] = {x, y, z, w};
        return Rec("SetConstantVector " + std::to_string(reg));
    }
    bool SetConstantArray(int, const float*, int) override { return true; }
    bool SetConstantMatrix(int, const float*) override { return true; }
    // An entry stays an empty vector until SetConstantVector writes it, so check its size before
    // indexing.
    std::vector<std::vector<float>> m_registers = std::vector<std::vector<float>>(32);
};

class CRecordingGraphEngine final : public IGraphEngine {
public:
    explicit CRecordingGraphEngine(EngineLog* log) : m_log(log) {}
    int AddRef() override { return ++m_refs; }
    // Counts without deleting, because the presentation engine below holds this object by value.
    // Refs lets a test check that AddRef and Release balance, starting from 1.
    int Release() override { return --m_refs; }
    int Refs() const { return m_refs; }

    bool CreateDevice() override {
        // HasDevice follows the latest attempt: a forced failure leaves it false, even after an
        // earlier success.
        m_device = Rec("CreateDevice");
        return m_device;
    }
    bool HasDevice() override { return m_device; }
    bool SetScreenSize(int w, int h) override {
        return Rec("SetScreenSize " + std::to_string(w) + "x" + std::to_string(h));
    }
    int GetScreenWidth() override { return 0; }
    int GetScreenHeight() override { return 0; }
    bool UsesReducedTextures() override { return false; }
    float GetTextureScale() override { return 1; }
    bool AddPlugin(IDXPlugin*) override { return true; }
    bool RemovePlugin(IDXPlugin*) override { return true; }
    // This factory, like those for index buffers, textures and vertex shaders, always gives null
    // and records nothing.
    IDepthSurface* CreateDepthSurface() override { return nullptr; }
    IIndexBuffer* CreateIndexBuffer() override { return nullptr; }
    IPixelShader* CreatePixelShader() override {
        // The caller owns the single reference; lastShader is only a borrowed view for the test.
        // It dangles once the shader is finally released, and a forced failure leaves it at the
        // previous shader.
        return Rec("CreatePixelShader") ? (lastShader = new CRecordedPixelShader(m_log, "ps")) : nullptr;
    }
    IRenderTexture* CreateRenderTexture() override {
        return Rec("CreateRenderTexture") ? new CRecordedRenderTexture(m_log, "rt") : nullptr;
    }
    ITexture* CreateTexture() override { return nullptr; }
    IVertexBuffer* CreateVertexBuffer() override {
        // Same ownership as for shaders: lastVertices takes no reference, so read the vertices
        // before the buffer's last Release.
        return Rec("CreateVertexBuffer") ? (lastVertices = new CRecordedVertexBuffer(m_log, "vb")) : nullptr;
    }
    IVertexShader* CreateVertexShader() override { return nullptr; }
    IViewport* CreateViewport() override {
        return Rec("CreateViewport") ? new CRecordedViewport(m_log, "vp") : nullptr;
    }
    ITexture* GetCachedTexture(ISurface*, bool, bool, int&, int&) override { return nullptr; }
    bool ClearTarget(std::uint32_t) override { return true; }
    bool ClearTargetAndDepth(std::uint32_t colour, float depth) override {
        // The colour is written in decimal and the depth with six decimals, so colour 0 and depth
        // 1 give "ClearTargetAndDepth 0 1.000000". Expected lines and failOn need that form.
        return Rec("ClearTargetAndDepth " + std::to_string(colour) + " " + std::to_string(depth));
    }
    bool ClearDepth(float depth) override { return Rec("ClearDepth " + std::to_string(depth)); }
    bool BeginScene() override { return Rec("BeginScene"); }
    bool EndScene() override { return Rec("EndScene"); }
    bool Present() override { return Rec("Present"); }
    // Draws a pattern with distinct rows and columns: blue x, green y, red x ^ y.
    bool DrawViewToSurface(ISurface* surface) override {
        // A forced failure returns before any pixel is touched.
        if (!Rec("DrawViewToSurface"))
            return false;
        for (int y = 0; y < surface->GetHeight(); ++y) {
            // The address is asked for on each row, so no row pitch is assumed; within a row a
            // pixel is taken to be four bytes.
            std::uint8_t* row = surface->GetPixelAddress(0, y);
            for (int x = 0; x < surface->GetWidth(); ++x) {
                row[x * 4 + 0] = static_cast<std::uint8_t>(x);
                row[x * 4 + 1] = static_cast<std::uint8_t>(y);
                // At x = 5, y = 3 the four bytes are 5, 3, 6, 255. Coordinates above 255 wrap in
                // the cast, so the pattern repeats every 256 pixels.
                row[x * 4 + 2] = static_cast<std::uint8_t>(x ^ y);
                row[x * 4 + 3] = 255;
            }
        }
        return true;
    }
    bool SupportsRenderTextureFormat(int) override { return true; }
    int GetAntiAliasingMode() override { return 0; }
    bool SupportsAntiAliasing(int) override { return true; }
    bool SupportsShaderModel20() override { return true; }
    bool SupportsShaderModel30() override { return shaderModel30; }
    bool SupportsAnisotropicFilter() override { return false; }
    int GetMaxAnisotropy() override { return 1; }
    bool UsesHalfPixelOffset() override { return true; }
    void ResetRenderStates() override { Rec("ResetRenderStates"); }
    bool SetSpriteShader(bool, int, bool, std::uint32_t, std::uint32_t, bool, float, float, float, float,
                         float, float, int, int) override {
        return true;
    }
    bool UseFixedFunction(bool, bool, bool) override { return Rec("UseFixedFunction"); }
    bool SetSamplerFilter(int stage, int kind, bool) override {
        return Rec("SetSamplerFilter " + std::to_string(stage) + " " + std::to_string(kind));
    }
    bool SetTextureClamp(int stage, bool on) override {
        // A bool turns into 1 or 0, as in "SetTextureClamp 0 1".
        return Rec("SetTextureClamp " + std::to_string(stage) + " " + std::to_string(on));
    }
    bool SetBlendType(int type) override { return Rec("SetBlendType " + std::to_string(type)); }
    bool SetAlphaTest(bool, int) override { return true; }
    bool SetColourOp(int, int) override { return true; }
    bool SetAlphaOp(int, int) override { return true; }
    bool SetDepthTest(bool on) override { return Rec("SetDepthTest " + std::to_string(on)); }
    bool SetDepthWrite(bool on) override { return Rec("SetDepthWrite " + std::to_string(on)); }
    bool SetColourWrite(bool) override { return true; }
    bool SetLighting(bool) override { return true; }
    bool SetWireframe(bool) override { return true; }
    bool SetTextureFactor(std::uint32_t) override { return true; }
    bool SetCullMode(int) override { return true; }
    bool SetWorldMatrix(const float*) override { return true; }
    bool SetViewMatrix(const float*) override { return true; }
    bool SetProjectionMatrix(const float*) override { return true; }
    int GetVideoMemoryUse() override { return 0; }
    void SetMipmapColouring(bool) override {}
    bool GetMipmapColouring() override { return false; }
    void DropUnusedObjects() override {}

    // Set to false to have SupportsShaderModel30 report no support.
    bool shaderModel30 = true;
    CRecordedVertexBuffer* lastVertices = nullptr;
    CRecordedPixelShader* lastShader = nullptr;

private:
    bool Rec(const std::string& call) { return m_log->Record(call); }
    EngineLog* m_log;
    int m_refs = 1;
    bool m_device = false;
};

// The main system's side of the recording engine.
class CRecordingPresentationEngine final : public IPresentationEngine {
public:
    // Both halves get the same log, so plugin and device calls interleave with drawing calls in
    // the order they happen.
    explicit CRecordingPresentationEngine(EngineLog* log) : m_log(log), m_engine(log) {}
    // Handed out without adding a reference; the engine lives exactly as long as this object.
    IGraphEngine* GetEngine() override { return &m_engine; }
    bool IsDeviceLost() override { return lost; }
    bool ReleaseDeviceResources() override { return m_log->Record("ReleaseDeviceResources"); }
    bool RestoreDeviceResources() override {
        // Cleared before the call is recorded, so the device counts as present again even when the
        // restore is made to fail.
        lost = false;
        return m_log->Record("RestoreDeviceResources");
    }
    bool BuildAllPlugins() override { return m_log->Record("BuildAllPlugins"); }
    bool DrawAllPlugins() override { return m_log->Record("DrawAllPlugins"); }
    void ReleaseAllPlugins() override { m_log->Record("ReleaseAllPlugins"); }
    bool IsAnyPluginActive() override { return pluginActive; }
    // Gives the concrete type, through which a test reaches lastVertices, lastShader,
    // shaderModel30 and Refs.
    CRecordingGraphEngine& Engine() { return m_engine; }

    bool pluginActive = true;
    // Set by the test to simulate a lost device; within this class only RestoreDeviceResources
    // resets it.
    bool lost = false;

private:
    EngineLog* m_log;
    CRecordingGraphEngine m_engine;
};

}  // namespace kolm0::testing
