// A particle effect of 10,000 billboards on the OpenGL device (headless EGL)
// into a 1280 x 720 target with depth, beside a bare OpenGL loop drawing the
// same number of quads:
// - particles_10k: ten emitters of 1,000 billboards, two textures (one with
//   alpha, one without), both blend types, facing the camera, turning and
//   fading. Ours: per frame the effect view's Update (tracks, positions,
//   quads, sort, one buffer fill) and its translucent pass. Baseline: a plain
//   CPU loop of velocity, size, turn and fade writing the same six vertices
//   a quad, one buffer update a frame and one draw per texture and blend.
// - particles_update/alone: the view's Update without drawing.
// Counters: batches a frame and vertex-buffer creations after the warm
// frames (the steady state). Wall time a frame, glFinish included.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine3d/scene/particles/particle_effect_view.h"
#include "engine3d/scene/particles/sound_manager.h"
#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/drawing/drawables/surface_texture_manager.h"
#include "engine3d/resources/tests/test_images.h"
#include "engine3d/scene/model/instance.h"
#include "engine3d/groundwork/light_param_list.h"
#include "engine3d/drawing/renderer.h"
#include "engine3d/drawing/shader_manager.h"
#include "foundation/text/sjis_literal.h"
#include "graphics/graph.h"
#include "graphics/graph_engine.h"
#include "graphics/surface_factory.h"
#include "platform/gpu/gl_gpu.h"
#include "testing/egl_test_context.h"
#include "testing/qdr_writer.h"
#include "testing/temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Baseline and effect share these numbers. kLife goes into the effect text as the child frame
// count and is also where both frame counters wrap, so a long run replays the effect from frame 0
// instead of running past its end.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kEmitters = 10;
constexpr int kPerEmitter = 1000;
constexpr int kLife = 600;
constexpr int kWarmFrames = 8;

// Packs a round spot as 0xAARRGGBB. The middle of a 64 x 64 image lies at 31.5, and a falls from
// 255 there to 0 at distance 32. Texel (31, 31) has r = 0.022 and a = 249, giving 0xF9FFD080 with
// alpha, or the opaque 0xFF00F97C without, where the falloff moves into green and blue. Corners
// have r above 1, and the test keeps a negative float from being converted to unsigned.
std::uint32_t Texel(bool alpha, int x, int y) {
    const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
    const float r = std::sqrt(dx * dx + dy * dy) / 32.0f;
    const auto a = static_cast<std::uint32_t>(r < 1.0f ? (1.0f - r) * 255.0f : 0.0f);
    return alpha ? (a << 24) | 0xFFD080u : (0xFF000000u | (a << 8) | (a / 2));
}

// The 64 x 64 size is tied to the centre and radius in Texel, and to the size of the baseline's
// own textures.
testsupport::CTestSurface* Image(bool alpha) {
    auto* surface = new testsupport::CTestSurface(64, 64, true, alpha, 32);
    surface->Fill([alpha](int x, int y) { return Texel(alpha, x, y); });
    return surface;
}

// Emitter i: texture i % 2, blend type (i / 2) % 2, standing at its own x.
std::string EffectText() {
    std::string text;
    for (int i = 0; i < kEmitters; ++i) {
        // Position and value pairs here are mirrored by hand in Baseline, so a change to one needs
        // the other. The x runs from -1.8 to 1.8 in steps of 0.4, and the texture names must match
        // those registered with the decoder.
        text += "オブジェクト \"e" + std::to_string(i) + "\" = { 個数 = " + std::to_string(kPerEmitter) +
                " 子フレーム = " + std::to_string(kLife) + " テクスチャ = \"" + (i % 2 ? "glow" : "spark") +
                "\" ブレンドタイプ = " + ((i / 2) % 2 ? "加算" : "標準") +
                " 位置リスト = { 0, " + std::to_string(static_cast<float>(i) * 0.4f - 1.8f) +
                ", 0, " + std::to_string(static_cast<float>(i % 3) * 0.3f) + " }" +
                " 生成位置タイプ = 球 生成距離 = 0.5 方向タイプ = ランダム 速度 = 0.5, 0.4"
                " 開始サイズ = 0.05, 0.02 終了サイズ = 0.02 開始Ｚ回転角度 = 0, 360"
                " 終了Ｚ回転角度 = 720, 360 アルファフェードインフレーム = 30"
                " アルファフェードアウトフレーム = 300 }\n";
    }
    // Returning by value copies the string, so the caller's text does not depend on what the
    // reference is bound to.
    const std::string& sjis = common::SJ(text.c_str());
    return sjis;
}

