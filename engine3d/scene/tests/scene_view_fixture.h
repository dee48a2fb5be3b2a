#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/resources/tests/model_fixture.h"
#include "engine3d/scene/seal_model.h"
#include "engine3d/scene/shader_manager.h"
#include "engine3d/scene/tests/scene_fixture.h"
#include "graphics/surface_factory.h"
#include "graphics/tests/engine_test_support.h"

// The scene fixture's game folder with drawable models ("Ground", a flat
// box, "Box", and the skinned three-bone column "Figure" with its motion
// "Pose"), images (the fake decoder's "IMG" bytes): "sky.bmp" (64 x 48,
// opaque), CG 5 ("CG\CG00005.png", 8 x 8 with alpha) and the billboard
// "Leaf" (8 x 8 with alpha); a recording device, its shader manager and a
// texture manager the resource manager owns.
namespace scenetest {

class SceneViewFixture : public SceneFixture {
protected:
    std::vector<testsupport::CQDRWriter::Entry> ExtraEntries() override {
        using Entry = testsupport::CQDRWriter::Entry;
        using modeltest::Box;
        using modeltest::Material;
        Pol::Model ground;
        ground.materials = {Material("Ground")};
        ground.objects = {Box("Ground", 0, {0, -22, 0}, {300, 2, 300}, 0xFF608040u)};
        Pol::Model box;
        box.materials = {Material("Wood")};
        box.objects = {Box("Box", 0, {-40, 0, 0}, {14, 14, 14}, 0xFFC08040u)};
        Pol::Model figure = modeltest::SkinnedColumn(3, 20, 6, "Figure");
        figure.materials = {Material("Skin")};
        return {Entry("sky.bmp", B("IMGsky")),
                Entry("CG\\CG00005.png", B("IMGcg5")),
                Entry("Leaf\\Leaf.png", B("IMGleaf")),
                Entry("Ground\\Ground.pol", Pol::Write(ground), 0),
                Entry("Box\\Box.pol", Pol::Write(box), 0),
                Entry("Figure\\Figure.pol", Pol::Write(figure), 0),
                Entry("Figure\\Pose.mot", testsupport::CMOTWriter::Write(testsupport::CMOTWriter::Simple(
                                                 {"Root", "Bone1", "Bone2"}, {-1, 0, 1}, 31)))};
    }
    void SetUp() override {
        m_decoder = new engine3dtest::FakeDecoder;
        auto* sky = new engine3dtest::CTestSurface(64, 48, true, false, 32);
        // Blue at the top, pale towards the horizon.
        sky->Fill([](int, int y) {
            const auto t = static_cast<std::uint32_t>(y * 4);
            return 0xFF000000u | (0x40u + t / 2) << 16 | (0x60u + t / 2) << 8 | 0xE0u;
        });
        m_decoder->Register("sky", sky);
        auto* cg5 = new engine3dtest::CTestSurface(8, 8, true, true, 32);
        cg5->Fill([](int x, int y) { return x < 4 ? 0xFFFF8020u : (y < 4 ? 0x80FFFFFFu : 0x00000000u); });
        m_decoder->Register("cg5", cg5);
        auto* leaf = new engine3dtest::CTestSurface(8, 8, true, true, 32);
        leaf->Fill([](int x, int y) { return (x + y) % 4 == 0 ? 0x00000000u : 0xFF30C040u; });
        m_decoder->Register("leaf", leaf);
        m_decoder->AddRef();
        m_managerDecoder = m_decoder;
        m_factory = new surfacefactory::CSurfaceFactory;
        m_managerFactory = m_factory;
        SceneFixture::SetUp();
        m_textures = new sealengine::CGameTextureManager;
        m_textures->SetResourceManager(m_manager.get());
        m_manager->SetGameTextureManager(m_textures);
        m_list.SetTextureManager(m_textures);
        m_engine = graphtest::MakeRecordingEngine(m_state, &m_option);
        ASSERT_TRUE(m_engine->CreateDevice());
        m_shaders = std::make_unique<sealengine::CShaderManager>(m_engine.get(), false, m_folder.SystemFolder());
        ASSERT_TRUE(m_shaders->Load());
        ClearErrors();
    }
    void TearDown() override {
        SceneFixture::TearDown();
        m_shaders.reset();
        m_manager.reset();
        m_factory->Release();
        m_decoder->Release();
    }
    // A scene model over this folder, its list set up as the fixture's.
    std::unique_ptr<sealengine::CSealModel> MakeModel() {
        auto model = std::make_unique<sealengine::CSealModel>(&m_workers);
        model->SetResourceManager(m_manager.get());
        model->SetTextureManager(m_textures);
        model->Reset();
        SetUpList(model->m_instances);
        model->m_instances.SetTextureManager(m_textures);
        return model;
    }
    static Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }
    static std::vector<std::string> TakeErrors() {
        std::vector<std::string> errors = Errors();
        ClearErrors();
        return errors;
    }

    engine3dtest::FakeDecoder* m_decoder = nullptr;
    ISurfaceFactory* m_factory = nullptr;
    sealengine::CGameTextureManager* m_textures = nullptr;
    std::shared_ptr<platform::gpu::CRecordingState> m_state = std::make_shared<platform::gpu::CRecordingState>();
    graphtest::CTestDXOption m_option;
    graphtest::EnginePtr m_engine;
    std::unique_ptr<sealengine::CShaderManager> m_shaders;
};

}  // namespace scenetest
