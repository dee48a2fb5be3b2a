/*
 * Exercises CFlatSpriteView, which turns a numbered run of images into sprites and picks one for a
 * frame, and the CFlatProxyData substitutes that can take the place of images and sounds. The
 * fixture builds an animation in memory whose images all differ in width by number, so the width
 * of a surface tells which image is bound. A view is built from the parsed data and the proxy,
 * then asked for frames or drawn with a combined key state. Substitutes changed after the build
 * are applied to the view by name.
 */
#include <functional>
#include <memory>

#include "graphics/chipmunk/sprite.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_key_data_graphic.h"
#include "parts/flat/flat_key_data_graphic_matrix.h"
#include "parts/flat/flat_proxy_data.h"
#include "parts/flat/flat_sprite_view.h"
#include "parts/flat/tests/flat_fixture.h"
#include "parts/drawing/part_camera.h"
#include "parts/sounds/sound.h"
#include "parts/tests/recording_sound_manager.h"
#include "parts/tests/sprite_fixture.h"
#include "testing/flat_writer.h"
#include "testing/image_writers.h"

namespace partsengine {
namespace {

using namespace testsupport;
using testsupport_parts::SpriteFixture;

using flattest::Releaser;

using flattest::Square;

class FlatSpriteViewTest : public SpriteFixture {
protected:
    // "walk.png" 2 x 2, then walk_01 .. walk_0<count - 1> of 3 x 3, 4 x 4, ...;
    // "gap.png", "gap_01.png" and "gap_03.png".
    void Load(int count) {
        CFlatWriter w(6);
        w.AddHeader();
        std::vector<FlatEntry> entries{w.Image("walk.png", Square(2)), w.Image("gap.png", Square(2)),
                                       w.Image("gap_01.png", Square(3)), w.Image("gap_03.png", Square(5))};
        // Starts at 1 because the plain walk.png counts as image 0. Image i is 2 + i pixels wide,
        // which Shown relies on.
        for (int i = 1; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "walk_%02d.png", i);
            entries.push_back(w.Image(name, Square(2 + i)));
        }
        w.AddLibrary(entries);
        const FlatBytes file = w.Build();
        m_data.reset(new CFlatData());
        ASSERT_TRUE(m_data->Parse(file.data(), static_cast<std::int64_t>(file.size()))) << m_data->GetError();
    }

    // Returns a view that still has to be built. Views made here share m_proxy, so substitutes set
    // before Build take effect in it.
    std::unique_ptr<CFlatSpriteView, Releaser<CFlatSpriteView>> View() {
        return std::unique_ptr<CFlatSpriteView, Releaser<CFlatSpriteView>>(
            new CFlatSpriteView(&m_engine, &m_factory, &m_graph, &m_projection, &m_proxy));
    }

    // Gets the image number back from the width: a surface 5 wide is image 3. A missing sprite or
    // surface gives -1, which matches no image.
    static int Shown(CLLSprite* sprite) {
        return sprite && sprite->GetSurface() ? sprite->GetSurface()->GetWidth() - 2 : -1;
    }

