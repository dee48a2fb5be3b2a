// postfx_720: one frame of the scene's finishing passes on the OpenGL device
// (headless EGL pbuffer): a 1024 x 1024 shadow map (clear, a disc caster,
// the 5-tap gaussian blur in two passes), the "11w" blur of a 1280 x 720
// image, depth of field (its own 11-tap blur and the mix) and ambient
// occlusion (24 samples, the 3-tap blur, the composite over the image),
// through CShadowMap, CBlurBuffer, CDOFFrame and CSSAOFrame on the graph
// engine. The baseline does the same passes with bare OpenGL: the same
// pixel programs (our GLSL bodies under a minimal prelude of its own),
// targets of the same formats and sizes, the same constants, a minimal quad
// program and the disc from a buffer of its own. Both end the frame with
// glFinish. Cases postfx_720/ours and postfx_720/baseline (wall time).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/drawing/post_effect.h"
#include "engine3d/groundwork/projection.h"
#include "engine3d/drawing/shader_manager.h"
#include "engine3d/drawing/shaders/shader_number.h"
#include "engine3d/drawing/shadow_map.h"
#include "engine3d/groundwork/sphere_volume_list.h"
#include "engine3d/drawing/shaders/shader_source.h"
#include "graphics/graph_engine.h"
#include "graphics/graph_engine_impl.h"
#include "platform/file/host_path.h"
#include "platform/gpu/gl_gpu.h"
#include "testing/egl_test_context.h"

namespace {

// Both sides take every image size from these constants, and the bare side also derives its blur
// offsets from them, so a change here keeps the two workloads equal.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kShadowShift = 2;  // 4096 >> 2 = 1024
// Has to equal the width that CShadowMap derives from kShadowShift. The set-up compares the two
// and gives up on a mismatch, because the bare shadow targets and their 1/1024 texel steps come
// from this number alone.
constexpr int kShadowSize = 1024;
constexpr float kFar = 100.0f;
// CSSAOFrame::Render and CSSAOFrame::Constants both read this list, which is what gives the two
// sides the same occlusion constants.
const std::vector<float> kSsaoValues = {0.2f, 0.4f, 0.6f, 0.5f, 2.0f, 1.0f, 8.0f, 30.0f, 40.0f};
// Bare::Frame spells the same colour byte by byte as 0x33, 0x66 and 0x99 over 255, that is 0.2,
// 0.4 and 0.6. Change both places together.
constexpr std::uint32_t kTint = 0x00336699;

// Owns the OpenGL context, the engine and the passes under test. The context is the first member,
// so it is destroyed last, after the destructor body has released everything that was made on it.
struct Shared {
    testsupport::CEglTestContext context{kWidth, kHeight};
    graphengine::CGraphEngine* engine = nullptr;
    std::unique_ptr<sealengine::CShaderManager> manager;
    IRenderTexture* scene = nullptr;
    IRenderTexture* depth = nullptr;
    IRenderTexture* out = nullptr;
    std::unique_ptr<sealengine::CShadowMap> shadow;
    sealengine::CBlurBuffer blur;
    sealengine::CDOFFrame dof;
    sealengine::CSSAOFrame ssao;
    sealengine::CProjection projection;
    // Turns true only at the end of the constructor. Both benchmarks check it before they touch
    // any other member, since a failed step leaves the later ones null or not created.
    bool ready = false;

    // Makes a target of the full image size and clears it once. Frame only reads scene and depth,
    // so the colour given here is what the passes sample in every iteration.
    IRenderTexture* Target(int format, std::uint32_t clear) {
        IRenderTexture* t = engine->CreateRenderTexture();
        if (t == nullptr || !t->Create(kWidth, kHeight, 1, format, 0, false) || !t->BeginRender())
            return t;
        engine->ClearTarget(clear);
        t->EndRender();
        return t;
    }

