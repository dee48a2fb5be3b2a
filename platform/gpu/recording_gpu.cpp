/*
 * Stands in for a real graphics device by turning device calls into text lines in a shared log,
 * without drawing anything. The adapter, the device it creates and the caller share one state
 * object, which carries the log and uploaded shader constants outwards and the chosen answers and
 * failures inwards. Most calls build a line and pass it with their result to Record, so a call
 * that is told to fail still shows up in the log. The device itself keeps just what later calls
 * read back: the bound target and depth surface, the viewport and the last shader log. Surfaces
 * point back to their device so that destroying a bound one unbinds it.
 */
#include "platform/gpu/recording_gpu.h"

#include <algorithm>
#include <cstring>

#include "platform/gpu/shader_glsl.h"

namespace platform::gpu {
namespace {

// Log lines say only whether an object was given, since addresses differ from run to run and would
// make the lines impossible to compare.
std::string Name(const void* object) {
    return object == nullptr ? "null" : "obj";
}

// One class serves as vertex and index buffer. The two Lock overloads differ in their parameter,
// while the single Unlock and GetLength each override the function of both bases.
class CRecordingBuffer final : public IGpuVertexBuffer, public IGpuIndexBuffer {
public:
    explicit CRecordingBuffer(std::uint32_t length) : m_bytes(length) {}
    // Hands out the same storage whether or not discard is asked for, so earlier contents stay
    // readable after a discarding lock.
    void* Lock(bool) override { return m_bytes.data(); }
    void* Lock() override { return m_bytes.data(); }
    bool Unlock() override { return true; }
    std::uint32_t GetLength() override { return static_cast<std::uint32_t>(m_bytes.size()); }
    // Filled with zeros at creation and never resized here, so a pointer from Lock stays good for
    // as long as the buffer lives.
    std::vector<std::uint8_t> m_bytes;
};

class CRecordingDeclaration final : public IGpuVertexDeclaration {};

class CRecordingShader final : public IGpuShader {};

class CRecordingSurface final : public IGpuSurface {
public:
    CRecordingSurface(CRecordingDevice* device, int width, int height, int samples)
        : m_device(device), m_width(width), m_height(height), m_samples(samples) {}
    // Lets the device drop its bindings to this surface before the memory goes. The test for null
    // matters for the device's own two surfaces, which are destroyed while the device is already
    // being torn down.
    ~CRecordingSurface() override {
        if (m_device != nullptr)
            m_device->Forget(this);
    }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetSamples() override { return m_samples; }
    // Not owned. Only the device's destructor clears it, and just for its back buffer and depth
    // surface, so other surfaces must be destroyed while the device still exists.
    CRecordingDevice* m_device;
    int m_width, m_height, m_samples;
};

// Keeps pixels for level 0 alone, whatever level count it reports. Whether m_level0 exists doubles
// as the mark of a render target, and Lock and Write refuse such textures.
class CRecordingTexture final : public IGpuTexture {
public:
    CRecordingTexture(CRecordingDevice* device, int width, int height, int levels, bool renderTarget)
        : m_width(width),
          m_height(height),
          m_levels(levels),
          m_pixels(static_cast<std::size_t>(width) * height * 4) {
        if (renderTarget)
            m_level0 = std::make_unique<CRecordingSurface>(device, width, height, 0);
    }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetLevelCount() override { return m_levels; }
    std::uint8_t* Lock(int level, const Rect* rect, int& pitch) override {
        if (m_level0 || level != 0)
            return nullptr;
        // Makes Write fail until Unlock.
        m_locked = true;
        // The pitch is that of the whole level even when a rectangle is given, because the
        // returned pointer addresses the level's own rows.
        pitch = m_width * 4;
        const int x = rect != nullptr ? rect->left : 0, y = rect != nullptr ? rect->top : 0;
        // The offset of the rectangle's first pixel, at four bytes a pixel. In a texture 8 wide, a
        // rectangle at left 2, top 1 starts at (1 * 8 + 2) * 4 = byte 40, with a pitch of 32.
        return m_pixels.data() + (static_cast<std::size_t>(y) * m_width + x) * 4;
    }
    bool Unlock(int) override {
        m_locked = false;
        return true;
    }
    // Level 0 only, as Lock; the rows land where a lock would show them.
    bool Write(int level, const Rect& rect, const std::uint8_t* pixels, int pitch) override {
        // Everything is checked before the first byte is copied, so a refused write leaves the
        // level unchanged. The last test wants a source row at least as long as the rectangle's,
        // which also turns away a negative pitch: a rectangle 3 wide needs 12 bytes or more.
        if (m_level0 || level != 0 || m_locked || pixels == nullptr || !RectInside(rect, m_width, m_height) ||
            pitch % 4 != 0 || pitch < (rect.right - rect.left) * 4)
            return false;
        const auto rowBytes = static_cast<std::size_t>(rect.right - rect.left) * 4;
        // Copied row by row because the two sides advance differently: the source by the caller's
        // pitch, the level by m_width * 4 bytes. The source starts at the rectangle's first row,
        // hence y - rect.top.
        for (int y = rect.top; y < rect.bottom; ++y)
            std::memcpy(m_pixels.data() + (static_cast<std::size_t>(y) * m_width + rect.left) * 4,
                        pixels + static_cast<std::ptrdiff_t>(y - rect.top) * pitch, rowBytes);
        return true;
    }
    IGpuSurface* GetSurfaceLevel0() override { return m_level0.get(); }
    int m_width, m_height, m_levels;
    bool m_locked = false;
    std::vector<std::uint8_t> m_pixels;
    // Owned by the texture and lent out by GetSurfaceLevel0; null unless the texture is a render
    // target. Destroying the texture destroys it too, which unbinds it from the device.
    std::unique_ptr<CRecordingSurface> m_level0;
};

class CRecordingGpu final : public IGpu {
public:
    explicit CRecordingGpu(std::shared_ptr<CRecordingState> state) : m_state(std::move(state)) {}
    bool GetDeviceCaps(DeviceCaps& caps) override {
        m_state->log.push_back("GetDeviceCaps");
        // On failure the caller's caps are left untouched; the query has been logged by then.
        if (m_state->capsFail)
            return false;
        caps = m_state->caps;
        return true;
    }
    bool CheckMultiSample(int samples) override {
        m_state->log.push_back("CheckMultiSample " + std::to_string(samples));
        return m_state->supportedSamples.count(samples) != 0;
    }
    bool CheckRenderTargetFormat(TextureFormat format) override {
        m_state->log.push_back("CheckRenderTargetFormat " + std::to_string(static_cast<int>(format)));
        return true;
    }
    // Answers without a log line, so polling the window does not show up among the recorded calls.
    bool IsWindowMinimised() override { return m_state->minimised; }
    std::unique_ptr<IGpuDevice> CreateDevice(VertexProcessing processing,
                                             const PresentParameters& parameters) override {
        m_state->log.push_back("CreateDevice " + std::to_string(static_cast<int>(processing)) +
                               " samples=" + std::to_string(parameters.samples) +
                               " interval=" + std::to_string(parameters.interval));
        // Tested before the countdown, so failingDeviceCreations is not used up while all
        // creations fail.
        if (m_state->failAllDeviceCreations)
            return nullptr;
        // Fails a set number of attempts, then recovers: with 2 in the counter the first two calls
        // return null and the third makes a device.
        if (m_state->failingDeviceCreations > 0) {
            --m_state->failingDeviceCreations;
            return nullptr;
        }
        return std::make_unique<CRecordingDevice>(m_state, parameters);
    }

private:
    std::shared_ptr<CRecordingState> m_state;
};

}  // namespace

// Counts log lines that begin with the prefix. Names that start alike are counted together:
// "SetTexture" also matches "SetTextureStageState 0 1 2", while "SetTexture " with its trailing
// space does not. An empty prefix counts the whole log.
std::size_t CRecordingState::Count(const std::string& prefix) const {
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
        return line.compare(0, prefix.size(), prefix) == 0;
    }));
}