GLuint Compile(GLenum kind, const char* text) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

GLuint Link(const char* vs, const char* fs) {
    GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, vs));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, fs));
    glLinkProgram(program);
    return program;
}

// The layout locations are the attribute numbers set up in Baseline, so nothing has to be bound by
// name before linking.
constexpr const char* kVertexProgram = R"(#version 330 core
layout(location = 0) in vec3 p; layout(location = 1) in vec4 colour; layout(location = 2) in vec2 t;
uniform mat4 vp; out vec2 uv; out vec4 c;
void main() { gl_Position = vp * vec4(p, 1.0); uv = t; c = colour; })";

constexpr const char* kPixelProgram = R"(#version 330 core
in vec2 uv; in vec4 c; uniform sampler2D s; out vec4 colour;
void main() { colour = texture(s, uv) * c; })";

// With row vectors the product applies a first and then b, hence the call with the view before the
// projection.
math::Matrix Mul(const math::Matrix& a, const math::Matrix& b) {
    math::Matrix out;
    math::MatrixMultiply(a, b, &out);
    return out;
}

// Everything the cases share, built once. The context is the first member, so it is made before
// the objects that need OpenGL and destroyed after them.
struct World {
    testsupport::CEglTestContext context{kWidth, kHeight};
    testsupport::TempFolder folder;
    ISurfaceFactory* factory = nullptr;
    engine3dtest::FakeDecoder* decoder = nullptr;
    graph::CGraph graph;
    std::unique_ptr<sealengine::CResourceManager> resources;
    sealengine::CGameTextureManager textures;
    sealengine::CSurfaceTextureManager surfaceTextures;
    sealengine::CSoundManager sounds;
    graphengine::CGraphEngine* engine = nullptr;
    std::unique_ptr<sealengine::CShaderManager> manager;
    std::unique_ptr<sealengine::CRenderer> renderer;
    IRenderTexture* target = nullptr;
    sealengine::CInstance* instance = nullptr;
    math::Matrix view{}, projection{};
    const math::Vector3 eye{0, 0, -4};
    GLuint fbo = 0, colourBuffer = 0, depthBuffer = 0, glTextures[2] = {0, 0};
    // Becomes true at the end of the constructor alone. Both benchmark functions test it before
    // touching the other members, since a failed step leaves later ones null.
    bool ready = false;