    // Each step needs the one before it: context, device, shaders, targets, then the passes. A
    // failure returns early instead of throwing, so the destructor still runs later on the
    // half-built object.
    Shared() {
        if (!context.IsValid())
            return;
        // The callback keeps this and hands out the address of context, so the object may not
        // move. Fixture holds it as a static, which fixes its address.
        engine = new graphengine::CGraphEngine(0, 1, nullptr, kWidth, kHeight, [this](platform::WindowHandle) {
            return platform::gpu::CreateOpenGLGpu(&context);
        });
        if (!engine->CreateDevice())
            return;
        engine->ResetRenderStates();
        engine->SetCullMode(0);
        std::string folder;
        if (!platform::file::HostPathToSjis(std::filesystem::temp_directory_path().string(), folder))
            return;
        manager = std::make_unique<sealengine::CShaderManager>(engine, false, folder);
        if (!manager->Load())
            return;
        scene = Target(sealengine::kFormatARGB8, 0xFF406080);
        depth = Target(2, 0xFF808080);
        out = Target(sealengine::kFormatARGB8, 0xFF000000);
        if (scene == nullptr || depth == nullptr || out == nullptr)
            return;
        shadow = std::make_unique<sealengine::CShadowMap>(engine);
        shadow->m_shaderManager = manager.get();
        if (!shadow->Create(kShadowShift) || shadow->m_width != kShadowSize)
            return;
        // The light is set up once and Frame leaves these settings alone. Bare copies
        // m_lightViewProjection a single time in its constructor, so moving the light later would
        // make the two sides draw the disc with different matrices.
        shadow->m_lightDirection[1] = -1.0f;
        shadow->m_cameraDirection[2] = 1.0f;
        sealengine::CSphereVolumeList spheres;
        spheres.m_list = {{0, 0, 0, 1}};
        shadow->FitSphere(spheres);
        blur.m_shaderManager = manager.get();
        ssao.m_shaderManager = manager.get();
        if (!blur.Create(sealengine::kFormatARGB8, kWidth, kHeight, 11, engine, false, true) ||
            !dof.Create(engine, kWidth, kHeight, manager.get()) || !ssao.Create(kWidth, kHeight, engine))
            return;
        projection.Setup(kWidth, kHeight, 1.0f, kFar, 60.0f);
        ready = true;
    }
    // The passes and textures go before the shader manager and the engine they were made with. The
    // explicit Release calls matter because blur, dof and ssao are members, whose own destructors
    // run only after this body has let the engine go.
    ~Shared() {
        shadow.reset();
        blur.Release();
        dof.Release();
        ssao.Release();
        // A set-up that stopped early leaves some or all of these null.
        for (IRenderTexture* t : {scene, depth, out})
            if (t != nullptr)
                t->Release();
        manager.reset();
        if (engine != nullptr)
            engine->Release();
    }

    // Runs the passes in a fixed order and stops at the first that fails. The output is written
    // twice: depth of field fills it, then the occlusion is composited on top, so these two cannot
    // change places.
    bool Frame() {
        // A translation by zero is the identity, and overwriting its first three diagonal elements
        // makes it a uniform scale of 0.8. Bare builds the same matrix for its own disc.
        math::Matrix disc = math::MatrixTranslation({0, 0, 0});
        disc.m[0][0] = disc.m[1][1] = disc.m[2][2] = 0.8f;
        if (!shadow->Begin() || !shadow->DrawDisc(disc) || !shadow->End())
            return false;
        if (!blur.Blur(engine, scene, kWidth, kHeight))
            return false;
        // The numbers 50, 1 and 0.5 are repeated in the CDOFFrame::Constants call of Bare and have
        // to stay equal to it.
        if (!out->BeginRender() || !dof.Draw(engine, scene, depth, kFar, 50.0f, 1.0f, 0.5f) || !out->EndRender())
            return false;
        if (!ssao.Render(projection, engine, depth, kWidth, kHeight, kSsaoValues))
            return false;
        if (!out->BeginRender() || !ssao.Composite(engine, kTint, false) || !out->EndRender())
            return false;
        // OpenGL queues its commands, so without this wait the timer would measure little more
        // than their submission.
        glFinish();
        return true;
    }
};

// Built on first use, so no context is created until one of these cases runs. Both cases share the
// one object, and a set-up that failed is not tried again.
Shared& Fixture() {
    static Shared shared;
    return shared;
}

// ---- the bare side ----------------------------------------------------------

GLuint Compile(GLenum kind, const std::string& text) {
    // Returns 0 after printing the log when the text does not compile. Link takes 0 from either
    // stage as its own failure.
    GLuint shader = glCreateShader(kind);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "bare program: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Returns a program that is linked, in use and has its samplers assigned, or 0 on failure. The
// constructor of Bare tests for the 0.
GLuint Link(const std::string& vertex, const std::string& pixel) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex), ps = Compile(GL_FRAGMENT_SHADER, pixel);
    if (vs == 0 || ps == 0)
        return 0;
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, ps);
    glLinkProgram(program);
    // Deleting an attached shader only marks it, and it goes when the program goes. Doing so
    // before the link check covers the good and the failed path alike.
    glDeleteShader(vs);
    glDeleteShader(ps);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "bare program: %s\n", log);
        glDeleteProgram(program);
        return 0;
    }
    // glUniform1i writes to the program in use, hence this call first. The values stay with the
    // program, so vr_s0 to vr_s2 read units 0 to 2 from here on and Frame never sets them. A
    // sampler the program lacks has location -1, which OpenGL ignores.
    glUseProgram(program);
    for (int i = 0; i < 3; ++i)
        glUniform1i(glGetUniformLocation(program, ("vr_s" + std::to_string(i)).c_str()), i);
    return program;
}