// The caller keeps its own reference to the state to set failures and read the log; the state
// outlives the adapter and devices for as long as that reference is held.
std::unique_ptr<IGpu> CreateRecordingGpu(std::shared_ptr<CRecordingState> state) {
    return std::make_unique<CRecordingGpu>(std::move(state));
}

// Starts with the device's own surfaces bound and a viewport covering them. Their size comes from
// the shared state, since the present parameters carry only the sample count.
CRecordingDevice::CRecordingDevice(std::shared_ptr<CRecordingState> state,
                                   const PresentParameters& parameters)
    : m_state(std::move(state)) {
    m_backBuffer =
        std::make_unique<CRecordingSurface>(this, m_state->width, m_state->height, parameters.samples);
    m_backDepth =
        std::make_unique<CRecordingSurface>(this, m_state->width, m_state->height, parameters.samples);
    m_renderTarget = m_backBuffer.get();
    m_depthSurface = m_backDepth.get();
    m_viewport = Viewport{
        0,    0,   static_cast<std::uint32_t>(m_state->width), static_cast<std::uint32_t>(m_state->height),
        0.0f, 1.0f};
    // Publishes the live device through the state. The pointer is not owning, and the destructor
    // takes it back.
    m_state->device = this;
}

CRecordingDevice::~CRecordingDevice() {
    // Cuts the back links first. Otherwise the surfaces, destroyed as members after this body,
    // would call Forget on a device that is partly gone.
    static_cast<CRecordingSurface*>(m_backBuffer.get())->m_device = nullptr;
    static_cast<CRecordingSurface*>(m_backDepth.get())->m_device = nullptr;
    // If a newer device has registered itself in the meantime, its pointer must survive the end of
    // this one.
    if (m_state->device == this)
        m_state->device = nullptr;
    m_state->log.push_back("DestroyDevice");
}

