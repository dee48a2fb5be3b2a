// Model drawables on the OpenGL device (headless EGL), each beside a bare
// OpenGL loop over the same vertex and index buffers, into a 1280 x 720
// target with depth:
// - skinned_draw_20, skinned_draw_100: N instances of a 60-bone, 6,000-vertex
//   skinned model (four meshes, one 256 x 256 texture, "(nolighting)"), each
//   in its own pose. Ours: per instance Skin and SetMeshDrawParams, the draw
//   list's sort and pass 0. Baseline: per instance the skin matrices
//   (inverse bind x pose) and their dual quaternions, per mesh its palette
//   sent with glUniform4fv and one ranged indexed draw, with one GLSL program
//   doing the same dual-quaternion skinning and texture lookup. Like the
//   drawables, every instance draws from a copy of its own.
// - static_draw_1000: 1,000 static drawables of one 500-triangle model at
//   different places. Ours: Update, SetMeshDrawParams, AddToDrawList, sort,
//   pass 0. Baseline: per object (each with its own copy of the buffers) its
//   world-view-projection matrix and one indexed draw.
// - game_shader_draw_1000: the same 1,000 drawables lit (keys 0x93/0x97),
//   through a game's own shaders: ours draws from a game folder whose
//   "Data\Shader.slk" holds the tests' hand-written byte code of those keys,
//   which the device translated once; the baseline is the same frame through
//   our GLSL programs.
// Wall time a frame, glFinish included. compare.sh prints ratio=ours/baseline.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine3d/groundwork/axis_rotation.h"
#include "engine3d/resources/motion_data.h"
#include "engine3d/drawing/drawables/motion_object.h"
#include "engine3d/drawing/drawables/poly_object.h"
#include "engine3d/resources/tests/model_fixture.h"
#include "engine3d/drawing/draw_instance_list.h"
#include "engine3d/groundwork/light_param_list.h"
#include "engine3d/drawing/renderer.h"
#include "engine3d/drawing/shader_manager.h"
#include "graphics/graph_engine.h"
#include "platform/gpu/gl_gpu.h"
#include "platform/system/heap_pages.h"
#include "engine3d/groundwork/engine_error.h"
#include "testing/egl_test_context.h"
#include "testing/material_shader_asm.h"
#include "testing/shader_assembler.h"
#include "testing/slk_writer.h"
#include "testing/temp_folder.h"

