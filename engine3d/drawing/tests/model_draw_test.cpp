// Static and skinned model drawables on the recording device: the states each
// mesh sets for its pass, buffers, device loss, shadows and line lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

#include "engine3d/drawing/drawables/line_list_view.h"
#include "engine3d/groundwork/axis_rotation.h"
#include "engine3d/drawing/drawables/motion_object.h"
#include "engine3d/drawing/drawables/motion_object_shadow_sphere.h"
#include "engine3d/drawing/drawables/poly_object.h"
#include "engine3d/drawing/drawables/surface_texture_manager.h"
#include "engine3d/resources/tests/model_fixture.h"
#include "engine3d/drawing/draw_instance_list.h"
#include "engine3d/drawing/renderer.h"
#include "engine3d/drawing/shader_manager.h"
#include "engine3d/drawing/shadow_map.h"
#include "graphics/tests/engine_test_support.h"
#include "platform/headless/box_recorder.h"
#include "platform/gpu/recording_gpu.h"

namespace modeltest {
namespace {

using platform::gpu::RenderState;
using platform::gpu::SamplerState;
using platform::gpu::StageState;

// The device state in force at each indexed draw, replayed from the log.
struct DrawState {
    // The whole log line, so that a test can also compare the vertex range and the face count.
    std::string draw;  // "DrawIndexedPrimitive ..."
    // Tells which mesh was drawn, since a mesh's indices begin at its own place in the shared
    // index buffer.
    int start = -1;    // its start index
    std::map<int, std::uint32_t> render;
    std::map<std::pair<int, int>, std::uint32_t> stage;    // (stage, state)
    std::map<std::pair<int, int>, std::uint32_t> sampler;  // (sampler, state)
    // A state that was not set gives 0xDEAD, so a check against a real value fails instead of
    // passing on an assumed device default.
    std::uint32_t Render(RenderState s) const {
        const auto found = render.find(static_cast<int>(s));
        return found == render.end() ? 0xDEADu : found->second;
    }
    // The alpha operation kind (0-7 of the graph engine) of a stage.
    int AlphaKind(int s) const {
        auto get = [&](StageState st) {
            const auto found = stage.find({s, static_cast<int>(st)});
            return found == stage.end() ? 0xDEADu : found->second;
        };
        // The operation and both arguments together decide the kind. A stage with any of them
        // unset ends up as -1 unless the values that are set already match a case.
        const std::uint32_t op = get(StageState::kAlphaOp), a1 = get(StageState::kAlphaArg1),
                            a2 = get(StageState::kAlphaArg2);
        using platform::gpu::StageOp;
        if (op == static_cast<std::uint32_t>(StageOp::kDisable))
            return 0;
        if (op == static_cast<std::uint32_t>(StageOp::kSelectArg1) && a1 == platform::gpu::kArgTexture)
            return 1;
        // Texture alpha times diffuse alpha is kind 5, texture alpha times the texture factor is
        // kind 6.
        if (op == static_cast<std::uint32_t>(StageOp::kModulate) && a1 == platform::gpu::kArgTexture)
            return a2 == platform::gpu::kArgDiffuse ? 5 : a2 == platform::gpu::kArgTFactor ? 6 : -1;
        // With the factor as first argument the second is not looked at, so this means "scaled by
        // the factor" whatever it is applied to.
        if (op == static_cast<std::uint32_t>(StageOp::kModulate) && a1 == platform::gpu::kArgTFactor)
            return 7;
        return -1;
    }
    // True only if both U and V were set to wrap in the log. An address mode that was left alone
    // counts as not wrapped.
    bool Wrapped(int s) const {
        for (SamplerState st : {SamplerState::kAddressU, SamplerState::kAddressV}) {
            const auto found = sampler.find({s, static_cast<int>(st)});
            if (found == sampler.end() || found->second != static_cast<std::uint32_t>(platform::gpu::Address::kWrap))
                return false;
        }
        return true;
    }
};

// Walks the log from its beginning even though draws are returned only from index "from" on:
// states set earlier stay in force on the device and must be part of the snapshot. Tests therefore
// mark a place with log.size() and do not clear the log.
std::vector<DrawState> ReplayDraws(const std::vector<std::string>& log, std::size_t from) {
    std::vector<DrawState> draws;
    DrawState current;
    for (std::size_t i = 0; i < log.size(); ++i) {
        std::istringstream in(log[i]);
        std::string what;
        in >> what;
        long long a = 0, b = 0, c = 0;
        if (what == "SetRenderState" && in >> a >> b)
            current.render[static_cast<int>(a)] = static_cast<std::uint32_t>(b);
        else if (what == "SetTextureStageState" && in >> a >> b >> c)
            current.stage[{static_cast<int>(a), static_cast<int>(b)}] = static_cast<std::uint32_t>(c);
        else if (what == "SetSamplerState" && in >> a >> b >> c)
            current.sampler[{static_cast<int>(a), static_cast<int>(b)}] = static_cast<std::uint32_t>(c);
        else if (what == "DrawIndexedPrimitive" && i >= from) {
            // A copy, so states set after this draw do not alter what it is reported to have used.
            DrawState state = current;
            state.draw = log[i];
            int type = 0, base = 0, low = 0, count = 0, start = 0;
            // The numbers after the name are type, base vertex, lowest vertex, vertex count, start
            // index and face count. Reading stops at the fifth, the start.
            std::istringstream(log[i].substr(what.size())) >> type >> base >> low >> count >> start;
            state.start = start;
            draws.push_back(state);
        }
    }
    return draws;
}

// Gives each test a recording device with loaded shaders, an initialised renderer and a small
// world of four textures, two of them with alpha. Drawables made by a test go into m_drawables,
// which holds their creation reference until TearDown.
class ModelDrawTest : public ::testing::Test {
protected:
    ModelDrawTest()
        : m_world({{"wood", Surface(false)}, {"glass", Surface(true)}, {"glow", Surface(false)},
                   {"leaf", Surface(true)}}) {}
    static testsupport::CTestSurface* Surface(bool alpha) {
        auto* surface = new testsupport::CTestSurface(4, 4, true, alpha, 32);
        // Gives the 16 pixels different values. At most 15 is added to the low byte 0x40, so
        // nothing carries into the next channel.
        surface->Fill([](int x, int y) { return 0x80FF8040u + static_cast<std::uint32_t>(x + 4 * y); });
        return surface;
    }
    // The steps build on one another: the shader manager loads through the created device, and the
    // renderer takes the engine, the manager and the world's resources. Errors gathered on the way
    // are dropped at the end, so a test that checks for none sees just its own.
    void SetUp() override {
        ASSERT_TRUE(m_world.Ok());
        m_engine = graphtest::MakeRecordingEngine(m_state, &m_option);
        ASSERT_TRUE(m_engine->CreateDevice());
        m_manager = std::make_unique<sealengine::CShaderManager>(m_engine.get(), false, m_world.Folder());
        ASSERT_TRUE(m_manager->Load());
        m_renderer = std::make_unique<sealengine::CRenderer>();
        ASSERT_TRUE(m_renderer->Init(m_engine.get(), m_manager.get(), m_world.Resources()));
        m_renderer->m_config.m_renderMode = 2;
        TakeErrors();
    }
    // Drops things in the reverse of their dependence: drawables, then textures, then the renderer
    // before the manager it was given. The engine is a member and goes last, after this function.
    void TearDown() override {
        for (sealengine::CDrawInstance* drawable : m_drawables)
            drawable->Release();
        // The device textures go before their engine.
        m_world.SurfaceTextures()->Clear();
        m_renderer.reset();
        m_manager.reset();
        TakeErrors();
    }
    // A built static drawable of the scene model, its textures made.
    sealengine::CPolyObject* MakeStatic(const Pol::Model& pol, const std::string& properties) {
        sealengine::CPolyData* model = m_world.Build(pol, properties);
        EXPECT_NE(model, nullptr);
        // A fatal ASSERT cannot be used in a function that returns a value, so the failure is
        // recorded above and null is returned for the caller to check.
        if (model == nullptr)
            return nullptr;
        auto* object = new sealengine::CPolyObject;
        // Registered before Create, so it is released in TearDown even when a later step fails.
        m_drawables.push_back(object);
        EXPECT_TRUE(object->Create(model, true, m_world.SurfaceTextures()));
        EXPECT_TRUE(m_world.SurfaceTextures()->CreateTextures(m_engine.get(), false));
        return object;
    }
    sealengine::CMesh* MeshNamed(sealengine::CMeshList& list, const std::string& name) {
        for (sealengine::CMesh* mesh : list.m_meshes)
            if (mesh->m_name == name)
                return mesh;
        return nullptr;
    }

