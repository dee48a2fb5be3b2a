// Movie sprites (a filled engine sprite) and 3D layers (an engine sprite with
// a 3D draw plug-in bound) against a fake 3D engine that records its calls.
#include "foundation/debug_printf.h"
#include "foundation/text/sjis_literal.h"
#include "graphics/chipmunk/sprite.h"
#include "parts/sprites/3d_layer_sprite.h"
#include "parts/sprites/3d_plugin_host.h"
#include "parts/sprites/movie_sprite.h"
#include "parts/sprites/sprite_factory.h"
#include "parts/tests/part_sprite_fixture.h"

#include <map>
#include <string>
#include <vector>

namespace partsengine::testsupport_parts {
namespace {

// A plug-in table: each plug-in keeps the sprite it is bound to and a scene
// value its state carries. The state is written as the 3D engine does: an
// int32 0, the scene, two flag bytes.
class CFake3DHost : public I3DPluginHost {
public:
    // An m_sprite of -1 means unbound. Unbinding writes -1 back but leaves the entry in the table;
    // only ReleasePlugin or a test's own erase takes it out.
    struct Plugin {
        int m_sprite = -1;
        int m_scene = 0;
    };

    int CreatePlugin() override {
        m_calls.push_back("create");
        // The call is recorded before this check, so m_calls lists attempts as well as successes.
        // A failed create adds no entry and uses up no number.
        if (m_failCreate) {
            return -1;
        }
        m_plugins[m_next] = Plugin{};
        // Numbers count up from 0 and are not handed out again after a release, so a test can tell
        // a second plug-in (1) from the first (0).
        return m_next++;
    }
    bool BindPlugin(int plugin, int sprite) override {
        m_calls.push_back("bind " + std::to_string(plugin) + " " + std::to_string(sprite));
        auto it = m_plugins.find(plugin);
        // Fails on request or for a number not in the table. Nothing is changed then, so a new
        // plug-in stays unbound.
        if (m_failBind || it == m_plugins.end()) {
            return false;
        }
        it->second.m_sprite = sprite;
        return true;
    }
    bool UnbindPlugin(int plugin) override {
        m_calls.push_back("unbind " + std::to_string(plugin));
        auto it = m_plugins.find(plugin);
        // A refused unbind keeps both the entry and its sprite, so the same plug-in can be unbound
        // again once the switch is off.
        if (m_failUnbind || it == m_plugins.end()) {
            return false;
        }
        it->second.m_sprite = -1;
        return true;
    }
    bool ReleasePlugin(int plugin) override {
        m_calls.push_back("release " + std::to_string(plugin));
        // Erasing an unknown number does nothing and still counts as success. The plug-in need not
        // be unbound first; the order of the calls can only be seen in m_calls.
        m_plugins.erase(plugin);
        return true;
    }
    bool SaveState(int plugin, fileimage::CFileImageMaker& writer) override {
        auto it = m_plugins.find(plugin);
        // An unknown plug-in fails before a byte is written.
        if (it == m_plugins.end()) {
            return false;
        }
        writer.WriteInt(0);
        writer.WriteInt(it->second.m_scene);
        writer.GetVector().push_back(1);
        writer.GetVector().push_back(0);
        return true;
    }
    bool LoadState(int plugin, fileimage::CFileImageAnalyser& reader) override {
        auto it = m_plugins.find(plugin);
        std::int32_t zero = 0;
        std::int32_t scene = 0;
        std::uint8_t flags[2] = {};
        // The chain stops at its first failure, so nothing is read for an unknown plug-in. The
        // leading int and the flags are read only to move the reader past them; their values are
        // not checked.
        if (it == m_plugins.end() || !reader.ReadInt(zero) || !reader.ReadInt(scene) ||
            !reader.ReadBytes(flags, 2)) {
            return false;
        }
        // The scene is stored only after the whole state was read, so short data leaves the
        // plug-in as it was.
        it->second.m_scene = scene;
        return true;
    }

