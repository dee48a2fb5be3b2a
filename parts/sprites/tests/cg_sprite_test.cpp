#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/sjis_literal.h"
#include "graphics/chipmunk/sprite.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/part_tree/component_state.h"
#include "parts/flat/flat_engine.h"
#include "parts/sprites/flat_sprite.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sprites/loop_cg_sprite.h"
#include "parts/drawing/part_camera.h"
#include "parts/sounds/sound_manager.h"
#include "parts/drawing/sprite_geometry.h"
#include "parts/tests/sprite_fixture.h"
#include "platform/headless/box_recorder.h"
#include "testing/image_writers.h"

namespace partsengine::testsupport_parts {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Besides the handle archive: "c100" 100 x 50 and "c101" 101 x 51 (blue = x,
// green = y), "big" 100 x 60 with its thumbnail "サムネ／big" 25 x 15 (blue =
// 10 x, green = 10 y), the series "anim00".."anim02" of widths 10, 20, 30;
// and "shot01.bmp" (3 x 2) in the save folder "save\SaveData", with
// "x.bmp" in "save" itself, outside it.
class CGSpriteTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        ::testsupport::CQPKWriter writer;
        writer.Add("c100", Encode(Picture(100, 50, 1)));
        writer.Add("c101", Encode(Picture(101, 51, 1)));
        writer.Add("big", Encode(Picture(100, 60, 1)));
        writer.Add(common::SJ("サムネ／big"), Encode(Picture(25, 15, 10)));
        for (int i = 0; i < 3; ++i)
            writer.Add("anim0" + std::to_string(i), Encode(Picture(10 * (i + 1), 10, 1)));
        ASSERT_TRUE(writer.Save(m_folder.Host("parts-test-cg2.qpk")));
        ASSERT_TRUE(qpkfactory::GetFactory()->Open(cgmanager::kCGArchiveSlot, "parts-test-cg2"));
        m_system.m_saveRoot = m_folder.System("save\\");
        const Bytes bmp = ::testsupport::WriteBMP(24, 3, 2, Bytes(3 * 2 * 4, 0x40));
        ASSERT_TRUE(m_folder.Write("save/SaveData/shot01.bmp", std::string(bmp.begin(), bmp.end())));
        ASSERT_TRUE(m_folder.Write("save/x.bmp", std::string(bmp.begin(), bmp.end())));
    }

    ISurface* Picture(int width, int height, int step) {
        ISurface* s = m_factory.CreateColourAlpha(width, height, 32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = Pixel(s, x, y);
                p[0] = static_cast<std::uint8_t>(x * step);
                p[1] = static_cast<std::uint8_t>(y * step);
                p[2] = 7;
                p[3] = 255;
            }
        }
        return s;
    }

    CCGSprite* NewCG() {
        auto* sprite = new CCGSprite(&m_engine, &m_factory, &m_graph);
        m_sprites.emplace_back(sprite, [](CSprite* s) { s->Release(); });
        return sprite;
    }
    CLoopCGSprite* NewLoop() {
        auto* sprite = new CLoopCGSprite(&m_engine);
        m_sprites.emplace_back(sprite, [](CSprite* s) { s->Release(); });
        return sprite;
    }
    void Place(CSprite* sprite, float x, float y, int mode, float scale = 1, float rotationZ = 0) {
        sprite->UpdateTransform(x, y, mode, scale, scale, 0, 0, rotationZ, m_projection);
    }
    static chipmunk::CSprite* Engine(CCGSprite* sprite) { return sprite->GetHandle().GetSprite(); }

    void TearDown() override {
        m_sprites.clear();
        SpriteFixture::TearDown();
    }

    CPartCamera m_projection{640, 480};
    std::vector<std::unique_ptr<CSprite, void (*)(CSprite*)>> m_sprites;
};