namespace {

using namespace modeltest;

// The program sets its heap up first thing (app/main.cpp), and so does this
// run: without it the software rasteriser's vertex memory, taken and freed on
// every draw, goes back to the system at each free and faults in again at the
// next draw, a cost the program's frames do not pay. Both sides share it.
[[maybe_unused]] const bool kHeapPrepared = platform::system::PrepareHeapForLargeBlocks();

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// SkinnedBenchModel gives each of its four parts 15 bones through a literal 15, so this has to
// stay 60: the last part's last ring lands on bone 3 * 15 + 59 / 4 = 59, the highest that exists.
constexpr int kBones = 60;
// Length of the pose table. Both skinned loops take their pose index modulo this value, so the
// motion repeats after 30 frames.
constexpr int kFrames = 30;

// Four tubes of 60 rings x 25 sides (1,500 vertices each), one a quarter of
// a 60-bone column, smooth normals, each vertex between two bones; four
// materials over one texture so that the meshes stay apart.
Pol::Model SkinnedBenchModel() {
    Pol::Model pol;
    for (char m = '0'; m < '4'; ++m)
        pol.materials.push_back(Material(std::string("Skin") + m, {"skin.png"}));
    // The bones form one chain, B0 to B59, each the child of the one before it; the root gets
    // parent -1.
    for (int i = 0; i < kBones; ++i)
        pol.bones.push_back(Bone(std::to_string(i).insert(0, 1, 'B'), i, i - 1));
    // 60 x 25 gives 1,500 vertices a part and 59 x 25 x 2 = 2,950 triangles. The 6,000 vertices of
    // the four parts stay well inside the 16-bit indices that BareBuffers writes.
    constexpr int kRings = 60, kSides = 25;
    constexpr float kSegment = 1.5f, kRadius = 6.0f;
    for (int m = 0; m < 4; ++m) {
        Pol::Object object;
        object.name = std::string("Part") + static_cast<char>('0' + m) + "(nolighting)";
        object.materialId = m;
        for (int r = 0; r < kRings; ++r) {
            // 15 bones a part, four rings a bone.
            const float height = (static_cast<float>(m * 15) + static_cast<float>(r) / 4.0f) * kSegment;
            // Integer division keeps four rings on one bone. Ring 6 of part 1 belongs to bone 15 +
            // 1 = 16, and its t below is 2 / 4 = 0.5.
            const int bone = m * 15 + r / 4;
            for (int s = 0; s < kSides; ++s) {
                const float angle = static_cast<float>(s) * 6.2831853f / kSides;
                Pol::Vertex v;
                v.x = kRadius * std::cos(angle);
                v.y = height;
                v.z = kRadius * std::sin(angle);
                const float t = static_cast<float>(r % 4) / 4.0f;
                // The two weights add up to 1 for every t: ring 6 of part 1 gets 0.75 of bone 16
                // and 0.25 of bone 15. Bone 0 has no bone before it, so its rings take it whole;
                // without that case they would name bone -1.
                v.weights = bone > 0 ? std::vector<Pol::Weight>{{bone, 0.5f + 0.5f * t}, {bone - 1, 0.5f - 0.5f * t}}
                                     : std::vector<Pol::Weight>{{0, 1.0f}};
                object.vertices.push_back(v);
                object.uvs[0].push_back({static_cast<float>(s) / kSides, static_cast<float>(r) / kRings - 1.0f});
                // Packed as alpha, red, green, blue from the top byte down. Red grows with the
                // ring and ends at 59 * 4 = 236; more than 64 rings would carry it past its byte
                // and into alpha.
                object.colours.push_back(0xFF000000u | static_cast<std::uint32_t>(r * 4) << 16 | 0x8080u);
            }
        }
        for (int r = 0; r + 1 < kRings; ++r)
            for (int s = 0; s < kSides; ++s) {
                // The modulo closes the tube: the last side joins vertex 24 of a ring to vertex 0
                // of the same ring. For r = 1 and s = 24, a is 49 and b is 25.
                const int a = r * kSides + s, b = r * kSides + (s + 1) % kSides;
                // The two triangles of a quad share the diagonal from a to b + kSides and run the
                // same way round, which matters because both sides draw with culling on.
                // Positions, texture coordinates and colours were pushed in step, so one index
                // triple serves all three.
                for (const auto& tri : {std::array<int, 3>{a, a + kSides, b + kSides}, std::array<int, 3>{a, b + kSides, b}}) {
                    Pol::Face face;
                    face.vertex = tri;
                    face.uv[0] = tri;
                    face.colour = tri;
                    for (int c = 0; c < 3; ++c) {
                        const Pol::Vertex& v = object.vertices[static_cast<std::size_t>(tri[c])];
                        // The vertex lies on a circle of radius kRadius round the axis, so
                        // dividing by it gives a unit normal without a square root. The height
                        // plays no part, as the wall is vertical.
                        face.normal[c] = {v.x / kRadius, 0, v.z / kRadius};
                    }
                    object.faces.push_back(face);
                }
            }
        pol.objects.push_back(object);
    }
    return pol;
}

// A tube of 11 rings x 25 sides: 500 triangles.
Pol::Model StaticBenchModel(bool lit = false) {
    Pol::Model pol;
    pol.materials = {Material("Stone", {"skin.png"})};
    Pol::Object object;
    // The object's name is the only thing that differs between the lit and the unlit model; both
    // have the same geometry, texture and colour.
    object.name = lit ? "Post" : "Post(nolighting)";
    // 10 bands x 25 sides x 2 gives the 500 triangles, over 275 vertices.
    constexpr int kRings = 11, kSides = 25;
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSides; ++s) {
            const float angle = static_cast<float>(s) * 6.2831853f / kSides;
            Pol::Vertex v;
            v.x = 4.0f * std::cos(angle);
            v.y = static_cast<float>(r) * 2.0f;
            v.z = 4.0f * std::sin(angle);
            object.vertices.push_back(v);
            object.uvs[0].push_back({static_cast<float>(s) / kSides, static_cast<float>(r) / kRings - 1.0f});
        }
    // One white entry stands for the whole tube. Unlike in SkinnedBenchModel the faces set no
    // colour index and keep the default.
    object.colours = {0xFFFFFFFFu};
    for (int r = 0; r + 1 < kRings; ++r)
        for (int s = 0; s < kSides; ++s) {
            const int a = r * kSides + s, b = r * kSides + (s + 1) % kSides;
            for (const auto& tri : {std::array<int, 3>{a, a + kSides, b + kSides}, std::array<int, 3>{a, b + kSides, b}}) {
                Pol::Face face;
                face.vertex = tri;
                face.uv[0] = tri;
                for (int c = 0; c < 3; ++c) {
                    const Pol::Vertex& v = object.vertices[static_cast<std::size_t>(tri[c])];
                    face.normal[c] = {v.x / 4.0f, 0, v.z / 4.0f};
                }
                object.faces.push_back(face);
            }
        }
    pol.objects = {object};
    return pol;
}

testsupport::CTestSurface* Texture() {
    auto* surface = new testsupport::CTestSurface(256, 256, true, false, 32);
    // Red is x, green is y and blue is constant, so texel (100, 50) is 0xFF643260. World's
    // constructor repeats this formula for the baseline's texture; change both together, or the
    // two sides sample different images.
    surface->Fill([](int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x) << 16 | static_cast<std::uint32_t>(y) << 8 | 0x60u; });
    return surface;
}

