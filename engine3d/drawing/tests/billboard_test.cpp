/*
 * Tests CBillboard from loading its frames to the device calls it makes. The fixture packs four
 * small images into an archive in a temporary folder and opens it through the real resource
 * manager, while a recording engine logs the render states and draws. The tests then compare file
 * names, vertex buffer contents, the order of log lines and reported errors with expected values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine3d/groundwork/axis_rotation.h"
#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/resources/tests/test_images.h"
#include "engine3d/drawing/drawables/billboard.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/drawing/renderer.h"
#include "engine3d/drawing/shader_manager.h"
#include "engine3d/groundwork/tests/error_queue.h"
#include "foundation/text/sjis_literal.h"
#include "graphics/surface_factory.h"
#include "graphics/tests/engine_test_support.h"
#include "platform/headless/box_recorder.h"
#include "testing/qdr_writer.h"
#include "testing/temp_folder.h"

namespace {

using ByteVector = std::vector<std::uint8_t>;
using Entry = testsupport::CQDRWriter::Entry;
using platform::gpu::RenderState;
using sealengine::CBillboard;

using scenetest::TakeErrors;

// Mirrors the billboard's vertex layout, so that the locked buffer can be copied straight into it.
// Six floats, a colour and four floats make 44 bytes without padding; a field added or moved here
// would shift all the comparisons after it.
struct BillboardVertex {
    float x, y, z, nx, ny, nz;
    std::uint32_t colour;
    float u, v, extra, zero;
};

// SetUp builds the chain from decoder and archive to resources, textures, engine and shaders, and
// hands each test an empty billboard. TearDown also runs after a failed ASSERT in SetUp, so it
// checks the raw pointers for null before releasing them.
class BillboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        m_decoder = new engine3dtest::FakeDecoder;
        // The archive entries hold IMG followed by one of these names. Frames 0 and 2 of Fx\Spark
        // thereby become the 16 x 8 image with alpha, and frame 1 the 8 x 8 one without; later
        // tests rely on both the sizes and the alpha.
        m_decoder->Register("plain", new engine3dtest::CTestSurface(8, 8, true, false, 32));
        m_decoder->Register("alpha", new engine3dtest::CTestSurface(16, 8, true, true, 32));
        const std::vector<Entry> entries = {
            Entry("Fx\\Spark\\Spark.png", B("IMGalpha")), Entry("Fx\\Spark\\Spark[1].png", B("IMGplain")),
            Entry("Fx\\Spark\\Spark[2].png", B("IMGalpha")), Entry("Smoke\\Smoke.png", B("IMGplain")),
        };
        const ByteVector archive = testsupport::CQDRWriter::Write(entries);
        ASSERT_TRUE(m_folder.Write("Data/3DData.red", std::string(archive.begin(), archive.end())));
        m_factory = new surfacefactory::CSurfaceFactory;
        // This extra reference lets TearDown call Release on the decoder after the resource
        // manager is gone.
        m_decoder->AddRef();
        m_resources = std::make_unique<sealengine::CResourceManager>(nullptr, m_decoder, m_factory, nullptr);
        ASSERT_TRUE(m_resources->OpenArchive(m_folder.SystemFolder()));
        m_textures.SetResourceManager(m_resources.get());
        m_engine = graphtest::MakeRecordingEngine(m_state, &m_option);
        ASSERT_TRUE(m_engine->CreateDevice());
        m_manager = std::make_unique<sealengine::CShaderManager>(m_engine.get(), false, m_folder.SystemFolder());
        ASSERT_TRUE(m_manager->Load());
        m_billboard = new CBillboard;
        m_billboard->m_textureManager = &m_textures;
        // Empties the error queue, so that a test sees only the errors it causes itself.
        TakeErrors();
    }
    void TearDown() override {
        // The billboard goes first, while the texture manager and engine it works with still
        // exist. The textures are cleared before the resource manager they were given is
        // destroyed.
        if (m_billboard)
            m_billboard->Release();
        m_renderer.reset();
        m_manager.reset();
        m_textures.Clear();
        m_resources.reset();
        if (m_factory)
            m_factory->Release();
        if (m_decoder)
            m_decoder->Release();
        TakeErrors();
    }
    static ByteVector B(const std::string& text) { return ByteVector(text.begin(), text.end()); }
    // Builds the line the recording engine logs for a render state, so tests can search the log
    // for exact text.
    std::string RenderStateLine(RenderState state, int value) const {
        return "SetRenderState " + std::to_string(static_cast<int>(state)) + " " + std::to_string(value);
    }

    // Members are destroyed in reverse order: the engine goes before m_option, whose address it
    // was given, and the folder goes last.
    testsupport::TempFolder m_folder;
    platform::dialog::CBoxRecorder m_recorder;
    engine3dtest::FakeDecoder* m_decoder = nullptr;
    ISurfaceFactory* m_factory = nullptr;
    std::unique_ptr<sealengine::CResourceManager> m_resources;
    sealengine::CGameTextureManager m_textures;
    std::shared_ptr<platform::gpu::CRecordingState> m_state = std::make_shared<platform::gpu::CRecordingState>();
    graphtest::CTestDXOption m_option;
    graphtest::EnginePtr m_engine;
    std::unique_ptr<sealengine::CShaderManager> m_manager;
    std::unique_ptr<sealengine::CRenderer> m_renderer;
    CBillboard* m_billboard = nullptr;
};

// A frame's file is the name, a backslash, the name's last part and, from frame 1 on, the index in
// brackets. A name ending in a backslash has an empty last part, which gives ".png".
TEST_F(BillboardTest, FrameNamesAndLoad) {
    struct Case {
        const char* name;
        int frame;
        const char* file;
    };
    for (const Case& c : {Case{"Fx\\Spark", 0, "Fx\\Spark\\Spark.png"}, Case{"Fx\\Spark", 1, "Fx\\Spark\\Spark[1].png"},
                          Case{"Fx\\Spark", 2, "Fx\\Spark\\Spark[2].png"}, Case{"Smoke", 0, "Smoke\\Smoke.png"},
                          Case{"Fx\\Spark\\", 0, "Fx\\Spark\\.png"}})
        EXPECT_EQ(CBillboard::FrameFileName(c.name, c.frame), c.file);

    ASSERT_TRUE(m_billboard->Load("Fx\\Spark", 3));
    EXPECT_EQ(m_billboard->m_frames.size(), 3u);
    // Both the name and the frame count must match, so the same name with 2 frames is a different
    // billboard.
    EXPECT_TRUE(m_billboard->IsSame("Fx\\Spark", 3));
    EXPECT_FALSE(m_billboard->IsSame("Fx\\Spark", 2));

    // A fourth frame is missing: the three before it stay, the name does not.
    EXPECT_FALSE(m_billboard->Load("Fx\\Spark", 5));
    EXPECT_EQ(m_billboard->m_frames.size(), 3u);
    // With the name and count cleared, IsSame cannot take the partly loaded billboard for a
    // finished one.
    EXPECT_EQ(m_billboard->m_frameCount, 0);
    EXPECT_EQ(m_billboard->m_name, "");
    EXPECT_FALSE(m_billboard->IsSame("Fx\\Spark", 5));

    // Without a texture manager Load fails before the first frame, and the frames of the earlier
    // load are dropped too.
    m_billboard->m_textureManager = nullptr;
    EXPECT_FALSE(m_billboard->Load("Smoke", 1));
    EXPECT_TRUE(m_billboard->m_frames.empty());
}

// Places the billboard at (1, 2, 3) with uneven corners and checks the vertices and the depth
// computed by Update. The corners differ in size and sign, so a swapped axis or corner would show.
TEST_F(BillboardTest, UpdateWritesTheCornersAlongRightAndUp) {
    ASSERT_TRUE(m_billboard->Load("Fx\\Spark", 3));
    // Not built: nothing happens.
    EXPECT_TRUE(m_billboard->Update(sealengine::IdentityMatrix(), 1, {0, 1, 0}, {1, 0, 0}));
    // Still at its initial value, which shows that Update returned true without selecting frame 1.
    EXPECT_EQ(m_billboard->m_currentFrame, -1);
    ASSERT_TRUE(m_billboard->CreateDeviceObjects(m_engine.get()));
    EXPECT_EQ(m_billboard->m_deviceTextures.size(), 3u);

    m_billboard->m_position[0] = 1.0f;
    m_billboard->m_position[1] = 2.0f;
    m_billboard->m_position[2] = 3.0f;
    const std::array<std::array<float, 3>, 4> corners = {
        {{-1.0f, 1.0f, 0.25f}, {1.0f, 1.0f, 0.5f}, {-1.0f, -1.0f, 0.75f}, {2.0f, -0.5f, 1.0f}}};
    const std::array<std::array<float, 2>, 4> uv = {{{0.1f, 0.2f}, {0.9f, 0.2f}, {0.1f, 0.8f}, {0.9f, 0.8f}}};
    m_billboard->SetCorners(corners);
    m_billboard->SetTextureCoordinates(uv);
    // Both vectors have unit length and are perpendicular: 0.8² + 0.6² = 1. The tilted up makes
    // the corner heights appear in both y and z.
    const math::Vector3 up{0.0f, 0.8f, 0.6f}, right{1.0f, 0.0f, 0.0f};
    // A projection that divides by w = z.
    const math::Matrix M{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0.5f, 1}, {0, 0, 1, 0}}};
    ASSERT_TRUE(m_billboard->Update(M, 2, up, right));
    EXPECT_EQ(m_billboard->m_currentFrame, 2);
    // The depth is that of the position, not of a corner: z becomes 3 × 0.5 + 1 = 2.5 and w is 3,
    // so the result is about 0.833.
    EXPECT_FLOAT_EQ(m_billboard->GetDepth(), (3 * 0.5f + 1) / 3);

    BillboardVertex v[4];
    std::memcpy(v, m_billboard->m_vertexBuffer->Lock(), sizeof v);
    m_billboard->m_vertexBuffer->Unlock();
    // up × right = (0.8·0 − 0.6·0, 0.6·1 − 0·0, 0·0 − 0.8·1)
    for (int k = 0; k < 4; ++k) {
        // The first value runs along right, the second along up, and the third is passed through
        // to the vertex. Corner 3, (2, -0.5), ends at x = 1 + 2 = 3, y = 2 - 0.4 = 1.6 and z = 3 -
        // 0.3 = 2.7.
        const auto& c = corners[k];
        EXPECT_FLOAT_EQ(v[k].x, 1.0f + c[0]) << k;
        EXPECT_FLOAT_EQ(v[k].y, 2.0f + 0.8f * c[1]) << k;
        EXPECT_FLOAT_EQ(v[k].z, 3.0f + 0.6f * c[1]) << k;
        EXPECT_EQ(v[k].nx, 0.0f);
        EXPECT_FLOAT_EQ(v[k].ny, 0.6f);
        EXPECT_FLOAT_EQ(v[k].nz, -0.8f);
        EXPECT_EQ(v[k].colour, 0xFFFFFFFFu);
        EXPECT_EQ(v[k].u, uv[k][0]);
        EXPECT_EQ(v[k].v, uv[k][1]);
        EXPECT_EQ(v[k].extra, c[2]);
        EXPECT_EQ(v[k].zero, 0.0f);
    }
    EXPECT_EQ(m_billboard->GetSortKey(0), 0u);
    // Sort key 1 is the address of the current frame's device texture, so billboards showing the
    // same texture can be sorted together.
    EXPECT_EQ(m_billboard->GetSortKey(1), reinterpret_cast<std::uintptr_t>(m_billboard->m_deviceTextures[2]));
    EXPECT_TRUE(m_billboard->IsTranslucent());
}

// Draws one frame with alpha and one without, and reads the log to see which passes draw and how
// the alpha test is set around the draw.
TEST_F(BillboardTest, DrawOnlyInTheTranslucentPassWithAlphaTestForAlphaFrames) {
    m_renderer = std::make_unique<sealengine::CRenderer>();
    ASSERT_TRUE(m_renderer->Init(m_engine.get(), m_manager.get(), m_resources.get()));
    m_renderer->m_config.m_renderMode = 2;
    ASSERT_TRUE(m_billboard->Load("Fx\\Spark", 3));
    ASSERT_TRUE(m_billboard->CreateDeviceObjects(m_engine.get()));
    // Frame -1: nothing drawn, no failure.
    m_state->ClearLog();
    EXPECT_TRUE(m_billboard->Draw(sealengine::kPassTranslucent, m_renderer.get(), m_engine.get()));
    EXPECT_EQ(m_state->Count("DrawPrimitive"), 0u);

    const std::string testOn = RenderStateLine(RenderState::kAlphaTestEnable, 1);
    const std::string refOne = RenderStateLine(RenderState::kAlphaRef, 1);
    const std::string testOff = RenderStateLine(RenderState::kAlphaTestEnable, 0);
    struct Case {
        int frame;
        bool alpha;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        ASSERT_TRUE(m_billboard->Update(sealengine::IdentityMatrix(), c.frame, {0, 1, 0}, {1, 0, 0}));
        m_state->ClearLog();
        // Other passes must report success without drawing, because a billboard that is skipped is
        // not an error.
        for (int pass : {0, 1, 2, 3, 5})
            EXPECT_TRUE(m_billboard->Draw(pass, m_renderer.get(), m_engine.get()));
        EXPECT_EQ(m_state->Count("DrawPrimitive"), 0u);
        ASSERT_TRUE(m_billboard->Draw(sealengine::kPassTranslucent, m_renderer.get(), m_engine.get()));
        EXPECT_EQ(m_state->Count("DrawPrimitive 1 0 2"), 1u) << c.frame;
        const auto& log = m_state->log;
        const auto draw = std::find(log.begin(), log.end(), "DrawPrimitive 1 0 2");
        const auto on = std::find(log.begin(), log.end(), testOn);
        const auto off = std::find(log.begin(), log.end(), testOff);
        if (c.alpha) {
            EXPECT_LT(on, draw);
            // The search stops at the draw, so it returns draw itself when the reference value was
            // not set beforehand.
            EXPECT_NE(std::find(log.begin(), draw, refOne), draw);
            // std::find returns the first match, so this also rules out a switch-off before the
            // draw. A missing line would give end(), which is greater than draw as well, hence the
            // next check.
            EXPECT_GT(off, draw);
            EXPECT_NE(off, log.end());
        } else {
            // An opaque frame must leave the alpha test alone, so the enabling line may not appear
            // anywhere in the log.
            EXPECT_EQ(on, log.end());
        }
    }
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{});
}

// Frame 0 is the 16 x 8 image, and the expected message has to name that size. The frames load
// normally, so the failure comes from creating the textures.
TEST_F(BillboardTest, TextureCreationFailureNamesTheSize) {
    ASSERT_TRUE(m_billboard->Load("Fx\\Spark", 1));
    // An engine without its device makes no textures.
    graphtest::CTestDXOption option;
    graphtest::EnginePtr engine = graphtest::MakeRecordingEngine(std::make_shared<platform::gpu::CRecordingState>(), &option);
    EXPECT_FALSE(m_billboard->CreateDeviceObjects(engine.get()));
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{common::SJ(
                                "テクスチャの生成に失敗しました\nピクセルサイズ = (16 x 8)\n"
                                "ビデオカードメモリが足りないか、ビデオカードがこのサイズのテクスチャに\n"
                                "対応していない可能性があります")});
    // A failed creation must leave the billboard unbuilt, the state in which Update does nothing.
    EXPECT_FALSE(m_billboard->m_built);
}

}  // namespace