TEST_F(CGSpriteTest, SetCGLoadsArchiveCGsAndSaveFolderFilesKeepingTheName) {
    CCGSprite* cg = NewCG();
    EXPECT_FALSE(cg->HasContent());
    EXPECT_EQ(cg->GetSpriteNumber(), -1);
    ASSERT_TRUE(cg->SetCG("<save>shot01.bmp", 0));
    EXPECT_EQ(cg->GetWidth(), 3);
    EXPECT_EQ(cg->GetCGName(), "<save>shot01.bmp");
    fileimage::CFileImageMaker writer;
    ASSERT_TRUE(cg->Save(writer));
    const std::string saved(writer.GetVector().begin(), writer.GetVector().begin() + 17);
    EXPECT_EQ(saved, std::string("<save>shot01.bmp\0", 17));
    // The same name and type again is not reloaded, even after the file changed.
    const Bytes larger = ::testsupport::WriteBMP(24, 5, 4, Bytes(5 * 4 * 4, 0x80));
    ASSERT_TRUE(m_folder.Write("save/SaveData/shot01.bmp", std::string(larger.begin(), larger.end())));
    cg->ClearDirty();
    EXPECT_TRUE(cg->SetCG("<save>shot01.bmp", 0));
    EXPECT_EQ(cg->GetWidth(), 3);
    EXPECT_FALSE(cg->IsDirty());

    ASSERT_TRUE(cg->SetCG("c100", 1));
    EXPECT_EQ(cg->GetWidth(), 100);
    EXPECT_EQ(Pixel(Engine(cg)->m_surface, 0, 0)[0], 99);  // mirrored left-right
    std::vector<int> numbers;
    cg->GetSpriteNumbers(numbers);
    EXPECT_EQ(numbers, std::vector<int>{cg->GetSpriteNumber()});

    // The same name and type again changes nothing.
    cg->ClearDirty();
    EXPECT_TRUE(cg->SetCG("c100", 1));
    EXPECT_FALSE(cg->IsDirty());
    // An empty name drops the picture.
    EXPECT_TRUE(cg->SetCG("", 0));
    EXPECT_FALSE(cg->HasContent());
}

TEST_F(CGSpriteTest, MissingAndEscapingNamesFailAndKeepThePicture) {
    CCGSprite* cg = NewCG();
    ASSERT_TRUE(cg->SetCG("c100", 0));
    const int number = cg->GetSpriteNumber();
    platform::dialog::CBoxRecorder recorder;
    for (const char* name :
         {"nothing", "<save>none.bmp", "<save>..\\x.bmp", "<save>\\x.bmp", "<save>C:x.bmp"}) {
        cg->ClearDirty();
        EXPECT_FALSE(cg->SetCG(name, 0)) << name;
        EXPECT_EQ(cg->GetCGName(), "c100");
        EXPECT_EQ(cg->GetSpriteNumber(), number);
        EXPECT_EQ(cg->GetWidth(), 100);
        EXPECT_FALSE(cg->IsDirty());
    }
    const std::vector<std::string> debug = recorder.RecordedDebugTexts();
    ASSERT_EQ(debug.size(), 5u);
    EXPECT_NE(debug[2].find("<save>..\\x.bmp"), std::string::npos);
    // Types 3 and above are refused (the CG stays loaded in the engine sprite).
    EXPECT_FALSE(cg->SetCG("c101", 3));
    EXPECT_EQ(cg->GetCGName(), "c100");
}

TEST_F(CGSpriteTest, VisibleAreaAndEdgesFollowTheClipRectangle) {
    // One side 0: the whole picture for a CG sprite, nothing for a loop frame.
    const CPixelRect whole = GetCGVisibleRect(CPixelRect(10, 10, 200, 0), 100, 50);
    EXPECT_TRUE(whole.Equals(CPixelRect(0, 0, 100, 50)));
    EXPECT_EQ(GetVisibleRect(CPixelRect(10, 10, 200, 0), 100, 50).m_height, 0);
    const CPixelRect right = GetCGVisibleRect(CPixelRect(90, 0, 40, 50), 100, 50);
    EXPECT_TRUE(right.Equals(CPixelRect(90, 0, 10, 50)));

    CCGSprite* cg = NewCG();
    ASSERT_TRUE(cg->SetCG("c100", 0));
    cg->SetClipRect(90, 0, 40, 50);
    cg->SetClipRect(-1, 0, 5, 5);                                          // ignored
    EXPECT_EQ(cg->GetLeft(200, 0, 3, 1, 1, 0, 0, 0, m_projection), 190);   // right edge at 200
    EXPECT_EQ(cg->GetTop(0, 80.5f, 9, 2, 2, 0, 0, 45, m_projection), 30);  // scale and rotation ignored
    Place(cg, 200, 0, 3);
    EXPECT_EQ(Engine(cg)->m_x, 190);
    EXPECT_EQ(Engine(cg)->m_clipRect.m_x, 90);
    EXPECT_EQ(Engine(cg)->m_clipRect.m_width, 40);
}

