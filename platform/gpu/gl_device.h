#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include <epoxy/gl.h>

#include "platform/gpu/gpu_device.h"
#include "platform/host/gl_context.h"

namespace platform::gpu {

class CGlSurface;
class CGlTexture;
class CGlVertexBuffer;
class CGlIndexBuffer;
class CGlDeclaration;
class CGlShader;

// The device on one window's OpenGL context. A single-sample back buffer is
// the window's own framebuffer, drawn straight into (its rows run bottom
// first; the device turns its top-first coordinates over on it, which needs
// a movable clip origin) and shown by swapping, while no draw on it tests depth: the window has no depth
// buffer, so the first such draw moves the back buffer, with what it holds, into a texture of ours (kept in
// the window's byte order), which Present then blits, flipped, into the window. A multisampled back buffer is
// a framebuffer of ours that Present resolves and blits. The depth buffer (16-bit) is always ours. Every
// object it makes must be destroyed before it.
class COpenGLDevice final : public IGpuDevice {
public:
    COpenGLDevice(window::IGLContext* context, const PresentParameters& parameters);
    ~COpenGLDevice() override;
    // False when the context cannot be made current or the back buffer
    // cannot be made.
    bool Initialise();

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

    CooperativeLevel TestCooperativeLevel() override { return m_cooperativeLevel; }
    void SimulateLoss(CooperativeLevel level) override { m_cooperativeLevel = level; }

    // Called by objects as they go.
    void Forget(CGlSurface* surface);
    void Forget(CGlTexture* texture);
    void Forget(CGlVertexBuffer* buffer);
    void Forget(CGlIndexBuffer* buffer);
    void Forget(CGlDeclaration* declaration);
    void Forget(CGlShader* shader);

    // Uploads bind their texture on unit 0; this puts back the texture
    // stage 0 holds, so that the next draw samples what the caller set.
    void RestoreStageZero();

private:
    struct Program {
        GLuint program = 0;
        GLint vertexConstants = -1, pixelConstants = -1;
        // Elements of the register arrays the program keeps, their locations
        // running on from the first (0: unknown, every upload sends all).
        GLint vertexConstantCount = 0, pixelConstantCount = 0;
        std::uint64_t constantsVersion = ~0ull;
        GLint halfPixel = -1, fragRow = -1, alphaFunc = -1, alphaRef = -1;
        GLint ffPretransformed = -1, ffMatrix = -1, ffViewport = -1, ffLighting = -1, ffHasColor0 = -1;
        GLint ffTFactor = -1;
        bool fixedVertex = false, fixedPixel = false;
        // The values last sent to the per-draw uniforms (a program keeps
        // them), so that a run of draws sends each only when it changes.
        float sentHalfPixel[2] = {-1.0f, -1.0f};
        float sentFragRow[2] = {0.0f, 0.0f};
        GLint sentAlphaFunc = -1, sentAlphaRef = -1;
    };

    bool Usable() const { return m_cooperativeLevel == CooperativeLevel::kOk; }
    // Drawing goes into the window's framebuffer (the back buffer is there
    // and is the render target).
    bool OnWindow() const;
    GLuint DrawFramebuffer() const { return OnWindow() ? 0 : m_drawFbo; }
    // OpenGL's y of a rectangle on the render target whose top row is `top`
    // (the device counts rows from the top).
    GLint TargetY(GLint top, GLsizei height) const;
    // Moves the back buffer out of the window into a texture of ours, its
    // pixels with it. False when the texture cannot be made.
    bool MoveBackBufferOffWindow();
    void ApplyFrontFace();
    // The render target or depth surface changed: the drawing framebuffer
    // takes them when it is next bound for a draw, a clear or a Present.
    void TargetsChanged();
    // Binds the drawing framebuffer: the window's, or ours, given the render
    // target and depth surface where they are not the ones it holds already
    // (a target set and set back before anything draws costs nothing).
    void BindDrawTargets();
    // Attaches the targets now; false when the framebuffer is not complete.
    bool AttachTargets();
    // A single-sample colour buffer with the window's byte order (the back
    // buffer Present copies).
    std::unique_ptr<CGlSurface> CreatePresentedBuffer(int width, int height);
    // Puts every OpenGL state the device keeps back on the context (someone
    // else may have drawn with it).
    void RestoreGlState();
    void ApplyViewport();
    void ApplyBlend();
    void ApplyDepth();
    void FlushDepthClear();
    // Clears the rectangle of the render target to the colour without the
    // framebuffer where the target allows it; false leaves it to the caller.
    bool ClearColourRect(std::uint32_t colour, GLint x, GLint y, GLsizei width, GLsizei height);
    void ApplyCull();
    void ApplyColourMask();
    void ApplySampler(int sampler);
    Program* CurrentProgram(bool pretransformed);
    bool PrepareDraw(int baseVertex);
    std::unique_ptr<IGpuShader> CreateShader(bool vertex, const std::uint8_t* code, std::size_t length);
    std::string m_shaderLog;
    void DropPrograms(CGlShader* shader);
    void FixedPixelTable(int colourOps[9], int alphaOps[9], int bound[3]) const;
    GLuint FixedPixelStage(const std::string& key, bool alphaTest, bool clampLast);
    GLuint PixelStageOf(CGlShader* shader, bool alphaTest);
    std::vector<VertexElement> CurrentLayout(bool& pretransformed, bool& hasColour0) const;