    // Open to the tests, which plant a scene here or erase a plug-in behind the layer's back.
    std::map<int, Plugin> m_plugins;
    std::vector<std::string> m_calls;
    int m_next = 0;
    // The three switches are looked at on each call, so a test can turn one on after a success and
    // off again before the clean-up.
    bool m_failCreate = false;
    bool m_failBind = false;
    bool m_failUnbind = false;
};

// SetUp installs no 3D engine. A test that needs one passes m_host to Set3DPluginHost itself, and
// TearDown takes it out again so that the next test starts without one.
class TargetSpriteTest : public PartSpriteFixture {
protected:
    void SetUp() override {
        PartSpriteFixture::SetUp();
        // The sink captures this fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        common::SetDebugLogSink([this](const char* text) { m_debug.emplace_back(text); });
    }
    void TearDown() override {
        // m_host is a member of the fixture; the global pointer to it must not outlive it.
        Set3DPluginHost(nullptr);
        common::SetDebugLogSink({});
        PartSpriteFixture::TearDown();
    }
    CMovieSprite* MakeMovie() { return new CMovieSprite(&m_engine, &m_factory, &m_graph); }
    C3DLayerSprite* MakeLayer() { return new C3DLayerSprite(&m_engine, &m_factory, &m_graph); }
    // Looks the sprite up in the engine by number, so the tests read what the engine holds and not
    // what the part sprite says of itself.
    chipmunk::CSprite* EngineSprite(const CSprite* s) { return Sprites().Find(s->GetSpriteNumber()); }
    // Samples two opposite corners and one inner point; for 64 x 48 these are (0, 0), (63, 47) and
    // (32, 16). A failed ASSERT here leaves only this helper, and the calling test goes on.
    void ExpectFilled(const CSprite* s, int width, int height, int r, int g, int b) {
        chipmunk::CSprite* sprite = EngineSprite(s);
        ASSERT_NE(sprite, nullptr);
        ASSERT_NE(sprite->m_surface, nullptr);
        EXPECT_EQ(sprite->m_surface->GetWidth(), width);
        EXPECT_EQ(sprite->m_surface->GetHeight(), height);
        for (auto [x, y] :
             {std::pair{0, 0}, std::pair{width - 1, height - 1}, std::pair{width / 2, height / 3}}) {
            const std::uint8_t* p = Pixel(sprite->m_surface, x, y);
            // Pixels are stored blue first, so red is the third byte.
            EXPECT_EQ(p[0], b);
            EXPECT_EQ(p[1], g);
            EXPECT_EQ(p[2], r);
        }
    }
    void ExpectOneDebugLine(const char* text) {
        // Both a missing message and a second one fail here. The list is cleared at the end so
        // that a later check counts from none.
        ASSERT_EQ(m_debug.size(), 1u);
        EXPECT_EQ(m_debug[0], common::SJ(text));
        m_debug.clear();
    }