    platform::dialog::CBoxRecorder m_recorder;
    ModelWorld m_world;
    std::shared_ptr<platform::gpu::CRecordingState> m_state = std::make_shared<platform::gpu::CRecordingState>();
    graphtest::CTestDXOption m_option;
    graphtest::EnginePtr m_engine;
    std::unique_ptr<sealengine::CShaderManager> m_manager;
    std::unique_ptr<sealengine::CRenderer> m_renderer;
    // One reference each, released in TearDown. A test must not release an object it has put here.
    std::vector<sealengine::CDrawInstance*> m_drawables;
};

TEST_F(ModelDrawTest, EachMeshSetsTheStatesOfItsPass) {
    sealengine::CPolyObject* object = MakeStatic(StaticScene(), kStaticSceneProperties);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->BuildBuffers(m_engine.get()));
    ASSERT_TRUE(object->Update(sealengine::IdentityMatrix(), sealengine::IdentityMatrix(), 0.0f));
    // Maps a start index back to a mesh name. Should two meshes share a start, the later name
    // would replace the earlier one.
    std::map<int, std::string> meshAtStart;
    for (sealengine::CMesh* mesh : object->m_meshes.m_meshes)
        meshAtStart[mesh->m_facePack.m_startIndex] = mesh->m_name;