    // A failing step returns early rather than throwing, so the destructor still runs and has to
    // cope with a half-built object.
    World() {
        if (!context.IsValid() || !folder.Ok())
            return;
        decoder = new engine3dtest::FakeDecoder;
        decoder->Register("spark", Image(true));
        decoder->Register("glow", Image(false));
        const std::string text = EffectText();
        // The image entries hold no pixels, just a marker and the name under which a surface was
        // registered above. The effect's file repeats its folder's name, and Load is later given
        // the folder path.
        const std::vector<testsupport::CQDRWriter::Entry> entries = {
            {"Fx\\Bench\\Bench.3de", Bytes(text.begin(), text.end())},
            {"Fx\\Bench\\spark.png", Bytes{'I', 'M', 'G', 's', 'p', 'a', 'r', 'k'}},
            {"Fx\\Bench\\glow.bmp", Bytes{'I', 'M', 'G', 'g', 'l', 'o', 'w'}},
        };
        const Bytes archive = testsupport::CQDRWriter::Write(entries);
        // The archive has to be on disk before OpenArchive is pointed at the folder.
        if (!folder.Write("Data/3DData.red", std::string(archive.begin(), archive.end())))
            return;
        factory = new surfacefactory::CSurfaceFactory;
        // This reference goes with the manager, while the one from new stays with World and is
        // given back in its destructor.
        decoder->AddRef();  // the resource manager's
        resources = std::make_unique<sealengine::CResourceManager>(&graph, decoder, factory, nullptr);
        if (!resources->OpenArchive(folder.SystemFolder()))
            return;
        textures.SetResourceManager(resources.get());
        // The callback ignores the window handle and builds the device on the EGL context above.
        // Engine and baseline therefore draw in one context, which is why Baseline has to put the
        // state back after each frame.
        engine = new graphengine::CGraphEngine(0, 1, nullptr, kWidth, kHeight, [this](platform::WindowHandle) {
            return platform::gpu::CreateOpenGLGpu(&context);
        });
        if (!engine->CreateDevice())
            return;
        manager = std::make_unique<sealengine::CShaderManager>(engine, false, folder.SystemFolder());
        renderer = std::make_unique<sealengine::CRenderer>();
        if (!manager->Load() || !renderer->Init(engine, manager.get(), resources.get()))
            return;
        renderer->m_config.m_renderMode = 2;
        auto* light = new sealengine::CLightParamList;
        renderer->m_param.SetLightParamList(light);
        sealengine::ReleaseShared(light);
        view = math::MatrixLookAt(eye, {0, 0, 0}, {0, 1, 0});
        // 0.5235988 is 30 degrees, half of a 60 degree vertical field of view: ys = 1.732, and xs
        // = 1.732 * 720 / 1280 = 0.974 keeps squares square.
        const float zn = 0.1f, zf = 100.0f, ys = 1.0f / std::tan(0.5235988f), xs = ys * kHeight / kWidth;
        // The offset sits in the last row, so this is a row-vector matrix. Depth after the divide
        // runs from 0 at zn to 1 at zf.
        projection = math::Matrix{{{xs, 0, 0, 0}, {0, ys, 0, 0}, {0, 0, zf / (zf - zn), 1}, {0, 0, -zn * zf / (zf - zn), 0}}};
        renderer->m_param.m_view = view;
        renderer->m_param.m_projection = projection;
        renderer->m_param.m_near = zn;
        renderer->m_param.m_far = zf;
        // Just z is copied because x and y of eye are 0; a camera moved sideways would need those
        // written too.
        renderer->m_param.m_eye[2] = eye.z;
        target = engine->CreateRenderTexture();
        if (!target->Create(kWidth, kHeight, 1, 1, 0, true))
            return;
        instance = new sealengine::CInstance(nullptr, nullptr);
        // The managers and the type are set before Load, which has to find the effect's files and
        // build the right kind of model.
        instance->SetResourceManager(resources.get());
        instance->SetTextureManager(&textures);
        instance->SetType(sealengine::CInstance::kEffect);
        if (!instance->Load("Fx\\Bench") || !instance->GetEffect())
            return;
        // The baseline's own target and textures.
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &colourBuffer);
        glGenRenderbuffers(1, &depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
        // Unbinding keeps later engine calls from landing in the baseline's framebuffer.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glGenTextures(2, glTextures);
        for (int t = 0; t < 2; ++t) {
            std::vector<std::uint32_t> texels(64 * 64);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    texels[static_cast<std::size_t>(y * 64 + x)] = Texel(t == 0, x, y);
            glBindTexture(GL_TEXTURE_2D, glTextures[t]);
            // On a little-endian machine 0xAARRGGBB lies in memory as B, G, R, A, which is what
            // GL_BGRA with unsigned bytes reads.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
            // The default minifying filter expects mipmaps. With level 0 alone the texture would
            // be incomplete, so this call is required, not a matter of looks.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        ready = true;
    }
    // Users go before what they use: the instance and texture caches first, then renderer, shader
    // manager and resources, then the engine. The null tests cover a constructor that returned
    // early.
    ~World() {
        if (instance)
            sealengine::ReleaseShared(instance);
        if (target)
            target->Release();
        surfaceTextures.Clear();
        textures.Clear();
        renderer.reset();
        manager.reset();
        resources.reset();
        if (engine)
            engine->Release();
        if (decoder)
            decoder->Release();
        if (factory)
            factory->Release();
    }
};

// Built on the first call, by whichever case runs first, and kept until the program exits.
World& Shared() {
    static World world;
    return world;
}

// The view is reference counted, so the smart pointer must call Release instead of delete.
struct ViewRelease {
    void operator()(sealengine::CParticleEffectView* view) const { view->Release(); }
};

// Gives an empty pointer when a step fails. Device objects are created only after Create has
// succeeded, as the || stops at the first failure.
std::unique_ptr<sealengine::CParticleEffectView, ViewRelease> MakeView(World& w) {
    std::unique_ptr<sealengine::CParticleEffectView, ViewRelease> view(new sealengine::CParticleEffectView(&w.sounds));
    view->SetTextureManager(&w.textures);
    view->SetResourceManager(w.resources.get());
    if (!view->Create(*w.instance->GetEffect(), &w.surfaceTextures) || !view->CreateDeviceObjects(w.engine))
        view.reset();
    return view;
}

// The library may call this several times while it settles the iteration count. Every call builds
// a new view and warms it again, so the counters do not carry over.
void Ours(benchmark::State& state, bool draw) {
    World& w = Shared();
    if (!w.ready)
        return state.SkipWithError("no OpenGL context");
    auto view = MakeView(w);
    if (!view)
        return state.SkipWithError("the effect view could not be built");
    int frame = 0;
    // One frame, used for warming and measuring alike so that both take the same path.
    auto step = [&]() {
        bool ok = true;
        if (draw) {
            w.target->BeginRender();
            // The clear colour 0xFF1A1A26 is about 0.1, 0.1, 0.15, the same as the baseline's.
            w.engine->ResetRenderStates();
            w.engine->ClearTargetAndDepth(0xFF1A1A26u, 1.0f);
        }
        // The call stands left of && so that it runs even after an earlier failure; the other way
        // round, a failure would skip the work and still be timed.
        ok = view->Update(w.instance, true, static_cast<float>(frame % kLife), w.eye, {0, 1, 0}, {1, 0, 0}, w.view,
                          w.projection, 16.0f, w.engine) && ok;
        if (draw) {
            ok = view->Draw(sealengine::kPassTranslucent, w.renderer.get(), w.engine) && ok;
            w.renderer->EndShader();
            // Waits for the GPU, so the frame's time covers the drawing and not just the queuing
            // of commands.
            glFinish();
            w.target->EndRender();
        }
        ++frame;
        return ok;
    };
    bool ok = true;
    for (int i = 0; i < kWarmFrames; ++i)
        ok = step() && ok;
    // Read after the warm frames, so that the counter below reports creations during measured
    // frames alone.
    const int creations = view->GetDrawer().GetBufferCreations();
    for (auto _ : state)
        ok = step() && ok;
    if (!ok)
        state.SkipWithError("update or draw failed");
    state.counters["batches"] = draw ? view->GetDrawer().GetLastBatchCount() : 0;
    state.counters["buffer_creations"] = view->GetDrawer().GetBufferCreations() - creations;
}

// Start values that stay fixed. Each frame is computed from them and the frame number, so wrapping
// back to frame 0 needs no reset.
struct BareParticle {
    float p[3], v[3], size0, size1, angle0, angle1;
};

// 24 bytes without padding: position at 0, colour at 12, texture coordinates at 16. The attribute
// pointers in Baseline repeat these offsets as plain numbers.
struct BareVertex {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};

void Baseline(benchmark::State& state) {
    World& w = Shared();
    if (!w.ready)
        return state.SkipWithError("no OpenGL context");
    // The same kinds of numbers as the effect: a start in a sphere around
    // the emitter, a random direction and speed, sizes and angles.
    std::mt19937 random(0);
    // The generator's fixed seed gives the same particles in every run.
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<BareParticle> particles;
    for (int i = 0; i < kEmitters; ++i)
        for (int n = 0; n < kPerEmitter; ++n) {
            BareParticle q{};
            q.p[0] = static_cast<float>(i) * 0.4f - 1.8f + (u(random) - 0.5f);
            q.p[1] = u(random) - 0.5f;
            q.p[2] = static_cast<float>(i % 3) * 0.3f + (u(random) - 0.5f);
            // Centre and spread, as in the effect's number pairs: 0.5 and 0.4 give speeds from 0.3
            // to 0.7. Likewise start sizes run from 0.04 to 0.06 and end angles from 540 to 900
            // degrees.
            const float speed = 0.5f + 0.4f * (u(random) - 0.5f);
            float d[3] = {u(random) - 0.5f, u(random) - 0.5f, u(random) - 0.5f};
            const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (int c = 0; c < 3; ++c)
                q.v[c] = d[c] / length * speed;
            q.size0 = 0.05f + 0.02f * (u(random) - 0.5f);
            q.size1 = 0.02f;
            q.angle0 = 360.0f * (u(random) - 0.5f);
            q.angle1 = 720.0f + 360.0f * (u(random) - 0.5f);
            particles.push_back(q);
        }
    const GLuint program = Link(kVertexProgram, kPixelProgram);
    const GLint vpAt = glGetUniformLocation(program, "vp");
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    // The buffer must be bound before the attribute pointers are set, because each pointer call
    // stores the current buffer in the vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    std::vector<BareVertex> vertices(particles.size() * 6);
    // Reserves the storage once without data; each frame then overwrites it in place.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(BareVertex)), nullptr,
                 GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BareVertex), nullptr);
    glEnableVertexAttribArray(1);
    // GL_BGRA as the size makes the 0xAARRGGBB word arrive as r, g, b, a. OpenGL accepts it only
    // with normalised values.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BareVertex), reinterpret_cast<const void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(BareVertex), reinterpret_cast<const void*>(16));
    glBindVertexArray(0);
    const math::Matrix vp = Mul(w.view, w.projection);
    int frame = 0;
    auto draw = [&]() {
        // x is the frame within the life, t the time for the motion and k the share of life gone.
        // Frame 300 gives t = 9 and k = 0.5, so a size going from 0.05 to 0.02 is then 0.035.
        const float x = static_cast<float>(frame % kLife), t = x * 0.03f, k = x / kLife;
        // Fades in over 30 frames and out over the last 300: frame 15 gives 0.5, frame 100 gives
        // 1, frame 450 gives 0.5 again, stored as 127.
        const float alpha = std::min(std::min(x / 30.0f, (kLife - x) / 300.0f), 1.0f);
        const auto a = static_cast<std::uint32_t>(std::max(alpha, 0.0f) * 255.0f);
        // Quads in emitter order, so that each texture and blend is a range.
        for (std::size_t i = 0; i < particles.size(); ++i) {
            const BareParticle& q = particles[i];
            const float size = q.size0 + (q.size1 - q.size0) * k;
            const float angle = (q.angle0 + (q.angle1 - q.angle0) * k) * 0.017453292f;
            // Sine and cosine already carry the size, so the corner sum below turns and scales in
            // one step. Size is half an edge, as corners run from -1 to 1.
            const float c = std::cos(angle) * size, s = std::sin(angle) * size;
            const float px = q.p[0] + q.v[0] * t, py = q.p[1] + q.v[1] * t, pz = q.p[2] + q.v[2] * t;
            const std::uint32_t colour = (a << 24) | 0xFFFFFFu;
            // Two triangles sharing the diagonal from top right to bottom left, with uv listed in
            // the same order.
            const float corner[6][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}, {-1, -1}};
            const float uv[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}, {0, 1}};
            for (int v = 0; v < 6; ++v) {
                const float cx = corner[v][0], cy = corner[v][1];
                // Corners are offset in x and y alone. That faces the camera only because it looks
                // straight along z; another view would need its right and up vectors here.
                vertices[i * 6 + static_cast<std::size_t>(v)] = {px + cx * c - cy * s, py + cx * s + cy * c, pz,
                                                                  colour, uv[v][0], uv[v][1]};
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, w.fbo);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.1f, 0.1f, 0.15f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        // Turned off after the clear, so that blended quads do not hide one another in the depth
        // buffer. It must be on again before the next clear, which obeys this mask too.
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glUseProgram(program);
        // The row-major matrix is sent untransposed and OpenGL reads it as columns. That
        // transposition is what lets the shader write vp * position for a row-vector matrix.
        glUniformMatrix4fv(vpAt, 1, GL_FALSE, &vp.m[0][0]);
        glUniform1i(glGetUniformLocation(program, "s"), 0);
        glActiveTexture(GL_TEXTURE0);
        // A sampler object left on unit 0 would override the filters set on the textures.
        glBindSampler(0, 0);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // Sends all 60,000 vertices, 1,440,000 bytes, in one update.
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(BareVertex)),
                        vertices.data());
        // One draw per texture and blend: emitters of the same pair are
        // drawn as one range each.
        for (int group = 0; group < 4; ++group) {
            // Low bit texture, high bit blend, the same split as in EffectText. Group 2 is the
            // texture with alpha drawn additively, by emitters 2 and 6.
            const int texture = group % 2, blend = group / 2;
            glBindTexture(GL_TEXTURE_2D, w.glTextures[texture]);
            if (blend == 1)
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // Emitters of one group are not neighbours in the buffer: group 0 takes 0, 4 and 8,
            // starting at vertices 0, 24,000 and 48,000. That makes one call per emitter, ten a
            // frame, the number reported as batches.
            for (int i = 0; i < kEmitters; ++i)
                if (i % 2 == texture && (i / 2) % 2 == blend)
                    glDrawArrays(GL_TRIANGLES, i * kPerEmitter * 6, kPerEmitter * 6);
        }
        glFinish();
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindVertexArray(0);
        glUseProgram(0);
        // The bare calls above changed OpenGL state without going through the engine, so it is
        // told to set its own again before anything else draws.
        w.engine->ResetRenderStates();
        ++frame;
    };
    for (int i = 0; i < kWarmFrames; ++i)
        draw();
    for (auto _ : state)
        draw();
    // The same counters as ours (the CSV report wants them in every case):
    // its draws a frame, and its one buffer made before the warm frames.
    state.counters["batches"] = kEmitters;
    state.counters["buffer_creations"] = 0;
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
}

// Real time is used because waiting in glFinish need not count as CPU time. The true and false
// here choose between a full frame and Update alone.
BENCHMARK_CAPTURE(Ours, draw, true)->Name("particles_10k/ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Baseline)->Name("particles_10k/baseline")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, update, false)->Name("particles_update/alone")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