// Applies a first and then b, because the matrices here act on row vectors and keep their
// translation in row 3. Callers therefore write world, view, projection from the inside out.
math::Matrix Mul(const math::Matrix& a, const math::Matrix& b) {
    math::Matrix out;
    math::MatrixMultiply(a, b, &out);
    return out;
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

// Dual-quaternion skinning. Each slot takes two palette entries, rotation then dual part, so 224
// entries hold 112 slots, hence the clamp to 111. A rotation q and its negative mean the same
// turn, so a weight changes sign when its rotation points away from the first one; otherwise the
// two would cancel in the sum. Dividing both parts by the length of the real one makes the blend a
// rigid motion again. The input locations must match those in BareBuffers.
constexpr const char* kSkinnedVertexProgram = R"(#version 330 core
layout(location = 0) in vec3 p; layout(location = 3) in vec4 colour; layout(location = 5) in vec4 slots;
layout(location = 6) in vec4 weights; layout(location = 7) in vec2 t;
uniform mat4 wvp; uniform vec4 palette[224];
out vec2 uv; out vec4 c;
vec3 Rotate(vec4 q, vec3 v) { return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v); }
void main() {
    ivec4 slot = clamp(ivec4(slots + 0.5), 0, 111);
    vec4 first = palette[2 * slot.x];
    vec4 real = vec4(0.0), dual = vec4(0.0);
    for (int k = 0; k < 4; ++k) {
        vec4 r = palette[2 * slot[k]];
        float w = dot(r, first) < 0.0 ? -weights[k] : weights[k];
        real += w * r;
        dual += w * palette[2 * slot[k] + 1];
    }
    float l = length(real);
    real /= l;
    dual /= l;
    vec3 tr = 2.0 * (real.w * dual.xyz - dual.w * real.xyz + cross(real.xyz, dual.xyz));
    gl_Position = wvp * vec4(Rotate(real, p) + tr, 1.0);
    uv = t;
    c = colour;
})";

// The skinned program without the palette: same output names, so both link with kPixelProgram, and
// the same locations 0, 3 and 7 that BareBuffers fills for either layout.
constexpr const char* kStaticVertexProgram = R"(#version 330 core
layout(location = 0) in vec3 p; layout(location = 3) in vec4 colour; layout(location = 7) in vec2 t;
uniform mat4 wvp; out vec2 uv; out vec4 c;
void main() { gl_Position = wvp * vec4(p, 1.0); uv = t; c = colour; })";

constexpr const char* kPixelProgram = R"(#version 330 core
in vec2 uv; in vec4 c; uniform sampler2D s; out vec4 colour;
void main() { colour = texture(s, uv) * c; })";

// Writes eight floats for one bone: the rotation, then half the product of translation and
// rotation. A pure shift by (2, 0, 0) has rotation (0, 0, 0, 1) and dual part (1, 0, 0, 0), from
// which the vertex program gets back 2 * 1 = 2 along x. The matrix must be a rotation plus a
// translation, since this form has no room for scale.
void PutDualQuaternion(float* out, const math::Matrix& bone) {
    const math::Quaternion q = math::QuaternionFromMatrix(bone);
    const float tx = bone.m[3][0], ty = bone.m[3][1], tz = bone.m[3][2];
    const float v[8] = {q.x, q.y, q.z, q.w,
                        0.5f * (tx * q.w + ty * q.z - tz * q.y), 0.5f * (-tx * q.z + ty * q.w + tz * q.x),
                        0.5f * (tx * q.y - ty * q.x + tz * q.w), -0.5f * (tx * q.x + ty * q.y + tz * q.z)};
    std::memcpy(out, v, sizeof v);
}

// The tests' hand-written byte code of the lit, textured keys.
std::vector<std::uint8_t> GameShaderArchive() {
    testsupport::CSLKWriter writer;
    // Both keys have to be in the archive: the lit frame asks for these two, and StaticDraws
    // reports a message in the error queue as a failed run.
    for (std::uint32_t key : {0x93u, 0x97u})
        writer.AddStored(key, testsupport::AssembleShaderBytes(testsupport::MaterialShaderAssembly(key)));
    return writer.Build();
}