    struct Case {
        float alpha;  // the object's alpha, every mesh's factor
        int pass;
        bool edge;
        const char* meshes;  // drawn, in mesh order, names joined by ","
    };
    // At full alpha Box and Leaf draw in passes 0 and 3, and in pass 1 only with the edge on,
    // while Glass waits for pass 4 and Glow for pass 5. At alpha 0.5 pass 0 is empty, and Box and
    // Leaf join Glass in pass 4, still in mesh order.
    const Case cases[] = {
        {1.0f, 0, false, "Box,Leaf"},     {1.0f, 1, false, ""},           {1.0f, 1, true, "Box,Leaf"},
        {1.0f, 3, false, "Box,Leaf"},     {1.0f, 4, false, "Glass(alpha)"}, {1.0f, 5, false, "Glow(alpha)"},
        {0.5f, 0, false, ""},             {0.5f, 4, false, "Box,Glass(alpha),Leaf"},
    };
    for (const Case& c : cases) {
        object->m_alpha = c.alpha;
        object->m_edgeOn = c.edge;
        // Called after the alpha and edge change, so that the meshes' draw parameters match the
        // case about to be drawn.
        object->SetMeshDrawParams(false);
        const std::size_t from = m_state->log.size();
        ASSERT_TRUE(object->Draw(c.pass, m_renderer.get(), m_engine.get())) << c.pass;
        const std::vector<DrawState> draws = ReplayDraws(m_state->log, from);
        std::string drawn;
        // The names are joined in the order of the draws, so a wrong order fails as well as a
        // missing mesh.
        for (const DrawState& d : draws)
            drawn += (drawn.empty() ? "" : ",") + meshAtStart[d.start];
        const std::string at = "alpha " + std::to_string(c.alpha) + " pass " + std::to_string(c.pass);
        EXPECT_EQ(drawn, c.meshes) << at;
        for (const DrawState& d : draws) {
            const std::string mesh = meshAtStart[d.start];
            const bool translucent = c.pass == 4 || c.pass == 5;
            for (int s = 0; s <= 4; ++s)
                EXPECT_TRUE(d.Wrapped(s)) << at << " " << mesh << " stage " << s;
            EXPECT_EQ(d.Render(RenderState::kZEnable), 1u) << at << " " << mesh;
            // Translucent meshes are tested against depth but do not write it, so that one pane
            // does not hide another drawn after it.
            EXPECT_EQ(d.Render(RenderState::kZWriteEnable), translucent ? 0u : 1u) << at << " " << mesh;
            if (translucent) {
                EXPECT_EQ(d.Render(RenderState::kAlphaBlendEnable), 1u);
                EXPECT_EQ(d.Render(RenderState::kSrcBlend), static_cast<std::uint32_t>(platform::gpu::Blend::kSrcAlpha));
                // Pass 4 blends over what is there. Pass 5 adds to it, since a destination factor
                // of one keeps the old colour whole.
                EXPECT_EQ(d.Render(RenderState::kDestBlend),
                          static_cast<std::uint32_t>(c.pass == 5 ? platform::gpu::Blend::kOne
                                                                 : platform::gpu::Blend::kInvSrcAlpha))
                    << at << " " << mesh;
                EXPECT_EQ(d.AlphaKind(0), 5) << at << " " << mesh;
                if (c.alpha != 1.0f) {
                    EXPECT_EQ(d.AlphaKind(1), 7) << at << " " << mesh;
                    // 0.5 x 255 is 127.5, cut to 127 and placed in the alpha byte, with the colour
                    // bytes left at 0.
                    EXPECT_EQ(d.Render(RenderState::kTextureFactor), 127u << 24) << at << " " << mesh;
                }
            } else if (mesh == "Leaf" && c.pass != 3) {
                // Sprites cut out by alpha test 192 in the opaque passes.
                EXPECT_EQ(d.Render(RenderState::kAlphaTestEnable), 1u) << at;
                EXPECT_EQ(d.Render(RenderState::kAlphaRef), 192u) << at;
                EXPECT_EQ(d.AlphaKind(0), 1) << at;
            } else {
                // Compared as "not 1" and not as "0", because a log that never touched the state
                // yields 0xDEAD, which is fine here too.
                EXPECT_NE(d.Render(RenderState::kAlphaTestEnable), 1u) << at << " " << mesh;
                EXPECT_EQ(d.Render(RenderState::kAlphaBlendEnable), 0u) << at << " " << mesh;
                EXPECT_EQ(d.AlphaKind(0), 1) << at << " " << mesh;
                EXPECT_EQ(d.AlphaKind(1), 0) << at << " " << mesh;
                // A white factor with full alpha, so the value of a translucent draw has not
                // leaked into an opaque one.
                EXPECT_EQ(d.Render(RenderState::kTextureFactor), 0xFFFFFFFFu) << at << " " << mesh;
            }
        }
        // The alpha test never outlives a sprite's draw.
        std::map<int, std::uint32_t> finalRender;
        // Replays the whole log and keeps the last value of each render state, which is what the
        // device is left with after the draw.
        for (std::size_t i = 0; i < m_state->log.size(); ++i) {
            std::istringstream in(m_state->log[i]);
            std::string what;
            int state = 0;
            std::uint32_t value = 0;
            if (in >> what && what == "SetRenderState" && in >> state >> value)
                finalRender[state] = value;
        }
        EXPECT_NE(finalRender[static_cast<int>(RenderState::kAlphaTestEnable)], 1u) << at;
    }
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
}


// Copies the first bytes of a buffer while it is locked. The size must not exceed the buffer,
// since nothing here checks it.
std::vector<std::uint8_t> Contents(IVertexBuffer* buffer, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(buffer->Lock());
    std::vector<std::uint8_t> copy(bytes, bytes + size);
    buffer->Unlock();
    return copy;
}

TEST_F(ModelDrawTest, StaticBuffersIndexWidthLossAndEmptyModels) {
    // 65,536 welded vertices need 32-bit indices, 65,535 fit 16 bits.
    for (const int vertices : {65536, 65535}) {
        Pol::Model pol;
        pol.materials = {Material("Plain")};
        // 255 by 255 quads have 256 x 256 = 65,536 corners once shared corners are welded.
        Pol::Object grid = Grid("Sheet", 0, 0, 0, 255, 255, 0, 255);
        // One quad is two faces. Without them the far corner is used by no face and drops out,
        // leaving 65,535 vertices with 65,534 as the highest index.
        if (vertices == 65535)
            grid.faces.resize(grid.faces.size() - 2);  // the last quad: only it uses the far corner
        pol.objects = {grid};
        sealengine::CPolyObject* object = MakeStatic(pol, "");
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->m_meshes.m_vertexList.GetCount(), vertices);
        const std::size_t from = m_state->log.size();
        ASSERT_TRUE(object->BuildBuffers(m_engine.get()));
        const int indices = object->m_meshes.IndexCount();
        // The logged size is in bytes, four or two for an index, followed by the index width in
        // bits.
        const std::string expected = "CreateIndexBuffer " + std::to_string(indices * (vertices > 65535 ? 4 : 2)) +
                                     (vertices > 65535 ? " 32" : " 16");
        EXPECT_NE(std::find(m_state->log.begin() + static_cast<std::ptrdiff_t>(from), m_state->log.end(), expected),
                  m_state->log.end())
            << vertices;
        EXPECT_EQ(object->m_indexBuffer->Is16Bit(), vertices <= 65535);
    }