TEST_F(CGSpriteTest, OriginModeAndRotationDecideHowThePictureIsPlaced) {
    CCGSprite* cg = NewCG();
    ASSERT_TRUE(cg->SetCG("c101", 0));
    Place(cg, 300, 200, 5);
    EXPECT_EQ(Engine(cg)->m_x, 250);
    EXPECT_EQ(Engine(cg)->m_y, 175);
    Place(cg, 300, 200, 5, 1, 720);
    EXPECT_EQ(Engine(cg)->m_quadFlag, 0);
    Place(cg, 300, 200, 5, 1, -360);
    EXPECT_EQ(Engine(cg)->m_quadFlag, 0);
    cg->SetClipRect(1, 2, 50, 20);
    Place(cg, 300, 200, 5, 1, 0.5f);
    ASSERT_EQ(Engine(cg)->m_quadFlag, 1);
    EXPECT_EQ(Engine(cg)->m_texCoords[0].u, 1);
    EXPECT_EQ(Engine(cg)->m_texCoords[3].u, 51);
    EXPECT_EQ(Engine(cg)->m_texCoords[3].v, 22);
    // The quad's corners land around the origin point: its centre stays there.
    float cx = 0, cy = 0;
    for (int i = 0; i < 4; ++i) {
        float x, y, z, w;
        chipmunk::ProjectPoint(*Engine(cg), i, x, y, z, w);
        cx += x;
        cy += y;
    }
    EXPECT_NEAR(cx / 4, 300.0f, 0.5f);
    EXPECT_NEAR(cy / 4, 200.0f, 0.5f);
    // The hit test places the sprite first.
    EXPECT_TRUE(cg->HitTest(300, 200, 300, 200, 5, 1, 1, 0, 0, 0, m_projection, true));
    EXPECT_FALSE(cg->HitTest(10, 10, 300, 200, 5, 1, 1, 0, 0, 0, m_projection, true));
}

// A sprite placed frame after frame reuses what its last placement worked
// out while only the position moves: each change of mode, clip rectangle,
// picture, scale or turn must still place it as a fresh sprite is placed.
TEST_F(CGSpriteTest, ASpritePlacedAgainAfterAChangeStandsAsAFreshOne) {
    struct Step {
        std::string name;
        std::string cg;
        int mode;
        CPixelRect clip;
        float scale, rotationZ, x;
    };
    const CPixelRect none;
    const std::vector<Step> steps = {
        {"first", "c100", 5, none, 1, 0, 300},
        {"moved", "c100", 5, none, 1, 0, 301},
        {"another mode", "c100", 9, none, 1, 0, 301},
        {"clipped", "c100", 9, CPixelRect(10, 5, 40, 20), 1, 0, 302},
        {"another picture", "c101", 9, CPixelRect(10, 5, 40, 20), 1, 0, 302},
        {"turned", "c101", 9, CPixelRect(10, 5, 40, 20), 1, 0.5f, 303},
        {"turned back", "c101", 9, CPixelRect(10, 5, 40, 20), 1, 0, 303},
        {"scaled", "c101", 2, none, 2, 0, 304},
        {"unscaled", "c101", 2, none, 1, 0, 305},
    };
    CCGSprite* placed = NewCG();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        CCGSprite* fresh = NewCG();
        for (CCGSprite* cg : {placed, fresh}) {
            ASSERT_TRUE(cg->SetCG(step.cg, 0));
            cg->SetClipRect(step.clip.m_x, step.clip.m_y, step.clip.m_width, step.clip.m_height);
            Place(cg, step.x, 200, step.mode, step.scale, step.rotationZ);
        }
        const chipmunk::CSprite& a = *Engine(placed);
        const chipmunk::CSprite& b = *Engine(fresh);
        ASSERT_EQ(a.m_quadFlag, b.m_quadFlag);
        // A quad is drawn from its corners; the position counts otherwise.
        for (int i = 0; a.m_quadFlag && i < 4; ++i)
            EXPECT_EQ(a.m_corners[i].x, b.m_corners[i].x);
        if (a.m_quadFlag)
            continue;
        EXPECT_EQ(a.m_x, b.m_x);
        EXPECT_EQ(a.m_y, b.m_y);
        EXPECT_EQ(a.m_clipRect.m_x, b.m_clipRect.m_x);
        EXPECT_EQ(a.m_clipRect.m_y, b.m_clipRect.m_y);
        EXPECT_EQ(a.m_clipRect.m_width, b.m_clipRect.m_width);
        EXPECT_EQ(a.m_clipRect.m_height, b.m_clipRect.m_height);
    }
}