// Everything the model benchmarks share, built once. The context is declared first so that it is
// made before, and destroyed after, all that draws through it.
struct World {
    testsupport::CEglTestContext context{kWidth, kHeight};
    std::unique_ptr<ModelWorld> models;
    graphengine::CGraphEngine* engine = nullptr;
    std::unique_ptr<sealengine::CShaderManager> manager;
    std::unique_ptr<sealengine::CRenderer> renderer;
    // A game folder shipping "Data\Shader.slk", and the renderer over it.
    testsupport::TempFolder gameFolder{"veltorun-bench-game-shaders"};
    std::unique_ptr<sealengine::CShaderManager> gameManager;
    std::unique_ptr<sealengine::CRenderer> gameRenderer;
    IRenderTexture* target = nullptr;
    sealengine::CPolyData* skinnedModel = nullptr;
    sealengine::CPolyData* staticModel = nullptr;
    sealengine::CPolyData* litModel = nullptr;
    sealengine::CMotionData* motion = nullptr;
    std::vector<std::vector<math::Matrix>> poses;  // one a frame of the motion
    // Inverses of the pose at frame 0, so skinning with frame 0 gives identity matrices and later
    // frames bend the model away from its built shape. Both sides use this same table.
    std::vector<math::Matrix> inverseBind;
    math::Matrix view{}, projection{};
    GLuint fbo = 0, colourBuffer = 0, depthBuffer = 0, texture = 0;
    // Set only at the very end of the constructor. Any early return leaves it false, and a
    // benchmark must test it before touching the other members, which may still be null.
    bool ready = false;

