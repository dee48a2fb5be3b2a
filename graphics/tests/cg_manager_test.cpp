/*
 * Tests the CG manager from end to end: archive lookup, the cache and its eviction, the debug
 * folder, uncached file loads and the script library calls. A test first writes its fixture files
 * into the temporary game folder, then calls cgmanager::Init, then loads by name and checks the
 * pixels. Pictures are generated from a seed, so the seed found in the red byte tells which source
 * a surface came from. Surfaces returned by the loads carry a reference that the test must
 * release.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_wrapper.h"
#include "graphics/tests/cg_test_support.h"
#include "testing/image_writers.h"

namespace {

using cgtest::CGGame;
using testsupport::Bytes;

class CGManagerTest : public CGGame {
protected:
    // Call this before Init, as the tests do. A failed ASSERT in a helper leaves only the helper,
    // so the calling test would run on.
    void WriteArchive(const std::vector<std::pair<std::string, Bytes>>& entries) {
        testsupport::CQPKWriter writer;
        for (const auto& [name, bytes] : entries)
            writer.Add(name, bytes);
        ASSERT_TRUE(writer.Save(ArchiveHostPath()));
    }
    void WriteFile(const std::string& hostName, const Bytes& bytes) {
        // Makes the folders on the way, so names such as CG/Chara/SP/Face.bmp can be written
        // directly.
        std::filesystem::create_directories(std::filesystem::path(m_folder.Host(hostName)).parent_path());
        ASSERT_TRUE(testsupport::CQPKWriter::WriteFile(m_folder.Host(hostName), bytes));
    }
    // An RGB PNG whose pixels are MakePicture's colours.
    static Bytes PicturePNG(int width, int height, int seed) {
        Bytes samples;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int sample : {seed, y, x})
                    samples.push_back(static_cast<std::uint8_t>(sample));
        return testsupport::WritePNG(width, height, 2, 8, samples);
    }
    // An 8-bit BMP alpha plane: alpha of pixel (x, y) = 10 * x + y.
    static Bytes AlphaBMP(int width, int height) {
        Bytes pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int byte : {0, 0, 0, 10 * x + y})
                    pixels.push_back(static_cast<std::uint8_t>(byte));
        return testsupport::WriteBMP(8, width, height, pixels);
    }
    cgmanager::CCGCache* Cache() { return cgmanager::GetManager()->GetCache(); }
};

TEST_F(CGManagerTest, ArchiveCGDecodesOnceAndNamesAreCachedByteForByte) {
    WriteArchive({{"bg01.qnt", PictureQNT(8, 4, 1)}, {"ev02.qnt", PictureQNT(3, 5, 2)}});
    ASSERT_TRUE(cgmanager::Init());
    EXPECT_TRUE(m_boxes.Records().empty());

    ISurface* first = cgmanager::LoadCG("bg01");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(HoldsPicture(first, 1));
    ISurface* second = cgmanager::LoadCG("bg01");
    EXPECT_EQ(first, second);
    // The second load was a hit, so the count has not moved.
    EXPECT_EQ(Cache()->GetCount(), 1u);

    // Another spelling finds the same archive entry but is its own cache entry.
    ISurface* upper = cgmanager::LoadCG("BG01");
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(upper, first);
    EXPECT_TRUE(HoldsPicture(upper, 1));
    EXPECT_EQ(Cache()->GetCount(), 2u);

    EXPECT_EQ(cgmanager::LoadCG("missing"), nullptr);
    EXPECT_TRUE(cgmanager::ExistsCG("ev02"));
    EXPECT_FALSE(cgmanager::ExistsCG("missing"));

    int width = 0, height = 0, bits = 0, colour = 0, alpha = 0;
    EXPECT_TRUE(cgmanager::GetCGInfo("ev02", width, height, bits, colour, alpha));
    // The order is width, height, bits, colour, alpha. The picture was encoded from a 32-bit
    // surface with alpha, so both flags are 1.
    EXPECT_EQ(std::vector<int>({width, height, bits, colour, alpha}), std::vector<int>({3, 5, 32, 1, 1}));
    // The first two pointers are the same surface, released twice because each load added a
    // reference.
    for (ISurface* s : {first, second, upper})
        s->Release();
}

TEST_F(CGManagerTest, ACGAboveTheCapacityStaysAloneUntilTheNextOne) {
    // 2048 × 2049 pixels cost just over 16 MiB.
    WriteArchive({{"huge", PictureQNT(2048, 2049, 3, false)}, {"small", PictureQNT(4, 4, 4)}});
    ASSERT_TRUE(cgmanager::Init());
    ISurface* huge = cgmanager::LoadCG("huge");
    ASSERT_NE(huge, nullptr);
    // At 4 bytes a pixel the picture costs 2048 * 2049 * 4 = 16,785,408 bytes, which is 8,192
    // above the limit compared here. It is cached all the same.
    EXPECT_GT(Cache()->GetTotal(), 16777216);
    EXPECT_EQ(Cache()->GetCount(), 1u);
    ISurface* small = cgmanager::LoadCG("small");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(Cache()->GetCount(), 1u);
    // The total equals the small picture's cost alone, which shows that the eviction also took the
    // huge one's cost off.
    EXPECT_EQ(Cache()->GetTotal(), cgmanager::CCGCache::Cost(small));
    ISurface* again = cgmanager::LoadCG("huge");
    // The first surface is still held here, so its address cannot have been reused and differing
    // pointers do prove a second decode.
    EXPECT_NE(again, huge);  // decoded anew
    huge->Release();
    small->Release();
    again->Release();
}

TEST_F(CGManagerTest, LeastRecentlyUsedGoesFirst) {
    // Each picture costs 16 * 4 * 4 = 256 bytes and the capacity is 768, so a fourth one forces an
    // eviction.
    cgmanager::CCGCache* cache = new cgmanager::CCGCache(3 * 16 * 4 * 4);  // room for three 16 × 4 pictures
    ISurface* pictures[4];
    for (int i = 0; i < 4; ++i)
        pictures[i] = MakePicture(16, 4, i);
    ASSERT_TRUE(cache->Add("a", pictures[0]));
    ASSERT_TRUE(cache->Add("b", pictures[1]));
    ASSERT_TRUE(cache->Add("c", pictures[2]));
    // A name already present is refused and keeps its first picture, as the next lookup confirms.
    EXPECT_FALSE(cache->Add("a", pictures[3]));
    ISurface* hit = cache->Find("a");  // "b" is now the oldest
    EXPECT_EQ(hit, pictures[0]);
    hit->Release();
    // Adding "d" would bring the total to 1,024 bytes, so the least recently used entry has to go.
    // Without the lookup of "a" above, that would have been "a" instead of "b".
    ASSERT_TRUE(cache->Add("d", pictures[3]));
    ISurface* b = cache->Find("b");
    EXPECT_EQ(b, nullptr);
    for (const char* name : {"a", "c", "d"}) {
        ISurface* found = cache->Find(name);
        EXPECT_NE(found, nullptr) << name;
        if (found)
            found->Release();
    }
    cache->Release();
    // The test still owns the reference from MakePicture for each of the four, apart from those
    // the cache held.
    for (ISurface* s : pictures)
        s->Release();
}

TEST_F(CGManagerTest, MissingArchiveIsNoErrorAndADamagedOneShowsItsBox) {
    ASSERT_TRUE(cgmanager::Init());
    EXPECT_TRUE(m_boxes.Records().empty());
    EXPECT_EQ(cgmanager::LoadCG("bg01"), nullptr);

    // 64 equal bytes stand in for a damaged archive. Init still returns true and reports the
    // damage through one message box.
    WriteFile("TestCG.qpk", Bytes(64, 0x5A));
    ASSERT_TRUE(cgmanager::Init());
    const auto texts = m_boxes.RecordedTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("CGQPKファイル【 "), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("TestCG.qpk"), std::string::npos) << texts[0];
}

TEST_F(CGManagerTest, DebugFolderFindsPicturesByKeyWithTheirAlphaPlanes) {
    // The stored name has capitals while the lookups below use "face", "FACE" and "face.png", so
    // both case and extension must be ignored.
    WriteFile("CG/Chara/Face.png", PicturePNG(4, 3, 7));
    WriteFile("CG/Chara/SP/Face.bmp", AlphaBMP(4, 3));
    WriteFile("CG/a/x.png", PicturePNG(2, 2, 8));
    WriteFile("CG/b/x.png", PicturePNG(2, 2, 9));
    WriteFile("CG/Other.png", PicturePNG(5, 2, 10));
    WriteFile("CG/Odd.png", PicturePNG(3, 3, 11));
    // The 2 x 2 plane does not fit the 3 x 3 picture. The archive's "odd" is 6 x 6 with its own
    // seed, so the fallback shows in both size and colour.
    WriteFile("CG/sp/odd.bmp", AlphaBMP(2, 2));  // another size: the debug lookup gives nothing
    WriteArchive({{"odd", PictureQNT(6, 6, 12)}});
    // Has to be set before Init, which already reads the folder: the duplicate message is checked
    // before any picture is loaded.
    m_main.m_debugMode = true;
    ASSERT_TRUE(cgmanager::Init());

    const auto debug = m_boxes.RecordedDebugTexts();
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_EQ(debug[0], "デバッグＣＧフォルダ内で重複が発生しています【x】\n");

    for (const char* name : {"face", "FACE", "face.png"}) {
        ISurface* face = cgmanager::LoadCG(name);
        ASSERT_NE(face, nullptr) << name;
        EXPECT_TRUE(face->HasColour() && face->HasAlpha()) << name;
        EXPECT_TRUE(HoldsPicture(face, 7)) << name;
        // AlphaBMP gives 10 * 2 + 1 = 21 at this pixel, so the alpha came from the plane in the SP
        // folder.
        EXPECT_EQ(face->GetPixelAddress(2, 1)[3], 21) << name;
        face->Release();
    }
    ISurface* x = cgmanager::LoadCG("x");
    ASSERT_NE(x, nullptr);
    // Seed 8 is the copy in CG/a, so of the two files sharing a key the one in CG/b is passed
    // over.
    EXPECT_TRUE(HoldsPicture(x, 8));
    x->Release();
    EXPECT_TRUE(cgmanager::ExistsCG("other"));
    // The folder that holds alpha planes does not become a key itself.
    EXPECT_FALSE(cgmanager::ExistsCG("sp"));

    ISurface* odd = cgmanager::LoadCG("odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->GetWidth(), 6);  // from the archive
    EXPECT_TRUE(HoldsPicture(odd, 12));
    odd->Release();
}

TEST_F(CGManagerTest, WithoutDebugModeTheFolderIsNeverRead) {
    WriteFile("CG/face.png", PicturePNG(4, 3, 7));
    ASSERT_TRUE(cgmanager::Init());
    EXPECT_FALSE(cgmanager::ExistsCG("face"));
    EXPECT_EQ(cgmanager::LoadCG("face"), nullptr);
}

TEST_F(CGManagerTest, InitNeedsItsServices) {
    // The test main system now lacks the archive factory's interface. Init must fail, and a load
    // after that must return null rather than crash.
    m_main.m_missing.push_back(qpkfactory::kIID_IQPKFactory);
    EXPECT_FALSE(cgmanager::Init());
    EXPECT_EQ(cgmanager::LoadCG("anything"), nullptr);
}

TEST_F(CGManagerTest, LoadCGFileReadsAWholeFileUncached) {
    WriteFile("pic.qnt", PictureQNT(5, 5, 13));
    WriteFile("empty.qnt", {});
    ASSERT_TRUE(cgmanager::Init());
    ISurface* a = cgmanager::LoadCGFile(m_folder.System("pic.qnt"));
    ISurface* b = cgmanager::LoadCGFile(m_folder.System("pic.qnt"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Both surfaces are alive at once, so different pointers mean that the file was decoded twice.
    EXPECT_NE(a, b);
    EXPECT_TRUE(HoldsPicture(a, 13));
    EXPECT_EQ(cgmanager::LoadCGFile(m_folder.System("empty.qnt")), nullptr);
    EXPECT_EQ(cgmanager::LoadCGFile(m_folder.System("none.qnt")), nullptr);
    a->Release();
    b->Release();
}

TEST_F(CGManagerTest, ScriptLibraryOperations) {
    WriteArchive({{"ev02", PictureQNT(3, 5, 2)}});
    ASSERT_TRUE(cgmanager::Init());
    common::CStringWrapper name("ev02");
    int width = -1, height = -1, bits = -1, colour = -1, alpha = -1;
    // The cells carry raw addresses. The cast to IString* comes first so that the cell holds the
    // address of the interface part, whatever the wrapper's layout.
    kolm3vm::HLLCell arguments[6] = {reinterpret_cast<kolm3vm::HLLCell>(static_cast<IString*>(&name)),
                                     reinterpret_cast<kolm3vm::HLLCell>(&width),
                                     reinterpret_cast<kolm3vm::HLLCell>(&height),
                                     reinterpret_cast<kolm3vm::HLLCell>(&bits),
                                     reinterpret_cast<kolm3vm::HLLCell>(&colour),
                                     reinterpret_cast<kolm3vm::HLLCell>(&alpha)};
    // Starts at a value no successful call here returns, so an unwritten result would show.
    kolm3vm::HLLCell result = 7;
    ASSERT_TRUE(cgmanager::HLLDispatch(0, arguments, &result));
    EXPECT_EQ(result, 1u);
    // Operation 1 writes through the five int pointers, which started at -1. Operation 0 only
    // answers whether the name exists.
    ASSERT_TRUE(cgmanager::HLLDispatch(1, arguments, &result));
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(std::vector<int>({width, height, bits, colour, alpha}), std::vector<int>({3, 5, 32, 1, 1}));
    // The first cell points at this object, so the new text reaches the next call without
    // rebuilding the arguments.
    name.Set("none");
    ASSERT_TRUE(cgmanager::HLLDispatch(0, arguments, &result));
    EXPECT_EQ(result, 0u);
    result = 7;
    // An unknown operation number is refused and leaves the result as it was.
    EXPECT_FALSE(cgmanager::HLLDispatch(2, arguments, &result));
    EXPECT_EQ(result, 7u);
}

}  // namespace