    // After a device loss the next Update writes both buffers again.
    sealengine::CPolyObject* object = MakeStatic(StaticScene(), kStaticSceneProperties);
    ASSERT_TRUE(object->BuildBuffers(m_engine.get()));
    // Assumes 36 bytes a vertex. If the static vertex layout changes, this must change with it, or
    // the comparison covers the wrong span.
    const std::size_t vertexBytes = static_cast<std::size_t>(object->m_meshes.m_vertexList.GetCount()) * 36;
    const std::vector<std::uint8_t> before = Contents(object->m_vertexBuffer, vertexBytes);
    // Plays a full loss: the device reports that it can be reset, the engine waits for that,
    // releases its resources and restores them in this order.
    m_state->device->SimulateLoss(platform::gpu::CooperativeLevel::kNotReset);
    ASSERT_TRUE(m_engine->WaitForDeviceReset());
    ASSERT_TRUE(m_engine->ReleaseDeviceResources());
    ASSERT_TRUE(m_engine->RestoreDeviceResources());
    // The buffer objects survive the restore but their contents do not. The filled flag is what
    // tells the two apart.
    EXPECT_FALSE(object->m_vertexBuffer->IsFilled());
    EXPECT_FALSE(object->m_indexBuffer->IsFilled());
    ASSERT_TRUE(object->Update(sealengine::IdentityMatrix(), sealengine::IdentityMatrix(), 16.0f));
    EXPECT_TRUE(object->m_vertexBuffer->IsFilled());
    EXPECT_TRUE(object->m_indexBuffer->IsFilled());
    // The refill must give the same bytes as the first fill, so nothing in the source data may
    // have been changed or thrown away after BuildBuffers.
    EXPECT_EQ(Contents(object->m_vertexBuffer, vertexBytes), before);

    // A model without faces has no vertices: its device step fails, and so
    // does every later one; it draws nothing.
    Pol::Model empty;
    // A material but no objects, so there is nothing to weld into vertices.
    empty.materials = {Material("Plain")};
    sealengine::CPolyObject* nothing = MakeStatic(empty, "");
    ASSERT_NE(nothing, nullptr);
    EXPECT_FALSE(nothing->BuildBuffers(m_engine.get()));
    EXPECT_FALSE(nothing->BuildBuffers(m_engine.get()));
    EXPECT_EQ(nothing->m_vertexBuffer, nullptr);
    // Update and Draw report success without buffers, so an empty model does not stop a loop that
    // ends at the first failure.
    EXPECT_TRUE(nothing->Update(sealengine::IdentityMatrix(), sealengine::IdentityMatrix(), 16.0f));
    EXPECT_TRUE(nothing->Draw(0, m_renderer.get(), m_engine.get()));
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
}

