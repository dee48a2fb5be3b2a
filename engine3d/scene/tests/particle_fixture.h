#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/resources/effects/particle_effect.h"
#include "engine3d/scene/particles/particle_effect_view.h"
#include "engine3d/scene/particles/sound_manager.h"
#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/drawing/drawables/surface_texture_manager.h"
#include "engine3d/resources/tests/test_images.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/scene/model/instance.h"
#include "foundation/text/sjis_literal.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "sound/wave_bank_interface.h"
#include "testing/pol_writer.h"
#include "testing/qdr_writer.h"
#include "testing/temp_folder.h"
#include "testing/test_timer.h"
#include "testing/wav_writer.h"

// A game folder of particle effects for the view tests, with the managers an
// effect view needs and a wave bank that records what it is asked.
//
// Effects (".3de" text in the archive "Data\3DData.red"):
//   Fx\A    "spark" (alpha PNG, half yellow, half dark red; standard blend)
//           born along a path, each flying off in the direction that the
//           emitter's rotation track gives at its birth (up, turning to the
//           right), growing smaller, fading in and out and turning a quarter
//           over its life; "glow" (BMP without alpha, additive) standing
//           still and swelling by its size track.
//   Fx\B    polygon particles of the small square model "quad" on a path.
//   Fx\Cam  one camera particle on a straight path from (0, 0, 0) at frame 0
//           to (3, 0, 0) at frame 30.
//   Fx\D    one billboard and the one-second wave Fx\D\D.wav.
//   Fx\C    "plumless" on the left and "buckeroo" on the right: two textures
//           whose names share a CRC-32, at equal depth.
//   Fx\Huge a count of 2147483647.
//   Fx\Neg  a texture frame time of -1.
//   Fx\None emitters of count 0.
namespace particletest {

using Bytes = std::vector<std::uint8_t>;
using Pol = testsupport::CPOLWriter;

struct SharedRelease {
    void operator()(sealengine::CSharedObject* object) const { sealengine::ReleaseShared(object); }
};
using InstancePtr = std::unique_ptr<sealengine::CInstance, SharedRelease>;
using ViewPtr = std::unique_ptr<sealengine::CParticleEffectView, SharedRelease>;

inline std::vector<std::string> TakeErrors() {
    thread::CCriticalLock lock(&sealengine::g_errorQueueSection);
    std::vector<std::string> errors = sealengine::g_errorQueue;
    sealengine::g_errorQueue.clear();
    return errors;
}

inline Bytes Text(const std::string& utf8) {
    const std::string& sjis = common::SJ(utf8.c_str());
    return Bytes(sjis.begin(), sjis.end());
}

inline Bytes ImageBytes(const std::string& name) {
    const std::string text = "IMG" + name;
    return Bytes(text.begin(), text.end());
}

// A soft round spot: colour inside the disc, alpha falling to 0 at the rim.
// A marked spot has a dark red right half, so that its turning shows.
inline testsupport::CTestSurface* Spot(std::uint32_t base, bool alpha, bool marked = false) {
    auto* surface = new testsupport::CTestSurface(16, 16, true, alpha, 32);
    surface->Fill([base, alpha, marked](int x, int y) {
        const std::uint32_t rgb = marked && x >= 8 ? 0xC02010u : base;
        const float dx = static_cast<float>(x) - 7.5f, dy = static_cast<float>(y) - 7.5f;
        const float r = std::sqrt(dx * dx + dy * dy) / 8.0f;
        if (!alpha)
            return r < 1.0f ? (0xFF000000u | rgb) : 0xFF000000u;
        const auto a = static_cast<std::uint32_t>(r < 1.0f ? (1.0f - r * r) * 255.0f : 0.0f);
        return (a << 24) | rgb;
    });
    return surface;
}

// A square of side 0.2 facing -z, centred on the origin.
inline Bytes QuadModel() {
    constexpr float h = 0.1f / 0.0254f;
    Pol::Model model;
    Pol::Material material;
    material.name = "Plain";
    model.materials = {material};
    Pol::Object object;
    object.name = "Quad(nolighting)";
    const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (const auto& c : corners) {
        Pol::Vertex vertex;
        vertex.x = c[0];
        vertex.y = c[1];
        object.vertices.push_back(vertex);
        object.uvs[0].push_back({0.0f, 0.0f});
        object.colours.push_back(0xFFE0A040u);
    }
    for (const auto& f : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
        Pol::Face face;
        face.vertex = f;
        face.uv[0] = f;
        face.colour = f;
        object.faces.push_back(face);
    }
    model.objects.push_back(object);
    return Pol::Write(model);
}

// Channel operations recorded as "Name channel [argument]".
class CFakeWaveBank : public kiwi::IWaveBank {
public:
    bool LoadMemory(int n, const void* image, int size) override {
        calls.push_back("LoadMemory " + std::to_string(n) + " " + std::to_string(size));
        if (!image || size <= 0 || failLoads)
            return false;
        loaded[n] = true;
        return true;
    }
    bool UnloadChannel(int n) override {
        calls.push_back("UnloadChannel " + std::to_string(n));
        loaded.erase(n);
        return true;
    }
    bool IsPlaying(int n) override {
        calls.push_back("IsPlaying " + std::to_string(n));
        return playing;
    }
    int GetLength(int n) override { return loaded.count(n) ? length : 0; }
    bool Seek(int n, int ms) override {
        calls.push_back("Seek " + std::to_string(n) + " " + std::to_string(ms));
        return true;
    }
    bool Play(int n) override {
        calls.push_back("Play " + std::to_string(n));
        return true;
    }
    // The calls but the IsPlaying questions.
    std::vector<std::string> Actions() const {
        std::vector<std::string> out;
        for (const std::string& call : calls)
            if (call.rfind("IsPlaying", 0) != 0)
                out.push_back(call);
        return out;
    }

