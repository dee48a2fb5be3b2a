/*
 * Drives CFlatSprite with real animations loaded through CFlatEngine and looks at what it shows,
 * plays, hits and saves. SetUp writes one loose animation and starts the engine in development
 * mode; a sprite then binds it by name, Update moves time on, and ClearDirty brings the views up
 * to date before a test reads them. Sounds go to a recording manager that keeps numbered sounds
 * apart from those played from memory. Image widths tell which picture a layer is showing.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "graphics/chipmunk/sprite.h"
#include "parts/flat/flat_engine.h"
#include "parts/flat/flat_layer_graphic_view.h"
#include "parts/flat/flat_layer_view.h"
#include "parts/sprites/flat_sprite.h"
#include "parts/flat/flat_sprite_view.h"
#include "parts/flat/flat_view.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/drawing/ll_sprite.h"
#include "parts/drawing/part_camera.h"
#include "parts/tests/recording_sound_manager.h"
#include "parts/tests/sprite_fixture.h"
#include "testing/flat_writer.h"
#include "testing/image_writers.h"
#include "testing/writer_support.h"

namespace partsengine {
namespace {

using namespace testsupport;
using testsupport_parts::SpriteFixture;

// Gives back the creator's reference instead of deleting, since sprites are reference-counted.
struct SpriteReleaser {
    void operator()(CFlatSprite* sprite) const { sprite->Release(); }
};
using SpritePtr = std::unique_ptr<CFlatSprite, SpriteReleaser>;

// Opaque white RGBA at 8 bits a channel: with 255 in each byte, no pixel of the image is
// transparent.
FlatBytes Solid(int width, int height) {
    return WritePNG(width, height, 6, 8, FlatBytes(static_cast<std::size_t>(width * height * 4), 255));
}

// "anim": a part of 100 x 60 whose image "a" fills it for 20 frames, and a
// sound layer playing "se" at frames 1 and 3.
FlatBytes Animation() {
    CFlatWriter w(6);
    FlatHeader header;
    header.version = 6;
    header.frameRate = 30;
    // Odd sizes make the centred origins round: the box test expects 101 / 2 to give 50 and 61 / 2
    // to give 30.
    header.partWidth = 101;
    header.partHeight = 61;
    w.AddHeader(header);
    w.AddLibrary({w.Image("a", Solid(101, 61)), CFlatWriter::Sound("se", FlatBytes{'s', 'e'})});
    FlatLayer image = FlatGraphicLayer("a", 0, 20);
    // With x at 0 in each key, the image starts at the part's left edge, which the box test relies
    // on when it compares the two.
    for (FlatGraphicKey& key : image.keys)
        key.x = 0.0f;
    FlatLayer sound;
    sound.name = "sound";
    sound.resource = "se";
    sound.kind = 4;
    sound.count = 1;
    // Frames 1 and 3 let a test stop at frame 2 with exactly one play, then go on to the second.
    sound.soundFrames = {1, 3};
    w.AddTimeLine(FlatTimeLine({image, sound}));
    return w.Build();
}

class FlatPartSpriteTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        m_system.m_codeName = "game.vxb";
        // Development mode makes the engine read loose files; no archive is written here.
        m_system.m_debugMode = true;
        std::filesystem::create_directories(m_folder.Host("Data/Flat"));
        ASSERT_TRUE(WriteHostFile(m_folder.Host("Data/Flat/anim.flat"), Animation()));
        ASSERT_TRUE(m_flat.Init());
    }

    SpritePtr Sprite() {
        // The sprite is given pointers to fixture members, so it must not outlive the fixture.
        // Sprites local to a test body satisfy this.
        return SpritePtr(new CFlatSprite(&m_sounds, &m_engine, &m_factory, &m_graph, &m_flat));
    }

    static FlatBytes SaveOf(const CFlatSprite& sprite) {
        fileimage::CFileImageMaker writer;
        // EXPECT is used because ASSERT can't return from a function that has a result.
        EXPECT_TRUE(sprite.Save(writer));
        return writer.GetVector();
    }

    static int Frame(const CFlatSprite& sprite) {
        return sprite.GetView()->GetRootLayerView()->GetCurrentFrame();
    }

    // Reaches the first graphic layer's sprite for frame 0. An animation with at least one graphic
    // layer must be bound, as front() on an empty list is undefined.
    static CLLSprite* ImageSprite(const CFlatSprite& sprite) {
        return sprite.GetView()
            ->GetRootLayerView()
            ->GetGraphicViews()
            .front()
            ->GetSpriteView()
            ->GetSpriteForFrame(0);
    }

    // Sprites made by Sprite() share this manager, so tests clear its record before checking a
    // later stretch of playback.
    partstest::CRecordingSoundManager m_sounds;
    CFlatEngine m_flat;
    CPartCamera m_partProjection{640, 480};
};

TEST_F(FlatPartSpriteTest, NamesBindAnimationsAndTheSpriteAnswersForThem) {
    SpritePtr sprite = Sprite();
    EXPECT_EQ(sprite->GetWidth(), 0);
    EXPECT_FALSE(sprite->SetFlatName("missing"));
    ASSERT_TRUE(sprite->SetFlatName("anim"));
    EXPECT_EQ(sprite->GetWidth(), 101);
    EXPECT_EQ(sprite->GetHeight(), 61);
    EXPECT_EQ(sprite->GetSpriteCount(), 1);
    EXPECT_TRUE(sprite->HasContent());
    EXPECT_FALSE(sprite->SetFlatName("missing"));  // the animation stays
    EXPECT_EQ(sprite->GetFlatName(), "anim");
    // The first step shows frame 0, so three steps end at frame 2. That passes the sound at frame
    // 1 but not the one at 3, hence a single "se".
    for (int i = 0; i < 3; ++i) {
        sprite->Update(34);
        sprite->ClearDirty();
    }
    EXPECT_EQ(Frame(*sprite), 2);
    EXPECT_EQ(m_sounds.GetPlayedMemory(), std::vector<std::string>{"se"});
    ASSERT_TRUE(sprite->SetFlatName("anim"));  // the same name does not restart
    EXPECT_EQ(Frame(*sprite), 2);
    ASSERT_TRUE(sprite->SetFlatName(""));
    EXPECT_FALSE(sprite->HasContent());
    EXPECT_EQ(sprite->GetSpriteCount(), 0);
    ASSERT_TRUE(sprite->SetFlatName("ANIM.flat"));
    sprite->ClearDirty();
    EXPECT_EQ(Frame(*sprite), 0);

    // Hidden sprites still advance but play nothing; the speed scales time.
    m_sounds.ClearPlayed();
    sprite->SetShow(false);
    sprite->SetSpeed(0.5f);
    sprite->Update(33);
    // 33 at half speed is 16.5, and the fraction is dropped.
    EXPECT_EQ(sprite->GetElapsed(), 16);
    for (int i = 0; i < 4; ++i) {
        // 68 at half speed counts as 34, the step used above. Four steps lead from frame 0 to 4
        // and pass both sound frames, so the empty record shows that hiding silences them.
        sprite->Update(68);
        sprite->ClearDirty();
    }
    EXPECT_EQ(Frame(*sprite), 4);
    EXPECT_TRUE(m_sounds.GetPlayedMemory().empty());
    // A negative width is stored as 0.
    sprite->SetClipRect(1, 2, -3, 4);
    EXPECT_EQ(sprite->GetClipRect().m_width, 0);
}

TEST_F(FlatPartSpriteTest, TheDrawnBoxIsTheBoxOfEveryOriginMode) {
    SpritePtr sprite = Sprite();
    ASSERT_TRUE(sprite->SetFlatName("anim"));
    for (int mode = 1; mode <= 9; ++mode) {
        SCOPED_TRACE(mode);
        sprite->UpdateTransform(300.0f, 200.0f, mode, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_partProjection);
        sprite->ClearDirty();
        const int left = sprite->GetLeft(300.0f, 200.0f, mode, 1, 1, 0, 0, 0, m_partProjection);
        const int top = sprite->GetTop(300.0f, 200.0f, mode, 1, 1, 0, 0, 0, m_partProjection);
        // The modes form a grid of three by three: the remainder by 3 picks left, centre or right,
        // and each run of three picks top, middle or bottom. Mode 5 gives 300 - 50 = 250 and 200 -
        // 30 = 170.
        EXPECT_EQ(left, 300 - (mode % 3 == 2 ? 50 : mode % 3 == 0 ? 101 : 0));
        EXPECT_EQ(top, 200 - (mode >= 4 && mode <= 6 ? 30 : mode >= 7 ? 61 : 0));
        CLLSprite* image = ImageSprite(*sprite);
        // The last pixel inside is left + 100, top + 60, for a size of 101 x 61. One step beyond
        // any of the four edges must miss, so an error of a single pixel shows up.
        EXPECT_TRUE(image->HitTest(left, top, false));
        EXPECT_TRUE(image->HitTest(left + 100, top + 60, false));
        EXPECT_FALSE(image->HitTest(left - 1, top, false));
        EXPECT_FALSE(image->HitTest(left, top - 1, false));
        EXPECT_FALSE(image->HitTest(left + 101, top + 60, false));
        EXPECT_FALSE(image->HitTest(left + 100, top + 61, false));
        EXPECT_TRUE(
            sprite->HitTest(left + 3, top + 3, 300.0f, 200.0f, mode, 1, 1, 0, 0, 0, m_partProjection, false));
    }
}

TEST_F(FlatPartSpriteTest, SubstitutesSetBeforeTheAnimationApplyWhenItBinds) {
    SpritePtr sprite = Sprite();
    // The picture comes first and the name of the image it replaces second. The widths 16 for
    // "cg16", 4 for "cg42" and 101 for the original tell them apart.
    sprite->GetProxyData().SetImageCG("cg16", "a");
    sprite->GetProxyData().SetSound("se", 7);
    ASSERT_TRUE(sprite->SetFlatName("anim"));
    EXPECT_EQ(ImageSprite(*sprite)->GetSurface()->GetWidth(), 16);
    for (int i = 0; i < 2; ++i) {
        sprite->Update(34);
        sprite->ClearDirty();
    }
    // Two steps reach frame 1, where sound number 7 plays in place of the "se" held in memory.
    EXPECT_EQ(m_sounds.GetPlayed(), std::vector<std::int32_t>{7});
    EXPECT_TRUE(m_sounds.GetPlayedMemory().empty());
    sprite->RemoveImageProxy("a");
    EXPECT_EQ(ImageSprite(*sprite)->GetSurface()->GetWidth(), 101);
    // The animation is already bound here, so the new entry is followed by ApplyImageProxy before
    // the width is checked.
    sprite->GetProxyData().SetImageCG("cg42", "a");
    sprite->ApplyImageProxy("a");
    EXPECT_EQ(ImageSprite(*sprite)->GetSurface()->GetWidth(), 4);
    sprite->ResetImageProxies();
    sprite->ResetSoundProxies();
    EXPECT_EQ(ImageSprite(*sprite)->GetSurface()->GetWidth(), 101);
    m_sounds.ClearPlayed();
    // Two more steps go from frame 1 to 3 and cross the second sound frame, which plays the
    // original again after the reset.
    for (int i = 0; i < 2; ++i) {
        sprite->Update(34);
        sprite->ClearDirty();
    }
    EXPECT_EQ(Frame(*sprite), 3);
    EXPECT_EQ(m_sounds.GetPlayedMemory(), std::vector<std::string>{"se"});
}

TEST_F(FlatPartSpriteTest, SaveLoadSaveIsByteIdenticalAndLandsAtTheEnd) {
    SpritePtr sprite = Sprite();
    sprite->GetProxyData().SetImageCG("cg16", "a");
    sprite->GetProxyData().SetSound("se", 7);
    ASSERT_TRUE(sprite->SetFlatName("anim"));
    sprite->SetSpeed(0.5f);
    sprite->SetClipRect(1, 2, 30, 40);
    const FlatBytes first = SaveOf(*sprite);

    SpritePtr loaded = Sprite();
    fileimage::CFileImageAnalyser reader(first);
    ASSERT_TRUE(loaded->Load(reader));
    // Nothing may be left over, since leftover bytes would be read as the start of whatever
    // follows the sprite in a larger save.
    EXPECT_EQ(reader.GetRemaining(), 0u);
    EXPECT_EQ(SaveOf(*loaded), first);
    EXPECT_EQ(ImageSprite(*loaded)->GetSurface()->GetWidth(), 16);
    // The animation has frames 0 to 19. Load stops one short of the end, and the next ClearDirty
    // lands on the last frame.
    EXPECT_EQ(Frame(*loaded), 18);
    loaded->ClearDirty();
    EXPECT_EQ(Frame(*loaded), 19);
    EXPECT_TRUE(m_sounds.GetPlayed().empty());  // skipping to the end is silent

    // The file gone, the load fails; a piece cut short fails too.
    std::filesystem::remove(m_folder.Host("Data/Flat/anim.flat"));
    // A new engine has an empty cache and must look for the file, whereas m_flat may still hold
    // the animation for the sprites above.
    CFlatEngine fresh;
    ASSERT_TRUE(fresh.Init());
    SpritePtr orphan(new CFlatSprite(&m_sounds, &m_engine, &m_factory, &m_graph, &fresh));
    fileimage::CFileImageAnalyser again(first);
    EXPECT_FALSE(orphan->Load(again));
    const FlatBytes cut(first.begin(), first.end() - 2);
    fileimage::CFileImageAnalyser shortReader(cut);
    EXPECT_FALSE(Sprite()->Load(shortReader));
}

TEST_F(FlatPartSpriteTest, ACountThreeSpriteInSlotTwoTakesThreeDepthsFirstLayerHighest) {
    CFlatWriter w(6);
    FlatHeader header;
    header.version = 6;
    w.AddHeader(header);
    w.AddLibrary({w.Image("a", Solid(2, 2)), w.TimeLineEntry("t1", {{FlatGraphicLayer("a", 0, 5)}})});
    // The middle layer shows the nested timeline "t1", which has one image of its own, so three
    // layers need three depths.
    w.AddTimeLine(FlatTimeLine(
        {FlatGraphicLayer("a", 0, 5), FlatGraphicLayer("t1", 0, 5), FlatGraphicLayer("a", 0, 5)}));
    ASSERT_TRUE(WriteHostFile(m_folder.Host("Data/Flat/three.flat"), w.Build()));
    CLLParts* parts = new CLLParts(&m_engine, &m_factory, &m_graph, &m_sounds, &m_flat);
    CFlatSprite* flat = parts->GetFlatSprite(2);
    ASSERT_NE(flat, nullptr);
    ASSERT_TRUE(flat->SetFlatName("three"));
    EXPECT_EQ(flat->GetSpriteCount(), 3);
    flat->ClearDirty();  // the nested timeline's view is built at its first draw
    int depth = 10;
    parts->AssignZ(depth);
    EXPECT_EQ(depth, 15);  // slots 1, 2, 3 at 10, 11 and 14
    const auto& layers = flat->GetView()->GetRootLayerView()->GetGraphicViews();
    auto depthOf = [](const CFlatSpriteView* view) {
        return view->GetSpriteForFrame(0)->GetSprite()->m_depth;
    };
    // The slot takes depths 11 to 13. They are handed out from the last layer to the first, and
    // the nested image gets the one between its neighbours.
    EXPECT_EQ(depthOf(layers[0]->GetSpriteView()), 13);
    EXPECT_EQ(depthOf(layers[1]->GetNestedView()->GetGraphicViews().front()->GetSpriteView()), 12);
    EXPECT_EQ(depthOf(layers[2]->GetSpriteView()), 11);
    // Only the parts object is released; the flat sprite was borrowed from it.
    parts->Release();
}

}  // namespace
}  // namespace partsengine
