/*
 * Checks how game textures are loaded, shared, shrunk and released, with images supplied by a fake
 * decoder. The fixture writes an archive into a temporary folder; a request then passes from the
 * texture manager through the resource manager to the decoder, which finds the surface registered
 * under the name in the image bytes. Released textures stay in the manager's map until
 * ReleaseUnused or Clear, so later requests and level changes meet them again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine3d/resources/crc.h"
#include "engine3d/resources/game_texture.h"
#include "engine3d/resources/game_texture_list.h"
#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/resources/tests/test_images.h"
#include "engine3d/groundwork/engine_error.h"
#include "graphics/surface_factory.h"
#include "platform/headless/box_recorder.h"
#include "testing/qdr_writer.h"
#include "testing/temp_folder.h"

namespace engine3dtest {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Entry = testsupport::CQDRWriter::Entry;
using sealengine::CGameTexture;

// The program's factory, which can be told to refuse.
class SwitchedFactory : public ISurfaceFactory {
public:
    int AddRef() override { return ++m_refs; }
    int Release() override { return --m_refs; }  // lives in the fixture
    ISurface* CreateColourAlpha(int w, int h, int bits) override {
        return m_refuse ? nullptr : m_factory->CreateColourAlpha(w, h, bits);
    }
    ISurface* CreateColour(int w, int h, int bits) override {
        return m_refuse ? nullptr : m_factory->CreateColour(w, h, bits);
    }
    ISurface* CreateAlpha(int w, int h) override { return m_refuse ? nullptr : m_factory->CreateAlpha(w, h); }
    // Gives back the reference the wrapped factory was created with. The fixture declares
    // m_factory before m_resources and m_manager, so it is destroyed after both.
    ~SwitchedFactory() override { m_factory->Release(); }

    bool m_refuse = false;

private:
    ISurfaceFactory* m_factory = new surfacefactory::CSurfaceFactory;
    std::atomic<int> m_refs{1};
};

// Byte b of pixel (x, y): (x + 3y + 5b) mod 256.
CTestSurface* Pattern(int width, int height, bool alpha = true) {
    auto* surface = new CTestSurface(width, height, true, alpha, 32);
    // The cast wraps the sum: byte 3 of pixel (255, 63) is 255 + 189 + 15 = 459, stored as 203.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int b = 0; b < 4; ++b)
                surface->GetPixelAddress(x, y)[b] = static_cast<std::uint8_t>(x + 3 * y + 5 * b);
    return surface;
}

class GameTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        sealengine::g_mainThreadId = std::this_thread::get_id();
        m_decoder = new FakeDecoder;  // the test's reference
        m_decoder->Register("wide", Pattern(256, 64));
        m_decoder->Register("tiny", Pattern(2, 2));
        m_decoder->Register("odd", Pattern(300, 256));
        m_decoder->Register("cg", Pattern(64, 32));
        // File and image names are independent: 300.png decodes to the 300 x 256 surface
        // registered as odd, and a[2].png to wide. CG number 12 resolves to CG00012.png.
        const std::vector<Entry> entries = {
            Entry("wide.png", B("IMGwide")),      Entry("tiny.png", B("IMGtiny")),
            Entry("odd.png", B("IMModd")),        Entry("300.png", B("IMGodd")),
            Entry("CG\\CG00012.png", B("IMGcg")), Entry("a.png", B("IMGtiny")),
            Entry("a[1].png", B("IMGtiny")),      Entry("a[2].png", B("IMGwide")),
            Entry("alpha.png", B("IMGtiny")),     Entry("alpha[1].png", B("IMGtiny")),
        };
        const Bytes archive = testsupport::CQDRWriter::Write(entries);
        ASSERT_TRUE(m_folder.Write("Data/3DData.red", std::string(archive.begin(), archive.end())));
        m_decoder->AddRef();  // the manager's
        m_resources = std::make_unique<sealengine::CResourceManager>(nullptr, m_decoder, &m_factory, nullptr);
        ASSERT_TRUE(m_resources->OpenArchive(m_folder.SystemFolder()));
        m_manager.SetResourceManager(m_resources.get());
    }
    void TearDown() override {
        // Clear comes first, while the resource manager that m_manager was pointed at still
        // exists; the test's own decoder reference goes after both.
        m_manager.Clear();
        m_resources.reset();
        m_decoder->Release();
        sealengine::g_mainThreadId = std::thread::id();
    }

    static Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

    testsupport::TempFolder m_folder;
    platform::dialog::CBoxRecorder m_recorder;
    SwitchedFactory m_factory;
    FakeDecoder* m_decoder = nullptr;
    std::unique_ptr<sealengine::CResourceManager> m_resources;
    sealengine::CGameTextureManager m_manager;
};

TEST_F(GameTextureTest, Reduction) {
    struct Case {
        const char* name;
        int level;
        bool cg;
        int width, height;  // of the surface drawn from
        bool reduced;
    };
    // Each side is divided by 2 to the power of the level and stops at 1: level 2 turns 256 x 64
    // into 64 x 16 and 2 x 2 into 1 x 1. A CG texture shrinks one level less, so level 1 leaves it
    // alone and level 2 halves it.
    const Case cases[] = {
        {"wide.png", 0, false, 256, 64, false}, {"wide.png", 2, false, 64, 16, true},
        {"tiny.png", 2, false, 1, 1, true},     {"cg", 2, true, 32, 16, true},
        {"cg", 1, true, 64, 32, false},         {"wide.png", 40, false, 1, 1, true},
        {"cg", 40, true, 1, 1, true},           {"wide.png", 31, false, 1, 1, true},
    };
    for (const Case& c : cases) {
        // wide.png stays in the map from the first case on, so a level change must also shrink
        // textures that are already loaded.
        ASSERT_TRUE(m_manager.SetReductionLevel(c.level));
        CGameTexture* texture = c.cg ? m_manager.GetCGTexture(12) : m_manager.GetTexture(c.name, "", true);
        ASSERT_NE(texture, nullptr) << c.name;
        ISurface* surface = texture->GetSurface();
        ASSERT_NE(surface, nullptr) << c.name << " " << c.level;
        EXPECT_EQ(surface->GetWidth(), c.width) << c.name << " " << c.level;
        EXPECT_EQ(surface->GetHeight(), c.height) << c.name << " " << c.level;
        EXPECT_EQ(surface != texture->GetSourceSurface(), c.reduced) << c.name << " " << c.level;
        texture->Release();
    }

    // Area averaging: level 2 turns each 4 x 4 block into its mean, rounded down.
    ASSERT_TRUE(m_manager.SetReductionLevel(2));
    CGameTexture* wide = m_manager.GetTexture("wide.png", "", true);
    // Pixel (5, 3) covers x 20 to 23 and y 12 to 15 of the source; for byte 0 the sum is 992, and
    // 992 / 16 = 62. This texture was last reduced to 1 x 1, so the detail can come only from the
    // source surface.
    const std::uint8_t* pixel = wide->GetSurface()->GetPixelAddress(5, 3);
    for (int b = 0; b < 4; ++b) {
        int sum = 0;
        for (int y = 12; y < 16; ++y)
            for (int x = 20; x < 24; ++x)
                sum += (x + 3 * y + 5 * b) % 256;
        EXPECT_EQ(pixel[b], sum / 16) << b;
    }
    EXPECT_TRUE(wide->GetSurface()->HasAlpha());
    wide->Release();

    // A failing reduction keeps the manager's level.
    m_factory.m_refuse = true;
    // The textures in the map need new surfaces at level 3, so the refusal is reported by this
    // call and not by a later GetSurface.
    EXPECT_FALSE(m_manager.SetReductionLevel(3));
    EXPECT_EQ(m_manager.GetReductionLevel(), 2);
    m_factory.m_refuse = false;
    EXPECT_TRUE(m_manager.SetReductionLevel(3));
    EXPECT_EQ(m_manager.GetReductionLevel(), 3);
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
}

TEST_F(GameTextureTest, SharingNamesAndMessages) {
    CGameTexture* first = m_manager.GetTexture("tiny.png", "", true);
    CGameTexture* second = m_manager.GetTexture("tiny.png", "", false);
    CGameTexture* withAlpha = m_manager.GetTexture("tiny.png", "alpha.png", true);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(withAlpha, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, withAlpha);
    // This call adds a reference too, which is why first is released three times below.
    EXPECT_EQ(m_manager.GetNormalTexture("tiny.png", ""), first);  // one map for both kinds
    EXPECT_EQ(first->GetName(), "tiny.png");
    EXPECT_EQ(first->GetNameCrc(), 0xA99EA72Eu);  // zlib's crc32 of "tiny.png"
    EXPECT_EQ(sealengine::CCRC().Compute("123456789"), 0xCBF43926u);
    CGameTexture* cg = m_manager.GetCGTexture(12);
    ASSERT_NE(cg, nullptr);
    EXPECT_EQ(cg->GetName(), "");
    EXPECT_EQ(cg->GetNameCrc(), 0u);
    EXPECT_EQ(m_manager.GetTexture("missing.png", "", true), nullptr);

    // Not a power of two: reported, still loaded.
    CGameTexture* odd = m_manager.GetTexture("300.png", "", true);
    EXPECT_NE(odd, nullptr);
    CGameTexture* normal = m_manager.GetNormalTexture("300.png", "tiny.png");  // the sizes differ
    EXPECT_EQ(normal, nullptr);
    // The whole list is compared: the missing file and the size mismatch add no text, and the
    // second request naming 300.png does not report it again.
    EXPECT_EQ(m_recorder.RecordedTexts(),
              std::vector<std::string>{"テクスチャ [300.png]\nは２の累乗サイズではありません"});

    // The map's reference alone: dropped; a held one stays.
    for (CGameTexture* texture : {first, first, first, withAlpha})
        texture->Release();
    m_manager.ReleaseUnused();
    EXPECT_EQ(m_manager.GetCount(), 2u);  // cg and odd are held
    cg->Release();
    odd->Release();
    m_manager.ReleaseUnused();
    EXPECT_EQ(m_manager.GetCount(), 0u);
}

TEST_F(GameTextureTest, AnimatedFrames) {
    using sealengine::CGameTextureList;
    EXPECT_EQ(CGameTextureList::MakeFrameFileName("Tex.PNG", 2), "Tex[2].png");
    // The dot in the folder name is not taken for an extension, and a name without one still ends
    // in a dot.
    EXPECT_EQ(CGameTextureList::MakeFrameFileName("Dir.x\\Tex", 1), "Dir.x\\Tex[1].");
    EXPECT_EQ(CGameTextureList::MakeFrameFileName("", 1), "");

    CGameTextureList list;
    // Frame 0 is the plain name, then [1], [2] and so on until a file is missing, so the absent
    // a[3].png ends the list at three without an error. Frames may differ in size: a[2].png is 256
    // x 64, the others 2 x 2.
    ASSERT_TRUE(list.Load(&m_manager, "a.png", ""));
    ASSERT_EQ(list.GetFrames().size(), 3u);
    EXPECT_EQ(list.GetFrames()[2]->GetName(), "a[2].png");
    // A second Load replaces the earlier frames. Each frame needs both of its files, so the list
    // ends at two but the load succeeds.
    ASSERT_TRUE(list.Load(&m_manager, "a.png", "alpha.png"));  // alpha[2].png is missing
    EXPECT_EQ(list.GetFrames().size(), 2u);
    EXPECT_TRUE(list.Load(&m_manager, "", ""));
    EXPECT_TRUE(list.GetFrames().empty());
    // Only a missing first frame makes the load fail and raises a message box.
    EXPECT_FALSE(list.Load(&m_manager, "none.png", ""));
    EXPECT_FALSE(list.Load(&m_manager, "none.png", "alpha.png"));
    EXPECT_EQ(
        m_recorder.RecordedTexts(),
        (std::vector<std::string>{"テクスチャ【 none.png 】\nの読み込みに失敗しました",
                                  "テクスチャ【 none.png 】\n【 alpha.png 】\nの読み込みに失敗しました"}));
}

TEST_F(GameTextureTest, TwoThreadsAskingForOneKeyDecodeItOnce) {
    CGameTexture* got[2] = {nullptr, nullptr};
    // Each thread writes its own slot, and the joins come before the slots are read. Whichever
    // thread is first, the other must get the same texture with a reference of its own, hence two
    // releases.
    std::thread first([&] { got[0] = m_manager.GetTexture("wide.png", "", true); });
    std::thread second([&] { got[1] = m_manager.GetTexture("wide.png", "", true); });
    first.join();
    second.join();
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(m_decoder->m_decodes, 1);
    got[0]->Release();
    got[1]->Release();
}

}  // namespace
}  // namespace engine3dtest