    std::vector<std::string> m_debug;
    CFake3DHost m_host;
};

TEST_F(TargetSpriteTest, MovieOfZeroWidthFailsAndStaysEmpty) {
    CMovieSprite* movie = MakeMovie();
    // A first, valid picture is made so that the failing call has something to drop; the checks
    // below would otherwise hold for a sprite that was never filled.
    ASSERT_TRUE(movie->Create(8, 8, 1, 2, 3));
    EXPECT_FALSE(movie->Create(0, 10, 16, 32, 48));
    ExpectOneDebugLine("【ムービーパーツ】スプライトの作成に失敗しました。");
    EXPECT_FALSE(movie->HasContent());
    EXPECT_EQ(movie->GetSpriteNumber(), -1);
    EXPECT_EQ(movie->GetWidth(), 0);
    EXPECT_EQ(movie->GetHeight(), 0);
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(movie->Save(image));
    // Parentheses matter here: they ask for 21 zero bytes, while braces would make a vector of the
    // two bytes 21 and 0.
    EXPECT_EQ(image.GetVector(), std::vector<std::uint8_t>(21, 0));
    movie->Release();
}

TEST_F(TargetSpriteTest, MovieOfTheSameSizeKeepsItsNumberAndRefills) {
    CMovieSprite* movie = MakeMovie();
    ASSERT_TRUE(movie->Create(64, 48, 200, 10, 20));
    const int number = movie->GetSpriteNumber();
    ExpectFilled(movie, 64, 48, 200, 10, 20);
    // All three channels differ from the first fill, so a picture that was kept but not refilled
    // would show.
    ASSERT_TRUE(movie->Create(64, 48, 5, 6, 7));
    EXPECT_EQ(movie->GetSpriteNumber(), number);
    ExpectFilled(movie, 64, 48, 5, 6, 7);
    // Another size makes the picture anew.
    ASSERT_TRUE(movie->Create(10, 20, 9, 9, 9));
    ExpectFilled(movie, 10, 20, 9, 9, 9);
    ASSERT_TRUE(movie->ReleaseMovie());
    EXPECT_FALSE(movie->HasContent());
    EXPECT_EQ(movie->GetWidth(), 0);
    EXPECT_TRUE(m_debug.empty());
    movie->Release();
}

TEST_F(TargetSpriteTest, MovieSavesAndLoadsItsPictureOrNone) {
    CMovieSprite* movie = MakeMovie();
    ASSERT_TRUE(movie->Create(320, 240, 16, 32, 48));
    ExpectRoundTrip(*movie, [this] { return MakeMovie(); });
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(movie->Save(image));
    CMovieSprite* copy = MakeMovie();
    // Sprites start out dirty, so the flag is cleared first; the dirty state seen after the load
    // can then only come from Load.
    copy->ClearDirty();
    fileimage::CFileImageAnalyser reader(image.GetVector());
    ASSERT_TRUE(copy->Load(reader));
    EXPECT_TRUE(copy->IsDirty());
    ExpectFilled(copy, 320, 240, 16, 32, 48);

    // Saved without a picture: the loaded sprite drops the one it had.
    ASSERT_TRUE(movie->ReleaseMovie());
    fileimage::CFileImageMaker empty;
    ASSERT_TRUE(movie->Save(empty));
    fileimage::CFileImageAnalyser emptyReader(empty.GetVector());
    ASSERT_TRUE(copy->Load(emptyReader));
    EXPECT_FALSE(copy->HasContent());
    EXPECT_EQ(copy->GetWidth(), 0);
    movie->Release();
    copy->Release();
}

TEST_F(TargetSpriteTest, BothKindsSitAtThePartPositionOnlyAndNeverHit) {
    Set3DPluginHost(&m_host);
    CMovieSprite* movie = MakeMovie();
    ASSERT_TRUE(movie->Create(20, 10, 1, 1, 1));
    C3DLayerSprite* layer = MakeLayer();
    ASSERT_TRUE(layer->CreatePlugin());
    const CPartCamera projection(640, 480);
    // The vector's type is spelled out because the two pointers have different types and a bare
    // list would not deduce one.
    for (CSprite* s : std::vector<CSprite*>{movie, layer}) {
        s->UpdateTransform(100.5f, 20.0f, 5, 2.0f, 2.0f, 10.0f, 20.0f, 30.0f, projection);
        chipmunk::CSprite* sprite = EngineSprite(s);
        ASSERT_NE(sprite, nullptr);
        // Scale 2 and three rotations go in, and the place comes out as given.
        EXPECT_EQ(sprite->m_x, 100.5f);
        EXPECT_EQ(sprite->m_y, 20.0f);
        // Origin mode 5 would centre a 20 x 10 picture at left 90 and top 15. The expected 100 and
        // 20 show that the mode and the scale are ignored and the fraction of 100.5 is dropped.
        EXPECT_EQ(s->GetLeft(100.5f, 20.0f, 5, 2.0f, 2.0f, 0, 0, 0, projection), 100);
        EXPECT_EQ(s->GetTop(100.5f, 20.0f, 5, 2.0f, 2.0f, 0, 0, 0, projection), 20);
        // (101, 21) lies within the movie's 20 x 10 picture and still does not hit.
        EXPECT_FALSE(s->HitTest(101, 21, 100.5f, 20.0f, 5, 2.0f, 2.0f, 0, 0, 0, projection, false));
        EXPECT_FALSE(s->IsRotatable());
        EXPECT_FALSE(s->IsScalable());
        EXPECT_EQ(s->GetSpriteCount(), 1);
        s->SetZ(7);
        s->SetAddColor(300, -5, 12);
        EXPECT_EQ(sprite->m_depth, 7);
        // Each channel is clamped by itself: 300 becomes 255, -5 becomes 0 and 12 stays.
        EXPECT_EQ(sprite->m_addColour[0], 255);
        EXPECT_EQ(sprite->m_addColour[1], 0);
        EXPECT_EQ(sprite->m_addColour[2], 12);
        EXPECT_EQ(sprite->m_addColour[3], 0);
        std::vector<int> numbers;
        s->GetSpriteNumbers(numbers);
        EXPECT_EQ(numbers, std::vector<int>{sprite->m_number});
    }
    // The layer reports no width although its engine sprite has a surface 1 pixel wide.
    EXPECT_EQ(layer->GetWidth(), 0);
    EXPECT_EQ(movie->GetWidth(), 20);
    movie->Release();
    layer->Release();
}

TEST_F(TargetSpriteTest, LayerWithoutA3DEngineFailsWithTheCreationMessage) {
    C3DLayerSprite* layer = MakeLayer();
    EXPECT_FALSE(layer->CreatePlugin());
    ExpectOneDebugLine("【３Ｄレイヤパーツ】プラグインの作成に失敗しました。");
    EXPECT_EQ(layer->GetPluginNumber(), -1);
    EXPECT_TRUE(layer->HasContent());  // the empty 1 x 1 picture stays
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(layer->Save(image));
    EXPECT_EQ(image.GetVector(), std::vector<std::uint8_t>{0});
    layer->Release();
}

TEST_F(TargetSpriteTest, LayerBindsAndReleasesItsPlugin) {
    Set3DPluginHost(&m_host);
    C3DLayerSprite* layer = MakeLayer();
    ASSERT_TRUE(layer->CreatePlugin());
    const int number = layer->GetSpriteNumber();
    ASSERT_GT(number, 0);
    EXPECT_EQ(EngineSprite(layer)->m_surface->GetWidth(), 1);
    EXPECT_EQ(layer->GetPluginNumber(), 0);
    EXPECT_EQ(m_host.m_plugins.at(0).m_sprite, number);
    // Again: the first plug-in goes before the second is made.
    ASSERT_TRUE(layer->CreatePlugin());
    // The number 1 shows that a second plug-in was really created rather than the first bound
    // again.
    EXPECT_EQ(layer->GetPluginNumber(), 1);
    EXPECT_EQ(m_host.m_plugins.count(0), 0u);
    ASSERT_TRUE(layer->ReleasePlugin());
    EXPECT_EQ(layer->GetPluginNumber(), -1);
    EXPECT_FALSE(layer->HasContent());
    EXPECT_FALSE(EngineHas(number));
    EXPECT_TRUE(m_host.m_plugins.empty());
    // Without a plug-in the release only drops the picture.
    m_host.m_calls.clear();
    EXPECT_TRUE(layer->ReleasePlugin());
    // The record was cleared just before, so an empty list proves that the host was not called at
    // all.
    EXPECT_TRUE(m_host.m_calls.empty());
    EXPECT_TRUE(m_debug.empty());
    // The destructor releases a bound plug-in.
    ASSERT_TRUE(layer->CreatePlugin());
    layer->Release();
    // The fake's table shrinks only through ReleasePlugin here, so its being empty shows that the
    // call was made.
    EXPECT_TRUE(m_host.m_plugins.empty());
    EXPECT_FALSE(EngineHas(number));
}

TEST_F(TargetSpriteTest, AFailedBindReleasesThePluginAndLaterReleaseSucceeds) {
    Set3DPluginHost(&m_host);
    m_host.m_failBind = true;
    C3DLayerSprite* layer = MakeLayer();
    // The create succeeds and only the bind fails, so the layer already holds a plug-in number
    // that it has to give back.
    EXPECT_FALSE(layer->CreatePlugin());
    ExpectOneDebugLine("【３Ｄレイヤパーツ】プラグインのバインドに失敗しました。");
    EXPECT_EQ(layer->GetPluginNumber(), -1);
    EXPECT_TRUE(m_host.m_plugins.empty());  // not left behind unowned
    EXPECT_TRUE(layer->ReleasePlugin());
    EXPECT_FALSE(layer->HasContent());
    layer->Release();
}

TEST_F(TargetSpriteTest, AFailedUnbindKeepsThePlugin) {
    Set3DPluginHost(&m_host);
    C3DLayerSprite* layer = MakeLayer();
    ASSERT_TRUE(layer->CreatePlugin());
    m_host.m_failUnbind = true;
    EXPECT_FALSE(layer->ReleasePlugin());
    ExpectOneDebugLine("【３Ｄレイヤパーツ】プラグインのアンバインドに失敗しました\n");
    EXPECT_EQ(layer->GetPluginNumber(), 0);
    EXPECT_TRUE(layer->HasContent());
    // The destructor releases a bound plug-in through the host, so the switch goes off first; the
    // table could not be expected empty otherwise.
    m_host.m_failUnbind = false;
    layer->Release();
    EXPECT_TRUE(m_host.m_plugins.empty());
}

TEST_F(TargetSpriteTest, LayerSavesAndLoadsTheBoundPluginsState) {
    Set3DPluginHost(&m_host);
    C3DLayerSprite* layer = MakeLayer();
    ASSERT_TRUE(layer->CreatePlugin());
    // A new plug-in has scene 0, so another value is planted to tell a loaded state from a fresh
    // one.
    m_host.m_plugins.at(layer->GetPluginNumber()).m_scene = 4242;
    ExpectRoundTrip(*layer, [this] { return MakeLayer(); });
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(layer->Save(image));
    // One byte ahead of the state, then the ten bytes that the fake writes: two ints and two
    // flags.
    EXPECT_EQ(image.GetVector().size(), 1u + 4 + 4 + 2);
    C3DLayerSprite* copy = MakeLayer();
    fileimage::CFileImageAnalyser reader(image.GetVector());
    ASSERT_TRUE(copy->Load(reader));
    ASSERT_NE(copy->GetPluginNumber(), -1);
    // Both layers are alive, so the copy needs a plug-in of its own; the host keeps just one
    // sprite per plug-in.
    EXPECT_NE(copy->GetPluginNumber(), layer->GetPluginNumber());
    EXPECT_EQ(m_host.m_plugins.at(copy->GetPluginNumber()).m_scene, 4242);

    // An image without a plug-in releases the one held.
    const std::vector<std::uint8_t> none = {0};
    fileimage::CFileImageAnalyser noneReader(none);
    ASSERT_TRUE(copy->Load(noneReader));
    EXPECT_EQ(copy->GetPluginNumber(), -1);
    // A plug-in the 3D engine no longer knows cannot be saved.
    m_host.m_plugins.erase(layer->GetPluginNumber());
    fileimage::CFileImageMaker lost;
    EXPECT_FALSE(layer->Save(lost));
    // Indexing puts a default entry back under the same number, so that the layer's destructor
    // finds its plug-in when it unbinds.
    m_host.m_plugins[layer->GetPluginNumber()];
    layer->Release();
    copy->Release();
}

TEST_F(TargetSpriteTest, TheSlotFactoryMakesBothKinds) {
    CSpriteServices services{&m_engine, &m_factory, &m_graph, nullptr, nullptr};
    for (int kind : {kSpriteKind3DLayer, kSpriteKindMovie}) {
        CSprite* s = CreateSprite(kind, services);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetKind(), kind);
        EXPECT_FALSE(s->HasContent());
        EXPECT_TRUE(s->IsDirty());
        s->Release();
    }
}

}  // namespace
}  // namespace partsengine::testsupport_parts