// The thumbnail 25 x 15 enlarged by 4 in nearest-pixel blocks, at the origin
// point snapped toward zero onto a multiple of 4.
TEST_F(CGSpriteTest, ThumbnailModeShowsTheEnlargedThumbnailAtTheSnappedPosition) {
    CCGSprite* cg = NewCG();
    ASSERT_TRUE(cg->SetCG("big", 0));
    EXPECT_FALSE(cg->SetThumbnailMode(true));  // no reduction size: nothing to enlarge to
    ASSERT_TRUE(cg->SetReductionSize(4));
    ASSERT_TRUE(cg->SetThumbnailMode(true));
    ISurface* surface = Engine(cg)->m_surface;
    ASSERT_EQ(surface->GetWidth(), 100);
    ASSERT_EQ(surface->GetHeight(), 60);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x) {
            ASSERT_EQ(Pixel(surface, x, y)[0], (x / 4) * 10) << x << "," << y;
            ASSERT_EQ(Pixel(surface, x, y)[1], (y / 4) * 10) << x << "," << y;
        }
    }
    Place(cg, -7, 9.9f, 1, 2.0f, 30);
    EXPECT_EQ(Engine(cg)->m_quadFlag, 0);
    EXPECT_EQ(Engine(cg)->m_x, -4);
    EXPECT_EQ(Engine(cg)->m_y, 8);
    Place(cg, 70, 40, 5);  // centre: 70 - 50 = 20, 40 - 30 = 10 -> 8
    EXPECT_EQ(Engine(cg)->m_x, 20);
    EXPECT_EQ(Engine(cg)->m_y, 8);

    // Placing without a reduction size only reports it.
    platform::dialog::CBoxRecorder recorder;
    ASSERT_TRUE(cg->SetReductionSize(0));
    Place(cg, 40, 40, 1);
    ASSERT_EQ(recorder.RecordedTexts().size(), 1u);
    EXPECT_EQ(recorder.RecordedTexts()[0],
              "ReductionSizeが設定されないまま、サムネイルが作成されようとしました");
    EXPECT_EQ(Engine(cg)->m_x, 20);

    ASSERT_TRUE(cg->SetThumbnailMode(false));
    EXPECT_EQ(Engine(cg)->m_surface->GetHeight(), 60);
    EXPECT_EQ(Pixel(Engine(cg)->m_surface, 99, 0)[0], 99);
    // A CG without a thumbnail keeps its picture.
    ASSERT_TRUE(cg->SetCG("c100", 0));
    EXPECT_TRUE(cg->SetThumbnailMode(true));
    EXPECT_EQ(cg->GetWidth(), 100);
}

// A script may put a part anywhere: edges and thumbnail positions beyond the
// int range hold at its ends instead of wrapping to the far side.
TEST_F(CGSpriteTest, PlacementsBeyondTheIntRangeSaturate) {
    CCGSprite* cg = NewCG();
    ASSERT_TRUE(cg->SetCG("big", 0));
    CLoopCGSprite* loop = NewLoop();
    ASSERT_TRUE(loop->SetLoopCG("anim%02d", 0, 1, 100));
    for (CSprite* sprite : std::initializer_list<CSprite*>{cg, loop}) {
        EXPECT_EQ(sprite->GetLeft(3e9f, 0, 1, 1, 1, 0, 0, 0, m_projection), INT32_MAX);
        EXPECT_EQ(sprite->GetLeft(-3e9f, 0, 1, 1, 1, 0, 0, 0, m_projection), INT32_MIN);
        EXPECT_EQ(sprite->GetTop(0, std::nanf(""), 1, 1, 1, 0, 0, 0, m_projection), 0);
    }
    ASSERT_TRUE(cg->SetReductionSize(4));
    ASSERT_TRUE(cg->SetThumbnailMode(true));
    Place(cg, 3e9f, -3e9f, 1);
    EXPECT_EQ(Engine(cg)->m_x, static_cast<float>(INT32_MAX - 3));
    EXPECT_EQ(Engine(cg)->m_y, static_cast<float>(INT32_MIN));
}