    std::vector<std::string> calls;
    std::map<int, bool> loaded;
    bool playing = false;
    bool failLoads = false;
    int length = 1000;
};

inline std::string Object(const std::string& name, const std::string& body) {
    return "オブジェクト \"" + name + "\" = { " + body + " } ";
}

class ParticleWorld {
public:
    ParticleWorld() {
        m_ok = m_folder.Ok();
        m_decoder = new engine3dtest::FakeDecoder;
        m_decoder->Register("spark", Spot(0xFFE080u, true, true));
        m_decoder->Register("glow", Spot(0x4080FFu, false));
        m_decoder->Register("plumless", Spot(0xFF2020u, true));
        m_decoder->Register("buckeroo", Spot(0x20FF20u, true));
        using Entry = testsupport::CQDRWriter::Entry;
        const std::string wave = [] {
            const std::vector<char> w = testsupport::BuildWav({}, testsupport::MakeTonePcm(2, 44100, 16, 44100));
            return std::string(w.begin(), w.end());
        }();
        const std::vector<Entry> entries = {
            Entry("Fx\\A\\A.3de", Text(Object("spark", "位置リスト = { 0, -0.5, -0.4, 0 }, { 60, 0.5, -0.4, 0 } "
                                                       "個数 = 4 子フレーム = 60 テクスチャ = \"spark\" "
                                                       "ブレンドタイプ = 標準 開始サイズ = 0.3 終了サイズ = 0.15 "
                                                       "アルファフェードインフレーム = 10 "
                                                       "アルファフェードアウトフレーム = 20 "
                                                       "方向タイプ = エミッタ座標系 方向 = 0, 1, 0 速度 = 0.6 "
                                                       "回転リスト = { 0, 0, 0, 0, 線形 }, "
                                                       "{ 60, 0, 0, -90, 線形 } "
                                                       "開始Ｚ回転角度 = 0 終了Ｚ回転角度 = 90") +
                                      Object("glow", "位置リスト = { 0, 0, 0.3, 0.5 } 個数 = 3 子フレーム = 0 "
                                                     "テクスチャ = \"glow\" ブレンドタイプ = 加算 "
                                                     "方向タイプ = 指定方向 方向 = 1, 0, 0 速度 = 0 "
                                                     "開始サイズ = 0.2 終了サイズ = 0.2 "
                                                     "サイズリスト = { 0, 1 }, { 60, 2 } "
                                                     "乗算カラーリスト = { 0, 1, 1, 1, 線形 }"))),
            Entry("Fx\\A\\spark.png", ImageBytes("spark")),
            Entry("Fx\\A\\glow.bmp", ImageBytes("glow")),
            Entry("Fx\\B\\B.3de", Text(Object("quads", "種類 = ポリゴンオブジェクト ポリゴン = \"quad\" 個数 = 3 "
                                                       "位置リスト = { 0, -0.6, 0, 0 }, { 60, 0.6, 0, 0 } "
                                                       "子フレーム = 0 姿勢タイプ = なし 方向タイプ = 指定方向 "
                                                       "方向 = 0, 1, 0 開始Ｚ回転角度 = 0 終了Ｚ回転角度 = 0"))),
            Entry("Fx\\B\\quad\\quad.pol", QuadModel()),
            Entry("Fx\\Cam\\Cam.3de",
                  Text(Object("eye", "種類 = カメラ 個数 = 1 位置リスト = { 0, 0, 0, 0 }, { 30, 3, 0, 0 }"))),
            Entry("Fx\\D\\D.3de", Text(Object("spark", "テクスチャ = \"spark\" 個数 = 1"))),
            Entry("Fx\\D\\spark.png", ImageBytes("spark")),
            Entry("Fx\\D\\D.wav", Bytes(wave.begin(), wave.end())),
            Entry("Fx\\C\\C.3de", Text(Object("red", "位置リスト = { 0, -0.5, 0, 0 } テクスチャ = \"plumless\" "
                                                     "ブレンドタイプ = 標準 方向タイプ = 指定方向 方向 = 1, 0, 0") +
                                       Object("green", "位置リスト = { 0, 0.5, 0, 0 } テクスチャ = \"buckeroo\" "
                                                       "ブレンドタイプ = 標準 方向タイプ = 指定方向 方向 = 1, 0, 0"))),
            Entry("Fx\\C\\plumless.png", ImageBytes("plumless")),
            Entry("Fx\\C\\buckeroo.png", ImageBytes("buckeroo")),
            Entry("Fx\\Huge\\Huge.3de", Text(Object("many", "個数 = 2147483647"))),
            Entry("Fx\\Neg\\Neg.3de", Text(Object("neg", "テクスチャ = \"spark\" テクスチャアニメフレーム = -1"))),
            Entry("Fx\\Neg\\spark.png", ImageBytes("spark")),
            Entry("Fx\\None\\None.3de", Text(Object("a", "個数 = 0 テクスチャ = \"spark\"") +
                                           Object("b", "個数 = 0 種類 = カメラ"))),
        };
        const Bytes archive = testsupport::CQDRWriter::Write(entries);
        m_ok = m_ok && m_folder.Write("Data/3DData.red", std::string(archive.begin(), archive.end()));
        m_factory = new surfacefactory::CSurfaceFactory;
        m_decoder->AddRef();  // the resource manager's
        m_resources = std::make_unique<sealengine::CResourceManager>(&m_graph, m_decoder, m_factory, nullptr);
        m_ok = m_ok && m_resources->OpenArchive(m_folder.SystemFolder());
        m_textures.SetResourceManager(m_resources.get());
        m_sounds.SetWaveBank(&m_bank);
        m_sounds.SetTimer(&m_timer);
    }
    ~ParticleWorld() {
        m_instances.clear();
        m_surfaceTextures.Clear();
        m_textures.Clear();
        m_resources.reset();
        m_decoder->Release();
        m_factory->Release();
    }
    ParticleWorld(const ParticleWorld&) = delete;
    ParticleWorld& operator=(const ParticleWorld&) = delete;