    World() {
        if (!context.IsValid())
            return;
        models = std::make_unique<ModelWorld>(std::vector<std::pair<std::string, testsupport::CTestSurface*>>{
            {"skin", Texture()}});
        // The device is opened on this object's own context, so the engine and the baseline's
        // plain OpenGL calls work in the same one. That is why BeginBare and EndBare have to take
        // care of the states between them.
        engine = new graphengine::CGraphEngine(0, 1, nullptr, kWidth, kHeight,
                                               [this](platform::WindowHandle) { return platform::gpu::CreateOpenGLGpu(&context); });
        if (!models->Ok() || !engine->CreateDevice())
            return;
        const math::Vector3 eye{0, 3, -16};
        view = math::MatrixLookAt(eye, {0, 1.5f, 0}, {0, 1, 0});
        // The half angle is 30 degrees, so ys is about 1.732 and xs about 0.974 after the 720 /
        // 1280 correction. The product starts with a float; kHeight / kWidth on its own would be
        // integer division and give 0.
        const float zn = 0.1f, zf = 100.0f, ys = 1.0f / std::tan(0.5235988f), xs = ys * kHeight / kWidth;
        // Depth runs from 0 at the near plane to 1 at the far one: z = 0.1 gives 0, and z = 100
        // gives 100 before the division by w = 100.
        projection = math::Matrix{{{xs, 0, 0, 0}, {0, ys, 0, 0}, {0, 0, zf / (zf - zn), 1}, {0, 0, -zn * zf / (zf - zn), 0}}};
        // Makes a shader manager over a folder and a renderer on top of it, with the same camera
        // each time, so two renderers differ only in where their shaders come from. The renderer
        // is initialised with a plain pointer to the manager, so the manager has to outlive it. On
        // failure the half-made pair stays in the caller's members and the destructor clears it.
        auto makeRenderer = [&](const std::string& folder, std::unique_ptr<sealengine::CShaderManager>& shaders,
                                std::unique_ptr<sealengine::CRenderer>& made) {
            shaders = std::make_unique<sealengine::CShaderManager>(engine, false, folder);
            made = std::make_unique<sealengine::CRenderer>();
            if (!shaders->Load() || !made->Init(engine, shaders.get(), models->Resources()))
                return false;
            made->m_config.m_renderMode = 2;
            // The list is handed over before the local reference is released, so it is not freed
            // in between.
            auto* light = new sealengine::CLightParamList;
            made->m_param.SetLightParamList(light);
            sealengine::ReleaseShared(light);
            made->m_param.m_view = view;
            made->m_param.m_projection = projection;
            // Near, far and eye repeat the values the two matrices were built from; change them
            // together.
            made->m_param.m_near = zn;
            made->m_param.m_far = zf;
            made->m_param.m_eye[0] = eye.x;
            made->m_param.m_eye[1] = eye.y;
            made->m_param.m_eye[2] = eye.z;
            return true;
        };
        // The order of the conditions matters: the archive has to be in the game folder before the
        // second call, whose Load reads from that folder.
        if (!makeRenderer(models->Folder(), manager, renderer) || !gameFolder.Ok() ||
            !gameFolder.Write("Data/Shader.slk", GameShaderArchive()) ||
            !makeRenderer(gameFolder.SystemFolder(), gameManager, gameRenderer))
            return;
        target = engine->CreateRenderTexture();
        if (!target->Create(kWidth, kHeight, 1, 1, 0, true))
            return;
        skinnedModel = models->Build(SkinnedBenchModel());
        staticModel = models->Build(StaticBenchModel());
        litModel = models->Build(StaticBenchModel(true));
        const std::vector<std::uint8_t> mot = BendMotion(kBones, 1.5f, kFrames, 0.1f);
        motion = new sealengine::CMotionData;
        if (skinnedModel == nullptr || staticModel == nullptr || litModel == nullptr || !motion->Create(mot.data(), mot.size(), nullptr, 0))
            return;
        // All poses are worked out here, so sampling the motion is in neither side's timed loop.
        // The motion is blended with itself at weight 0, which gives plain frame f.
        for (int f = 0; f < kFrames; ++f) {
            std::vector<math::Matrix> pose;
            sealengine::CMotionData::GetBlendedBoneMatrices(pose, *motion, static_cast<float>(f), *motion,
                                                           static_cast<float>(f), 0.0f);
            poses.push_back(pose);
        }
        for (const math::Matrix& bind : poses[0]) {
            math::Matrix inverse;
            math::MatrixInverse(bind, &inverse);
            inverseBind.push_back(inverse);
        }
        // The baseline's own target and texture.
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
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Each texel is a 0xAARRGGBB word, which a little-endian machine stores as blue, green,
        // red, alpha; that is why the upload below names GL_BGRA.
        std::vector<std::uint32_t> texels(256 * 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                texels[static_cast<std::size_t>(y * 256 + x)] = 0xFF000000u | static_cast<std::uint32_t>(x) << 16 | static_cast<std::uint32_t>(y) << 8 | 0x60u;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        // Only level 0 is uploaded. The default minifying filter wants mipmaps and would leave the
        // texture incomplete, so a plain linear one is needed here.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
        ready = true;
    }
    // Also runs after a constructor that gave up early, hence the null tests. Each renderer goes
    // before the shader manager it points to, and the engine goes last, after all that was made
    // with it.
    ~World() {
        if (motion)
            sealengine::ReleaseShared(motion);
        if (target)
            target->Release();
        renderer.reset();
        manager.reset();
        gameRenderer.reset();
        gameManager.reset();
        models.reset();
        if (engine)
            engine->Release();
    }
    // Where instance i of n stands: a grid in front of the camera.
    math::Vector3 Place(int i, int n) const {
        // 20 instances stand in 5 columns and 4 rows, 100 in 10 by 10, and 1,000 in 40 by 25. The
        // larger crowd is packed closer so that it still fits the view.
        const int columns = n <= 20 ? 5 : n <= 100 ? 10 : 40;
        // Division rounded up, so a last row that is not full still counts: (20 + 4) / 5 = 4.
        const int rows = (n + columns - 1) / columns;
        const float spread = n <= 100 ? 2.4f : 0.6f;
        // Subtracting half the last index centres the grid on the origin. With n = 20, x runs from
        // -4.8 to 4.8 and y from -1.5 to 1.5; with n = 1,000, from -11.7 to 11.7 and from -3 to 3.
        // The depth steps through 0 to 3 so that neighbours do not share a plane.
        return {(static_cast<float>(i % columns) - 0.5f * static_cast<float>(columns - 1)) * spread,
                (static_cast<float>(i / columns) - 0.5f * static_cast<float>(rows - 1)) * (n <= 100 ? 1.0f : 0.25f),
                static_cast<float>(i % 7) * 0.5f};
    }
};

World& Shared() {
    // Built on the first call, which the benchmarks make before their timed loop, so the setup is
    // never measured.
    static World world;
    return world;
}

// The written vertices and 16-bit indices of a mesh list, for the baseline.
struct BareBuffers {
    GLuint vao = 0, vbo = 0, ibo = 0;
    BareBuffers(const sealengine::CMeshList& meshes, const sealengine::CPolyData& model, bool skinned) {
        // The three false flags and skinned must be the same here and in WriteVertices, as the
        // stride sizes the buffer that call fills and fixes the offsets below.
        const int stride = sealengine::WrittenVertexSize(false, false, false, skinned);
        std::vector<std::uint8_t> vertices(static_cast<std::size_t>(meshes.m_vertexList.GetCount() * stride));
        sealengine::WriteVertices(meshes.m_vertexList, vertices.data(), model, false, false, false, skinned);
        std::vector<std::uint16_t> indices(static_cast<std::size_t>(meshes.IndexCount()));
        meshes.WriteIndices16(indices.data());
        glGenVertexArrays(1, &vao);
        // The vertex array has to be bound before the rest: it records the index buffer binding
        // and the attribute pointers, so that a draw later needs only this one bind.
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size()), vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
        auto attribute = [stride](GLuint location, GLint count, GLenum type, GLboolean normalised, int offset) {
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, count, type, normalised, stride, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)));
        };
        attribute(0, 3, GL_FLOAT, GL_FALSE, 0);
        // GL_BGRA as the count swaps the stored byte order back to red first. OpenGL allows it
        // only with normalised values, so the bytes arrive as 0 to 1.
        attribute(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 24);
        attribute(7, 2, GL_FLOAT, GL_FALSE, 28);
        if (skinned) {
            // Not normalised: slot 17 reaches the program as 17.0, and is rounded there to an
            // integer. The four slot bytes sit at 36 to 39 and the four weights at 40 to 55, after
            // the part that both layouts have in common.
            attribute(5, 4, GL_UNSIGNED_BYTE, GL_FALSE, 36);
            attribute(6, 4, GL_FLOAT, GL_FALSE, 40);
        }
        glBindVertexArray(0);
    }
    // Keep these objects behind unique_ptr, as the callers do: a copy would delete the same names
    // a second time.
    ~BareBuffers() {
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
        glDeleteVertexArrays(1, &vao);
    }
};