// Everything a push writes into a record, as numbers.
std::vector<float> Pushed(const chipmunk::CSprite& r) {
    const chipmunk::CRect& clip = r.m_clipRect;
    std::vector<float> v = {r.m_x, r.m_y, float(r.m_quadFlag), float(r.m_alpha), float(r.m_drawFilter)};
    for (int n : {r.m_linearFilter, r.m_mipmap, clip.m_x, clip.m_y, clip.m_width, clip.m_height,
                  r.m_projectionWidth, r.m_projectionHeight})
        v.push_back(float(n));
    for (int i = 0; i < 4; ++i) {
        const auto& c = r.m_corners[i];
        v.insert(v.end(), {float(r.m_multiplyColour[i]), float(r.m_addColour[i]), c.x, c.y, c.z, c.w,
                           r.m_texCoords[i].u, r.m_texCoords[i].v});
    }
    return v;
}

// The CG sprite takes a whole push in one call, and its record ends as the
// separate setters leave it: placed (moved, clipped, scaled, turned), with
// colours out of range clamped as the handle clamps them.
TEST_F(CGSpriteTest, OnePushWritesWhatTheSeparateSettersWrite) {
    struct Case {
        const char* name;
        CSpriteState state;
        CPixelRect clip;
    };
    // At (300, 200), centred, unscaled and unturned; alpha 128, filter 2,
    // add (1, 2, 3), multiply (255, 128, 0), no linear filter, mipmapped.
    CSpriteState plain{300, 200, 5, 1, 1, 0, 0, 0, &m_projection, 128, 2, {}, {}, 0, true};
    plain.m_add[0] = 1;
    plain.m_add[1] = 2;
    plain.m_add[2] = 3;
    plain.m_multiply[0] = 255;
    plain.m_multiply[1] = 128;
    std::vector<Case> cases = {{"plain", plain, CPixelRect()}, {"clipped", plain, CPixelRect(10, 5, 40, 20)}};
    Case wild{"colours out of range", plain, CPixelRect()};
    wild.state.m_add[0] = -5;
    wild.state.m_add[1] = 300;
    wild.state.m_multiply[0] = -1;
    wild.state.m_multiply[2] = 1000;
    wild.state.m_mipmap = false;
    wild.state.m_linearFilter = 1;
    cases.push_back(wild);
    Case turned{"scaled and turned", plain, CPixelRect(10, 5, 40, 20)};
    turned.state.m_scaleX = 2;
    turned.state.m_rotationZ = 30;
    cases.push_back(turned);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCGSprite* one = NewCG();
        CCGSprite* each = NewCG();
        for (CCGSprite* cg : {one, each}) {
            ASSERT_TRUE(cg->SetCG("c100", 0));
            cg->SetClipRect(c.clip.m_x, c.clip.m_y, c.clip.m_width, c.clip.m_height);
        }
        // Dirty before: what the holder gave the records before may be gone.
        EXPECT_FALSE(one->ApplyState(c.state));
        each->CSprite::ApplyState(c.state);
        EXPECT_EQ(Pushed(*Engine(one)), Pushed(*Engine(each)));
        EXPECT_FALSE(one->IsDirty());
        EXPECT_TRUE(one->ApplyState(c.state)) << "clean, the same record";
        EXPECT_EQ(Pushed(*Engine(one)), Pushed(*Engine(each)));
    }
    // Without a picture there is nothing to write; the push still cleans it.
    CCGSprite* empty = NewCG();
    EXPECT_FALSE(empty->ApplyState(plain));
    EXPECT_FALSE(empty->IsDirty());
}

TEST_F(CGSpriteTest, LoopedCGAdvancesAfterHoldingTheFirstFrame) {
    CLoopCGSprite* loop = NewLoop();
    EXPECT_EQ(loop->GetWidth(), 0);
    EXPECT_EQ(loop->GetSpriteNumber(), -1);
    ASSERT_TRUE(loop->SetLoopCG("anim%02d", 0, 3, 100));
    EXPECT_EQ(loop->GetWidth(), 10);
    loop->Update(250);  // only clears the hold
    EXPECT_EQ(loop->GetCurrentFrame(), 0);
    loop->Update(250);
    EXPECT_EQ(loop->GetCurrentFrame(), 2);
    EXPECT_EQ(loop->GetTimeInFrame(), 50);
    EXPECT_EQ(loop->GetWidth(), 30);
    loop->Update(150);
    EXPECT_EQ(loop->GetCurrentFrame(), 1);
    EXPECT_EQ(loop->GetTimeInFrame(), 0);

    loop->SetShow(true);
    std::vector<int> numbers;
    loop->GetSpriteNumbers(numbers);
    ASSERT_EQ(numbers.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Sprites().Find(numbers[i])->m_shown, i == 1);
    EXPECT_EQ(loop->GetSpriteNumber(), numbers[1]);

    loop->Restart();
    loop->Update(500);
    EXPECT_EQ(loop->GetCurrentFrame(), 1);  // restarted: held, frame kept
    std::vector<std::string> names;
    loop->GetCGNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"anim00", "anim01", "anim02"}));
}