// Derives the texture coordinate from the position, with v running against y: the corner (-1, 1)
// gets (0, 0) and (1, -1) gets (1, 1). The colours are constants, so the quad's buffer needs
// positions only.
const char* kQuadVertex = R"(#version 330 core
layout(location = 0) in vec2 p;
out vec4 vr_Color0; out vec4 vr_Color1; out vec4 vr_T0;
void main() {
    vr_Color0 = vec4(1.0); vr_Color1 = vec4(0.0);
    vr_T0 = vec4(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5, 0.0, 0.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Has to come first in the joined text because of its #version line. It declares the names the
// shader bodies use, and its inputs match the outputs of both vertex preludes.
const char* kPixelPrelude = R"(#version 330 core
in vec4 vr_Color0; in vec4 vr_Color1; in vec4 vr_T0;
uniform vec4 vr_c[32];
uniform sampler2D vr_s0; uniform sampler2D vr_s1; uniform sampler2D vr_s2;
out vec4 vr_out;
)";

// The constants carry another name than in the pixel prelude, with a macro to map it. Uniforms of
// one name are shared across a program's stages, and vec4[256] against vec4[32] would not link.
// The disc supplies location 0 only, so the blend inputs read OpenGL's current attribute values.
const char* kCasterPrelude = R"(#version 330 core
layout(location = 0) in vec4 vr_inPosition;
layout(location = 5) in vec4 vr_inBlendIndices;
layout(location = 6) in vec4 vr_inBlendWeight;
uniform vec4 vr_vsConst[256];
#define vr_c vr_vsConst
out vec4 vr_Color0; out vec4 vr_Color1; out vec4 vr_T0;
)";

// Our pixel program of a filter file name under the bare prelude.
std::string FilterPixel(const std::string& name, int model) {
    // An unknown key gives an empty string. That has no main, so Link cannot build a program from
    // it and the failure shows up in the constructor's check for 0.
    const sealengine::ShaderSource* source =
        sealengine::FindShaderSource(sealengine::CShaderNumber().GetKey(name, model));
    return source == nullptr ? std::string()
                             : std::string(kPixelPrelude) + source->text + "\nvoid main() { vr_out = PixelMain(); }\n";
}

// Owns a texture, the framebuffer that draws into it and, on request, a depth buffer. Keep it
// behind a unique_ptr as Bare does, since a copy would delete the same OpenGL names twice.
struct BareTarget {
    GLuint texture = 0, fbo = 0, depth = 0;
    int width = 0, height = 0;
    BareTarget(int w, int h, GLenum internal, GLenum format, GLenum type, bool withDepth) : width(w), height(h) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, format, type, nullptr);
        // Only level 0 is ever supplied. Without this limit the texture would count as incomplete
        // under a mipmapping filter, which is the default of a new texture.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        if (withDepth) {
            glGenRenderbuffers(1, &depth);
            glBindRenderbuffer(GL_RENDERBUFFER, depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        }
    }
    ~BareTarget() {
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &texture);
        if (depth != 0)
            glDeleteRenderbuffers(1, &depth);
    }
    // The viewport is not part of a framebuffer's state. Without setting it here, a 1280 x 720
    // pass after the shadow map would still draw into a 1024 x 1024 area.
    void Bind() const {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, width, height);
    }
};

// Holds the OpenGL objects and constants of the bare passes. All of it is prepared once in the
// constructor, so that Frame only binds, uploads and draws.
struct Bare {
    GLuint blur11 = 0, blur5g = 0, blur3 = 0, dof = 0, ssao = 0, composite = 0, caster = 0, casterPixel = 0;
    GLuint quadVao = 0, quadVbo = 0, discVao = 0, discVbo = 0, discIbo = 0;
    GLuint linear = 0, point = 0;
    std::unique_ptr<BareTarget> scene, depth, out, shadow, shadowA, shadowB, blurA, blurB, dofA, dofB, occlusion,
        ssaoA, ssaoB;
    std::vector<float> blur11Taps[2], blur5Taps[2], blur3Taps[2];
    float ssaoConstants[sealengine::CSSAOFrame::kConstantCount][4] = {};
    float dofConstants[4] = {};
    float casterMatrix[16] = {};
    bool ready = false;