TEST_F(ModelDrawTest, TranslucentDepthPassSortKeysAndShadows) {
    sealengine::CPolyObject* object = MakeStatic(StaticScene(), kStaticSceneProperties);
    ASSERT_TRUE(object->BuildBuffers(m_engine.get()));
    const math::Matrix view = math::MatrixLookAt({0, 0, -3}, {0, 0, 0}, {0, 1, 0});
    object->m_position[2] = 1.0f;
    ASSERT_TRUE(object->Update(view, sealengine::IdentityMatrix(), 0.0f));
    // The eye is at z = -3 looking along +z and the object stands at z = 1, so its view depth is 1
    // + 3 = 4.
    EXPECT_FLOAT_EQ(object->GetDepth(), 4.0f);

    // Alpha 0.5 makes every mesh translucent; drawn as a whole, pass 4 lays
    // down depth (pass 2, colour writes off) only when asked to.
    object->m_alpha = 0.5f;
    for (const bool depthPass : {false, true}) {
        object->SetMeshDrawParams(depthPass);
        EXPECT_TRUE(object->IsTranslucent());
        const std::size_t from = m_state->log.size();
        ASSERT_TRUE(object->Draw(4, m_renderer.get(), m_engine.get()));
        std::vector<std::string> sequence;
        // Reduces the log to draws and colour write changes. The full lines are compared for state
        // 9, with value 0 read as off and 15 as on.
        for (std::size_t i = from; i < m_state->log.size(); ++i) {
            const std::string& line = m_state->log[i];
            if (line.rfind("DrawIndexedPrimitive", 0) == 0)
                sequence.push_back("draw");
            else if (line == "SetRenderState 9 0")
                sequence.push_back("colour off");
            else if (line == "SetRenderState 9 15")
                sequence.push_back("colour on");
        }
        // Box, Glass and Leaf. The additive Glow belongs to pass 5 and so is missing here, though
        // it takes part in the depth fill.
        const std::vector<std::string> draws4 = {"draw", "draw", "draw"};
        std::vector<std::string> expected = {"colour off"};
        if (depthPass)
            expected.insert(expected.end(), {"draw", "draw", "draw", "draw"});  // the additive pane too
        // Colour writes go off and on again even when no depth was asked for. Only the draws in
        // between depend on the flag.
        expected.push_back("colour on");
        expected.insert(expected.end(), draws4.begin(), draws4.end());
        EXPECT_EQ(sequence, expected) << depthPass;
    }

    // Sort keys: the first mesh's colour texture, no light maps.
    EXPECT_NE(object->GetSortKey(1), 0u);
    // The object answers with the key of its first mesh, so a whole object sorts by that mesh's
    // texture.
    EXPECT_EQ(object->GetSortKey(1), object->m_meshes.m_meshes[0]->GetSortKey(1));
    EXPECT_EQ(object->GetSortKey(0), 0u);

    // The draw list takes every mesh with faces, collision included.
    sealengine::CDrawInstanceList list;
    object->AddToDrawList(list);
    EXPECT_EQ(list.m_list.size(), object->m_meshes.m_meshes.size());

    // Shadows: nothing without cast shadow; with it, every opaque mesh
    // (the collision floor too) draws its range once.
    sealengine::CShadowMap map(m_engine.get());
    map.m_shaderManager = m_manager.get();
    ASSERT_TRUE(map.Create(6));
    object->m_alpha = 1.0f;
    // Back to full alpha before the shadow checks: at 0.5 every mesh counted as translucent, and
    // translucent meshes cast nothing.
    object->SetMeshDrawParams(false);
    std::size_t from = m_state->log.size();
    EXPECT_TRUE(object->DrawShadow(&map, m_engine.get()));
    // Not casting is a success with no draws, and not an error.
    EXPECT_EQ(ReplayDraws(m_state->log, from).size(), 0u);
    object->m_castShadow = true;
    from = m_state->log.size();
    EXPECT_TRUE(object->DrawShadow(&map, m_engine.get()));
    std::vector<int> starts;
    for (const DrawState& d : ReplayDraws(m_state->log, from))
        starts.push_back(d.start);
    std::vector<int> expected;
    // The expected starts come from the mesh list itself, so the check covers the order as well as
    // the choice of meshes.
    for (sealengine::CMesh* mesh : object->m_meshes.m_meshes)
        if (!mesh->m_alpha)
            expected.push_back(mesh->m_facePack.m_startIndex);
    EXPECT_EQ(starts, expected);
    // Box, Leaf and the collision floor. The fixed number keeps the comparison above from passing
    // on two empty lists.
    EXPECT_EQ(expected.size(), 3u);
    map.Release();
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
}


TEST_F(ModelDrawTest, LineListColoursAndPasses) {
    using sealengine::CLine;
    using sealengine::CPoint;
    auto* view = new sealengine::CLineListView;
    m_drawables.push_back(view);
    // Four ends with the alphas 0xFF, 0x80, 0 and 0xFF, so that scaling is seen on full, half and
    // zero values.
    const std::vector<CLine> lines = {CLine(CPoint(0, 0, 0, 0xFF204080u), CPoint(1, 2, 3, 0x80FFFFFFu)),
                                      CLine(CPoint(-1, 0, 0, 0x00FF00FFu), CPoint(0, -1, 0, 0xFFFFFFFFu))};
    struct Case {
        float colour[4];
        std::uint32_t expected[4];
    };
    // The results fit a factor clamped to 0 to 1 and cut to a byte, with the product divided by
    // 255. 0.5 becomes 127, and 0x80 x 127 / 255 is 63.7, stored as 0x3F. In the last row 2 acts
    // as 1 and -1 as 0.
    const Case cases[] = {
        {{1, 1, 1, 1}, {0xFF204080u, 0x80FFFFFFu, 0x00FF00FFu, 0xFFFFFFFFu}},
        {{1, 1, 1, 0.5f}, {0x7F204080u, 0x3FFFFFFFu, 0x00FF00FFu, 0x7FFFFFFFu}},
        {{2, -1, 0.5f, 1}, {0xFF20003Fu, 0x80FF007Fu, 0x00FF007Fu, 0xFFFF007Fu}},
    };
    std::size_t from = m_state->log.size();
    for (const Case& c : cases) {
        ASSERT_TRUE(view->SetLines(m_engine.get(), lines, c.colour, true, false));
        auto* v = static_cast<std::uint8_t*>(view->m_vertexBuffer->Lock());
        for (int i = 0; i < 4; ++i) {
            float xyz[3];
            std::uint32_t colour;
            // A vertex takes 16 bytes: three floats, then the colour at offset 12. Copying avoids
            // reading floats through a byte pointer.
            std::memcpy(xyz, v + 16 * i, 12);
            std::memcpy(&colour, v + 16 * i + 12, 4);
            const CPoint& p = i % 2 == 0 ? lines[static_cast<std::size_t>(i / 2)].m_start
                                         : lines[static_cast<std::size_t>(i / 2)].m_end;
            EXPECT_EQ(xyz[0], p.m_x);
            EXPECT_EQ(xyz[2], p.m_z);
            EXPECT_EQ(colour, c.expected[i]) << std::hex << colour << " point " << i;
        }
        view->m_vertexBuffer->Unlock();
    }
    // Made once for two lines; the same count only rewrites it.
    EXPECT_EQ(std::count_if(m_state->log.begin() + static_cast<std::ptrdiff_t>(from), m_state->log.end(),
                            [](const std::string& line) { return line.rfind("CreateVertexBuffer", 0) == 0; }),
              1);
    EXPECT_EQ(view->m_lineCount, 2);
    EXPECT_FALSE(view->m_depthWrite);

    // Lines are drawn in pass 0 alone. The last number of the expected call is the primitive
    // count, one for each line.
    for (int pass = 0; pass <= 5; ++pass) {
        from = m_state->log.size();
        ASSERT_TRUE(view->Draw(pass, m_renderer.get(), m_engine.get()));
        const auto draws = std::count_if(m_state->log.begin() + static_cast<std::ptrdiff_t>(from), m_state->log.end(),
                                         [](const std::string& line) { return line == "DrawPrimitive 2 0 2"; });
        EXPECT_EQ(draws, pass == 0 ? 1 : 0) << pass;
    }
    // An empty list: count 0, nothing drawn, the buffer kept.
    ASSERT_TRUE(view->SetLines(m_engine.get(), {}, cases[0].colour, true, true));
    EXPECT_EQ(view->m_lineCount, 0);
    EXPECT_NE(view->m_vertexBuffer, nullptr);
    from = m_state->log.size();
    EXPECT_TRUE(view->Draw(0, m_renderer.get(), m_engine.get()));
    // ReplayDraws sees indexed draws only, so the next check looks for the plain kind that a line
    // list issues.
    EXPECT_EQ(ReplayDraws(m_state->log, from).size(), 0u);
    EXPECT_EQ(std::count_if(m_state->log.begin() + static_cast<std::ptrdiff_t>(from), m_state->log.end(),
                            [](const std::string& line) { return line.rfind("DrawPrimitive", 0) == 0; }),
              0);
    // The largest float, a fixed answer that does not depend on where the lines are.
    EXPECT_EQ(view->GetDepth(), 3.4028235e38f);
    EXPECT_FALSE(view->IsTranslucent());
}