TEST_F(CGSpriteTest, LoopedCGRefusesPatternsOtherThanOneIntegerConversion) {
    CLoopCGSprite* loop = NewLoop();
    ASSERT_TRUE(loop->SetLoopCG("anim%02d", 0, 2, 100));
    for (const char* pattern : {"anim%s", "anim%n", "anim%02d%d", "anim%*d", "anim%ld"}) {
        EXPECT_FALSE(loop->SetLoopCG(pattern, 0, 3, 100)) << pattern;
        EXPECT_EQ(loop->GetFrameCount(), 2) << pattern;
    }
    // A missing frame stops the series; the frames before it stay.
    EXPECT_FALSE(loop->SetLoopCG("anim%02d", 1, 5, 100));
    EXPECT_EQ(loop->GetFrameCount(), 2);
    // A count up to the int range stops at the first missing CG.
    EXPECT_FALSE(loop->SetLoopCG("anim%02d", 0, 2147483647, 100));
    EXPECT_EQ(loop->GetFrameCount(), 3);
}

TEST_F(CGSpriteTest, LoopFrameWithOneClipSideZeroShowsNothingWhenTransformed) {
    CLoopCGSprite* loop = NewLoop();
    ASSERT_TRUE(loop->SetLoopCG("anim%02d", 0, 1, 100));
    loop->SetClipRect(10, 10, 200, 0);
    std::vector<int> numbers;
    loop->GetSpriteNumbers(numbers);
    chipmunk::CSprite* frame = Sprites().Find(numbers[0]);
    loop->UpdateTransform(5, 5, 1, 1, 1, 0, 0, 45, m_projection);
    EXPECT_EQ(frame->m_quadFlag, 0);
    loop->UpdateTransform(5, 5, 3, 1, 1, 0, 0, 0, m_projection);
    EXPECT_EQ(frame->m_x, 5);  // empty visible width: no origin offset
    EXPECT_EQ(loop->GetLeft(5, 5, 3, 1, 1, 0, 0, 0, m_projection), 5);
}

Bytes SaveOf(const CLLParts& parts) {
    fileimage::CFileImageMaker writer;
    EXPECT_TRUE(parts.Save(writer));
    return writer.GetVector();
}

// A state set with kinds 11, 12 and 20 is saved, loaded into a new set and
// saved again byte for byte; every shorter image fails.
TEST_F(CGSpriteTest, StateSetWithCGLoopAndFlatSpritesRoundTripsByteForByte) {
    CSoundManager sounds;
    CFlatEngine flat;
    CLLParts* parts = new CLLParts(&m_engine, &m_factory, &m_graph, &sounds, &flat);
    parts->SetSpriteKind(kSpriteKindCG, 1);
    auto* cg = static_cast<CCGSprite*>(parts->GetSprite(1));
    ASSERT_TRUE(cg->SetCG("c100", 2));
    cg->SetClipRect(1, 2, 30, 40);
    ASSERT_TRUE(parts->GetLoopCGSprite(2)->SetLoopCG("anim%02d", 0, 3, 120));
    parts->GetLoopCGSprite(2)->SetClipRect(-1, 0, 5, 6);
    parts->GetFlatSprite(3)->SetClipRect(4, 3, 2, 1);
    parts->SetFallback(false);
    const Bytes image = SaveOf(*parts);

    CLLParts* loaded = new CLLParts(&m_engine, &m_factory, &m_graph, &sounds, &flat);
    fileimage::CFileImageAnalyser reader(image);
    ASSERT_TRUE(loaded->Load(reader));
    EXPECT_EQ(reader.GetRemaining(), 0u);
    EXPECT_EQ(SaveOf(*loaded), image);
    EXPECT_EQ(loaded->GetSprite(2)->GetWidth(), 10);
    EXPECT_EQ(loaded->GetSprite(1)->GetKind(), kSpriteKindCG);
    EXPECT_FALSE(loaded->GetFallback());
    for (std::size_t cut = 0; cut < image.size(); ++cut) {
        fileimage::CFileImageAnalyser partial(image.data(), cut);
        EXPECT_FALSE(loaded->Load(partial)) << "cut " << cut;
    }
    parts->Release();
    loaded->Release();
}

}  // namespace
}  // namespace partsengine::testsupport_parts
