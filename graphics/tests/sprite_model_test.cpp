/*
 * Exercises sprite records and the operations on them without drawing anything: numbering, surface
 * loading and sharing, saving, copying to the second scene and dropping draw plugins. The first
 * tests work on bare CSpriteList and CSprite objects. The rest use a fixture that brings up the CG
 * manager and the engine, call chipmunk functions by sprite number, then look the record up in the
 * current list to inspect it. Surfaces and plugins are reference counted and shared between cache,
 * sprites and scenes, so many checks compare pointers or the counts that Release returns.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "foundation/text/string_wrapper.h"
#include "graphics/chipmunk/draw_d3d_plugin_interface.h"
#include "graphics/chipmunk/get_surface.h"
#include "graphics/tests/cg_test_support.h"
#include "testing/scoped_file_size_limit.h"

namespace {

using chipmunk::CSprite;
using chipmunk::CSpriteList;

TEST(SpriteListTest, FreeNumberIsTheSmallestPositiveGap) {
    struct Case {
        std::vector<int> numbers;
        int expected;
    };
    // Zero and negative numbers may be in the list but do not affect the answer: {-5, 0, 1} gives
    // 2 because 1 is the only positive number taken, and {-1, 0} gives 1.
    const std::vector<Case> cases = {{{}, 1},         {{1, 2, 3, 5}, 4}, {{2, 3}, 1},
                                     {{-5, 0, 1}, 2}, {{-1, 0}, 1},      {{1, 2, 3}, 4}};
    for (const Case& c : cases) {
        CSpriteList list;
        for (int n : c.numbers)
            list.GetOrCreate(n);
        EXPECT_EQ(list.GetFreeNumber(), c.expected) << ::testing::PrintToString(c.numbers);
    }

    // The answer follows the list as it changes: filled one number at a time,
    // a low number removed, then the list cleared.
    CSpriteList list;
    for (int n = 1; n <= 100; ++n) {
        ASSERT_EQ(list.GetFreeNumber(), n);
        list.GetOrCreate(n);
    }
    // The higher number goes first, so the answer has to move down again to 7. Refilling 7 must
    // then expose 40, and with 1 to 100 full and 102 taken, the gap is 101.
    list.Remove(40);
    list.Remove(7);
    EXPECT_EQ(list.GetFreeNumber(), 7);
    list.GetOrCreate(7);
    EXPECT_EQ(list.GetFreeNumber(), 40);
    list.GetOrCreate(40);
    list.GetOrCreate(102);
    EXPECT_EQ(list.GetFreeNumber(), 101);
    list.Clear();
    EXPECT_EQ(list.GetFreeNumber(), 1);
}

TEST(SpriteListTest, GetOrCreateKeepsAnExistingRecordAndRemoveReleasesIt) {
    CSpriteList list;
    CSprite* sprite = list.GetOrCreate(7);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->m_alpha, 255);
    EXPECT_EQ(sprite->m_alphaClipperNumber, -1);
    EXPECT_EQ(sprite->m_corners[2].w, 1.0f);
    sprite->m_x = 12.5f;
    sprite->m_depth = 3;
    EXPECT_EQ(list.GetOrCreate(7), sprite);
    EXPECT_EQ(sprite->m_x, 12.5f);
    EXPECT_EQ(sprite->m_depth, 3);

    // The list holds one reference and this adds a second. Remove(7) gives up the list's, leaving
    // a count of 1, and the final Release brings it to 0, after which the pointer is no longer
    // used. Remove(8) names a number that is not there and changes nothing.
    sprite->AddRef();  // a low-level handle keeps it
    list.Remove(7);
    list.Remove(8);
    EXPECT_EQ(list.Find(7), nullptr);
    EXPECT_EQ(sprite->m_refCount, 1);
    EXPECT_EQ(sprite->Release(), 0);
}

// Each coordinate is divided by w, then x and y are scaled by half the projection size with y's
// sign flipped. Corner 1: 0.5 / 2 x 400 = 100, -(0.5 / 2) x 300 = -75 and z = 0.25 / 2 = 0.125.
// Corner 3 has w 0, so it divides by 1 and gives 200 and 300, yet the w handed back is still 0.
TEST(SpriteTest, ProjectPointDividesByWOrByOneWhenWIsZero) {
    CSprite sprite(1);
    sprite.m_projectionWidth = 800;
    sprite.m_projectionHeight = 600;
    sprite.m_corners[1] = {0.5f, 0.5f, 0.25f, 2.0f};
    sprite.m_corners[3] = {0.5f, -1.0f, 0.5f, 0.0f};
    float x, y, z, w;
    chipmunk::ProjectPoint(sprite, 1, x, y, z, w);
    EXPECT_FLOAT_EQ(x, 100.0f);
    EXPECT_FLOAT_EQ(y, -75.0f);
    EXPECT_FLOAT_EQ(z, 0.125f);
    EXPECT_FLOAT_EQ(w, 2.0f);
    chipmunk::ProjectPoint(sprite, 3, x, y, z, w);
    EXPECT_FLOAT_EQ(x, 200.0f);
    EXPECT_FLOAT_EQ(y, 300.0f);
    EXPECT_FLOAT_EQ(z, 0.5f);
    EXPECT_FLOAT_EQ(w, 0.0f);
}

// Gives each test an archive with one picture, "bg", 20 wide and 10 high, made from pattern value
// 5, which HoldsPicture later takes to recognise its pixels. The archive is saved before the CG
// manager starts, and the engine starts last.
class SpriteModelTest : public cgtest::CGGame {
protected:
    void SetUp() override {
        CGGame::SetUp();
        testsupport::CQPKWriter writer;
        writer.Add("bg", PictureQNT(20, 10, 5));
        ASSERT_TRUE(writer.Save(ArchiveHostPath()));
        ASSERT_TRUE(cgmanager::Init());
        ASSERT_TRUE(chipmunk::Create());
        ASSERT_TRUE(chipmunk::Init());
    }
    // Find does not create a record, so a null result shows that the number has no sprite.
    // GetOrCreateSprite would hide that.
    static CSprite* Sprite(int number) { return chipmunk::GetEngine()->GetCurrentSprites().Find(number); }
};

TEST_F(SpriteModelTest, InitRegistersTheSurfaceServiceAndTheFinalizer) {
    IDrawPluginManager* manager = drawpluginmanager::GetApp();
    IInterface* service = manager->GetInterface(chipmunk::kIID_IChangeNumToISurface2);
    ASSERT_NE(service, nullptr);
    // Both interface ids must lead to the same object. The cast further down relies on that object
    // being a CGetSurface.
    EXPECT_EQ(manager->GetInterface(chipmunk::kIID_IChangeNumToISurface), service);
    EXPECT_EQ(m_main.m_callbacks.GetCount(), 1u);
    EXPECT_EQ(chipmunk::GetEngine()->m_fontPackPath, "TestFont.fnl");

    ASSERT_TRUE(chipmunk::CreateSpriteSurface(4, 8, 8));
    auto* lookup = static_cast<chipmunk::CGetSurface*>(service);
    EXPECT_EQ(lookup->GetSurfaceNoCopy(4), Sprite(4)->m_surface);
    EXPECT_EQ(lookup->GetSurface(4), Sprite(4)->m_surface);
    EXPECT_EQ(lookup->GetSurface(5), nullptr);
    EXPECT_EQ(Sprite(5), nullptr);
}

TEST_F(SpriteModelTest, InitFailsWithoutTheCallbackSet) {
    // SetUp has already run Init with the interface present, so it is withdrawn here and the
    // engine is created again. Create still succeeds; the failure shows only in Init.
    m_main.m_missing.push_back(mainsystem::kIID_ISetCallback);
    ASSERT_TRUE(chipmunk::Create());
    EXPECT_FALSE(chipmunk::Init());
}

TEST_F(SpriteModelTest, LoadingOneCGIntoManySpritesSharesOneSurface) {
    common::CStringWrapper name("bg");
    ASSERT_TRUE(chipmunk::LoadSpriteCG(&name, 1));
    ASSERT_TRUE(chipmunk::LoadSpriteCG(&name, 2));
    ISurface* shared = Sprite(1)->m_surface;
    EXPECT_EQ(Sprite(2)->m_surface, shared);
    EXPECT_EQ(Sprite(1)->m_width, 20);
    EXPECT_EQ(Sprite(1)->m_height, 10);

    // Asking to write gives the asking sprite a private copy.
    ISurface* writable = chipmunk::GetWritableSpriteSurface(1);
    // The surface is shared with sprite 2, so the write request copies it and puts the copy into
    // record 1. Sprite 2 keeps the shared surface, and the copy holds the same pixels.
    ASSERT_NE(writable, nullptr);
    EXPECT_NE(writable, shared);
    EXPECT_EQ(Sprite(1)->m_surface, writable);
    EXPECT_EQ(Sprite(2)->m_surface, shared);
    EXPECT_TRUE(HoldsPicture(writable, 5));
    // Now the record alone holds it: no further copy.
    EXPECT_EQ(chipmunk::GetWritableSpriteSurface(1), writable);

    common::CStringWrapper missing("none");
    EXPECT_FALSE(chipmunk::LoadSpriteCG(&missing, 1));
    EXPECT_EQ(Sprite(1)->m_surface, writable);  // kept on failure
    EXPECT_FALSE(chipmunk::LoadSpriteCG(nullptr, 1));
    EXPECT_EQ(chipmunk::GetWritableSpriteSurface(99), nullptr);
}

TEST_F(SpriteModelTest, LoadSpriteCGRectClipsToThePicture) {
    common::CStringWrapper name("bg");
    struct Case {
        int x, y, width, height;
        bool loads;
        int w, h, sx, sy;
    };
    // The requested rectangle is cut to the 20 x 10 picture, and sx, sy is where the remaining
    // part starts. {-3, -2, 8, 6} spans x -3 to 5 and y -2 to 4, which leaves 5 x 4 from (0, 0).
    // {15, 8, 10, 10} leaves 20 - 15 = 5 by 10 - 8 = 2. A rectangle with nothing left inside the
    // picture fails to load.
    const std::vector<Case> cases = {
        {2, 3, 5, 4, true, 5, 4, 2, 3},
        {-3, -2, 8, 6, true, 5, 4, 0, 0},
        {15, 8, 10, 10, true, 5, 2, 15, 8},
        {20, 0, 4, 4, false, 0, 0, 0, 0},
        {-10, 0, 5, 5, false, 0, 0, 0, 0},
        {0, 0, 0, 5, false, 0, 0, 0, 0},
        // Script values near the int limits must not wrap.
        {2147483000, 0, 2147483000, 5, false, 0, 0, 0, 0},
        {-2147483647, 0, 2147483647, 4, false, 0, 0, 0, 0},
        {5, 5, 2147483647, 2147483647, true, 15, 5, 5, 5},
    };
    // Every case gets a sprite number of its own, 11 and up, so a surface from an earlier case
    // cannot make a later one pass.
    int number = 10;
    for (const Case& c : cases) {
        ++number;
        EXPECT_EQ(chipmunk::LoadSpriteCGRect(&name, number, c.x, c.y, c.width, c.height), c.loads) << number;
        if (!c.loads)
            continue;
        ISurface* part = Sprite(number)->m_surface;
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetWidth(), c.w) << number;
        EXPECT_EQ(part->GetHeight(), c.h) << number;
        EXPECT_TRUE(HoldsPicture(part, 5, c.sx, c.sy)) << number;
    }
}

TEST_F(SpriteModelTest, CreatedSurfacesAndDeletion) {
    ASSERT_TRUE(chipmunk::CreateSpriteColorRect(3, 4, 2, 10, 20, 30, 40));
    ISurface* rect = Sprite(3)->m_surface;
    EXPECT_TRUE(rect->HasAlpha());
    // The last pixel of the 4 x 2 rectangle. Its bytes lie in the order blue, green, red, alpha,
    // so the arguments 10, 20, 30, 40 read back as 30, 20, 10, 40.
    const std::uint8_t* pixel = rect->GetPixelAddress(3, 1);
    EXPECT_EQ(std::vector<int>({pixel[0], pixel[1], pixel[2], pixel[3]}), std::vector<int>({30, 20, 10, 40}));
    ASSERT_TRUE(chipmunk::CreateSpriteSurface(3, 6, 5));
    EXPECT_FALSE(Sprite(3)->m_surface->HasAlpha());
    EXPECT_EQ(Sprite(3)->m_width, 6);
    Sprite(3)->SetSurface(nullptr);
    EXPECT_EQ(Sprite(3)->m_width, 0);
    EXPECT_EQ(Sprite(3)->m_height, 0);

    const int* first = nullptr;
    int count = 0;
    chipmunk::GetOrCreateSprite(1);
    ASSERT_TRUE(chipmunk::GetSpriteNumberList(first, count));
    // Sprite 3 lost its surface but keeps its record, so it is still listed. The numbers come in
    // ascending order although 1 was created after 3.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(first[1], 3);
    EXPECT_TRUE(chipmunk::DeleteSprite(3));
    // Deleting a number that is already gone also succeeds.
    EXPECT_TRUE(chipmunk::DeleteSprite(3));
    EXPECT_TRUE(chipmunk::DeleteSprite(1));
    ASSERT_TRUE(chipmunk::GetSpriteNumberList(first, count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(first, nullptr);
}

TEST_F(SpriteModelTest, SecondSceneSharesSurfacesByReference) {
    common::CStringWrapper name("bg");
    ASSERT_TRUE(chipmunk::LoadSpriteCG(&name, 1));
    CSprite* sprite = Sprite(1);
    sprite->m_x = 4.0f;
    sprite->m_alpha = 100;
    sprite->m_clipRect = chipmunk::CRect(1, 2, 3, 4);
    chipmunk::CTrelModel& model = chipmunk::GetEngine()->GetModel();
    ASSERT_TRUE(model.CopyCurrentToSecond());
    CSprite* copy = model.GetSecondScene().GetSpriteList().Find(1);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, sprite);
    EXPECT_EQ(copy->m_surface, sprite->m_surface);
    EXPECT_EQ(copy->m_x, 4.0f);
    EXPECT_EQ(copy->m_alpha, 100);
    EXPECT_EQ(copy->m_clipRect.m_height, 4);
    EXPECT_EQ(copy->m_width, 20);
    // The copy holds its own reference: deleting the current sprite keeps it alive.
    ISurface* surface = sprite->m_surface;
    // The local pointer holds no reference of its own; the second scene's copy keeps the surface
    // alive. LoadCG then finds the same surface in the cache and adds a reference for the caller,
    // taking the count to 3, so Release answers 2.
    ASSERT_TRUE(chipmunk::DeleteSprite(1));
    ASSERT_TRUE(cgmanager::LoadCG("bg") == surface);
    EXPECT_EQ(surface->Release(), 2);  // the cache and the copy
}

TEST_F(SpriteModelTest, SaveSpriteCGWritesTheSpritesPixelsAndKeepsTheOldFileOnFailure) {
    ASSERT_TRUE(chipmunk::CreateSpriteColorRect(1, 64, 64, 1, 2, 3, 255));
    common::CStringWrapper path(m_folder.System("thumb.qnt"));
    ASSERT_TRUE(chipmunk::SaveSpriteCG(1, &path));
    ISurface* saved = cgmanager::LoadCGFile(path.Str());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->GetWidth(), 64);
    const std::uint8_t* pixel = saved->GetPixelAddress(63, 63);
    EXPECT_EQ(std::vector<int>({pixel[0], pixel[1], pixel[2]}), std::vector<int>({3, 2, 1}));
    saved->Release();
    const auto before = std::filesystem::file_size(m_folder.Host("thumb.qnt"));

    // A bigger, noisier picture that cannot be written whole.
    chipmunk::GetOrCreateSprite(2)->SetSurface(nullptr);
    // MakePicture hands over a reference and SetSurface takes another for the sprite, so the local
    // one is released at once.
    ISurface* noise = MakePicture(300, 300, 9);
    chipmunk::GetOrCreateSprite(2)->SetSurface(noise);
    noise->Release();
    {
        // The limit leaves room for just 16 bytes more than the old file, too few for the 300 x
        // 300 picture, so the write breaks off part way. The inner scope lifts the limit before
        // the old file is checked by size and by decoding it.
        testsupport::ScopedFileSizeLimit limit(before + 16);
        EXPECT_FALSE(chipmunk::SaveSpriteCG(2, &path));
    }
    EXPECT_EQ(std::filesystem::file_size(m_folder.Host("thumb.qnt")), before);
    ISurface* still = cgmanager::LoadCGFile(path.Str());
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->GetWidth(), 64);
    still->Release();

    // Neither 0 nor 77 has a sprite record, so there is nothing to save.
    EXPECT_FALSE(chipmunk::SaveSpriteCG(0, &path));
    EXPECT_FALSE(chipmunk::SaveSpriteCG(77, &path));
}

TEST_F(SpriteModelTest, LoadSpriteFileDecodesAFileFromDisk) {
    ASSERT_TRUE(testsupport::CQPKWriter::WriteFile(m_folder.Host("pic.qnt"), PictureQNT(6, 7, 3)));
    common::CStringWrapper path(m_folder.System("pic.qnt"));
    ASSERT_TRUE(chipmunk::LoadSpriteFile(&path, 5));
    EXPECT_TRUE(HoldsPicture(Sprite(5)->m_surface, 3));
    common::CStringWrapper missing(m_folder.System("none.qnt"));
    EXPECT_FALSE(chipmunk::LoadSpriteFile(&missing, 6));
}

TEST_F(SpriteModelTest, FinalizerDropsDrawPluginsOnce) {
    // Lives on the stack, so Release only counts and does not delete. The count starts at 1 for
    // the test itself; the current sprite and its second-scene copy bring it to 3.
    class CPlugin : public IDrawD3DPlugin {
    public:
        int AddRef() override { return ++m_count; }
        int Release() override { return --m_count; }
        bool Prepare() override { return true; }
        bool Draw() override { return true; }
        int m_count = 1;
    } plugin;
    chipmunk::GetOrCreateSprite(1)->SetDrawPlugin(&plugin);
    ASSERT_TRUE(chipmunk::GetEngine()->GetModel().CopyCurrentToSecond());
    EXPECT_EQ(plugin.m_count, 3);
    // Running the callbacks must clear the plugin from both scenes. A count of exactly 1 shows
    // that each reference was dropped once, and the sprite record itself stays.
    m_main.m_callbacks.ReleaseAll();
    EXPECT_EQ(plugin.m_count, 1);
    EXPECT_EQ(Sprite(1)->m_drawPlugin, nullptr);
}

}  // namespace