// With row vectors the left matrix acts first, so Mul(Mul(S, R), T) scales, then turns, then
// moves.
math::Matrix Mul(const math::Matrix& a, const math::Matrix& b) {
    math::Matrix out;
    math::MatrixMultiply(a, b, &out);
    return out;
}

// Allows 1e-5 for each element, because the two sides may reach the same matrix through different
// orders of multiplication.
void ExpectMatrixNear(const math::Matrix& a, const math::Matrix& b, const std::string& at) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << at << " [" << r << "][" << c << "]";
}

// Follows one eight-bone model through creation, skinning, its shadow sphere, shadow drawing and
// the passes. The steps share the object, so later ones rely on the pose, scale and shadow flag
// set before them.
TEST_F(ModelDrawTest, SkinnedMatricesRootShadowSphereAndShadows) {
    sealengine::CPolyData* model = m_world.Build(SkinnedColumn(8, 4, 1));
    ASSERT_NE(model, nullptr);
    auto* skinned = new sealengine::CMotionObject;
    m_drawables.push_back(skinned);
    ASSERT_TRUE(skinned->Create(model, false, m_world.SurfaceTextures()));
    ASSERT_TRUE(m_world.SurfaceTextures()->CreateTextures(m_engine.get(), false));
    EXPECT_EQ(skinned->m_rootBone, 0);
    std::size_t from = m_state->log.size();
    ASSERT_TRUE(skinned->BuildBuffers(m_engine.get()));
    // Position, normal, colour, first UVs, slots and weights: 56 bytes.
    const std::string vertexBuffer =
        "CreateVertexBuffer " + std::to_string(skinned->m_meshes.m_vertexList.GetCount() * 56);
    EXPECT_NE(std::find(m_state->log.begin() + static_cast<std::ptrdiff_t>(from), m_state->log.end(), vertexBuffer),
              m_state->log.end());

    // A pose: bone i turned about x by 10 i degrees and moved.
    std::vector<math::Matrix> pose, inverseBind;
    for (int i = 0; i < 8; ++i) {
        // 0.17453292 is 10 degrees in radians. The bone is turned first and then moved, so its
        // origin ends at (0.5 i, 1 + i, -2) whatever the angle.
        math::Matrix m = Mul(sealengine::RotationX(0.17453292f * static_cast<float>(i)),
                             math::MatrixTranslation({0.5f * static_cast<float>(i), 1.0f + static_cast<float>(i), -2.0f}));
        pose.push_back(m);
        // The bind pose stacks the bones 0.1 apart on y. These differ from the posed positions, so
        // leaving out the inverse bind would show in the skin matrices.
        math::Matrix bind = math::MatrixTranslation({0, 0.1f * static_cast<float>(i), 0}), inverse;
        ASSERT_TRUE(math::MatrixInverse(bind, &inverse));
        inverseBind.push_back(inverse);
    }
    const math::Matrix view = math::MatrixLookAt({0, 2, -10}, {0, 2, 0}, {0, 1, 0});
    skinned->m_position[0] = 3.0f;
    skinned->m_yaw = 90.0f;
    skinned->m_scale[0] = skinned->m_scale[1] = skinned->m_scale[2] = 2.0f;
    skinned->m_castShadow = true;

    // No inverse bind matrices: every skin matrix is the identity.
    ASSERT_TRUE(skinned->Skin(pose, view, sealengine::IdentityMatrix(), 16.0f, 0.3f, 2));
    for (const math::Matrix& m : skinned->m_skinMatrices)
        ExpectMatrixNear(m, sealengine::IdentityMatrix(), "identity");
    // With them: inverse bind x pose, bone by bone.
    skinned->SetInverseBindMatrices(inverseBind);
    ASSERT_TRUE(skinned->Skin(pose, view, sealengine::IdentityMatrix(), 16.0f, 0.3f, 2));
    for (std::size_t i = 0; i < 8; ++i)
        ExpectMatrixNear(skinned->m_skinMatrices[i], Mul(inverseBind[i], pose[i]), "skin " + std::to_string(i));
    // A pose of another bone count leaves them as they were.
    const std::vector<math::Matrix> kept = skinned->m_skinMatrices;
    // Seven matrices for eight bones. The call still succeeds, so a caller learns nothing of the
    // mismatch from the result.
    ASSERT_TRUE(skinned->Skin(std::vector<math::Matrix>(7, sealengine::IdentityMatrix()), view,
                              sealengine::IdentityMatrix(), 16.0f, 0.3f, 2));
    for (std::size_t i = 0; i < 8; ++i)
        ExpectMatrixNear(skinned->m_skinMatrices[i], kept[i], "kept " + std::to_string(i));

    // The world: S Ry(90) T, the root at the root bone's posed origin, and
    // the shadow sphere of both modes against a computation of its own.
    const math::Matrix world = Mul(Mul(math::Matrix{{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}},
                                       sealengine::RotationY(3.1415927f * 0.5f)),
                                   math::MatrixTranslation({3, 0, 0}));
    for (const int mode : {2, 3}) {
        ASSERT_TRUE(skinned->Skin(pose, view, sealengine::IdentityMatrix(), 16.0f, 0.3f, mode));
        ExpectMatrixNear(skinned->m_world, world, "world");
        // The root position is in model space: bone 0 is posed at (0, 1, -2), and neither the
        // scale of 2 nor the move by 3 appears in it.
        EXPECT_FLOAT_EQ(skinned->m_rootPosition[0], 0.0f);
        EXPECT_FLOAT_EQ(skinned->m_rootPosition[1], 1.0f);
        EXPECT_FLOAT_EQ(skinned->m_rootPosition[2], -2.0f);
        float centre[3], radius;
        if (mode == 2) {
            // (root x, disc size, root z) through the world; radius scale x disc size.
            const float p[4] = {0.0f, 0.5f, -2.0f, 1.0f};
            // A row vector times the world matrix. The turn is about y and there is no move on y,
            // so the centre's height is 0.5 x 2 = 1.
            for (int c = 0; c < 3; ++c)
                centre[c] = p[0] * world.m[0][c] + p[1] * world.m[1][c] + p[2] * world.m[2][c] + world.m[3][c];
            radius = 2.0f * 0.5f;
        } else {
            // The limits start inside out, so the first bone origin replaces both. The box is
            // taken around the origins after the world transform, not around the mesh.
            float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
            for (const math::Matrix& bone : pose)
                for (int c = 0; c < 3; ++c) {
                    const float v = bone.m[3][0] * world.m[0][c] + bone.m[3][1] * world.m[1][c] +
                                    bone.m[3][2] * world.m[2][c] + world.m[3][c];
                    low[c] = std::min(low[c], v);
                    high[c] = std::max(high[c], v);
                }
            float diagonal = 0;
            for (int c = 0; c < 3; ++c) {
                centre[c] = (low[c] + high[c]) / 2;
                diagonal += (high[c] - low[c]) * (high[c] - low[c]);
            }
            // Half the box diagonal plus the scaled margin. The origins span 3.5 and 7 in the
            // model, 7 and 14 in the world, so the radius is sqrt(245) / 2 + 0.6, about 8.43.
            radius = std::sqrt(diagonal) / 2 + 2.0f * 0.3f;
        }
        EXPECT_NEAR(skinned->m_shadowSphere.m_x, centre[0], 1e-4f) << mode;
        EXPECT_NEAR(skinned->m_shadowSphere.m_y, centre[1], 1e-4f) << mode;
        EXPECT_NEAR(skinned->m_shadowSphere.m_z, centre[2], 1e-4f) << mode;
        EXPECT_NEAR(skinned->m_shadowSphere.m_radius, radius, 1e-4f) << mode;
    }
    skinned->m_castShadow = false;
    ASSERT_TRUE(skinned->Skin(pose, view, sealengine::IdentityMatrix(), 16.0f, 0.3f, 3));
    // Without a cast shadow the sphere is cleared, so the values of the last casting frame do not
    // linger.
    EXPECT_EQ(skinned->m_shadowSphere.m_radius, 0.0f);
    EXPECT_EQ(skinned->m_shadowSphere.m_y, 0.0f);

    // Shadows: mode 2 draws the 32-segment disc once, mode 3 the skinned
    // mesh with its palette after the light matrix (4 + 2 x 8 registers).
    sealengine::CShadowMap map(m_engine.get());
    // The map is given its shader manager before Create and before anything is drawn into it.
    map.m_shaderManager = m_manager.get();
    ASSERT_TRUE(map.Create(6));
    skinned->m_castShadow = true;
    // The owner applies the object's alpha (and colours) to the meshes each frame.
    skinned->m_meshes.ApplyMeshMulAlpha(nullptr, 0.0f, 1.0f);
    skinned->SetMeshDrawParams();
    for (const int mode : {2, 3}) {
        from = m_state->log.size();
        ASSERT_TRUE(skinned->DrawShadow(&map, m_engine.get(), mode));
        const std::vector<DrawState> draws = ReplayDraws(m_state->log, from);
        ASSERT_EQ(draws.size(), 1u) << mode;
        if (mode == 2) {
            // 33 vertices and 32 triangles: a centre and 32 points on the rim.
            EXPECT_EQ(draws[0].draw, "DrawIndexedPrimitive 0 0 0 33 0 32");
        } else {
            const auto& pack = skinned->m_meshes.m_meshes[0]->m_facePack;
            // The vertex range and the face count come from the mesh's own face pack, and the
            // start is 0 because it is the first mesh.
            EXPECT_EQ(draws[0].draw, "DrawIndexedPrimitive 0 0 " + std::to_string(pack.m_lowestVertex) + " " +
                                         std::to_string(pack.m_vertexRange) + " 0 " +
                                         std::to_string(pack.GetFaceCount()));
            EXPECT_NE(std::find(m_state->log.begin() + static_cast<std::ptrdiff_t>(from), m_state->log.end(),
                                "SetVertexShaderConstantF 0 20"),
                      m_state->log.end());
        }
    }
    map.Release();

    // Translucent skinned meshes also draw in pass 2.
    skinned->m_meshes.ApplyMeshMulAlpha(nullptr, 0.0f, 0.5f);
    // Repeated after the alpha change, as in the shadow part above, so the passes below see the
    // mesh as translucent.
    skinned->SetMeshDrawParams();
    for (int pass = 0; pass <= 5; ++pass) {
        from = m_state->log.size();
        ASSERT_TRUE(skinned->Draw(pass, m_renderer.get(), m_engine.get()));
        // One draw in pass 2 and one in pass 4. The opaque passes must stay empty, or the mesh
        // would also be drawn solid.
        EXPECT_EQ(ReplayDraws(m_state->log, from).size(), pass == 2 || pass == 4 ? 1u : 0u) << pass;
    }
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
}