// Sets each state the bare loop relies on, since the engine may have left others. Depth writes go
// on before the clear, which they would otherwise mask. Sampler 0 is unbound because a sampler
// object overrides the texture's own filters. The program has to be in use before its uniform is
// set. The clear colour equals the engine side's 0xFF1A1A26: 0.1 * 255 rounds to 0x1A and 0.15 *
// 255 to 0x26.
void BeginBare(World& w, GLuint program) {
    glBindFramebuffer(GL_FRAMEBUFFER, w.fbo);
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glClearColor(0.1f, 0.1f, 0.15f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, w.texture);
    glBindSampler(0, 0);
    glUniform1i(glGetUniformLocation(program, "s"), 0);
}

void EndBare(World& w) {
    // Waits for the drawing itself, so a frame's time covers the rasterising and not just the
    // issuing of commands.
    glFinish();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_CULL_FACE);
    // The bare calls changed OpenGL states without going through the engine, so it is put back to
    // a known start before it draws again.
    w.engine->ResetRenderStates();
}

// Frames drawn before the timing starts, the same on both sides.
constexpr int kWarmFrames = 8;

void SkinnedOurs(benchmark::State& state, int n) {
    World& w = Shared();
    if (!w.ready)
        return state.SkipWithError("no OpenGL context");
    std::vector<sealengine::CMotionObject*> objects;
    for (int i = 0; i < n; ++i) {
        auto* object = new sealengine::CMotionObject;
        object->Create(w.skinnedModel, false, w.models->SurfaceTextures());
        object->SetInverseBindMatrices(w.inverseBind);
        const math::Vector3 p = w.Place(i, n);
        object->m_position[0] = p.x;
        object->m_position[1] = p.y;
        object->m_position[2] = p.z;
        // Spreads the headings in whole degrees: instance 10 gets 370 % 360 = 10. SkinnedBaseline
        // builds its world matrices from the same expression.
        object->m_yaw = static_cast<float>(i * 37 % 360);
        objects.push_back(object);
    }
    w.models->SurfaceTextures()->CreateTextures(w.engine, false);
    for (auto* object : objects) {
        object->BuildBuffers(w.engine);
        // Neutral values: multiply by 1, add 0, full alpha. The result is then texture times
        // vertex colour, which is what the baseline's pixel program computes.
        object->m_meshes.ApplyMeshMulDiffuse(nullptr, 0, {1, 1, 1, 1});
        object->m_meshes.ApplyMeshAddAmbient(nullptr, 0, {0, 0, 0, 0});
        object->m_meshes.ApplyMeshMulAlpha(nullptr, 0, 1.0f);
    }
    int frame = 0;
    auto draw = [&]() {
        w.target->BeginRender();
        w.engine->ResetRenderStates();
        w.engine->SetCullMode(2);
        w.engine->ClearTargetAndDepth(0xFF1A1A26u, 1.0f);
        // A new list each frame, so filling and sorting it are part of the measured cost.
        sealengine::CDrawInstanceList list;
        for (int i = 0; i < n; ++i) {
            sealengine::CMotionObject* object = objects[static_cast<std::size_t>(i)];
            // Since 7 and 30 have no common factor, 30 instances in a row get 30 different poses;
            // instance 3 at frame 10 takes pose 31 % 30 = 1. SkinnedBaseline must use the same
            // expression to draw the same picture.
            object->Skin(w.poses[static_cast<std::size_t>((i * 7 + frame) % kFrames)], w.view, w.projection, 16.0f, 0.0f, 2);
            object->SetMeshDrawParams();
            list.m_list.push_back(object);
        }
        list.Sort();
        const bool ok = list.Draw(sealengine::kPassOpaque, w.renderer.get(), w.engine);
        w.renderer->EndShader();
        glFinish();
        w.target->EndRender();
        // Warm frames count too, so on either side the timed loop starts at pose offset 8.
        ++frame;
        return ok;
    };
    // Warm frames first: the programs compile on their first use, and the
    // software rasteriser builds its variants over the first frames.
    bool ok = true;
    // draw() stands on the left so that it runs even after a failure; the other way round, one
    // failed frame would skip the drawing of all later ones.
    for (int i = 0; i < kWarmFrames; ++i)
        ok = draw() && ok;
    for (auto _ : state)
        ok = draw() && ok;
    if (!ok)
        state.SkipWithError("draw failed");
    for (auto* object : objects)
        object->Release();
}