    bool Ok() const { return m_ok; }

    // An effect instance with the effect loaded (at once); it lives as long
    // as the world.
    sealengine::CInstance* Effect(const std::string& name) {
        m_instances.emplace_back(new sealengine::CInstance(nullptr, nullptr));
        sealengine::CInstance* instance = m_instances.back().get();
        instance->SetResourceManager(m_resources.get());
        instance->SetTextureManager(&m_textures);
        instance->SetType(sealengine::CInstance::kEffect);
        EXPECT_TRUE(instance->Load(name)) << name;
        return instance;
    }
    ViewPtr View() {
        ViewPtr view(new sealengine::CParticleEffectView(&m_sounds));
        view->SetTextureManager(&m_textures);
        view->SetResourceManager(m_resources.get());
        return view;
    }
    // A view made and given its device objects.
    ViewPtr Built(sealengine::CInstance* instance, IGraphEngine* engine) {
        ViewPtr view = View();
        EXPECT_TRUE(view->Create(*instance->GetEffect(), &m_surfaceTextures));
        EXPECT_TRUE(m_surfaceTextures.CreateTextures(engine, false));
        EXPECT_TRUE(view->CreateDeviceObjects(engine));
        return view;
    }

    bool m_ok = false;
    testsupport::TempFolder m_folder;
    ISurfaceFactory* m_factory = nullptr;
    engine3dtest::FakeDecoder* m_decoder = nullptr;
    graph::CGraph m_graph;
    std::unique_ptr<sealengine::CResourceManager> m_resources;
    sealengine::CGameTextureManager m_textures;
    sealengine::CSurfaceTextureManager m_surfaceTextures;
    CFakeWaveBank m_bank;
    testsupport::CTestTimer m_timer{10000};
    sealengine::CSoundManager m_sounds;
    std::vector<InstancePtr> m_instances;
};

}  // namespace particletest