    // The tests hold their views in local variables, so the views are gone before these members,
    // whose addresses they were given, are destroyed.
    CPartCamera m_projection{640, 480};
    CFlatProxyData m_proxy;
    std::unique_ptr<CFlatData, Releaser<CFlatData>> m_data;
};

TEST_F(FlatSpriteViewTest, PicksTheImageOfAFrameByPlayMode) {
    Load(4);
    struct Case {
        const char* what;
        int mode;
        const char* name;
        int framesPerImage;
        int sprites;
        // Pairs of a frame and the number of the image expected for it, in the numbering of Shown.
        std::vector<std::pair<int, int>> frameToImage;
    };
    // The frame is first divided by the frames per image, and the mode then maps that step to an
    // image. Ping-pong over 4 images runs 0 1 2 3 2 1, a period of 6 steps: at 2 frames each,
    // frame 8 is step 4 and shows image 2, and frame 12 starts over. Once holds the last image, so
    // frame 600 shows 3. The gap images end after gap_01 because there is no 02, so gap_03 is left
    // out and frame 2 wraps to image 0.
    const std::vector<Case> cases = {
        {"a single image", 3, "walk.png", 5, 1, {{0, 0}, {99, 0}}},
        {"the sequence stops at the first missing number", 1, "gap.png", 1, 2, {{0, 0}, {1, 1}, {2, 0}}},
        {"ping-pong of 4 images, 2 frames each",
         2,
         "walk.png",
         2,
         4,
         {{0, 0}, {2, 1}, {4, 2}, {6, 3}, {8, 2}, {10, 1}, {12, 0}, {14, 1}, {3, 1}}},
        {"once holds the last image", 0, "walk.png", 2, 4, {{0, 0}, {5, 2}, {6, 3}, {600, 3}}},
        {"loop", 1, "walk.png", 1, 4, {{3, 3}, {4, 0}, {9, 1}}},
        {"another stored mode shows the first image", 7, "walk.png", 1, 4, {{0, 0}, {3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto view = View();
        view->Build(c.mode, m_data.get(), c.name, c.framesPerImage);
        EXPECT_EQ(view->GetSpriteCount(), c.sprites);
        for (const auto& [frame, image] : c.frameToImage)
            EXPECT_EQ(Shown(view->GetSpriteForFrame(frame)), image) << "frame " << frame;
    }
    auto empty = View();
    empty->Build(1, m_data.get(), "walk.png", 0);  // frames per image below 1 builds nothing
    EXPECT_EQ(empty->GetSpriteCount(), 0);
    EXPECT_EQ(empty->GetSpriteForFrame(0), nullptr);
    auto missing = View();
    missing->Build(3, m_data.get(), "none.png", 1);  // a sprite that draws nothing
    EXPECT_EQ(missing->GetSpriteCount(), 1);
    // The sprite for a missing image still counts as one and reports the number -1, so code that
    // uses these numbers has to expect it.
    std::vector<int> numbers;
    missing->CollectSpriteNumbers(numbers);
    EXPECT_EQ(numbers, std::vector<int>{-1});
}

TEST_F(FlatSpriteViewTest, DrawsThePickedSpriteWithTheStateAndHidesTheOthers) {
    Load(3);
    auto view = View();
    view->Build(1, m_data.get(), "walk.png", 1);
    CFlatKeyDataGraphicMatrix state(&m_projection);
    std::unique_ptr<CFlatKeyDataGraphic, Releaser<CFlatKeyDataGraphic>> key(new CFlatKeyDataGraphic());
    key->m_x = 100.0f;
    key->m_y = 50.0f;
    key->m_alpha = 128;
    // 300 and -5 lie outside a colour channel. The state carries them on as they are, and they are
    // limited to 255 and 0 when the engine sprite is set.
    key->m_addRed = 300;
    key->m_addGreen = -5;
    key->m_drawFilter = 2;
    CFlatKeyDataGraphicMatrix::Combine(state, *key);
    view->SetDepth(7);
    view->Draw(1, true, 9, state);
    EXPECT_EQ(view->GetLastFrame(), 1);
    // Both pointers are kept for the rest of the test; later draws go to the same engine sprites,
    // since the view is not built again.
    chipmunk::CSprite* first = view->GetSpriteForFrame(0)->GetSprite();
    chipmunk::CSprite* drawn = view->GetSpriteForFrame(1)->GetSprite();
    EXPECT_FALSE(first->m_shown);
    EXPECT_TRUE(drawn->m_shown);
    EXPECT_EQ(drawn->m_alpha, 128);
    EXPECT_EQ(drawn->m_addColour[0], 255);
    EXPECT_EQ(drawn->m_addColour[1], 0);
    EXPECT_EQ(drawn->m_drawFilter, 2);
    EXPECT_EQ(drawn->m_alphaClipperNumber, 9);
    EXPECT_EQ(drawn->m_depth, 7);
    EXPECT_EQ(drawn->m_quadFlag, 1);
    EXPECT_EQ(drawn->m_texCoords[3].u, 3.0f);  // the whole 3 x 3 image
    // The 3 x 3 image lies at 100, 50, so x 101 is inside and 99 is just left of it.
    EXPECT_TRUE(view->GetSpriteForFrame(1)->HitTest(101, 51, false));
    EXPECT_FALSE(view->GetSpriteForFrame(1)->HitTest(99, 51, false));
    std::vector<int> numbers;
    view->CollectSpriteNumbers(numbers);
    EXPECT_EQ(numbers.size(), 3u);

    // A clip inside the image cuts the region; one whose x lies at the width is ignored.
    key->m_clipX = 1;
    key->m_clipY = 1;
    // A width of 5 from x 1 would reach 6, so it is cut at the image's edge: u runs from 1 to 3
    // and v from 1 to 2.
    key->m_clipWidth = 5;
    key->m_clipHeight = 1;
    // Folding the key a second time also doubles its position and halves the alpha again. That
    // does no harm here, since these draws are checked by their texture coordinates alone.
    CFlatKeyDataGraphicMatrix clipped = state;
    CFlatKeyDataGraphicMatrix::Combine(clipped, *key);
    view->Draw(1, true, -1, clipped);
    EXPECT_EQ(drawn->m_texCoords[0].u, 1.0f);
    EXPECT_EQ(drawn->m_texCoords[0].v, 1.0f);
    EXPECT_EQ(drawn->m_texCoords[3].u, 3.0f);
    EXPECT_EQ(drawn->m_texCoords[3].v, 2.0f);
    key->m_clipX = 3;
    CFlatKeyDataGraphicMatrix outside = state;
    CFlatKeyDataGraphicMatrix::Combine(outside, *key);
    view->Draw(1, true, -1, outside);
    EXPECT_EQ(drawn->m_texCoords[0].u, 0.0f);
    EXPECT_EQ(drawn->m_texCoords[3].u, 3.0f);

    // A flipped layer is mirrored by its transform and still hits where it shows.
    std::unique_ptr<CFlatKeyDataGraphic, Releaser<CFlatKeyDataGraphic>> flip(new CFlatKeyDataGraphic());
    flip->m_flipHorizontal = 1;
    flip->m_x = 200.0f;
    flip->m_y = 100.0f;
    CFlatKeyDataGraphicMatrix mirrored(&m_projection);
    CFlatKeyDataGraphicMatrix::Combine(mirrored, *flip);
    view->Draw(1, true, -1, mirrored);
    EXPECT_EQ(drawn->m_texCoords[0].u, 3.0f);  // corners and region mirrored together
    EXPECT_EQ(drawn->m_texCoords[1].u, 0.0f);
    // Mirrored about x 200, the 3 pixels lie to its left, from 197 to 200, so 198 is hit. Without
    // the mirror they would lie to its right and 201 would be hit instead.
    EXPECT_TRUE(view->GetSpriteForFrame(1)->HitTest(198, 101, false));
    EXPECT_FALSE(view->GetSpriteForFrame(1)->HitTest(201, 101, false));

    view->HideAll();
    EXPECT_FALSE(drawn->m_shown);
}

TEST_F(FlatSpriteViewTest, ImageSubstitutesBindFirstAndGiveWayWhenRemoved) {
    Load(2);
    m_proxy.SetImageCG("cg16", "walk_01.png");
    m_proxy.SetImageCG("no such cg", "walk.png");
    EXPECT_EQ(m_proxy.GetImageCG("walk_01.png"), "cg16");
    // The name is stored even though the CG cannot be loaded, but there is no surface, so the view
    // falls back to the animation's own image.
    EXPECT_FALSE(m_proxy.GetImageSurface("walk.png"));
    auto view = View();
    view->Build(1, m_data.get(), "walk.png", 1);
    ASSERT_EQ(view->GetSpriteCount(), 2);
    EXPECT_EQ(view->GetSpriteForFrame(0)->GetSurface()->GetWidth(), 2);  // a CG that did not load
    // Width 16 comes from the substitute; the animation's own walk_01.png is 3 wide.
    EXPECT_EQ(view->GetSpriteForFrame(1)->GetSurface()->GetWidth(), 16);
    m_proxy.RemoveImage("walk_01.png");
    // The view is already built, so a change in the proxy is followed by ApplyImageProxy, which
    // binds the sprites of that name again.
    view->ApplyImageProxy("walk_01.png");
    EXPECT_EQ(view->GetSpriteForFrame(1)->GetSurface()->GetWidth(), 3);
    m_proxy.SetImageCG("cg42", "walk_01.png");
    view->ApplyImageProxy("walk_01.png");
    EXPECT_EQ(view->GetSpriteForFrame(1)->GetSurface()->GetWidth(), 4);
    int w = 0, h = 0;
    m_proxy.GetImageSize("walk_01.png", w, h);
    // The size is the substitute's: 2 high, where the animation's own image would be 3.
    EXPECT_EQ(h, 2);
}

TEST(FlatProxyData, SoundSubstitutesTakePartSoundsByNumber) {
    partstest::CRecordingSoundManager sounds;
    CFlatProxyData proxy(&sounds);
    // 0 stands for no substitute, both before one is set and after it is cleared.
    EXPECT_EQ(proxy.GetSound("se"), 0);
    proxy.SetSound("dir/se", 7);
    // Slash and backslash count as the same separator, so a name is found whichever way it is
    // written.
    EXPECT_EQ(proxy.GetSound("dir\\se"), 7);
    ASSERT_NE(proxy.GetSoundObject("dir/se"), nullptr);
    proxy.GetSoundObject("dir/se")->Play();
    proxy.SetSound("dir/se", 8);
    // A second SetSound under the same name replaces the first. The object is fetched again for
    // each Play, because the earlier one belongs to number 7.
    proxy.GetSoundObject("dir/se")->Play();
    EXPECT_EQ(sounds.GetPlayed(), (std::vector<std::int32_t>{7, 8}));
    proxy.RemoveSound("dir/se");
    EXPECT_EQ(proxy.GetSoundObject("dir/se"), nullptr);
    proxy.SetSound("a", 1);
    proxy.ClearSounds();
    EXPECT_EQ(proxy.GetSound("a"), 0);
}

}  // namespace
}  // namespace partsengine