void SkinnedBaseline(benchmark::State& state, int n) {
    World& w = Shared();
    if (!w.ready)
        return state.SkipWithError("no OpenGL context");
    // The same welded vertices and indices as the drawable writes.
    sealengine::CMaterialList materials;
    sealengine::CMeshList meshes;
    materials.Create(*w.skinnedModel, w.models->SurfaceTextures());
    meshes.Create(*w.skinnedModel, materials, true, false);
    // One copy a instance, as every drawable owns its buffers.
    std::vector<std::unique_ptr<BareBuffers>> buffers;
    for (int i = 0; i < n; ++i)
        buffers.push_back(std::make_unique<BareBuffers>(meshes, *w.skinnedModel, true));
    const GLuint program = Link(kSkinnedVertexProgram, kPixelProgram);
    const GLint wvpAt = glGetUniformLocation(program, "wvp"), paletteAt = glGetUniformLocation(program, "palette");
    std::vector<math::Matrix> worlds;
    for (int i = 0; i < n; ++i) {
        const math::Vector3 p = w.Place(i, n);
        // Turn first, then move to the place; in the opposite order the instances would swing
        // round the origin.
        worlds.push_back(Mul(sealengine::RotationY(sealengine::DegreesToRadians(static_cast<float>(i * 37 % 360))),
                             math::MatrixTranslation(p)));
    }
    std::vector<math::Matrix> skin(kBones);
    // Room for all 224 entries of the uniform, eight floats a slot, so a mesh may have up to 112
    // slots.
    std::vector<float> palette(224 * 4);
    int frame = 0;
    auto draw = [&]() {
        BeginBare(w, program);
        for (int i = 0; i < n; ++i) {
            glBindVertexArray(buffers[static_cast<std::size_t>(i)]->vao);
            const std::vector<math::Matrix>& pose = w.poses[static_cast<std::size_t>((i * 7 + frame) % kFrames)];
            // Every bone once an instance, before the meshes: their palettes then only pick from
            // this table, even where two meshes share a bone.
            for (int b = 0; b < kBones; ++b)
                math::MatrixMultiply(w.inverseBind[static_cast<std::size_t>(b)], pose[static_cast<std::size_t>(b)],
                                     &skin[static_cast<std::size_t>(b)]);
            const math::Matrix wvp = Mul(Mul(worlds[static_cast<std::size_t>(i)], w.view), w.projection);
            // Sent without transposing: OpenGL reads the rows as columns, which turns the
            // row-vector matrix into the one that the program multiplies from the left.
            glUniformMatrix4fv(wvpAt, 1, GL_FALSE, &wvp.m[0][0]);
            for (const sealengine::CMesh* mesh : meshes.m_meshes) {
                const sealengine::CFacePack& pack = mesh->m_facePack;
                // Slot s of the mesh stands for bone m_palette[s]. If slot 2 names bone 17, that
                // bone goes to floats 16 to 23, which the program reads as entries 4 and 5.
                for (std::size_t s = 0; s < pack.m_palette.size(); ++s)
                    PutDualQuaternion(&palette[8 * s], skin[static_cast<std::size_t>(pack.m_palette[s])]);
                // The count is in groups of four floats, two a slot, so only the slots this mesh
                // uses are sent.
                glUniform4fv(paletteAt, static_cast<GLsizei>(2 * pack.m_palette.size()), palette.data());
                // The end of the range is inclusive, hence the - 1: 1,500 vertices from 1500 on
                // end at 2999. The start index is doubled to give a byte offset into 16-bit
                // indices.
                glDrawRangeElements(GL_TRIANGLES, static_cast<GLuint>(pack.m_lowestVertex),
                                    static_cast<GLuint>(pack.m_lowestVertex + pack.m_vertexRange - 1),
                                    3 * pack.GetFaceCount(), GL_UNSIGNED_SHORT,
                                    reinterpret_cast<const void*>(static_cast<std::uintptr_t>(pack.m_startIndex) * 2));
            }
        }
        EndBare(w);
        ++frame;
    };
    for (int i = 0; i < kWarmFrames; ++i)
        draw();
    for (auto _ : state)
        draw();
    glDeleteProgram(program);
}

constexpr int kStaticCount = 1000;

