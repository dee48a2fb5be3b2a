#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/resources/tests/model_fixture.h"
#include "engine3d/scene/model/seal_model.h"
#include "engine3d/drawing/shader_manager.h"
#include "engine3d/scene/tests/scene_fixture.h"
#include "graphics/decodecg/decode_cg.h"
#include "graphics/surface_factory.h"
#include "graphics/tests/engine_test_support.h"
#include "testing/image_writers.h"

// The scene fixture's game folder with drawable models ("Ground", a flat
// box, "Box", and the skinned three-bone column "Figure" with its motion
// "Pose", a bend of its two joints), image files read by the real decoder:
// "sky.bmp" (64 x 48, 24 bits, opaque), CG 5 ("CG\CG00005.png", 8 x 8 with
// alpha), the two-emitter billboard effect "Fx\Glint" ("spark.png" with
// alpha, standard blend; "glow.bmp" without, additive); the billboard "Leaf"
// (8 x 8 with alpha, the fake decoder's "IMG" bytes); a recording device,
// its shader manager and a texture manager the resource manager owns.
namespace scenetest {

// Pixels as the image writers take them: blue, green, red, alpha.
inline Bytes Pixels(int width, int height, const std::function<std::uint32_t(int, int)>& argb) {
    Bytes out;
    out.reserve(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = argb(x, y);
            for (int shift : {0, 8, 16, 24})
                out.push_back(static_cast<std::uint8_t>(c >> shift));
        }
    return out;
}

// A PNG with alpha (red first in the file).
inline Bytes PngOf(int width, int height, const std::function<std::uint32_t(int, int)>& argb) {
    Bytes samples = Pixels(width, height, argb);
    for (std::size_t i = 0; i < samples.size(); i += 4)
        std::swap(samples[i], samples[i + 2]);
    return testsupport::WritePNG(width, height, 6, 8, samples);
}

// A soft round spot of 16 x 16: the colour inside the disc with alpha
// falling to 0 at the rim, or opaque on black without alpha. A marked spot
// has a dark red right half, so that its turning shows.
inline std::uint32_t Spot(int x, int y, std::uint32_t rgb, bool alpha, bool marked) {
    if (marked && x >= 8)
        rgb = 0xC02010u;
    const float dx = static_cast<float>(x) - 7.5f, dy = static_cast<float>(y) - 7.5f;
    const float r = std::sqrt(dx * dx + dy * dy) / 8.0f;
    if (!alpha)
        return r < 1.0f ? (0xFF000000u | rgb) : 0xFF000000u;
    const auto a = static_cast<std::uint32_t>(r < 1.0f ? (1.0f - r * r) * 255.0f : 0.0f);
    return (a << 24) | rgb;
}

// The figure's motion "Pose": its foot upright, each of its two joints
// bending about z by this many degrees a frame (20 degrees at frame 15, so
// that its top leans 40 degrees from the upright).
constexpr float kFigureBendPerFrame = 20.0f / 15.0f;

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
        // Blue at the top, pale towards the horizon.
        const Bytes sky = testsupport::WriteBMP(24, 64, 48, Pixels(64, 48, [](int, int y) {
            const auto t = static_cast<std::uint32_t>(y * 4);
            return 0xFF000000u | (0x40u + t / 2) << 16 | (0x60u + t / 2) << 8 | 0xE0u;
        }));
        const Bytes cg5 = PngOf(8, 8, [](int x, int y) {
            return x < 4 ? 0xFFFF8020u : (y < 4 ? 0x80FFFFFFu : 0x00000000u);
        });
        const Bytes spark = PngOf(16, 16, [](int x, int y) { return Spot(x, y, 0xFFE080u, true, true); });
        const Bytes glow = testsupport::WriteBMP(24, 16, 16, Pixels(16, 16, [](int x, int y) {
            return Spot(x, y, 0x4080FFu, false, false);
        }));
        const std::string glint =
            "オブジェクト \"spark\" = { 位置リスト = { 0, -0.5, -0.4, 0 }, { 60, 0.5, -0.4, 0 } 個数 = 4 "
            "子フレーム = 60 テクスチャ = \"spark\" ブレンドタイプ = 標準 開始サイズ = 0.3 終了サイズ = 0.15 "
            "アルファフェードインフレーム = 10 アルファフェードアウトフレーム = 20 方向タイプ = エミッタ座標系 "
            "方向 = 0, 1, 0 速度 = 0.6 回転リスト = { 0, 0, 0, 0, 線形 }, { 60, 0, 0, -90, 線形 } "
            "開始Ｚ回転角度 = 0 終了Ｚ回転角度 = 90 } "
            "オブジェクト \"glow\" = { 位置リスト = { 0, 0, 0.3, 0.5 } 個数 = 3 子フレーム = 0 "
            "テクスチャ = \"glow\" ブレンドタイプ = 加算 方向タイプ = 指定方向 方向 = 1, 0, 0 速度 = 0 "
            "開始サイズ = 0.2 終了サイズ = 0.2 サイズリスト = { 0, 1 }, { 60, 2 } "
            "乗算カラーリスト = { 0, 1, 1, 1, 線形 } }";
        return {Entry("sky.bmp", sky),
                Entry("CG\\CG00005.png", cg5),
                Entry("Fx\\Glint\\Glint.3de", Text(glint)),
                Entry("Fx\\Glint\\spark.png", spark),
                Entry("Fx\\Glint\\glow.bmp", glow),
                Entry("Leaf\\Leaf.png", B("IMGleaf")),
                Entry("Ground\\Ground.pol", Pol::Write(ground), 0),
                Entry("Box\\Box.pol", Pol::Write(box), 0),
                Entry("Figure\\Figure.pol", Pol::Write(figure), 0),
                Entry("Figure\\Pose.mot", modeltest::BendMotion(3, 20, 31, kFigureBendPerFrame, false))};
    }
    void SetUp() override {
        m_decoder = new engine3dtest::FakeDecoder;
        auto* leaf = new engine3dtest::CTestSurface(8, 8, true, true, 32);
        leaf->Fill([](int x, int y) { return (x + y) % 4 == 0 ? 0x00000000u : 0xFF30C040u; });
        m_decoder->Register("leaf", leaf);
        m_decoder->AddRef();
        m_managerDecoder = m_decoder;
        m_factory = new surfacefactory::CSurfaceFactory;
        m_managerFactory = m_factory;
        m_decoder->SetFileDecoder(new decodecg::CDecodeCG(m_factory));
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