    // Packs each tap into one vec4: x offset, y offset, weight, 0. One scale is zero, which makes
    // the blur run along a single axis; with 1/1280 and 0, an offset of 2 texels becomes
    // (0.0015625, 0).
    static std::vector<float> Taps(int k, bool paired, float scaleX, float scaleY) {
        std::vector<float> c;
        for (const sealengine::BlurTap& tap : sealengine::BlurTaps(k, paired))
            c.insert(c.end(), {tap.offset * scaleX, tap.offset * scaleY, tap.weight, 0.0f});
        return c;
    }

    // Needs a Shared that is ready, because it reads its projection and the light matrix of its
    // shadow map. An early return leaves ready false.
    explicit Bare(Shared& ours) {
        blur11 = Link(kQuadVertex, FilterPixel("ps_shadeoff11w.fx", 20));
        blur5g = Link(kQuadVertex, FilterPixel("ps_shadeoff5g.fx", 20));
        blur3 = Link(kQuadVertex, FilterPixel("ps_shadeoff3w.fx", 20));
        dof = Link(kQuadVertex, FilterPixel("ps_dof.fx", 20));
        ssao = Link(kQuadVertex, FilterPixel("ps_ssao.fx", 30));
        // The alpha passes through untouched because the blend in Frame uses it as the weight of
        // the tinted colour.
        composite = Link(kQuadVertex, std::string(kPixelPrelude) +
                                          "void main() { vec4 t = texture(vr_s0, vr_T0.xy);"
                                          " vr_out = vec4(t.rgb * vr_c[0].rgb, t.a); }\n");
        const sealengine::ShaderSource* casterVertex = sealengine::FindShaderSource(0x2);
        const sealengine::ShaderSource* casterPixelSource = sealengine::FindShaderSource(0x6);
        if (casterVertex == nullptr || casterPixelSource == nullptr)
            return;
        // The added main turns a clip depth of 0 to w into OpenGL's -w to w. With w = 1, a depth
        // of 0 becomes -1, 0.25 becomes -0.5 and 1 stays 1.
        caster = Link(std::string(kCasterPrelude) + casterVertex->text +
                          "\nvoid main() { vec4 p = VertexMain(); gl_Position = vec4(p.xy, 2.0 * p.z - p.w, p.w); }\n",
                      std::string(kPixelPrelude) + casterPixelSource->text +
                          "\nvoid main() { vr_out = PixelMain(); }\n");
        if (blur11 == 0 || blur5g == 0 || blur3 == 0 || dof == 0 || ssao == 0 || composite == 0 || caster == 0)
            return;

        // Corners in triangle strip order, so four vertices cover the target. The stride of 8
        // bytes below is two floats.
        const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glGenVertexArrays(1, &quadVao);
        glGenBuffers(1, &quadVbo);
        glBindVertexArray(quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        const std::vector<float> discVertices = sealengine::CShadowMap::DiscVertices();
        const std::vector<unsigned short> discIndices = sealengine::CShadowMap::DiscIndices();
        glGenVertexArrays(1, &discVao);
        glGenBuffers(1, &discVbo);
        glGenBuffers(1, &discIbo);
        glBindVertexArray(discVao);
        glBindBuffer(GL_ARRAY_BUFFER, discVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(discVertices.size() * sizeof(float)),
                     discVertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        // Three floats, 12 bytes apart. The shader input is a vec4, and OpenGL fills its missing w
        // with 1.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        // The index buffer binding is recorded in the vertex array, so it has to be made while
        // discVao is bound. Frame then needs to bind only the array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, discIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(discIndices.size() * sizeof(unsigned short)),
                     discIndices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);

        // A sampler object overrides the texture's own filter, which lets one image be read both
        // ways: scene is sampled linearly by the blur and by nearest texel in the depth of field
        // mix. Clamping keeps taps beyond an edge from wrapping to the opposite side.
        glGenSamplers(1, &linear);
        glGenSamplers(1, &point);
        for (GLuint s : {linear, point}) {
            const GLint filter = s == linear ? GL_LINEAR : GL_NEAREST;
            glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, filter);
            glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, filter);
            glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }

        auto rgba8 = [](int w, int h) {
            return std::make_unique<BareTarget>(w, h, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false);
        };
        auto rg16f = [](bool withDepth) {
            return std::make_unique<BareTarget>(kShadowSize, kShadowSize, GL_RG16F, GL_RG, GL_HALF_FLOAT, withDepth);
        };
        scene = rgba8(kWidth, kHeight);
        // A colour image that the later passes sample as a texture, not a depth attachment.
        depth = std::make_unique<BareTarget>(kWidth, kHeight, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, false);
        out = rgba8(kWidth, kHeight);
        blurA = rgba8(kWidth, kHeight);
        blurB = rgba8(kWidth, kHeight);
        dofA = rgba8(kWidth, kHeight);
        dofB = rgba8(kWidth, kHeight);
        occlusion = rgba8(kWidth, kHeight);
        ssaoA = rgba8(kWidth, kHeight);
        ssaoB = rgba8(kWidth, kHeight);
        // Only the target the disc is drawn into gets a depth buffer; the two blur targets just
        // receive quads.
        shadow = rg16f(true);
        shadowA = rg16f(false);
        shadowB = rg16f(false);
        // A texture created without data has undefined contents. These two are the only ones read
        // before a pass has written them, so they are filled here.
        for (auto* t : {scene.get(), depth.get()}) {
            t->Bind();
            const float grey = t == depth.get() ? 0.5f : 0.4f;
            glClearColor(grey, grey, grey, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }

        // Index 0 holds the horizontal taps and index 1 the vertical ones, the order in which Blur
        // uses them.
        blur11Taps[0] = Taps(11, true, 1.0f / kWidth, 0.0f);
        blur11Taps[1] = Taps(11, true, 0.0f, 1.0f / kHeight);
        blur5Taps[0] = Taps(5, false, 1.0f / kShadowSize, 0.0f);
        blur5Taps[1] = Taps(5, false, 0.0f, 1.0f / kShadowSize);
        blur3Taps[0] = Taps(3, true, 1.0f / kWidth, 0.0f);
        blur3Taps[1] = Taps(3, true, 0.0f, 1.0f / kHeight);
        sealengine::CSSAOFrame::Constants(ours.projection, kSsaoValues, ssaoConstants);
        sealengine::CDOFFrame::Constants(kFar, 50.0f, 1.0f, 0.5f, static_cast<float>(kWidth), dofConstants);
        math::Matrix disc = math::MatrixTranslation({0, 0, 0});
        disc.m[0][0] = disc.m[1][1] = disc.m[2][2] = 0.8f;
        math::Matrix m;
        math::MatrixMultiply(disc, ours.shadow->m_lightViewProjection, &m);
        // Stores the matrix by columns, so each vec4 holds one column and the element m[3][0]
        // lands at index 3, the w of the first vec4. Frame uploads the 16 floats as four such
        // constants.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                casterMatrix[c * 4 + r] = m.m[r][c];
        // OpenGL keeps an error until it is asked for, so this one check covers all the set-up
        // calls above.
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR)
            std::fprintf(stderr, "bare set-up: error 0x%x\n", error);
        ready = error == GL_NO_ERROR;
    }
    // Bare is a static made after Shared was complete, so it is destroyed first and these names
    // are deleted while the context still exists. Deleting a name of 0 does nothing, which covers
    // a set-up that stopped early.
    ~Bare() {
        for (GLuint p : {blur11, blur5g, blur3, dof, ssao, composite, caster})
            glDeleteProgram(p);
        glDeleteVertexArrays(1, &quadVao);
        glDeleteVertexArrays(1, &discVao);
        for (GLuint b : {quadVbo, discVbo, discIbo})
            glDeleteBuffers(1, &b);
        glDeleteSamplers(1, &linear);
        glDeleteSamplers(1, &point);
    }

    // The unit has to match the number in vr_s0 to vr_s2. glBindSampler takes the plain index,
    // unlike glActiveTexture.
    void Texture(int unit, const BareTarget& t, GLuint sampler) const {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glBindSampler(unit, sampler);
    }
    void Quad() const {
        glBindVertexArray(quadVao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    // Filters source into a with taps[0], then a into b with taps[1], so the result is in b. The
    // three targets must differ, because sampling the texture that is being drawn into is
    // undefined in OpenGL.
    void Blur(GLuint program, const std::vector<float>* taps, const BareTarget& source, const BareTarget& a,
              const BareTarget& b) const {
        glUseProgram(program);
        const GLint constants = glGetUniformLocation(program, "vr_c");
        a.Bind();
        Texture(0, source, linear);
        glUniform4fv(constants, static_cast<GLsizei>(taps[0].size() / 4), taps[0].data());
        Quad();
        b.Bind();
        Texture(0, a, linear);
        glUniform4fv(constants, static_cast<GLsizei>(taps[1].size() / 4), taps[1].data());
        Quad();
    }

    void Frame() const {
        // The shadow map: clear to 1.0, the disc with depth, then its blur.
        shadow->Bind();
        // White is the far value 1.0 for texels the disc does not cover.
        glClearColor(1, 1, 1, 1);
        glClearDepth(1.0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // glClear obeys the depth mask, and the previous frame left it off. Without this line the
        // depth buffer would keep its old contents.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(caster);
        glUniform4fv(glGetUniformLocation(caster, "vr_vsConst"), 4, casterMatrix);
        glBindVertexArray(discVao);
        // Three indices for each segment of the disc, read from the start of the index buffer
        // recorded in discVao.
        glDrawElements(GL_TRIANGLES, sealengine::CShadowMap::kDiscSegments * 3, GL_UNSIGNED_SHORT, nullptr);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        Blur(blur5g, blur5Taps, *shadow, *shadowA, *shadowB);
        // The image's blur.
        Blur(blur11, blur11Taps, *scene, *blurA, *blurB);
        // Depth of field: its blur, then the mix into the output.
        Blur(blur11, blur11Taps, *scene, *dofA, *dofB);
        out->Bind();
        glUseProgram(dof);
        glUniform4fv(glGetUniformLocation(dof, "vr_c"), 1, dofConstants);
        // The order of the units is fixed by the shader: sharp image, blurred image, depth.
        Texture(0, *scene, point);
        Texture(1, *dofB, linear);
        Texture(2, *depth, point);
        Quad();
        // Ambient occlusion, its blur and the composite.
        occlusion->Bind();
        glUseProgram(ssao);
        glUniform4fv(glGetUniformLocation(ssao, "vr_c"), sealengine::CSSAOFrame::kConstantCount, &ssaoConstants[0][0]);
        Texture(0, *depth, point);
        Quad();
        Blur(blur3, blur3Taps, *occlusion, *ssaoA, *ssaoB);
        out->Bind();
        glUseProgram(composite);
        const float tint[4] = {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f};
        glUniform4fv(glGetUniformLocation(composite, "vr_c"), 1, tint);
        Texture(0, *ssaoB, point);
        // Weighs the tinted occlusion by its alpha over the image already in the output: an alpha
        // of 0.25 keeps 75% of that image. It is switched off again because the other passes have
        // to overwrite their targets.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        Quad();
        glDisable(GL_BLEND);
        glFinish();
    }
};

void PostFxOurs(benchmark::State& state) {
    Shared& f = Fixture();
    if (!f.ready)
        return state.SkipWithError("no OpenGL context or the passes could not be made");
    // The device puts its OpenGL state back (the bare passes change it).
    if (!f.engine->BeginScene())
        return state.SkipWithError("the scene could not begin");
    // One frame untimed, as on the bare side.
    if (!f.Frame())
        return state.SkipWithError("a pass failed");
    // Only the passes lie between the two clock readings. UseManualTime makes the benchmark report
    // what SetIterationTime is given, so each completed iteration has to call it.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!f.Frame())
            return state.SkipWithError("a pass failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    f.engine->EndScene();
}

void PostFxBaseline(benchmark::State& state) {
    Shared& f = Fixture();
    if (!f.ready)
        return state.SkipWithError("no OpenGL context or the passes could not be made");
    // The engine's device keeps its own OpenGL state: the bare passes set
    // what they need, and the device puts its own back when ours begins.
    static Bare bare(f);
    if (!bare.ready)
        return state.SkipWithError("the bare programs could not be made");
    // The engine may have left any of this state set, and Frame relies on it without setting it. A
    // scissor rectangle or a colour mask would also restrict the clears.
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // One frame untimed: the driver finishes its programs on their first draws.
    bare.Frame();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bare.Frame();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// Manual time reports the wall clock, so waiting for the GPU in glFinish counts as well, which CPU
// time could miss.
BENCHMARK(PostFxOurs)->Name("postfx_720/ours")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PostFxBaseline)->Name("postfx_720/baseline")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
