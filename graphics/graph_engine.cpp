/*
 * Holds the GPU adapter and device of one window, together with the registries of objects made on
 * them. CreateDevice sets up adapter, device and sprite shaders in turn and hands the device to
 * the state cache m_impl last, and HasDevice and GetDevice go by that cache. A lost device goes
 * through WaitForDeviceReset, ReleaseDeviceResources and RestoreDeviceResources, in that order,
 * and the registered objects stay the same throughout. DrawViewToSurface shows the order of a
 * frame: build the plug-ins, clear, begin the scene, draw, end it. The state setters mostly turn a
 * small kind number into a table row, refuse numbers outside the table and write the row through
 * m_impl.
 */
#include "graphics/graph_engine.h"

#include <algorithm>
#include <climits>
#include <set>

#include "foundation/text/sjis_literal.h"
#include "foundation/contracts/surface_interface.h"
#include "foundation/gui/user_notice.h"
#include "graphics/cached_texture.h"
#include "graphics/depth_surface.h"
#include "graphics/graph_engine_impl.h"
#include "graphics/index_buffer.h"
#include "graphics/pixel_shader.h"
#include "graphics/render_texture.h"
#include "graphics/sprite_shader.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "graphics/vertex_buffer.h"
#include "graphics/vertex_shader.h"
#include "graphics/viewport.h"
#include "platform/gpu/gl_gpu.h"