// Checks which bone is taken as root when none carries a root name, and that a model without bones
// can still be skinned.
TEST_F(ModelDrawTest, RootBoneWithoutARootNameAndWithoutBones) {
    Pol::Model named = SkinnedColumn(3, 4, 1);
    // Base has no parent (-1) but is listed second, with Hip under it and Tip under Hip. The root
    // must be found by its missing parent and not by its place in the list.
    named.bones = {Bone("Hip", 0, 1), Bone("Base", 1, -1), Bone("Tip", 2, 0)};
    Pol::Model boneless;
    boneless.materials = {Material("Plain")};
    boneless.objects = {Grid("Sheet", 0, 0, 0, 1, 1, 0, 1)};
    struct Case {
        Pol::Model model;
        int root;
        float expected[3];
    };
    const std::vector<math::Matrix> pose = {math::MatrixTranslation({1, 2, 3}), math::MatrixTranslation({4, 5, 6}),
                                            math::MatrixTranslation({7, 8, 9})};
    // With Base as root the position is that of pose 1, (4, 5, 6). The boneless model falls back
    // to index 0 and a position of zero, without reading a pose.
    for (const Case& c : {Case{named, 1, {4, 5, 6}}, Case{boneless, 0, {0, 0, 0}}}) {
        sealengine::CPolyData* model = m_world.Build(c.model);
        ASSERT_NE(model, nullptr);
        auto* skinned = new sealengine::CMotionObject;
        m_drawables.push_back(skinned);
        ASSERT_TRUE(skinned->Create(model, false, m_world.SurfaceTextures()));
        ASSERT_TRUE(m_world.SurfaceTextures()->CreateTextures(m_engine.get(), false));
        ASSERT_TRUE(skinned->BuildBuffers(m_engine.get()));
        EXPECT_EQ(skinned->m_rootBone, c.root);
        // Cut to the model's bone count, three or none, because a pose of another length would be
        // ignored by Skin.
        const std::vector<math::Matrix> used(pose.begin(), pose.begin() + model->GetBoneCount());
        ASSERT_TRUE(skinned->Skin(used, sealengine::IdentityMatrix(), sealengine::IdentityMatrix(), 0, 0, 2));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(skinned->m_rootPosition[k], c.expected[k]) << c.root;
    }
}

