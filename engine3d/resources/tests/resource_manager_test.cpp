/*
 * Runs the resource manager over a temporary game folder, with archives written on the spot and a
 * fake decoder that knows images by registered names. Start writes the archive, if any, and then
 * builds and opens the manager; what a test puts into the folder or the decoder has to be there
 * before the load that needs it. The tests cover where bytes are taken from, file-name building,
 * light parameters, the sharing of surfaces by key and the making of alpha channels. Failures are
 * checked through return values and through the texts m_recorder collects.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine3d/resources/resource_manager.h"
#include "engine3d/resources/tests/test_images.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/groundwork/light_param_list.h"
#include "foundation/contracts/debug_mode_interface.h"
#include "foundation/text/sjis_literal.h"
#include "graphics/decode_cg_interface.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "platform/headless/box_recorder.h"
#include "testing/qdr_writer.h"
#include "testing/temp_folder.h"
#include "testing/test_surface.h"
#include "testing/writer_support.h"

namespace engine3dtest {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Entry = testsupport::CQDRWriter::Entry;
using testsupport::CTestSurface;

// Image kinds, 2 x 1 pixels with distinct bytes.
CTestSurface* MakeImage(int bits, bool colour, bool alpha, bool separateAlpha = false, int width = 2) {
    auto* surface = new CTestSurface(width, 1, colour, alpha, bits, separateAlpha);
    for (int x = 0; x < width; ++x) {
        std::uint8_t* pixel = surface->GetPixelAddress(x, 0);
        // Pixel 1 of a 24-bit image gets 50, 51, 52, so a test can tell from one value which pixel
        // and which byte it came from.
        for (int b = 0; b < bits / 8; ++b)
            pixel[b] = static_cast<std::uint8_t>(10 + 40 * x + b);
        // Some images give no alpha address; their fourth byte, if there is one, then keeps its
        // pattern value, such as 13 in pixel 0.
        if (std::uint8_t* a = surface->GetAlphaAddress(x, 0))
            *a = static_cast<std::uint8_t>(200 + x);
    }
    return surface;
}

// Each test gets a fresh folder, decoder and factory; there is no manager until the test calls
// Start.
class ResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        sealengine::g_mainThreadId = std::this_thread::get_id();
        // No test here empties an error queue before reading m_recorder, so messages have to
        // appear during the call itself.
        sealengine::g_showErrorsAtOnce = true;
        m_decoder = new FakeDecoder;  // the test's reference
        m_factory = new surfacefactory::CSurfaceFactory;
    }
    void TearDown() override {
        // The manager goes first, while the decoder, the factory and the graph it was given still
        // exist.
        m_manager.reset();
        m_decoder->Release();
        m_factory->Release();
        sealengine::g_mainThreadId = std::thread::id();
    }

    // The archive (when given) and the manager over the folder.
    void Start(bool debug, const std::vector<Entry>& entries = {}) {
        // Without entries the folder stays as it is, so a test can write an archive of its own
        // first.
        if (!entries.empty()) {
            WriteArchive(testsupport::CQDRWriter::Write(entries));
        }
        m_debugMode.m_debug = debug;
        // One reference for every manager built: WhereTheBytesComeFrom calls Start twice, and its
        // second manager is made before the assignment destroys the first.
        m_decoder->AddRef();  // the manager's
        m_manager =
            std::make_unique<sealengine::CResourceManager>(&m_graph, m_decoder, m_factory, &m_debugMode);
        ASSERT_TRUE(m_manager->OpenArchive(m_folder.SystemFolder()));
    }

    void WriteArchive(const Bytes& archive) {
        ASSERT_TRUE(m_folder.Write("Data/3DData.red", std::string(archive.begin(), archive.end())));
    }

    std::string Body(const std::string& name) {
        sealengine::CResourceData data;
        if (!m_manager->LoadResourceData(name, data))
            return "<failed>";
        if (!data.GetData())
            return "<none>";
        return std::string(reinterpret_cast<const char*>(data.GetData()), data.GetSize());
    }

    testsupport::TempFolder m_folder;
    platform::dialog::CBoxRecorder m_recorder;
    FakeDebugMode m_debugMode;
    FakeDecoder* m_decoder = nullptr;
    ISurfaceFactory* m_factory = nullptr;
    graph::CGraph m_graph;
    std::unique_ptr<sealengine::CResourceManager> m_manager;
};

TEST_F(ResourceManagerTest, WhereTheBytesComeFrom) {
    ASSERT_TRUE(m_folder.Write("Model/a.txt", "loose a"));
    ASSERT_TRUE(m_folder.Write("Model/loose.txt", "only loose"));
    ASSERT_TRUE(m_folder.Write("outside.txt", "outside"));
    const std::vector<Entry> entries = {Entry("Model\\a.txt", B("archived a")),
                                        Entry("Model\\b.txt", B("archived b"), 0), [] {
                                            Entry broken("Model\\broken.txt", B("broken"));
                                            // The entry claims 1048576 bytes while its body is a
                                            // few bytes long, so it is found by name but cannot be
                                            // read.
                                            broken.size = 1u << 20;
                                            return broken;
                                        }()};
    // The same archive and loose files serve both rounds, so a differing result comes from the
    // debug flag alone.
    for (const bool debug : {false, true}) {
        Start(debug, entries);
        const struct {
            const char* name;
            std::string withoutDebug, withDebug;
        } cases[] = {
            {"Model\\a.txt", "archived a", "loose a"},  // a loose file wins in debug mode only
            {"MODEL\\B.TXT", "archived b", "archived b"},
            {"Model\\loose.txt", "<none>", "only loose"},
            {"Model\\none.txt", "<none>", "<none>"},
            {"Model\\..\\..\\outside.txt", "<none>", "<none>"},  // never outside the game folder
            {"Model\\broken.txt", "<failed>", "<failed>"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(Body(c.name), debug ? c.withDebug : c.withoutDebug) << c.name << " debug " << debug;
        EXPECT_EQ(m_manager->Exists("Model\\loose.txt"), debug);
        EXPECT_TRUE(m_manager->Exists("model\\A.txt"));
        EXPECT_FALSE(m_manager->Exists("Model\\none.txt"));
        IMemory* memory = nullptr;
        ASSERT_TRUE(m_manager->LoadResourceMemory("Model\\a.txt", memory));
        ASSERT_NE(memory, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(memory->GetBuffer()), memory->GetSize()),
                  debug ? "loose a" : "archived a");
        // The memory comes with a reference that the caller has to give back.
        memory->Release();
    }
    // The unreadable entry is reported once per failed read, naming it.
    EXPECT_EQ(m_recorder.RecordedTexts(),
              (std::vector<std::string>(2, "QDRデータ【 Model\\broken.txt 】の取得に失敗しました")));
}

TEST(ResourceManagerNames, Builders) {
    using M = sealengine::CResourceManager;
    EXPECT_EQ(M::MakePolFileName("Chara\\Hero"), "Chara\\Hero\\Hero.pol");
    EXPECT_EQ(M::MakePrpFileName("Hero"), "Hero\\Hero.opr");
    // After a trailing backslash the last part of the path is empty, which leaves only the
    // extension.
    EXPECT_EQ(M::MakeEffectFileName("Effect\\Fire\\"), "Effect\\Fire\\.3de");
    EXPECT_EQ(M::MakeMotFileName("Chara\\Hero", "Walk"), "Chara\\Hero\\Walk.mot");
    const std::string folder = common::SJ("モデル\\表");  // 表 ends in the byte of '\'
    // A search byte by byte would take the end of 表 for a separator and give an empty name, as in
    // the effect case above.
    EXPECT_EQ(M::MakePolFileName(folder), folder + "\\" + common::SJ("表") + ".pol");
}

TEST_F(ResourceManagerTest, LightParamFiles) {
    sealengine::CLightParamList list;
    list.Values()[3] = 0.75f;
    fileimage::CFileImageMaker maker;
    ASSERT_TRUE(list.Write(maker));
    Bytes cut = maker.GetVector();
    // Leaves a file that starts correctly but ends before its block does.
    cut.resize(100);
    Start(false, {Entry("light.litp", maker.GetVector()), Entry("empty.litp", {}), Entry("cut.litp", cut)});
    // The entry is stored as light.litp, so the look-up has to ignore case.
    sealengine::CLightParamList* loaded = m_manager->LoadLightParamList("Light.LITP");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Values()[3], 0.75f);
    sealengine::ReleaseShared(loaded);
    // An empty, a cut and an absent file give the same null; only the cut one leaves a trace, and
    // that in the debug texts, not in a message box.
    EXPECT_EQ(m_manager->LoadLightParamList("empty.litp"), nullptr);
    EXPECT_EQ(m_manager->LoadLightParamList("cut.litp"), nullptr);
    EXPECT_EQ(m_manager->LoadLightParamList("none.litp"), nullptr);
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
    EXPECT_EQ(m_recorder.RecordedDebugTexts(),
              std::vector<std::string>{"light-parameter file cut.litp: no whole LITP block of version 0"});
}

TEST_F(ResourceManagerTest, SurfacesAreSharedByKey) {
    m_decoder->Register("a", MakeImage(32, true, true));
    m_decoder->Register("other", MakeImage(32, true, true));
    // A link entry has no bytes of its own, only the name of the entry that has them.
    auto link = [](const std::string& name, const std::string& target) {
        Entry entry(name, {});
        entry.link = target;
        return entry;
    };
    std::vector<Entry> entries = {Entry("a.png", B(File("a"))), link("b.png", "a.png"),
                                  link("d.png", "a.png"), link("e.png", "A.PNG"),
                                  Entry("c.png", B(File("other")))};
    testsupport::CQDRWriter::Layout layout;
    layout.version = 2;
    // Written here because Start takes no layout; the Start call below passes no entries and so
    // keeps this archive.
    WriteArchive(testsupport::CQDRWriter::Write(entries, layout));
    Start(false);
    sealengine::CResourceSurface* a = m_manager->GetSurface("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(m_manager->GetSurface("a.png"), a);
    // The key is the link's target as stored: these share one entry.
    EXPECT_EQ(m_manager->GetSurface("B.png"), a);
    EXPECT_EQ(m_manager->GetSurface("d.png"), a);
    EXPECT_EQ(m_decoder->m_decodes, 1);
    // Keys keep their case: a link written "A.PNG" has an entry of its own.
    sealengine::CResourceSurface* e = m_manager->GetSurface("e.png");
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e, a);
    EXPECT_EQ(e->GetName(), "A.PNG");
    sealengine::CResourceSurface* c = m_manager->GetSurface("c.png");
    EXPECT_NE(c, a);
    // One decode each for the keys a.png, A.PNG and c.png; the repeated requests were served from
    // the cache.
    EXPECT_EQ(m_decoder->m_decodes, 3);
    EXPECT_EQ(m_manager->GetSurface("missing.png"), nullptr);
    EXPECT_EQ(m_manager->GetSurfaceWithAlphaMap("missing.png", "a.png"), nullptr);
    EXPECT_EQ(m_manager->GetInverseAlphaSurface("missing.png"), nullptr);
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
    // Gives back the four references to a: two asked for as a.png, one as B.png and one as d.png.
    // Prune can empty the cache only when no caller holds a surface.
    for (int i = 0; i < 4; ++i)
        a->Release();
    c->Release();
    e->Release();
    m_manager->GetSurfaceCache().Prune();
    EXPECT_EQ(m_manager->GetSurfaceCache().GetCount(), 0u);
}

TEST_F(ResourceManagerTest, AlphaFromEveryKindOfMap) {
    struct Map {
        const char* name;
        CTestSurface* surface;
        std::uint8_t plain[2];
        std::uint8_t inverted[2];
    };
    // Pixel x has bytes 10 + 40x + b; a separate or interleaved alpha 200 + x.
    const std::vector<Map> maps = {
        {"32 colour and alpha", MakeImage(32, true, true), {13, 53}, {245, 205}},
        {"32 colour, separate alpha", MakeImage(32, true, true, true), {200, 201}, {245, 205}},
        {"32 colour only", MakeImage(32, true, false), {10, 50}, {245, 205}},
        {"alpha only", MakeImage(32, false, true, true), {200, 201}, {55, 54}},
        {"24 colour", MakeImage(24, true, false), {10, 50}, {245, 205}},
        {"8 grey", MakeImage(8, true, false), {10, 50}, {245, 205}},
        {"neither", MakeImage(32, false, false), {255, 255}, {0, 0}},
    };
    // A colour image without alpha, so that an alpha in the result can only stem from the map.
    m_decoder->Register("colour", MakeImage(24, true, false));
    std::vector<Entry> entries = {Entry("colour.png", B(File("colour")))};
    for (const Map& map : maps) {
        m_decoder->Register(map.name, map.surface);
        entries.push_back(Entry(std::string(map.name) + ".png", B(File(map.name))));
    }
    Start(false, entries);
    for (const Map& map : maps) {
        for (const bool inverted : {false, true}) {
            const std::string alphaName = std::string(map.name) + ".png";
            sealengine::CResourceSurface* result =
                inverted ? m_manager->GetInverseAlphaSurfaceWithAlphaMap("colour.png", alphaName)
                         : m_manager->GetSurfaceWithAlphaMap("colour.png", alphaName);
            ASSERT_NE(result, nullptr) << map.name;
            // The name joins both files, as in "colour.png/8 grey.png:A", so results from
            // different maps, and the inverse of the same map, stay apart.
            EXPECT_EQ(result->GetName(), "colour.png/" + alphaName + (inverted ? ":A" : ""));
            ASSERT_EQ(result->GetBitsPerPixel(), 32);
            for (int x = 0; x < 2; ++x) {
                const std::uint8_t* pixel = result->GetPixelAddress(x, 0);
                // The 24-bit colour copied into the first three bytes.
                EXPECT_EQ(pixel[0], 10 + 40 * x) << map.name;
                EXPECT_EQ(pixel[2], 12 + 40 * x) << map.name;
                const std::uint8_t* alpha = result->GetAlphaAddress(x, 0);
                // The result may keep its alpha apart or in the fourth pixel byte; without an
                // alpha address it is the latter.
                const std::uint8_t value = alpha ? *alpha : pixel[3];
                EXPECT_EQ(value, inverted ? map.inverted[x] : map.plain[x])
                    << map.name << (inverted ? " inverted" : " plain") << " pixel " << x;
            }
            result->Release();
        }
    }
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
}

TEST_F(ResourceManagerTest, InverseAlphaOfOneImage) {
    m_decoder->Register("plain", MakeImage(24, true, false));
    m_decoder->Register("grey", MakeImage(8, true, false));
    m_decoder->Register("with alpha", MakeImage(32, true, true));
    Start(false, {Entry("plain.png", B(File("plain"))), Entry("grey.png", B(File("grey"))),
                  Entry("alpha.png", B(File("with alpha")))});
    // Here an image without alpha gives 0 throughout, though it has colour bytes; the image with
    // alpha gives 255 less its first colour byte, 245 and 205.
    for (const auto& [name, expected] : std::vector<std::pair<std::string, std::vector<int>>>{
             {"plain.png", {0, 0}}, {"grey.png", {0, 0}}, {"alpha.png", {245, 205}}}) {
        sealengine::CResourceSurface* result = m_manager->GetInverseAlphaSurface(name);
        ASSERT_NE(result, nullptr) << name;
        EXPECT_EQ(result->GetName(), name + ":A");
        EXPECT_FALSE(result->HasAlpha());  // a colour-only surface carrying alpha bytes
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(result->GetPixelAddress(x, 0)[3], expected[x]) << name << " " << x;
        // The single grey byte 50 is spread over the colour bytes, while the other images keep
        // their own second byte, 10 + 40 + 1 = 51.
        EXPECT_EQ(result->GetPixelAddress(1, 0)[1], name == "grey.png" ? 50 : 51);
        result->Release();
    }
}

TEST_F(ResourceManagerTest, MessagesOfTheSurfaceLoaders) {
    m_decoder->Register("big", MakeImage(32, true, true, false, 256));
    m_decoder->Register("small", MakeImage(32, true, true, false, 128));
    // loose.png exists only in the folder and is reached because Start turns debug mode on.
    ASSERT_TRUE(m_folder.Write("loose.png", File("big")));
    Start(true, {Entry("big.png", B(File("big"))), Entry("small.png", B(File("small"))),
                 Entry("junk.png", B("not an image"))});
    EXPECT_EQ(m_manager->GetSurfaceWithAlphaMap("big.png", "small.png"), nullptr);
    EXPECT_EQ(m_manager->GetInverseAlphaSurfaceWithAlphaMap("big.png", "small.png"), nullptr);  // silent
    EXPECT_EQ(m_manager->GetSurfaceWithAlphaMap("loose.png", "small.png"),
              nullptr);                                     // the map must be loose too
    EXPECT_EQ(m_manager->GetSurface("junk.png"), nullptr);  // silent
    EXPECT_EQ(m_manager->GetSurfaceWithAlphaMap("junk.png", "small.png"), nullptr);  // silent
    EXPECT_EQ(m_manager->GetInverseAlphaSurfaceWithAlphaMap("junk.png", "small.png"), nullptr);
    EXPECT_EQ(m_manager->GetInverseAlphaSurfaceWithAlphaMap("big.png", "junk.png"), nullptr);
    // In call order: the size mismatch from the plain loader, the map that is missing as a loose
    // file, then junk.png twice from the inverse loader, once as the colour image and once as the
    // map.
    EXPECT_EQ(m_recorder.RecordedTexts(),
              (std::vector<std::string>{"統合されるテクスチャのサイズが一致しません。256 x 1 != 128 x 1",
                                        "アルファマップファイル【 small.png 】が存在しませんでした",
                                        "【 junk.png 】\nＣＧの展開に失敗しました",
                                        "【 junk.png 】\nＣＧの展開に失敗しました"}));
    // Each refusal of the damaged image also names it in a debug line.
    EXPECT_EQ(m_recorder.RecordedDebugTexts(),
              std::vector<std::string>(4, "image junk.png: not an image the decoder knows"));
}

}  // namespace
}  // namespace engine3dtest