namespace graphengine {

using namespace platform::gpu;

namespace {

// Sample counts whose lack was already reported, for the life of the process.
std::set<int>& ReportedSampleCounts() {
    static std::set<int> counts;
    return counts;
}

// Callers hand the result on as their own failure, so ErrorBox has to return false. The text is
// passed as an argument of "%s", which keeps a percent sign in it from being read as a format.
bool Fail(const char* utf8) {
    return usernotice::ErrorBox("%s", common::SJ(utf8).c_str());
}

// Leaves a new object with two holders: the registry, through the AddRef here, and the caller, who
// gets the reference the object was born with and must Release it.
template <class T>
T* Registered(T* object, CGraphicsObjectManager<T>& registry) {
    object->AddRef();  // the registry's reference
    registry.Register(object);
    return object;
}

}  // namespace

// Makes no adapter or device yet; that waits for CreateDevice or SupportsAntiAliasing. An empty
// gpuFactory is replaced by CreateGpuForWindow. The option object is kept as a plain pointer
// without a reference, so it must outlive the engine.
CGraphEngine::CGraphEngine(platform::InstanceHandle module, platform::WindowHandle window, IDXOption* option,
                           int width, int height, GpuFactory gpuFactory)
    : m_screenWidth(width),
      m_screenHeight(height),
      m_window(window),
      m_module(module),
      m_gpuFactory(gpuFactory ? std::move(gpuFactory) : GpuFactory(&CreateGpuForWindow)),
      m_impl(std::make_unique<CImpl>()),
      m_textureManager(std::make_unique<CTextureManager>(this)),
      m_spriteShader(std::make_unique<CSpriteShader>()),
      m_option(option) {}

// The order matters: the capture target and the two caches let go of their objects while the
// registries still stand, the registries empty while the device still exists, and the device goes
// before the adapter that made it. Plug-ins are just forgotten, since the list does not own them.
CGraphEngine::~CGraphEngine() {
    DropCaptureTarget();
    m_spriteShader->ReleaseAll();
    m_textureManager->ReleaseAll();
    m_pixelShaders.ReleaseAll();
    m_vertexShaders.ReleaseAll();
    m_depthSurfaces.ReleaseAll();
    m_viewports.ReleaseAll();
    m_renderTextures.ReleaseAll();
    m_textures.ReleaseAll();
    m_indexBuffers.ReleaseAll();
    m_vertexBuffers.ReleaseAll();
    m_impl->ReleaseDevice();
    m_device.reset();
    m_gpu.reset();
    m_plugins.clear();
}

int CGraphEngine::AddRef() {
    return ++m_refCount;
}

// The count is copied to a local because m_refCount is gone once the object deletes itself. The
// destructor is private, so this is how an engine ends; the count starts at 1 for whoever
// constructed it.
int CGraphEngine::Release() {
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

// A missing option object and a failed read both give 0, which the callers here take as no
// anti-aliasing (index 0) or a present interval of 0 (index 1).
int CGraphEngine::GetOption(int index) {
    int value = 0;
    if (m_option == nullptr || !m_option->GetOption(index, value))
        return 0;
    return value;
}

IGpuDevice* CGraphEngine::GetDevice() {
    return m_impl->GetDevice();
}

// ---- device ---------------------------------------------------------------

bool CGraphEngine::CheckMultiSample(int samples) {
    if (m_gpu && m_gpu->CheckMultiSample(samples))
        return true;
    // insert reports true just for a count not yet in the set, so asking for 4 samples twice on a
    // card without them shows one box, while both calls return false.
    if (ReportedSampleCounts().insert(samples).second)
        Fail("このビデオカードでは、指定されたアンチエイリアシングモードは\n対応していない可能性があります");
    return false;
}

void CGraphEngine::ForgetReportedSampleCounts() {
    ReportedSampleCounts().clear();
}

// Needs the device as well as the adapter, although the adapter answers. Before CreateDevice has
// filled m_device, the capability queries built on this therefore say no, and GetMaxAnisotropy
// says 1.
bool CGraphEngine::ReadCaps(DeviceCaps& caps) {
    return m_device && m_gpu && m_gpu->GetDeviceCaps(caps);
}

bool CGraphEngine::CreateDevice() {
    // A second call with a live device is a success and changes nothing, which lets
    // RestoreDeviceResources call this without checking first.
    if (m_impl->GetDevice() != nullptr)
        return true;
    if (m_window == platform::kNoWindow)
        return false;
    // The adapter may already be there, made by SupportsAntiAliasing or kept across a device
    // rebuild.
    if (!m_gpu) {
        m_gpu = m_gpuFactory(m_window);
        if (!m_gpu)
            return Fail("IDirect3D9の作成に失敗しました");
    }
    DeviceCaps caps;
    if (!m_gpu->GetDeviceCaps(caps)) {
        // Dropping the adapter makes the next attempt ask the factory for a new one instead of
        // reusing one that failed.
        m_gpu.reset();
        return Fail("Direct3Dデバイス情報の取得に失敗しました");
    }
    // Ordered from most to least demanding, and the first that works is taken. Hardware modes need
    // hardware transform and vertex shader 1.1 (written 11, as 20 is 2.0); software is the last
    // resort on every card.
    std::vector<VertexProcessing> modes;
    if (caps.hardwareTransform && caps.vertexShaderModel >= 11) {
        if (caps.pureDevice)
            modes.push_back(VertexProcessing::kPureHardware);
        modes.push_back(VertexProcessing::kHardware);
    }
    modes.push_back(VertexProcessing::kSoftware);

    std::unique_ptr<IGpuDevice> device;
    int samples = 0;
    // The first pass uses the configured anti-aliasing, the second goes without. With option 0 at
    // 3 and no mode accepted, the option is set to 0 and the modes are tried again with 0 samples.
    for (int attempt = 0; attempt < 2 && !device; ++attempt) {
        const int mode = GetOption(0);
        samples = mode >= 1 && mode <= 4 ? SamplesOfKind(mode) : 0;
        // An unsupported sample count costs the anti-aliasing but not the device: creation goes on
        // with 0 samples.
        if (samples != 0 && !CheckMultiSample(samples))
            samples = 0;
        PresentParameters parameters;
        parameters.samples = samples;
        parameters.interval = GetOption(1) == 1 ? 1 : 0;
        parameters.depthBits = 16;
        for (VertexProcessing processing : modes) {
            device = m_gpu->CreateDevice(processing, parameters);
            if (device)
                break;
        }
        // Option 0 already at 0 means a second pass would repeat the first. This also covers a
        // null m_option, which GetOption reads as 0, so the SetOption call below is reached with a
        // valid pointer.
        if (device || GetOption(0) == 0)
            break;
        m_option->SetOption(0, 0);
    }
    if (!device) {
        m_gpu.reset();
        return Fail("Direct3DDevice9の作成に失敗しました");
    }
    // Must be stored before the shader model check, because ReadCaps returns false while m_device
    // is empty.
    m_device = std::move(device);
    if (!SupportsShaderModel20()) {
        m_device.reset();
        return Fail("シェーダモデル2.0非対応の環境では動作しません");
    }
    // Runs for each new device, including one made by RestoreDeviceResources, so the sprite
    // shaders need no step of their own there.
    if (!m_spriteShader->Load(m_module, this)) {
        m_device.reset();
        return Fail("スプライトシェーダの初期化に失敗しました");
    }
    if (samples != 0)
        m_device->SetRenderState(RenderState::kMultiSampleAntiAlias, 1);
    // The cache gets the device after all checks have passed. Until then HasDevice is false and
    // GetDevice null, so a half-made device is not seen through them.
    m_impl->SetDevice(m_device.get());
    // Stays set through a release, and tells RestoreDeviceResources that there was a device to
    // bring back.
    m_madeDevice = true;
    return true;
}

bool CGraphEngine::HasDevice() {
    return m_impl->GetDevice() != nullptr;
}

// Records the size for the getters and nothing else; no device or target is resized here.
bool CGraphEngine::SetScreenSize(int width, int height) {
    m_screenWidth = width;
    m_screenHeight = height;
    return true;
}

// False covers a healthy device as well as one still lost or a minimised window, so it is no sign
// of an error. It needs m_device, so it has to be asked before ReleaseDeviceResources drops it.
bool CGraphEngine::WaitForDeviceReset() {
    if (m_window == platform::kNoWindow || !m_device || !m_gpu || m_gpu->IsWindowMinimised())
        return false;
    // One question a frame: a device still lost is asked again next frame,
    // so the window thread keeps pumping its messages.
    return m_device->TestCooperativeLevel() == CooperativeLevel::kNotReset;
}

bool CGraphEngine::ReleaseDeviceResources() {
    // Made again on the next capture, not by the rebuild.
    DropCaptureTarget();
    // Everything made on the device goes before the device itself. The registries keep their
    // entries and the adapter stays, which is what RestoreDeviceResources builds on. Viewports
    // have no step here or in the restore.
    m_vertexBuffers.ReleaseDeviceObjects();
    m_indexBuffers.ReleaseDeviceObjects();
    m_textures.ReleaseDeviceObjects();
    m_renderTextures.ReleaseDeviceObjects();
    m_depthSurfaces.ReleaseDeviceObjects();
    m_vertexShaders.ReleaseDeviceObjects();
    m_pixelShaders.ReleaseDeviceObjects();
    m_impl->ReleaseDevice();
    m_device.reset();
    return true;
}

bool CGraphEngine::RestoreDeviceResources() {
    // An engine that never had a device is not given one here: it falls through to the next check
    // and reports success with nothing done.
    if (m_madeDevice && !CreateDevice())
        return false;
    if (m_impl->GetDevice() == nullptr)
        return true;
    // The device must exist by now. The chain stops at the first registry that fails, leaving the
    // later ones unrestored, and the caller sees false.
    return m_vertexBuffers.RestoreDeviceObjects() && m_indexBuffers.RestoreDeviceObjects() &&
           m_textures.RestoreDeviceObjects() && m_renderTextures.RestoreDeviceObjects() &&
           m_depthSurfaces.RestoreDeviceObjects() && m_vertexShaders.RestoreDeviceObjects() &&
           m_pixelShaders.RestoreDeviceObjects();
}

// ---- plug-ins -------------------------------------------------------------

bool CGraphEngine::AddPlugin(IDXPlugin* plugin) {
    // Null and an already listed plug-in are refused, so each one builds and draws once per pass.
    // The pointer is stored without a reference; the plug-in has to be removed before it dies.
    if (plugin == nullptr || std::find(m_plugins.begin(), m_plugins.end(), plugin) != m_plugins.end())
        return false;
    m_plugins.push_back(plugin);
    return true;
}

bool CGraphEngine::RemovePlugin(IDXPlugin* plugin) {
    auto found = std::find(m_plugins.begin(), m_plugins.end(), plugin);
    if (found == m_plugins.end())
        return false;
    // Erasing keeps the others in the order they were added, which is also the order they build
    // and draw in.
    m_plugins.erase(found);
    return true;
}

bool CGraphEngine::BuildAllPlugins() {
    // The first failure ends the pass: later plug-ins are not built, and the clean-up of unused
    // objects is left to a later call.
    for (IDXPlugin* plugin : m_plugins)
        if (!plugin->Build())
            return false;
    DropUnusedObjects();
    return true;
}

bool CGraphEngine::DrawAllPlugins() {
    // Drawn in the order added, so a later plug-in lands on top where depth and blending allow. A
    // failure skips the rest; DrawViewToSurface still closes its scene after that.
    for (IDXPlugin* plugin : m_plugins)
        if (!plugin->Draw())
            return false;
    return true;
}

void CGraphEngine::ReleaseAllPlugins() {
    // A plug-in may leave the frame while it lets go of its resources.
    const std::vector<IDXPlugin*> plugins = m_plugins;
    for (IDXPlugin* plugin : plugins)
        plugin->ReleaseResources();
    // Comes after the loop so that objects the plug-ins have just let go of can be dropped in the
    // same call.
    DropUnusedObjects();
}

bool CGraphEngine::IsAnyPluginActive() {
    // With no plug-ins this is false.
    return std::any_of(m_plugins.begin(), m_plugins.end(),
                       [](IDXPlugin* plugin) { return plugin->NeedsDevice(); });
}

// ---- objects --------------------------------------------------------------

IDepthSurface* CGraphEngine::CreateDepthSurface() {
    return Registered(new CDepthSurface(this), m_depthSurfaces);
}
IIndexBuffer* CGraphEngine::CreateIndexBuffer() {
    return Registered(new CIndexBuffer(this), m_indexBuffers);
}
IPixelShader* CGraphEngine::CreatePixelShader() {
    return Registered(new CPixelShader(this), m_pixelShaders);
}
IVertexBuffer* CGraphEngine::CreateVertexBuffer() {
    return Registered(new CVertexBuffer(this), m_vertexBuffers);
}
IVertexShader* CGraphEngine::CreateVertexShader() {
    return Registered(new CVertexShader(this), m_vertexShaders);
}
IViewport* CGraphEngine::CreateViewport() {
    return Registered(new CViewport(this), m_viewports);
}

IRenderTexture* CGraphEngine::CreateRenderTexture() {
    // The object comes back without size or storage; its Create call supplies those, as
    // DrawViewToSurface and TakeCaptureTarget do.
    return Registered(new CRenderTexture(this), m_renderTextures);
}
ITexture* CGraphEngine::CreateTexture() {
    return Registered(new CTexture(this), m_textures);
}

// Texture reduction is never on: the width and height stay as they are.
ITexture* CGraphEngine::GetCachedTexture(ISurface* surface, bool mipmap, bool, int&, int&) {
    return m_textureManager->GetCachedTexture(surface, mipmap);
}

void CGraphEngine::DropUnusedObjects() {
    // Cached textures first: their inner textures become candidates of the
    // texture registry and go in the same call.
    m_textureManager->DropUnused();
    m_vertexBuffers.DropIdle();
    m_indexBuffers.DropIdle();
    m_textures.DropIdle();
    m_renderTextures.DropIdle();
    m_viewports.DropIdle();
    m_depthSurfaces.DropIdle();
    m_vertexShaders.DropIdle();
    m_pixelShaders.DropIdle();
}

int CGraphEngine::GetVideoMemoryUse() {
    // Added up in 64 bits and then capped for the int result: 3 GB in use is reported as
    // 2147483647 instead of wrapping to a negative number. Viewports are not counted.
    const std::uint64_t total = m_vertexBuffers.GetMemoryUse() + m_indexBuffers.GetMemoryUse() +
                                m_textures.GetMemoryUse() + m_renderTextures.GetMemoryUse() +
                                m_depthSurfaces.GetMemoryUse() + m_vertexShaders.GetMemoryUse() +
                                m_pixelShaders.GetMemoryUse();
    return static_cast<int>(std::min<std::uint64_t>(total, INT_MAX));
}

void CGraphEngine::SetMipmapColouring(bool on) {
    if (on == m_mipmapColouring)
        return;
    // Set before the textures are remade, so that they are built under the new value. With no
    // device they are just released, and RestoreDeviceResources brings them back later.
    m_mipmapColouring = on;
    // Every texture follows the switch at once: made again from its surface.
    m_textures.ReleaseDeviceObjects();
    if (GetDevice() != nullptr)
        m_textures.RestoreDeviceObjects();
}

// ---- frame ----------------------------------------------------------------

bool CGraphEngine::ClearTarget(std::uint32_t colour) {
    // The first argument is a bit mask: 1 clears the colour target, 2 the depth buffer, 3 both.
    // The three clear methods return true even without a device, unlike BeginScene, EndScene and
    // Present.
    if (IGpuDevice* device = GetDevice())
        device->Clear(1, colour, 0.0f);
    return true;
}

bool CGraphEngine::ClearTargetAndDepth(std::uint32_t colour, float depth) {
    if (IGpuDevice* device = GetDevice())
        device->Clear(3, colour, depth);
    return true;
}

bool CGraphEngine::ClearDepth(float depth) {
    if (IGpuDevice* device = GetDevice())
        device->Clear(2, 0, depth);
    return true;
}

bool CGraphEngine::BeginScene() {
    IGpuDevice* device = GetDevice();
    return device != nullptr && device->BeginScene();
}

bool CGraphEngine::EndScene() {
    IGpuDevice* device = GetDevice();
    return device != nullptr && device->EndScene();
}

bool CGraphEngine::Present() {
    IGpuDevice* device = GetDevice();
    return device != nullptr && device->Present();
}

// Renders the plug-ins into a texture of the surface's size and copies the result back. Building
// comes first, since it can fail or drop unused objects before any target is taken.
bool CGraphEngine::DrawViewToSurface(ISurface* surface) {
    if (surface == nullptr || !BuildAllPlugins())
        return false;
    const int width = surface->GetWidth(), height = surface->GetHeight();
    const int multisampleKind = GetAntiAliasingMode();
    // A capture from inside a capture's draw gets a target of its own.
    const bool nested = m_capturing;
    IRenderTexture* target =
        nested ? CreateRenderTexture() : TakeCaptureTarget(width, height, multisampleKind);
    // On this path the reference from CreateRenderTexture is the one the final Release gives back;
    // the kept target gets an extra AddRef instead. Both ways the call ends with its own reference
    // returned.
    if (nested && !target->Create(width, height, 1, 1, multisampleKind, true)) {
        target->Release();
        target = nullptr;
    } else if (!nested && target != nullptr) {
        // Held through the draw, should a plug-in rebuild the device.
        target->AddRef();
    }
    if (target == nullptr)
        return Fail("レンダーターゲットの作成に失敗しました");
    // Tells a capture started by a plug-in during this draw that the kept target is in use.
    m_capturing = true;
    bool ok = target->BeginRender();
    if (ok) {
        ClearTargetAndDepth(0, 1.0f);
        if (BeginScene()) {
            // Once BeginScene has succeeded, EndScene runs even if a plug-in failed, and likewise
            // EndRender after BeginRender. That is why the calls stand to the left of "&& ok": the
            // other way round, a failure would skip them.
            ok = DrawAllPlugins();
            ok = EndScene() && ok;
        } else {
            ok = false;
        }
        ok = target->EndRender() && ok;
        // Copied after EndRender and just when every step succeeded, so a failed draw copies
        // nothing to the caller's surface.
        ok = ok && target->CopyToSurface(surface);
    }
    // Puts back the value found on entry: false for the outermost capture, true for an inner one,
    // whose outer capture is still drawing.
    m_capturing = nested;
    target->Release();
    return ok;
}

// The returned pointer is borrowed: m_captureTarget holds the reference, and the caller adds its
// own. Two captures at 800x600 share one target; a third at 640x480 calls Create on the same
// object with the new size.
CRenderTexture* CGraphEngine::TakeCaptureTarget(int width, int height, int multisampleKind) {
    CRenderTexture* target = m_captureTarget;
    if (target != nullptr && target->IsCreated() && target->GetWidth() == width &&
        target->GetHeight() == height && target->GetMultisampleKind() == multisampleKind)
        return target;
    if (target == nullptr)
        target = m_captureTarget = static_cast<CRenderTexture*>(CreateRenderTexture());
    // Create lets go of the earlier size first.
    if (!target->Create(width, height, 1, 1, multisampleKind, true)) {
        // A target that could not be made is not kept, so the next capture starts with a new
        // object.
        DropCaptureTarget();
        return nullptr;
    }
    return target;
}

void CGraphEngine::DropCaptureTarget() {
    if (m_captureTarget == nullptr)
        return;
    // Emptied first, so that a rebuild before the registry lets it go makes nothing.
    m_captureTarget->Destroy();
    // Gives back the engine's own reference; the registry still holds one, as does a capture in
    // progress.
    m_captureTarget->Release();
    m_captureTarget = nullptr;
}

// ---- capabilities ---------------------------------------------------------

bool CGraphEngine::SupportsRenderTextureFormat(int kind) {
    static const TextureFormat kFormats[] = {TextureFormat::kA8R8G8B8, TextureFormat::kA16B16G16R16F,
                                             TextureFormat::kG16R16F, TextureFormat::kR32F};
    // Kinds count from 1 and the table from 0: kind 3 reads kFormats[2], kG16R16F. Without a
    // device the answer is no.
    if (kind < 1 || kind > 4 || !m_device || !m_gpu)
        return false;
    return m_gpu->CheckRenderTargetFormat(kFormats[kind - 1]);
}

int CGraphEngine::GetAntiAliasingMode() {
    // Gives the configured kind, not a sample count; SamplesOfKind does that conversion. A setting
    // outside 1 to 4, say 7, reads as 0, off.
    const int mode = GetOption(0);
    return mode >= 1 && mode <= 4 ? mode : 0;
}

bool CGraphEngine::SupportsAntiAliasing(int mode) {
    if (mode == 0)
        return true;
    if (mode < 1 || mode > 4)
        return false;
    // Makes the adapter on demand, so the question can be put before CreateDevice, which then
    // reuses it. A mode the card lacks may also bring up the one-time warning of CheckMultiSample.
    if (!m_gpu) {
        m_gpu = m_gpuFactory(m_window);
        if (!m_gpu)
            return false;
    }
    return CheckMultiSample(SamplesOfKind(mode));
}

bool CGraphEngine::SupportsShaderModel20() {
    DeviceCaps caps;
    return ReadCaps(caps) && caps.vertexShaderModel >= 20 && caps.pixelShaderModel >= 20;
}

bool CGraphEngine::SupportsShaderModel30() {
    DeviceCaps caps;
    return ReadCaps(caps) && caps.vertexShaderModel >= 30 && caps.pixelShaderModel >= 30;
}

bool CGraphEngine::SupportsAnisotropicFilter() {
    DeviceCaps caps;
    return ReadCaps(caps) && caps.anisotropicFilter;
}

int CGraphEngine::GetMaxAnisotropy() {
    DeviceCaps caps;
    // Never below 1, whatever the card reports and even with no device.
    return ReadCaps(caps) ? std::max(caps.maxAnisotropy, 1) : 1;
}

// ---- state setters --------------------------------------------------------

void CGraphEngine::ResetRenderStates() {
    m_impl->ResetStates();
}

bool CGraphEngine::SetSpriteShader(bool transformed, int drawType, bool textureAlpha,
                                   std::uint32_t multiplyColour, std::uint32_t addColour, bool clipped,
                                   float clipLeft, float clipTop, float clipRight, float clipBottom,
                                   float clipTextureWidth, float clipTextureHeight, int screenWidth,
                                   int screenHeight) {
    // Both shaders are chosen before the blend state is touched; if either is refused, the
    // blending stays as it was.
    if (!m_spriteShader->SelectVertexShader(transformed, clipped, screenWidth, screenHeight) ||
        !m_spriteShader->SelectPixelShader(drawType, textureAlpha, multiplyColour, addColour, clipped,
                                           clipLeft, clipTop, clipRight, clipBottom, clipTextureWidth,
                                           clipTextureHeight))
        return false;
    // The top byte of multiplyColour is its alpha: 0x80FFFFFF gives 0x80, not 0xFF, so the sprite
    // needs blending even with an opaque texture. Clipping asks for it too.
    const bool blended = textureAlpha || (multiplyColour >> 24) != 0xFFu || clipped;
    // The numbers are rows of the table in SetBlendType. Draw type 0 replaces or alpha-blends, 1
    // adds (weighted by source alpha when blended), 2 multiplies the target by the source, and 3
    // adds the source scaled by the inverse target colour.
    switch (drawType) {
        case 0:
            return SetBlendType(blended ? 1 : 0);
        case 1:
            return SetBlendType(blended ? 3 : 2);
        case 2:
            return SetBlendType(5);
        case 3:
            return SetBlendType(4);
        default:
            return false;
    }
}

bool CGraphEngine::UseFixedFunction(bool flagA, bool vertexAlpha, bool flagC) {
    if (m_impl->GetPixelShader() != nullptr)
        m_impl->SetPixelShader(nullptr);
    if (m_impl->GetVertexShader() != nullptr)
        m_impl->SetVertexShader(nullptr);
    // Kind 1 of SetColourOp takes the colour straight from the texture. The alpha comes from the
    // vertex, with alpha blending on, just when vertexAlpha is set and both other flags are clear;
    // any other combination draws opaque.
    SetColourOp(0, 1);
    if (vertexAlpha && !flagA && !flagC) {
        SetBlendType(1);
        SetAlphaOp(0, 2);
    } else {
        SetBlendType(0);
        SetAlphaOp(0, 0);
    }
    return true;
}

bool CGraphEngine::SetSamplerFilter(int stage, int kind, bool mipmap) {
    struct Row {
        Filter mag, min, mip;
        std::uint32_t anisotropy;
    };
    static const Row kRows[] = {
        {Filter::kPoint, Filter::kPoint, Filter::kNone, 1},
        {Filter::kLinear, Filter::kLinear, Filter::kLinear, 1},
        {Filter::kLinear, Filter::kAnisotropic, Filter::kLinear, 4},
        {Filter::kLinear, Filter::kAnisotropic, Filter::kLinear, 8},
        {Filter::kLinear, Filter::kAnisotropic, Filter::kLinear, 16},
    };
    if (kind < 0 || kind > 4)
        return false;
    const Row& row = kRows[kind];
    // The mipmap flag matters for kind 1 alone: without it, linear filtering stays on the top
    // level. Kind 0 uses no mip levels either way, and kinds 2 to 4 filter between them whatever
    // the flag says.
    const Filter mip = kind == 1 && !mipmap ? Filter::kNone : row.mip;
    m_impl->SetSamplerState(stage, SamplerState::kMagFilter, static_cast<std::uint32_t>(row.mag));
    m_impl->SetSamplerState(stage, SamplerState::kMinFilter, static_cast<std::uint32_t>(row.min));
    m_impl->SetSamplerState(stage, SamplerState::kMipFilter, static_cast<std::uint32_t>(mip));
    m_impl->SetSamplerState(stage, SamplerState::kMaxAnisotropy, row.anisotropy);
    return true;
}

bool CGraphEngine::SetTextureClamp(int stage, bool clamp) {
    const auto mode = static_cast<std::uint32_t>(clamp ? Address::kClamp : Address::kWrap);
    m_impl->SetSamplerState(stage, SamplerState::kAddressU, mode);
    m_impl->SetSamplerState(stage, SamplerState::kAddressV, mode);
    return true;
}

bool CGraphEngine::SetBlendType(int type) {
    struct Row {
        bool on;
        Blend source, destination;
    };
    // The result is source colour times the first factor plus target colour times the second. Type
    // 1 at alpha 0.25 gives a quarter source and three quarters target; type 4 with both colours
    // at 0.5 gives 0.5 * 0.5 + 0.5 = 0.75.
    static const Row kRows[] = {
        {false, Blend::kOne, Blend::kZero},        {true, Blend::kSrcAlpha, Blend::kInvSrcAlpha},
        {true, Blend::kOne, Blend::kOne},          {true, Blend::kSrcAlpha, Blend::kOne},
        {true, Blend::kInvDestColor, Blend::kOne}, {true, Blend::kZero, Blend::kSrcColor},
        {true, Blend::kZero, Blend::kInvSrcColor}, {true, Blend::kInvSrcAlpha, Blend::kZero},
    };
    if (type < 0 || type > 7)
        return false;
    const Row& row = kRows[type];
    m_impl->SetRenderState(RenderState::kAlphaBlendEnable, row.on ? 1 : 0);
    m_impl->SetRenderState(RenderState::kSrcBlend, static_cast<std::uint32_t>(row.source));
    m_impl->SetRenderState(RenderState::kDestBlend, static_cast<std::uint32_t>(row.destination));
    return true;
}

bool CGraphEngine::SetAlphaTest(bool enable, int reference) {
    // With the test on, a reference of 128 keeps alpha 128 and drops 127. Off also resets the
    // function and the reference, so no earlier values linger.
    m_impl->SetRenderState(RenderState::kAlphaTestEnable, enable ? 1 : 0);
    m_impl->SetRenderState(
        RenderState::kAlphaFunc,
        static_cast<std::uint32_t>(enable ? CompareFunc::kGreaterEqual : CompareFunc::kAlways));
    m_impl->SetRenderState(RenderState::kAlphaRef, enable ? static_cast<std::uint32_t>(reference) : 0);
    return true;
}

namespace {
// Marks an argument the operation does not read, such as the second one of kSelectArg1; SetStage
// then leaves that state as it is.
constexpr std::uint32_t kNoArg = 0xFFFFFFFFu;
struct StageRow {
    StageOp op;
    std::uint32_t arg1, arg2;
};
// Serves colour and alpha alike: the caller passes the three state names, and the row supplies the
// values.
void SetStage(CGraphEngine::CImpl& cache, int stage, const StageRow& row, StageState op, StageState arg1,
              StageState arg2) {
    cache.SetTextureStageState(stage, op, static_cast<std::uint32_t>(row.op));
    if (row.arg1 != kNoArg)
        cache.SetTextureStageState(stage, arg1, row.arg1);
    if (row.arg2 != kNoArg)
        cache.SetTextureStageState(stage, arg2, row.arg2);
}
}  // namespace

bool CGraphEngine::SetColourOp(int stage, int kind) {
    static const StageRow kRows[] = {
        {StageOp::kDisable, kArgTexture, kArgCurrent},
        {StageOp::kSelectArg1, kArgTexture, kNoArg},
        {StageOp::kSelectArg2, kNoArg, kArgDiffuse},
        {StageOp::kSelectArg2, kNoArg, kArgTFactor},
        {StageOp::kAdd, kArgTFactor, kArgCurrent},
        {StageOp::kModulate, kArgTexture, kArgDiffuse},
        {StageOp::kModulate, kArgTexture, kArgTFactor},
        {StageOp::kBlendCurrentAlpha, kArgCurrent, kArgTexture},
        {StageOp::kModulate, kArgCurrent | kArgAlphaReplicate, kArgCurrent},
    };
    if (kind < 0 || kind > 8)
        return false;
    SetStage(*m_impl, stage, kRows[kind], StageState::kColorOp, StageState::kColorArg1,
             StageState::kColorArg2);
    return true;
}

// The kinds are not those of SetColourOp throughout: 0 to 3, 5 and 6 match, but 4 passes the
// current alpha on and 7 multiplies it by the texture factor, and there is no 8.
bool CGraphEngine::SetAlphaOp(int stage, int kind) {
    static const StageRow kRows[] = {
        {StageOp::kDisable, kArgTexture, kArgCurrent},  {StageOp::kSelectArg1, kArgTexture, kNoArg},
        {StageOp::kSelectArg2, kNoArg, kArgDiffuse},    {StageOp::kSelectArg2, kNoArg, kArgTFactor},
        {StageOp::kSelectArg2, kNoArg, kArgCurrent},    {StageOp::kModulate, kArgTexture, kArgDiffuse},
        {StageOp::kModulate, kArgTexture, kArgTFactor}, {StageOp::kModulate, kArgTFactor, kArgCurrent},
    };
    if (kind < 0 || kind > 7)
        return false;
    SetStage(*m_impl, stage, kRows[kind], StageState::kAlphaOp, StageState::kAlphaArg1,
             StageState::kAlphaArg2);
    return true;
}

bool CGraphEngine::SetDepthTest(bool enable) {
    return m_impl->SetRenderState(RenderState::kZEnable, enable ? 1 : 0);
}

bool CGraphEngine::SetDepthWrite(bool enable) {
    return m_impl->SetRenderState(RenderState::kZWriteEnable, enable ? 1 : 0);
}

bool CGraphEngine::SetColourWrite(bool enable) {
    // 15 sets all four channel bits, red, green, blue and alpha (1 + 2 + 4 + 8).
    return m_impl->SetRenderState(RenderState::kColorWriteEnable, enable ? 15 : 0);
}

bool CGraphEngine::SetLighting(bool enable) {
    return m_impl->SetRenderState(RenderState::kLighting, enable ? 1 : 0);
}

bool CGraphEngine::SetWireframe(bool enable) {
    return m_impl->SetRenderState(RenderState::kFillMode,
                                  static_cast<std::uint32_t>(enable ? Fill::kWireframe : Fill::kSolid));
}

bool CGraphEngine::SetTextureFactor(std::uint32_t colour) {
    return m_impl->SetRenderState(RenderState::kTextureFactor, colour);
}

bool CGraphEngine::SetCullMode(int mode) {
    static const Cull kModes[] = {Cull::kNone, Cull::kClockwise, Cull::kCounterClockwise};
    if (mode < 0 || mode > 2)
        return false;
    return m_impl->SetRenderState(RenderState::kCullMode, static_cast<std::uint32_t>(kModes[mode]));
}

// The three matrix setters go straight to the device, past the state cache. Without a device, or
// with a null matrix, they return false and keep nothing, so the matrices have to be set again
// after a rebuild.
bool CGraphEngine::SetWorldMatrix(const float* matrix) {
    IGpuDevice* device = GetDevice();
    return device != nullptr && matrix != nullptr && device->SetTransform(TransformKind::kWorld, matrix);
}

bool CGraphEngine::SetViewMatrix(const float* matrix) {
    IGpuDevice* device = GetDevice();
    return device != nullptr && matrix != nullptr && device->SetTransform(TransformKind::kView, matrix);
}

bool CGraphEngine::SetProjectionMatrix(const float* matrix) {
    IGpuDevice* device = GetDevice();
    return device != nullptr && matrix != nullptr && device->SetTransform(TransformKind::kProjection, matrix);
}

}  // namespace graphengine