// 1,000 drawables of the model through the renderer's shaders.
void StaticDraws(benchmark::State& state, sealengine::CPolyData* model, sealengine::CRenderer* renderer) {
    // The three engine-side static benchmarks run this same code and differ only in the model and
    // renderer passed in. Those may be null when the setup failed, so nothing touches them before
    // the test of ready.
    World& w = Shared();
    if (!w.ready)
        return state.SkipWithError("no OpenGL context");
    std::vector<sealengine::CPolyObject*> objects;
    for (int i = 0; i < kStaticCount; ++i) {
        auto* object = new sealengine::CPolyObject;
        object->Create(model, false, w.models->SurfaceTextures());
        const math::Vector3 p = w.Place(i, kStaticCount);
        object->m_position[0] = p.x;
        object->m_position[1] = p.y;
        object->m_position[2] = p.z;
        objects.push_back(object);
    }
    w.models->SurfaceTextures()->CreateTextures(w.engine, false);
    for (auto* object : objects)
        object->BuildBuffers(w.engine);
    auto draw = [&]() {
        w.target->BeginRender();
        w.engine->ResetRenderStates();
        w.engine->SetCullMode(2);
        w.engine->ClearTargetAndDepth(0xFF1A1A26u, 1.0f);
        sealengine::CDrawInstanceList list;
        for (auto* object : objects) {
            // The objects stand still, yet their matrices are made anew each frame; StaticBaseline
            // likewise multiplies its own in every frame.
            object->Update(w.view, w.projection, 16.0f);
            object->SetMeshDrawParams(false);
            object->AddToDrawList(list);
        }
        list.Sort();
        const bool ok = list.Draw(sealengine::kPassOpaque, renderer, w.engine);
        renderer->EndShader();
        glFinish();
        w.target->EndRender();
        return ok;
    };
    bool ok = true;
    for (int i = 0; i < kWarmFrames; ++i)
        ok = draw() && ok;
    for (auto _ : state)
        ok = draw() && ok;
    if (!ok)
        state.SkipWithError("draw failed");
    // A key served by neither side would have left its message.
    if (!sealengine::g_errorQueue.empty())
        state.SkipWithError(("a shader failed: " + sealengine::g_errorQueue.front()).c_str());
    for (auto* object : objects)
        object->Release();
}

void StaticOurs(benchmark::State& state) {
    StaticDraws(state, Shared().staticModel, Shared().renderer.get());
}

void GameShaderOurs(benchmark::State& state) {
    // Differs from GameShaderBaseline in the renderer alone: same lit model, same places, same
    // engine and target, so the ratio shows the cost of the translated shaders.
    StaticDraws(state, Shared().litModel, Shared().gameRenderer.get());
}

void GameShaderBaseline(benchmark::State& state) {
    StaticDraws(state, Shared().litModel, Shared().renderer.get());
}

void StaticBaseline(benchmark::State& state) {
    World& w = Shared();
    if (!w.ready)
        return state.SkipWithError("no OpenGL context");
    sealengine::CMaterialList materials;
    sealengine::CMeshList meshes;
    materials.Create(*w.staticModel, w.models->SurfaceTextures());
    meshes.Create(*w.staticModel, materials, false, false);
    std::vector<std::unique_ptr<BareBuffers>> buffers;
    for (int i = 0; i < kStaticCount; ++i)
        buffers.push_back(std::make_unique<BareBuffers>(meshes, *w.staticModel, false));
    const GLuint program = Link(kStaticVertexProgram, kPixelProgram);
    const GLint wvpAt = glGetUniformLocation(program, "wvp");
    std::vector<math::Matrix> worlds;
    // Translation only, as StaticDraws sets a position and no heading.
    for (int i = 0; i < kStaticCount; ++i)
        worlds.push_back(math::MatrixTranslation(w.Place(i, kStaticCount)));
    // One draw can take the whole index list because the model has a single object with a single
    // material.
    const int indexCount = meshes.IndexCount();
    auto draw = [&]() {
        BeginBare(w, program);
        for (int i = 0; i < kStaticCount; ++i) {
            // Switched for each object although the contents are equal, so that the baseline also
            // pays for one set of buffers a drawable.
            glBindVertexArray(buffers[static_cast<std::size_t>(i)]->vao);
            const math::Matrix wvp = Mul(Mul(worlds[static_cast<std::size_t>(i)], w.view), w.projection);
            glUniformMatrix4fv(wvpAt, 1, GL_FALSE, &wvp.m[0][0]);
            glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
        }
        EndBare(w);
    };
    for (int i = 0; i < kWarmFrames; ++i)
        draw();
    for (auto _ : state)
        draw();
    glDeleteProgram(program);
}

// The last macro argument is n and the one before it only labels the case. Real time is asked for
// because the drawing may run on other threads or on the GPU, which the CPU time of the calling
// thread would leave out.
BENCHMARK_CAPTURE(SkinnedOurs, 20, 20)->Name("skinned_draw_20/ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SkinnedBaseline, 20, 20)->Name("skinned_draw_20/baseline")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SkinnedOurs, 100, 100)->Name("skinned_draw_100/ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SkinnedBaseline, 100, 100)->Name("skinned_draw_100/baseline")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StaticOurs)->Name("static_draw_1000/ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StaticBaseline)->Name("static_draw_1000/baseline")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(GameShaderOurs)->Name("game_shader_draw_1000/ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(GameShaderBaseline)->Name("game_shader_draw_1000/baseline")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