TEST_F(ModelDrawTest, ShadowSphereDrawable) {
    auto* sphere = new sealengine::CMotionObjectShadowSphere;
    m_drawables.push_back(sphere);
    ASSERT_TRUE(sphere->CreateDeviceObjects(m_engine.get()));
    // A second call must succeed too, so an owner may ask for the device objects again without
    // keeping track.
    ASSERT_TRUE(sphere->CreateDeviceObjects(m_engine.get()));
    ASSERT_TRUE(sphere->m_sphere.SetVolume(sealengine::CSphereVolume(1, 2, 3, 0.5f)));
    std::size_t from = m_state->log.size();
    ASSERT_TRUE(sphere->Draw(0, m_renderer.get(), m_engine.get()));
    EXPECT_EQ(ReplayDraws(m_state->log, from).size(), 0u);
    ASSERT_TRUE(sphere->Draw(4, m_renderer.get(), m_engine.get()));
    // The mark is still the one set before the pass 0 draw, so this single draw is the total of
    // both passes.
    EXPECT_EQ(ReplayDraws(m_state->log, from).size(), 1u);
    EXPECT_TRUE(sphere->IsTranslucent());
    // The lowest float. In a list that draws translucent entries farthest first, this puts the
    // sphere after those with a larger depth.
    EXPECT_EQ(sphere->GetDepth(), -3.4028235e38f);
    EXPECT_EQ(sphere->GetSortKey(1), 0u);
}

}  // namespace
}  // namespace modeltest