    window::IGLContext* m_context;
    PresentParameters m_parameters;
    CooperativeLevel m_cooperativeLevel = CooperativeLevel::kOk;

    GLuint m_vao = 0;
    GLuint m_drawFbo = 0;
    GLuint m_readFbo = 0;
    GLuint m_resolveFbo = 0;
    // What m_drawFbo holds: the object names of its colour and depth
    // attachments (0: none), and whether the targets changed since.
    struct Attached {
        GLuint name = 0;
        bool texture = false;
        bool operator==(const Attached&) const = default;
    };
    static Attached AttachedOf(const CGlSurface* surface);
    // With m_drawFbo bound: the attachment point takes the surface (or lets
    // go of what it holds, for none) where it holds another.
    void AttachAt(CGlSurface* surface, GLenum point, Attached& held);
    Attached m_attachedColour, m_attachedDepth;
    bool m_targetsChanged = true;
    std::array<GLuint, 8> m_samplers{};
    std::unique_ptr<CGlSurface> m_backBuffer;
    std::unique_ptr<CGlSurface> m_backDepth;
    std::unique_ptr<CGlSurface> m_resolveBuffer;  // single-sample copy for Present and read-back
    CGlSurface* m_renderTarget = nullptr;
    CGlSurface* m_depthSurface = nullptr;
    Viewport m_viewport;
    // A depth clear not done yet: 2D frames clear depth but never test it, so
    // the clear waits for the first draw that tests depth on that surface or
    // for a clear of another rectangle or surface (then it is done on the
    // rectangle it was asked for).
    struct PendingDepthClear {
        bool pending = false;
        CGlSurface* surface = nullptr;
        float depth = 1.0f;
        GLint x = 0, y = 0;
        GLsizei width = 0, height = 0;
    } m_pendingDepthClear;

    std::array<std::uint32_t, static_cast<int>(RenderState::kCount)> m_renderStates{};
    std::array<std::array<std::uint32_t, static_cast<int>(SamplerState::kCount)>, 8> m_samplerStates{};
    std::array<std::array<std::uint32_t, static_cast<int>(StageState::kCount)>, 8> m_stageStates{};
    std::array<CGlTexture*, 8> m_textures{};
    std::array<std::array<float, 16>, 3> m_transforms{};

    CGlDeclaration* m_declaration = nullptr;
    std::uint32_t m_fvf = 0;
    CGlVertexBuffer* m_stream = nullptr;
    std::uint32_t m_stride = 0;
    CGlIndexBuffer* m_indices = nullptr;
    CGlShader* m_vertexShader = nullptr;
    CGlShader* m_pixelShader = nullptr;
    std::vector<float> m_vertexConstants;
    std::vector<float> m_pixelConstants;
    std::uint64_t m_constantsVersion = 0;
    // Registers [first, end) written since the last upload, which went to
    // m_constantsProgram: that program, drawing again, needs only those.
    struct RegisterRange {
        int first = 0, end = 0;
        void Add(int from, int to) {
            first = end > first ? std::min(first, from) : from;
            end = std::max(end, to);
        }
    };
    RegisterRange m_vertexWritten, m_pixelWritten;
    const Program* m_constantsProgram = nullptr;

    GLuint m_fixedVertex = 0;
    // Fixed-function pixel stages, one per stage table (its key).
    std::map<std::string, GLuint> m_fixedPixels;
    std::string m_fixedPixelKey;
    bool m_fixedPixelDirty = true;
    // Programs per vertex stage, pixel stage and fixed-function table key.
    std::map<std::tuple<CGlShader*, CGlShader*, std::string>, Program> m_programs;
    struct LayoutKey {
        CGlVertexBuffer* stream;
        std::uint32_t stride;
        CGlDeclaration* declaration;
        std::uint32_t fvf;
        int baseVertex;
        bool operator==(const LayoutKey&) const = default;
    };
    LayoutKey m_layoutKey{};
    bool m_layoutValid = false;
    // What the layout of m_layoutKey holds (read when the layout changes).
    bool m_layoutPretransformed = false, m_layoutHasColour0 = false;
    // A draw on the back buffer tested depth: it stays in a texture of ours.
    bool m_backBufferOffWindow = false;
    // The clip origin can move (drawing on the window needs it).
    bool m_clipControl = false;
    bool m_anisotropy = false;
    bool m_clearTexture = false;  // glClearTexImage (fresh textures are cleared on the device)
    float m_maxAnisotropy = 1.0f;
};

}  // namespace platform::gpu