// Appends the line whatever the result is, then hands the result through, so callers can log and
// return in one statement.
bool CRecordingDevice::Record(const std::string& line, bool result) {
    m_state->log.push_back(line);
    return result;
}

// Called from a surface's destructor, so the pointer is compared and not used. A lost render
// target falls back to the back buffer, which keeps the binding non-null; a lost depth surface
// leaves no depth at all.
void CRecordingDevice::Forget(IGpuSurface* surface) {
    if (m_renderTarget == surface)
        m_renderTarget = m_backBuffer.get();
    if (m_depthSurface == surface)
        m_depthSurface = nullptr;
}

// The value is logged but neither checked nor stored. Enumerators appear as their numbers:
// kCullMode with kCounterClockwise gives "SetRenderState 10 2". The failSetters switch makes this
// call and the other state, texture, transform, shader and constant setters report failure.
bool CRecordingDevice::SetRenderState(RenderState state, std::uint32_t value) {
    return Record("SetRenderState " + std::to_string(static_cast<int>(state)) + " " + std::to_string(value),
                  !m_state->failSetters);
}
bool CRecordingDevice::SetSamplerState(int sampler, SamplerState state, std::uint32_t value) {
    return Record("SetSamplerState " + std::to_string(sampler) + " " +
                      std::to_string(static_cast<int>(state)) + " " + std::to_string(value),
                  !m_state->failSetters);
}
bool CRecordingDevice::SetTextureStageState(int stage, StageState state, std::uint32_t value) {
    return Record("SetTextureStageState " + std::to_string(stage) + " " +
                      std::to_string(static_cast<int>(state)) + " " + std::to_string(value),
                  !m_state->failSetters);
}
bool CRecordingDevice::SetTexture(int stage, IGpuTexture* texture) {
    return Record("SetTexture " + std::to_string(stage) + " " + Name(texture), !m_state->failSetters);
}
// Only the kind is logged; the matrix is ignored.
bool CRecordingDevice::SetTransform(TransformKind kind, const float*) {
    return Record("SetTransform " + std::to_string(static_cast<int>(kind)), !m_state->failSetters);
}
std::unique_ptr<IGpuVertexDeclaration> CRecordingDevice::CreateVertexDeclaration(
    const std::vector<VertexElement>& elements) {
    Record("CreateVertexDeclaration " + std::to_string(elements.size()));
    return std::make_unique<CRecordingDeclaration>();
}
bool CRecordingDevice::SetVertexDeclaration(IGpuVertexDeclaration* declaration) {
    return Record("SetVertexDeclaration " + Name(declaration));
}
// The bits are logged in decimal: position, diffuse and one texture set, 0x142, give "SetFvf 322".
// This and the other vertex input setters do not look at failSetters.
bool CRecordingDevice::SetFvf(std::uint32_t fvf) {
    return Record("SetFvf " + std::to_string(fvf));
}
std::unique_ptr<IGpuVertexBuffer> CRecordingDevice::CreateVertexBuffer(std::uint32_t length, bool dynamic) {
    Record("CreateVertexBuffer " + std::to_string(length) + (dynamic ? " dynamic" : ""));
    return std::make_unique<CRecordingBuffer>(length);
}
std::unique_ptr<IGpuIndexBuffer> CRecordingDevice::CreateIndexBuffer(std::uint32_t length, bool bits32) {
    Record("CreateIndexBuffer " + std::to_string(length) + (bits32 ? " 32" : " 16"));
    return std::make_unique<CRecordingBuffer>(length);
}
bool CRecordingDevice::SetStreamSource(IGpuVertexBuffer* buffer, std::uint32_t stride) {
    return Record("SetStreamSource " + Name(buffer) + " " + std::to_string(stride));
}
bool CRecordingDevice::SetIndices(IGpuIndexBuffer* buffer) {
    return Record("SetIndices " + Name(buffer));
}
bool CRecordingDevice::DrawPrimitive(Primitive type, std::uint32_t startVertex,
                                     std::uint32_t primitiveCount) {
    // The line is logged even when the draw fails, so the log shows attempts and not successes.
    // The result is true only while the simulated level is kOk.
    return Record("DrawPrimitive " + std::to_string(static_cast<int>(type)) + " " +
                      std::to_string(startVertex) + " " + std::to_string(primitiveCount),
                  m_level == CooperativeLevel::kOk);
}
bool CRecordingDevice::DrawIndexedPrimitive(Primitive type, int baseVertex, std::uint32_t minIndex,
                                            std::uint32_t vertexCount, std::uint32_t startIndex,
                                            std::uint32_t primitiveCount) {
    return Record("DrawIndexedPrimitive " + std::to_string(static_cast<int>(type)) + " " +
                      std::to_string(baseVertex) + " " + std::to_string(minIndex) + " " +
                      std::to_string(vertexCount) + " " + std::to_string(startIndex) + " " +
                      std::to_string(primitiveCount),
                  m_level == CooperativeLevel::kOk);
}
// Shared path of both shader kinds. Refusals come in order: no code, byte code that does not
// translate, then text the state lists as refused.
std::unique_ptr<IGpuShader> CRecordingDevice::CreateShader(bool vertex, const std::uint8_t* code,
                                                           std::size_t length) {
    Record((vertex ? "CreateVertexShader " : "CreatePixelShader ") + std::to_string(length));
    // Cleared before any early return, so a log from an earlier failure cannot be taken for this
    // one's.
    m_shaderLog.clear();
    if (code == nullptr || length == 0)
        return nullptr;
    // Byte code is read and translated as the OpenGL device does, so that
    // what it refuses is refused here too, with the same reason.
    std::string body;
    if (shader::IsByteCode(code, length) &&
        !shader::TranslateShader(code, length, vertex, body, m_shaderLog))
        return nullptr;
    // The search runs over the raw bytes with an explicit length, so zero bytes in the code do not
    // cut it short. An empty text must be skipped, because find would match it at position 0 and
    // refuse every shader.
    if (!m_state->refusedShaderText.empty() &&
        std::string(reinterpret_cast<const char*>(code), length).find(m_state->refusedShaderText) !=
            std::string::npos) {
        m_shaderLog = m_state->refusedShaderLog;
        return nullptr;
    }
    return std::make_unique<CRecordingShader>();
}
std::unique_ptr<IGpuShader> CRecordingDevice::CreateVertexShader(const std::uint8_t* code,
                                                                 std::size_t length) {
    return CreateShader(true, code, length);
}
std::unique_ptr<IGpuShader> CRecordingDevice::CreatePixelShader(const std::uint8_t* code,
                                                                std::size_t length) {
    return CreateShader(false, code, length);
}
bool CRecordingDevice::SetVertexShader(IGpuShader* shader) {
    return Record("SetVertexShader " + Name(shader), !m_state->failSetters);
}
bool CRecordingDevice::SetPixelShader(IGpuShader* shader) {
    return Record("SetPixelShader " + Name(shader), !m_state->failSetters);
}
namespace {
// Keeps an upload in the state's register file (what a device would hold).
bool KeepRegisters(std::vector<float>& file, int firstRegister, const float* data, int registerCount) {
    // Refuses a range that does not fit as a whole, leaving the file as it was. At four floats a
    // register, a file of 1024 floats takes two registers from 254, ending at 1024, but not from
    // 255, which would end at 1028.
    if (data == nullptr || firstRegister < 0 || registerCount < 1 ||
        static_cast<std::size_t>(firstRegister + registerCount) * 4 > file.size())
        return false;
    std::copy(data, data + registerCount * 4, file.begin() + firstRegister * 4);
    return true;
}
}  // namespace
bool CRecordingDevice::SetVertexShaderConstantF(int firstRegister, const float* data, int registerCount) {
    // The copy happens first so that its outcome can be logged as the result. With failSetters on,
    // the short circuit skips it and the stored constants keep their old values. The line carries
    // only the register range; the values are read from the state.
    const bool kept =
        !m_state->failSetters && KeepRegisters(m_state->vertexConstants, firstRegister, data, registerCount);
    return Record(
        "SetVertexShaderConstantF " + std::to_string(firstRegister) + " " + std::to_string(registerCount),
        kept);
}
bool CRecordingDevice::SetPixelShaderConstantF(int firstRegister, const float* data, int registerCount) {
    const bool kept =
        !m_state->failSetters && KeepRegisters(m_state->pixelConstants, firstRegister, data, registerCount);
    return Record(
        "SetPixelShaderConstantF " + std::to_string(firstRegister) + " " + std::to_string(registerCount),
        kept);
}
bool CRecordingDevice::GetViewport(Viewport& viewport) {
    viewport = m_viewport;
    return true;
}
// Kept as given, without a check against the target. The depth range is stored too, though the
// line shows only position and size.
bool CRecordingDevice::SetViewport(const Viewport& viewport) {
    m_viewport = viewport;
    return Record("SetViewport " + std::to_string(viewport.x) + " " + std::to_string(viewport.y) + " " +
                  std::to_string(viewport.width) + " " + std::to_string(viewport.height));
}
IGpuSurface* CRecordingDevice::GetBackBuffer() {
    return m_backBuffer.get();
}
IGpuSurface* CRecordingDevice::GetRenderTarget() {
    return m_renderTarget;
}
IGpuSurface* CRecordingDevice::GetDepthStencilSurface() {
    return m_depthSurface;
}
bool CRecordingDevice::SetRenderTarget(IGpuSurface* surface) {
    // Refused before anything is logged or changed, so the device is never left without a colour
    // target.
    if (surface == nullptr)
        return false;
    m_renderTarget = surface;
    // Binding a target discards any viewport set before, so a caller that wants a smaller one must
    // set it afterwards.
    m_viewport = Viewport{0,
                          0,
                          static_cast<std::uint32_t>(surface->GetWidth()),
                          static_cast<std::uint32_t>(surface->GetHeight()),
                          0.0f,
                          1.0f};
    return Record("SetRenderTarget " + std::to_string(surface->GetWidth()) + "x" +
                  std::to_string(surface->GetHeight()));
}
// Null is a valid argument here and means no depth; it must be tested before the size is read for
// the log.
bool CRecordingDevice::SetDepthStencilSurface(IGpuSurface* surface) {
    m_depthSurface = surface;
    return Record("SetDepthStencilSurface " +
                  (surface == nullptr
                       ? std::string("null")
                       : std::to_string(surface->GetWidth()) + "x" + std::to_string(surface->GetHeight())));
}
std::unique_ptr<IGpuSurface> CRecordingDevice::CreateDepthStencilSurface(int width, int height, int samples) {
    Record("CreateDepthStencilSurface " + std::to_string(width) + "x" + std::to_string(height) +
           " samples=" + std::to_string(samples));
    // The attempt is already in the log when an empty size is refused.
    if (width <= 0 || height <= 0)
        return nullptr;
    return std::make_unique<CRecordingSurface>(this, width, height, samples);
}
std::unique_ptr<IGpuSurface> CRecordingDevice::CreateRenderTarget(int width, int height, TextureFormat,
                                                                  int samples) {
    Record("CreateRenderTarget " + std::to_string(width) + "x" + std::to_string(height) +
           " samples=" + std::to_string(samples));
    if (width <= 0 || height <= 0)
        return nullptr;
    return std::make_unique<CRecordingSurface>(this, width, height, samples);
}
std::unique_ptr<IGpuTexture> CRecordingDevice::CreateTexture(int width, int height, int levels, TextureFormat,
                                                             bool renderTarget, bool) {
    Record("CreateTexture " + std::to_string(width) + "x" + std::to_string(height));
    if (width <= 0 || height <= 0)
        return nullptr;
    // Level 0 is the only one with pixels, so a request for a full chain (0) is reported as one
    // level. The format and the automatic mipmap flag are neither kept nor logged.
    return std::make_unique<CRecordingTexture>(this, width, height, levels == 0 ? 1 : levels, renderTarget);
}
// Neither surface is touched or checked; only the fact of the copy is recorded.
bool CRecordingDevice::StretchRect(IGpuSurface*, IGpuSurface*) {
    return Record("StretchRect");
}
bool CRecordingDevice::ReadSurface(IGpuSurface* surface, std::vector<std::uint8_t>& pixels) {
    if (surface == nullptr)
        return false;
    // No surface holds pixels, so the answer is zeros of the right size, replacing whatever the
    // vector held: a 4 x 2 surface gives 32 bytes.
    pixels.assign(static_cast<std::size_t>(surface->GetWidth()) * surface->GetHeight() * 4, 0);
    return Record("ReadSurface");
}
// The colour is logged in decimal and the depth with six decimals: flags 3, colour 0xFF000000 and
// depth 1 give "Clear 3 4278190080 1.000000".
bool CRecordingDevice::Clear(int flags, std::uint32_t colour, float depth) {
    return Record(
        "Clear " + std::to_string(flags) + " " + std::to_string(colour) + " " + std::to_string(depth),
        m_level == CooperativeLevel::kOk);
}
// Scene calls are not paired or counted here; like Clear and Present, they fail only while a loss
// is simulated.
bool CRecordingDevice::BeginScene() {
    return Record("BeginScene", m_level == CooperativeLevel::kOk);
}
bool CRecordingDevice::EndScene() {
    return Record("EndScene", m_level == CooperativeLevel::kOk);
}
bool CRecordingDevice::Present() {
    return Record("Present", m_level == CooperativeLevel::kOk);
}

}  // namespace platform::gpu
