// The sprite scene renderer: read back against the reference renderer on the
// OpenGL device, device calls counted on the recording device, and the
// vertices of flat and quad sprites checked on the CPU.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>

#include "graphics/chipmunk/dx_plugin.h"
#include "graphics/chipmunk/texture.h"
#include "graphics/chipmunk/texture_factory.h"
#include "graphics/tests/sprite_renderer_support.h"
#include "graphics/view_transition_interface.h"
#include "platform/headless/box_recorder.h"
#include "testing/golden_image.h"

namespace {

using chipmunk::CDXSprite;
using chipmunk::CSprite;
using graphtest::CFakeD3DPlugin;
using testsupport::Pixel;

constexpr int kW = graphtest::SpriteRendererTest::kWidth;
constexpr int kH = graphtest::SpriteRendererTest::kHeight;

bool Near(Pixel a, Pixel b) {
    auto near = [](int x, int y) { return std::abs(x - y) <= 1; };
    return near(a.b, b.b) && near(a.g, b.g) && near(a.r, b.r) && near(a.a, b.a);
}

class SpriteRendererGl : public graphtest::SpriteRendererTest {
protected:
    void SetUp() override {
        SpriteRendererTest::SetUp();
        StartEngine(true);
    }

    // Every pixel the reference can say, within ±1; the count of them.
    int ExpectMatchesReference(const std::vector<std::uint8_t>& frame) {
        const chipmunk::CTrelModel& model = chipmunk::GetEngine()->GetModel();
        const testsupport::ReferenceFrame expected =
            testsupport::RenderReferenceScene(Current(), model.m_drawOffsetX, model.m_drawOffsetY, kW, kH);
        int compared = 0, wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                if (!expected.IsKnown(x, y))
                    continue;
                ++compared;
                const Pixel got = PixelAt(frame, x, y), want = expected.At(x, y);
                if (!Near(got, want) && ++wrong <= 5)
                    ADD_FAILURE() << "(" << x << ", " << y << ") got " << testing::PrintToString(got)
                                  << " want " << testing::PrintToString(want);
            }
        EXPECT_EQ(wrong, 0);
        return compared;
    }

    // 4 × 4 squares of 32 × 32: red growing to the right on dark blue, and
    // light grey.
    static ISurface* Checkerboard() {
        ISurface* surface = MakePicture(32, 32, 0, false);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                std::uint8_t* p = surface->GetPixelAddress(x, y);
                const bool dark = (x / 4 + y / 4) % 2 == 0;
                p[0] = dark ? 96 : 200;
                p[1] = dark ? 0 : 200;
                p[2] = dark ? static_cast<std::uint8_t>(x * 8) : 200;
            }
        return surface;
    }

    // Columns alternating black and white: point sampling keeps them apart,
    // linear sampling half a texel off mixes neighbours.
    static ISurface* Stripes() {
        ISurface* surface = MakePicture(16, 4, 0, false);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x)
                for (int c = 0; c < 3; ++c)
                    surface->GetPixelAddress(x, y)[c] = x % 2 ? 255 : 0;
        return surface;
    }
};

TEST_F(SpriteRendererGl, BeforeTheFirstBuildTheFrameIsTransparentBlack) {
    Put(1, Solid(8, 8, 0xFFFFFFFFu), 0, 0);
    const std::vector<std::uint8_t> frame = DrawFrame();
    EXPECT_EQ(PixelAt(frame, 3, 3), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(PixelAt(frame, 100, 50), (Pixel{0, 0, 0, 0}));
}

TEST_F(SpriteRendererGl, SceneReadsBackAsTheReferenceDrawsIt) {
    chipmunk::GetEngine()->GetModel().m_drawOffsetX = 3;
    chipmunk::GetEngine()->GetModel().m_drawOffsetY = 2;
    // Opaque background picture.
    Put(1, MakePicture(60, 40, 90, false), 0, 0, 0);
    // Alpha 128, additive, showing a part of its picture.
    CSprite* added = Put(2, MakePicture(40, 30, 200, true), 20, 10, 1);
    added->m_alpha = 128;
    added->m_drawFilter = 1;
    added->m_clipRect = chipmunk::CRect(4, 3, 24, 18);
    // Multiply and add colours over a picture with alpha.
    CSprite* tinted = Put(3, MakePicture(30, 26, 60, true), 66, 4, 2);
    tinted->m_multiplyColour[0] = 200;
    tinted->m_multiplyColour[1] = 100;
    tinted->m_multiplyColour[2] = 50;
    tinted->m_addColour[0] = 10;
    tinted->m_addColour[1] = 20;
    tinted->m_addColour[2] = 30;
    // Clipped by the alpha of sprite 5, which itself is not drawn.
    Put(4, MakePicture(32, 32, 140, false), 100, 40, 3)->m_alphaClipperNumber = 5;
    CSprite* clipper = Put(5, MakePicture(20, 20, 0, true), 106, 44, 0);
    clipper->m_alpha = 0;
    // Clipped by a hidden sprite, whose texture is made for the clipping.
    Put(11, MakePicture(24, 24, 170, false), 64, 48, 3)->m_alphaClipperNumber = 12;
    Put(12, MakePicture(20, 20, 0, true), 68, 50, 0)->m_shown = false;
    // A clipper number that names no sprite: drawn without clipping.
    Put(6, Solid(10, 10, 0xFF30A050u), 140, 70, 4)->m_alphaClipperNumber = 77;
    // Subtractive and multiplying draw types.
    Put(7, Solid(12, 12, 0xFF404040u), 10, 60, 5)->m_drawFilter = 2;
    Put(8, Solid(12, 12, 0x80204060u, true), 30, 60, 5)->m_drawFilter = 3;
    // A quad sprite laid out texel for pixel (w = 1): corners at (40, 60) to (56, 76).
    CSprite* quad = Put(9, MakePicture(16, 16, 30, false), 0, 0, 6);
    quad->m_quadFlag = 1;
    quad->m_projectionWidth = kW;
    quad->m_projectionHeight = kH;
    const float xs[4] = {37, 53, 37, 53}, ys[4] = {58, 58, 74, 74};
    for (int i = 0; i < 4; ++i) {
        // Pixel = offset + PW/2 · x, offset − PH/2 · y.
        quad->m_corners[i] = {xs[i] / (kW * 0.5f), -ys[i] / (kH * 0.5f), 0.5f, 1.0f};
        quad->m_texCoords[i] = {i % 2 ? 16.0f : 0.0f, i / 2 ? 16.0f : 0.0f};
    }
    // A quad in perspective, its right edge twice as far (w = 2) and so
    // shorter: a checkerboard shrinking to the right, which only its
    // reviewed picture can say. Screen corners (106, 4), (152, 12), (106, 36),
    // (152, 28) in the top right, where nothing else is drawn.
    CSprite* turned = Put(10, Checkerboard(), 0, 0, 7);
    turned->m_quadFlag = 1;
    turned->m_projectionWidth = kW;
    turned->m_projectionHeight = kH;
    const float tx[4] = {106, 152, 106, 152}, ty[4] = {4, 12, 36, 28}, tw[4] = {1, 2, 1, 2};
    for (int i = 0; i < 4; ++i) {
        // Less the draw offset (3, 2); x and y are the screen point times w.
        turned->m_corners[i] = {(tx[i] - 3) * tw[i] / (kW * 0.5f), -(ty[i] - 2) * tw[i] / (kH * 0.5f), 0.5f,
                                tw[i]};
        turned->m_texCoords[i] = {i % 2 ? 32.0f : 0.0f, i / 2 ? 32.0f : 0.0f};
    }
    const std::vector<std::uint8_t> frame = Frame();
    const int compared = ExpectMatchesReference(frame);
    EXPECT_GT(compared, kW * kH * 8 / 10);
    // The quad's first pixel shows the first texel of its picture.
    EXPECT_TRUE(Near(PixelAt(frame, 40, 60), (Pixel{0, 0, 30, 255})));
    EXPECT_TRUE(Near(PixelAt(frame, 55, 75), (Pixel{15, 15, 30, 255})));
    // The perspective quad's corner of the frame against its reviewed picture:
    // every channel within 2, edge pixels aside (at most 2 % of them).
    std::vector<std::uint8_t> corner;
    for (int y = 0; y < 40; ++y)
        for (int x = 100; x < kW; ++x) {
            const Pixel p = PixelAt(frame, x, y);
            corner.insert(corner.end(), {p.b, p.g, p.r, p.a});
        }
    const testsupport::GoldenResult golden =
        testsupport::CompareWithGolden("sprite_scene_perspective_quad", kW - 100, 40, corner, {2, 0.02});
    EXPECT_TRUE(golden.matched) << golden.message;
}

TEST_F(SpriteRendererGl, EqualDepthsDrawBySmallerYThenSmallerX) {
    Put(1, Solid(20, 20, 0xFFFF0000u), 10, 11, 0);
    Put(2, Solid(20, 20, 0xFF00FF00u), 15, 10, 0);  // smaller y: drawn first, under sprite 1
    Put(3, Solid(20, 20, 0xFF0000FFu), 60, 10, 0);
    Put(4, Solid(20, 20, 0xFFFFFF00u), 65, 10, 0);  // same y, larger x: drawn over sprite 3
    const std::vector<std::uint8_t> frame = Frame();
    EXPECT_EQ(PixelAt(frame, 20, 20), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(PixelAt(frame, 70, 20), (Pixel{0, 255, 255, 255}));
    ExpectMatchesReference(frame);
}

TEST_F(SpriteRendererGl, FractionalPositionsAreFilteredLinearlyOnBothSidesOfZero) {
    struct Case {
        float x;
        bool integral;
    };
    for (const Case c : {Case{10.0f, true}, Case{10.5f, false}, Case{-10.5f, false}, Case{-10.0f, true}}) {
        Put(1, Stripes(), c.x, 20);
        const std::vector<std::uint8_t> frame = Frame();
        EXPECT_EQ(Renderer()->GetCurrentList().Find(1)->m_integralPosition, c.integral) << c.x;
        const int value = PixelAt(frame, c.x > 0 ? 14 : 2, 21).r;
        if (c.integral)
            EXPECT_TRUE(value == 0 || value == 255) << c.x << " " << value;
        else
            EXPECT_NEAR(value, 128, 2) << c.x;
    }
}

// Pictures with alpha and no translucent pixel draw unblended, and give the
// pixels they gave blended: each frame against the same scene drawn blended
// (clipped by an opaque picture over the whole view), filtered linearly up to
// the pictures' edges: at a fractional position and as a quad shrunk by a third.
TEST_F(SpriteRendererGl, OpaquePicturesWithAlphaGiveThePixelsTheyGaveBlended) {
    auto opaque = [](int width, int height, int seed) {
        ISurface* picture = MakePicture(width, height, seed, true);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture->GetPixelAddress(x, y)[3] = 255;
        return picture;
    };
    Put(1, MakePicture(kW, kH, 40, false), 0, 0, 0);
    Put(2, opaque(40, 30, 90), 10.5f, 20.25f, 1);
    CSprite* quad = Put(3, opaque(30, 20, 150), 0, 0, 2);
    quad->m_quadFlag = 1;
    quad->m_projectionWidth = kW;
    quad->m_projectionHeight = kH;
    const float xs[4] = {70.3f, 90.3f, 70.3f, 90.3f}, ys[4] = {30.6f, 30.6f, 44.6f, 44.6f};
    for (int i = 0; i < 4; ++i) {
        quad->m_corners[i] = {xs[i] / (kW * 0.5f), -ys[i] / (kH * 0.5f), 0.5f, 1.0f};
        quad->m_texCoords[i] = {i % 2 ? 30.0f : 0.0f, i / 2 ? 20.0f : 0.0f};
    }
    const std::vector<std::uint8_t> unblended = Frame();
    const chipmunk::CDXSpriteList& list = Renderer()->GetCurrentList();
    ASSERT_FALSE(list.Find(2)->m_batchState.m_textureAlpha);
    ASSERT_FALSE(list.Find(3)->m_batchState.m_textureAlpha);
    CSprite* clipper = Put(9, Solid(kW, kH, 0xFFFFFFFFu, true), 0, 0, 0);
    clipper->m_shown = false;
    chipmunk::GetOrCreateSprite(2)->m_alphaClipperNumber = 9;
    quad->m_alphaClipperNumber = 9;
    const std::vector<std::uint8_t> blended = Frame();
    ASSERT_EQ(blended.size(), unblended.size());
    int differing = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (PixelAt(blended, x, y) != PixelAt(unblended, x, y) && ++differing <= 5)
                ADD_FAILURE() << "(" << x << ", " << y << ") blended " << testing::PrintToString(PixelAt(blended, x, y))
                              << " unblended " << testing::PrintToString(PixelAt(unblended, x, y));
    EXPECT_EQ(differing, 0);
    // The frames show the pictures: the quad's middle is neither background nor black.
    EXPECT_NE(PixelAt(unblended, 80, 37), PixelAt(unblended, 120, 80));
}

// A cross-fade from one rectangle to another at odd and even positions: its
// first frame is the old scene as the view drew it, its last the new scene as
// the view draws it after the transition, pixel for pixel.
TEST_F(SpriteRendererGl, TransitionEndsAreTheScenesAsTheViewDrawsThem) {
    Put(1, Solid(80, 48, 0xFFE01010u), 20, 17);
    const std::vector<std::uint8_t> before = Frame();
    ASSERT_TRUE(chipmunk::CopyToSecondScene());
    chipmunk::GetOrCreateSprite(1)->SetSurface(nullptr);
    Put(2, Solid(61, 39, 0xFF1020E0u), 75, 40);
    ASSERT_TRUE(chipmunk::StartTransition(1));
    ASSERT_TRUE(chipmunk::BuildViewWithProgress(0.0f));
    const std::vector<std::uint8_t> start = DrawFrame();
    ASSERT_TRUE(chipmunk::BuildViewWithProgress(1.0f));
    const std::vector<std::uint8_t> end = DrawFrame();
    ASSERT_TRUE(chipmunk::EndTransition());
    const std::vector<std::uint8_t> after = Frame();
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Pixel s = PixelAt(start, x, y), b = PixelAt(before, x, y);
            const Pixel e = PixelAt(end, x, y), a = PixelAt(after, x, y);
            if ((s.r != b.r || s.g != b.g || s.b != b.b) && ++wrong <= 3)
                ADD_FAILURE() << "at 0, (" << x << ", " << y << ") " << testing::PrintToString(s) << " not "
                              << testing::PrintToString(b);
            if ((e.r != a.r || e.g != a.g || e.b != a.b) && ++wrong <= 3)
                ADD_FAILURE() << "at 1, (" << x << ", " << y << ") " << testing::PrintToString(e) << " not "
                              << testing::PrintToString(a);
        }
    EXPECT_EQ(wrong, 0);
    // The rectangles themselves, edges included.
    EXPECT_EQ(PixelAt(after, 75, 40).b, 0xE0);
    EXPECT_EQ(PixelAt(after, 74, 40).b, 0);
    EXPECT_EQ(PixelAt(before, 20, 17).r, 0xE0);
    EXPECT_EQ(PixelAt(before, 99, 64).r, 0xE0);
    EXPECT_EQ(PixelAt(before, 100, 64).r, 0);
}

TEST_F(SpriteRendererGl, TransitionRunsFromTheFrozenSceneToTheCurrentOne) {
    Put(1, Solid(kW, kH, 0xFFC04010u), 0, 0);
    ASSERT_TRUE(chipmunk::CopyToSecondScene());
    chipmunk::GetOrCreateSprite(1)->SetSurface(nullptr);
    Put(1, Solid(kW, kH, 0xFF1040C0u), 0, 0);
    ASSERT_TRUE(chipmunk::StartTransition(1));  // cross fade
    ASSERT_TRUE(Renderer()->GetTransition()->IsRunning());

    ASSERT_TRUE(chipmunk::BuildViewWithProgress(0.0f));
    EXPECT_TRUE(Near(PixelAt(DrawFrame(), 50, 50), (Pixel{0x10, 0x40, 0xC0, 255})));
    EXPECT_EQ(Renderer()->GetSecondList().GetDrawList().size(), 1u);
    ASSERT_TRUE(chipmunk::BuildViewWithProgress(0.5f));
    const Pixel half = PixelAt(DrawFrame(), 50, 50);
    EXPECT_NEAR(half.r, (0x10 + 0xC0) / 2, 2);
    EXPECT_NEAR(half.b, (0xC0 + 0x10) / 2, 2);
    ASSERT_TRUE(chipmunk::BuildViewWithProgress(1.0f));
    EXPECT_TRUE(Near(PixelAt(DrawFrame(), 50, 50), (Pixel{0xC0, 0x40, 0x10, 255})));

    ASSERT_TRUE(chipmunk::EndTransition());
    EXPECT_FALSE(Renderer()->GetTransition()->IsRunning());
    const std::vector<std::uint8_t> after = Frame();
    EXPECT_TRUE(Near(PixelAt(after, 5, 5), (Pixel{0xC0, 0x40, 0x10, 255})));
    EXPECT_TRUE(Renderer()->GetSecondList().GetPrepared().empty());
}

TEST_F(SpriteRendererGl, ThreeDLayerDrawsAtItsPlaceInTheOrder) {
    CFakeD3DPlugin plugin;
    plugin.m_engine = m_engine.get();
    plugin.m_colour = 0xFF00FF00u;
    const std::uint32_t rect[4] = {30, 30, 20, 20};
    std::copy(rect, rect + 4, plugin.m_rect);
    Put(1, Solid(40, 40, 0xFFFF0000u), 20, 20, 0);
    Put(2, Solid(4, 4, 0xFF000000u), 0, 0, 1);
    Put(3, Solid(10, 10, 0xFF0000FFu), 35, 35, 2);
    IDrawD3DPluginManager* manager = chipmunk::GetDrawD3DPluginManager(chipmunk::kIID_IDrawD3DPluginManager);
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->SetPlugin(2, &plugin));
    const std::vector<std::uint8_t> frame = Frame();
    EXPECT_EQ(plugin.m_prepares, 1);
    EXPECT_EQ(plugin.m_draws, 1);
    EXPECT_EQ(PixelAt(frame, 25, 25), (Pixel{0, 0, 255, 255}));  // sprite 1 below
    EXPECT_EQ(PixelAt(frame, 31, 31), (Pixel{0, 255, 0, 255}));  // the layer over sprite 1
    EXPECT_EQ(PixelAt(frame, 40, 40), (Pixel{255, 0, 0, 255}));  // sprite 3 over the layer
    manager->Release();
    chipmunk::Destroy();
    EXPECT_EQ(plugin.m_count, 1);
}

// ---- device calls on the recording device ---------------------------------

class SpriteRendererCalls : public graphtest::SpriteRendererTest {
protected:
    void SetUp() override {
        SpriteRendererTest::SetUp();
        StartEngine(false);
    }
    // Log lines of the last drawn frame that start with one of the prefixes.
    std::vector<std::string> Lines(std::initializer_list<std::string> prefixes) const {
        std::vector<std::string> out;
        for (const std::string& line : m_state->log)
            for (const std::string& prefix : prefixes)
                if (line.rfind(prefix, 0) == 0)
                    out.push_back(line);
        return out;
    }
};

TEST_F(SpriteRendererCalls, HundredSpritesSharingTextureAndStateAreOneDraw) {
    ISurface* shared = Solid(32, 32, 0xFF808080u);
    for (int i = 1; i <= 100; ++i) {
        CSprite* sprite = chipmunk::GetOrCreateSprite(i);
        sprite->SetSurface(shared);
        sprite->m_x = static_cast<float>((i % 10) * 16);
        sprite->m_y = static_cast<float>((i / 10) * 8);
    }
    shared->Release();
    ASSERT_TRUE(chipmunk::BuildView());
    m_state->ClearLog();
    DrawFrame();
    EXPECT_EQ(Lines({"DrawPrimitive"}), std::vector<std::string>{"DrawPrimitive 0 0 200"});

    // A 3D layer on the sprite drawn 50th ends the batch and draws at its place.
    CFakeD3DPlugin plugin;
    plugin.m_log = &m_state->log;
    const CDXSprite* fiftieth = Renderer()->GetCurrentList().GetDrawList()[49];
    ASSERT_TRUE(chipmunk::GetDrawD3DPluginManager(chipmunk::kIID_IDrawD3DPluginManager)
                    ->SetPlugin(fiftieth->m_record->m_number, &plugin));
    ASSERT_TRUE(chipmunk::BuildView());
    m_state->ClearLog();
    DrawFrame();
    EXPECT_EQ(Lines({"DrawPrimitive", "PluginDraw"}),
              (std::vector<std::string>{"DrawPrimitive 0 0 98", "PluginDraw", "DrawPrimitive 0 300 100"}));
    EXPECT_EQ(plugin.m_prepares, 1);
    chipmunk::Destroy();
}

// The list's own sort against a plain stable sort of the records: negative
// and fractional places, -0 beside 0, many equal places (kept in number
// order), and a rebuild after the places change.
TEST_F(SpriteRendererCalls, DrawOrderIsDepthThenYThenXWithEqualPlacesByNumber) {
    ISurface* shared = Solid(4, 4, 0xFF808080u);
    std::mt19937 random(25);
    const float places[] = {-300.5f, -2.0f, -0.0f, 0.0f, 0.25f, 1.0f, 7.0f, 7.5f, 1e6f};
    auto place = [&] { return places[random() % std::size(places)]; };
    for (int i = 1; i <= 600; ++i) {
        CSprite* sprite = chipmunk::GetOrCreateSprite(i * 3);
        sprite->SetSurface(shared);
        sprite->m_depth = static_cast<int>(random() % 5) - 2 + (i % 97 == 0 ? 1 << 30 : 0);
        sprite->m_y = place();
        sprite->m_x = place();
    }
    shared->Release();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(chipmunk::BuildView());
        std::vector<const CSprite*> expected;
        for (const auto& [number, record] : Current().GetMap())
            expected.push_back(record);
        std::stable_sort(expected.begin(), expected.end(), [](const CSprite* a, const CSprite* b) {
            if (a->m_depth != b->m_depth)
                return a->m_depth < b->m_depth;
            if (a->m_y != b->m_y)
                return a->m_y < b->m_y;
            return a->m_x < b->m_x;
        });
        const std::vector<CDXSprite*>& drawn = Renderer()->GetCurrentList().GetDrawList();
        ASSERT_EQ(drawn.size(), expected.size());
        for (std::size_t i = 0; i < drawn.size(); ++i)
            ASSERT_EQ(drawn[i]->m_record, expected[i]) << "round " << round << " place " << i;
        for (const auto& [number, record] : Current().GetMap())
            record->m_x = place();
    }
}

// A transparent sprite gets its texture at once (a fade starts from it); a
// hidden one only when it is shown or clips a drawn sprite.
TEST_F(SpriteRendererCalls, HiddenSpritesGetTheirTextureWhenShownOrClipping) {
    Put(1, Solid(8, 8, 0xFFFFFFFFu), 0, 0)->m_alpha = 0;
    Put(2, Solid(8, 8, 0xFFFFFFFFu), 0, 0)->m_shown = false;
    Put(3, Solid(16, 16, 0xFFFFFFFFu, true), 0, 0)->m_shown = false;
    ASSERT_TRUE(chipmunk::BuildView());
    const chipmunk::CDXSpriteList& list = Renderer()->GetCurrentList();
    EXPECT_NE(list.Find(1)->m_texture, nullptr);
    EXPECT_EQ(list.Find(2)->m_texture, nullptr);
    EXPECT_EQ(list.Find(3)->m_texture, nullptr);
    EXPECT_TRUE(list.GetDrawList().empty());
    EXPECT_EQ(list.GetVertexBuffer(), nullptr);
    m_state->ClearLog();
    DrawFrame();
    EXPECT_TRUE(Lines({"DrawPrimitive", "CreateTexture"}).empty());

    // Shown: textured at the next build, its vertices divide by its texture's size.
    CSprite* shown = chipmunk::GetOrCreateSprite(2);
    shown->m_shown = true;
    shown->m_alphaClipperNumber = 3;
    m_state->ClearLog();
    ASSERT_TRUE(chipmunk::BuildView());
    ASSERT_NE(list.Find(2)->m_texture, nullptr);
    EXPECT_EQ(list.Find(2)->m_textureWidth, 8.0f);
    EXPECT_EQ(Lines({"CreateTexture"}), std::vector<std::string>{"CreateTexture 8x8"});
    // The hidden clipper's texture is made when the clipped sprite is drawn.
    EXPECT_EQ(list.Find(3)->m_texture, nullptr);
    m_state->ClearLog();
    DrawFrame();
    ASSERT_NE(list.Find(3)->m_texture, nullptr);
    EXPECT_EQ(Lines({"CreateTexture", "DrawPrimitive"}),
              (std::vector<std::string>{"CreateTexture 16x16", "DrawPrimitive 0 0 2"}));
    EXPECT_EQ(Lines({"SetTexture 1"}), (std::vector<std::string>{"SetTexture 1 obj", "SetTexture 1 null"}));
    // Hidden again, it keeps its texture.
    const chipmunk::CTexture* texture = list.Find(2)->m_texture;
    shown->m_shown = false;
    ASSERT_TRUE(chipmunk::BuildView());
    EXPECT_EQ(list.Find(2)->m_texture, texture);
}

// A picture with alpha but no translucent pixel has no translucent texel (its
// texture's margin repeats the edges) and draws unblended; one translucent
// pixel or a mipmapped texture keeps the blending, and a translucent sprite
// blends whatever its picture.
TEST_F(SpriteRendererCalls, PicturesWithoutATranslucentPixelDrawUnblended) {
    struct Case {
        const char* name;
        bool alpha;
        std::uint8_t lastAlpha;  // of the picture's last pixel
        int mipmap;
        int spriteAlpha;
        bool textureAlpha;
        int blend;  // kAlphaBlendEnable at the draw
    };
    const Case cases[] = {
        {"opaque alpha", true, 255, 0, 255, false, 0}, {"one translucent pixel", true, 254, 0, 255, true, 1},
        {"mipmapped", true, 255, 1, 255, true, 1},     {"colour only", false, 255, 0, 255, false, 0},
        {"translucent sprite", true, 255, 0, 128, false, 1},
    };
    const std::string blendState =
        "SetRenderState " + std::to_string(static_cast<int>(platform::gpu::RenderState::kAlphaBlendEnable)) + " ";
    for (const Case& c : cases) {
        ISurface* picture = Solid(24, 16, 0xFF406080u, c.alpha);
        picture->GetPixelAddress(23, 15)[3] = c.lastAlpha;
        CSprite* sprite = Put(1, picture, 4, 4);
        sprite->m_mipmap = c.mipmap;
        sprite->m_alpha = c.spriteAlpha;
        ASSERT_TRUE(chipmunk::BuildView()) << c.name;
        EXPECT_EQ(Renderer()->GetCurrentList().Find(1)->m_batchState.m_textureAlpha, c.textureAlpha) << c.name;
        m_state->ClearLog();
        DrawFrame();
        int blend = -1;
        for (const std::string& line : m_state->log) {
            if (line.rfind("DrawPrimitive", 0) == 0)
                break;
            if (line.rfind(blendState, 0) == 0)
                blend = std::stoi(line.substr(blendState.size()));
        }
        EXPECT_EQ(blend, c.blend) << c.name;
        chipmunk::DeleteSprite(1);
    }
}

TEST_F(SpriteRendererCalls, PreparedSpritesFollowTheRecordsAndKeepTheirTexture) {
    Put(1, Solid(8, 8, 0xFFFFFFFFu), 0, 0);
    Put(2, Solid(8, 8, 0xFFFFFFFFu), 0, 0);
    ASSERT_TRUE(chipmunk::BuildView());
    chipmunk::CDXSpriteList& list = Renderer()->GetCurrentList();
    chipmunk::CTexture* texture = list.Find(1)->m_texture;
    chipmunk::GetOrCreateSprite(1)->m_x = 5;
    chipmunk::GetOrCreateSprite(2)->SetSurface(nullptr);
    ASSERT_TRUE(chipmunk::BuildView());
    EXPECT_EQ(list.Find(1)->m_texture, texture);
    EXPECT_EQ(list.Find(1)->m_x, 5.0f);
    EXPECT_EQ(list.Find(2), nullptr);
    // The mipmap choice asks for a new texture.
    chipmunk::GetOrCreateSprite(1)->m_mipmap = 1;
    ASSERT_TRUE(chipmunk::BuildView());
    EXPECT_TRUE(list.Find(1)->m_texture->m_mipmap);
}

TEST_F(SpriteRendererCalls, RenderModeAndSecondSceneSwitches) {
    EXPECT_FALSE(chipmunk::SetRenderMode(2));
    EXPECT_EQ(chipmunk::GetRenderMode(), 1);
    EXPECT_TRUE(chipmunk::SetRenderMode(1));

    Put(1, Solid(8, 8, 0xFFFFFFFFu), 0, 0);
    chipmunk::SetSecondSceneEnabled(false);
    EXPECT_TRUE(chipmunk::CopyToSecondScene());
    EXPECT_TRUE(chipmunk::GetEngine()->GetModel().GetSecondScene().GetSpriteList().IsEmpty());
    chipmunk::SetSecondSceneEnabled(true);
    EXPECT_TRUE(chipmunk::CopyToSecondScene());
    EXPECT_NE(chipmunk::GetEngine()->GetModel().GetSecondScene().GetSpriteList().Find(1), nullptr);
    // Turning it off clears it.
    chipmunk::SetSecondSceneEnabled(false);
    EXPECT_TRUE(chipmunk::GetEngine()->GetModel().GetSecondScene().GetSpriteList().IsEmpty());

    // Mode 0 leaves the frame; the view build then does nothing.
    EXPECT_TRUE(chipmunk::SetRenderMode(0));
    EXPECT_EQ(Renderer(), nullptr);
    EXPECT_TRUE(chipmunk::BuildView());
    EXPECT_FALSE(chipmunk::StartTransition(1));
    EXPECT_FALSE(chipmunk::EndTransition());
    EXPECT_TRUE(chipmunk::BuildViewWithProgress(0.5f));
    EnterMode1();
    EXPECT_NE(Renderer(), nullptr);
}

TEST_F(SpriteRendererCalls, FailuresShowTheirMessages) {
    platform::dialog::CBoxRecorder boxes;
    CFakeD3DPlugin plugin;
    plugin.m_prepareResult = false;
    Put(1, Solid(8, 8, 0xFFFFFFFFu), 0, 0)->SetDrawPlugin(&plugin);
    EXPECT_FALSE(chipmunk::BuildView());
    EXPECT_EQ(boxes.RecordedTexts(), (std::vector<std::string>{"Direct3Dプラグインのビルドに失敗しました",
                                                               "Direct3Dビューの構築に失敗しました"}));
    boxes.ClearRecorded();
    plugin.m_prepareResult = true;
    plugin.m_drawResult = false;
    ASSERT_TRUE(chipmunk::BuildView());
    EXPECT_FALSE(m_engine->DrawAllPlugins());
    EXPECT_EQ(boxes.RecordedTexts(), std::vector<std::string>{"Direct3Dビューの描画に失敗しました"});
    chipmunk::Destroy();
}

TEST_F(SpriteRendererCalls, ReleasingResourcesLeavesTheFrameUntilTheModeIsSetAgain) {
    Put(1, Solid(8, 8, 0xFFFFFFFFu), 0, 0);
    ASSERT_TRUE(chipmunk::BuildView());
    // The script's run returns: the finalizer drops the Direct3D side.
    m_main.m_callbacks.ReleaseAll();
    EXPECT_EQ(Renderer()->GetTransition(), nullptr);
    EXPECT_TRUE(Renderer()->GetCurrentList().GetPrepared().empty());
    EXPECT_TRUE(chipmunk::BuildView());
    EXPECT_FALSE(Renderer()->IsBuilt());
    m_state->ClearLog();
    DrawFrame();
    EXPECT_TRUE(Lines({"DrawPrimitive", "Clear"}).empty());
    ASSERT_TRUE(chipmunk::SetRenderMode(0));
    EnterMode1();
    ASSERT_TRUE(chipmunk::BuildView());
    EXPECT_TRUE(Renderer()->IsBuilt());
}

// The main system hands out the engine with a reference for the caller; a
// capture into a sprite gives it back, or the engine and all it holds are
// never freed.
TEST_F(SpriteRendererCalls, ACaptureIntoASpriteGivesTheEngineBack) {
    const auto references = [this] {
        m_engine->AddRef();
        return m_engine->Release();
    };
    Put(1, Solid(8, 8, 0xFFFFFFFFu), 0, 0);
    Put(2, Solid(16, 16, 0xFF000000u), 0, 0);
    const int before = references();
    EXPECT_TRUE(chipmunk::DrawViewToSprite(2));
    EXPECT_EQ(references(), before);
    // Without a surface to draw into, the reference is given back all the same.
    EXPECT_FALSE(chipmunk::DrawViewToSprite(3));
    EXPECT_EQ(references(), before);
}

TEST_F(SpriteRendererCalls, PluginManagerAnswersForTheCurrentScene) {
    IDrawD3DPluginManager* manager = chipmunk::GetDrawD3DPluginManager(chipmunk::kIID_IDrawD3DPluginManager);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(chipmunk::GetDrawD3DPluginManager(mainsystem::kIID_IGraphEngine), nullptr);
    CFakeD3DPlugin plugin;
    EXPECT_FALSE(manager->SetPlugin(1, &plugin));
    EXPECT_FALSE(manager->RemovePlugin(1));
    EXPECT_FALSE(manager->HasPlugin(1));
    Put(1, Solid(8, 8, 0xFFFFFFFFu), 0, 0);
    chipmunk::GetOrCreateSprite(2);
    EXPECT_TRUE(manager->RemovePlugin(2));  // a sprite without a plug-in
    EXPECT_TRUE(manager->SetPlugin(1, &plugin));
    EXPECT_TRUE(manager->HasPlugin(1));
    EXPECT_FALSE(manager->HasPlugin(2));
    ASSERT_TRUE(chipmunk::CopyToSecondScene());
    ASSERT_TRUE(chipmunk::BuildView());
    EXPECT_EQ(plugin.m_count, 4);  // the test, two records, the prepared sprite
    EXPECT_TRUE(manager->RemovePluginEverywhere(&plugin));
    EXPECT_EQ(plugin.m_count, 1);
    EXPECT_FALSE(manager->HasPlugin(1));
    EXPECT_EQ(Renderer()->GetCurrentList().Find(1)->m_drawPlugin, nullptr);
    // Release counts down, never below 0, and never deletes.
    EXPECT_EQ(manager->Release(), 1);
    EXPECT_EQ(manager->Release(), 0);
    EXPECT_EQ(manager->Release(), 0);
}

// ---- vertices on the CPU ---------------------------------------------------

struct FlatCase {
    const char* name;
    chipmunk::CRect clip;
    float x0, y0, x1, y1;  // pixel corners drawn
    float u0, v0, u1, v1;  // in texels
};

class SpriteVertices : public graphtest::SpriteRendererTest, public testing::WithParamInterface<FlatCase> {
protected:
    void SetUp() override {
        SpriteRendererTest::SetUp();
        StartEngine(false);
    }
};

TEST_P(SpriteVertices, FlatSpriteCornersAndTextureCoordinates) {
    const FlatCase& c = GetParam();
    chipmunk::GetEngine()->GetModel().m_drawOffsetX = 4;
    chipmunk::GetEngine()->GetModel().m_drawOffsetY = -2;
    Put(1, Solid(20, 12, 0xFFFFFFFFu), 10, 6)->m_clipRect = c.clip;
    ASSERT_TRUE(chipmunk::BuildView());
    const CDXSprite* sprite = Renderer()->GetCurrentList().Find(1);
    float v[6 * 7];
    ASSERT_TRUE(sprite->WriteVertices(m_engine.get(), Renderer()->GetCurrentList().GetView(), v));
    auto cx = [](float px) { return 2 * px / kW - 1 - 1.0f / kW; };
    auto cy = [](float py) { return 1 - 2 * py / kH + 1.0f / kH; };
    // (x, y, u, v) of the six vertices: LT, RT, LB, LB, RT, RB.
    const float expected[6][4] = {{c.x0, c.y0, c.u0, c.v0}, {c.x1, c.y0, c.u1, c.v0},
                                  {c.x0, c.y1, c.u0, c.v1}, {c.x0, c.y1, c.u0, c.v1},
                                  {c.x1, c.y0, c.u1, c.v0}, {c.x1, c.y1, c.u1, c.v1}};
    for (int i = 0; i < 6; ++i) {
        const float* got = v + i * 7;
        EXPECT_FLOAT_EQ(got[0], cx(expected[i][0])) << c.name << " vertex " << i;
        EXPECT_FLOAT_EQ(got[1], cy(expected[i][1])) << c.name << " vertex " << i;
        EXPECT_FLOAT_EQ(got[2], 0.5f);
        EXPECT_FLOAT_EQ(got[3], expected[i][2] / 32.0f) << c.name << " vertex " << i;
        EXPECT_FLOAT_EQ(got[4], expected[i][3] / 16.0f) << c.name << " vertex " << i;
        EXPECT_FLOAT_EQ(got[5], 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clips, SpriteVertices,
    testing::Values(FlatCase{"whole", {}, 14, 4, 34, 16, 0, 0, 20, 12},
                    FlatCase{"part", {3, 2, 8, 5}, 14, 4, 22, 9, 3, 2, 11, 7},
                    FlatCase{"wider than the sprite", {1, 1, 50, 50}, 14, 4, 34, 16, 1, 1, 21, 13},
                    FlatCase{"width 0", {0, 0, 0, 5}, 14, 4, 14, 9, 0, 0, 0, 5},
                    FlatCase{"height 0", {0, 0, 10, 0}, 14, 4, 24, 4, 0, 0, 10, 0}),
    [](const testing::TestParamInfo<FlatCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ' || ch == '0')
                ch = ch == ' ' ? '_' : 'O';
        return name;
    });

TEST_F(SpriteRendererCalls, QuadVerticesFollowTheProjection) {
    CSprite* quad = Put(1, Solid(20, 10, 0xFFFFFFFFu), 0, 0);
    chipmunk::GetEngine()->GetModel().m_drawOffsetX = 8;
    chipmunk::GetEngine()->GetModel().m_drawOffsetY = 6;
    quad->m_quadFlag = 1;
    quad->m_projectionWidth = 200;
    quad->m_projectionHeight = 100;
    const CSprite::Corner corners[4] = {{-0.5f, 0.5f, 0.2f, 1.0f},
                                        {0.5f, 0.5f, 0.3f, 2.0f},
                                        {-0.5f, -0.5f, 0.4f, 1.5f},
                                        {0.5f, -0.5f, 0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        quad->m_corners[i] = corners[i];
        quad->m_texCoords[i] = {i % 2 ? 20.0f : 0.0f, i / 2 ? 10.0f : 0.0f};
    }
    ASSERT_TRUE(chipmunk::BuildView());
    const CDXSprite* sprite = Renderer()->GetCurrentList().Find(1);
    EXPECT_TRUE(sprite->m_integralPosition);
    float v[6 * 7];
    ASSERT_TRUE(sprite->WriteVertices(m_engine.get(), Renderer()->GetCurrentList().GetView(), v));
    const int order[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i) {
        const CSprite::Corner& c = corners[order[i]];
        const float x = (200 * 0.5f * c.x + 8 * c.w) * (2.0f / kW) - c.w - c.w / kW;
        const float y = c.w - (6 * c.w - 100 * 0.5f * c.y) * (2.0f / kH) + c.w / kH;
        EXPECT_FLOAT_EQ(v[i * 7 + 0], x) << i;
        EXPECT_FLOAT_EQ(v[i * 7 + 1], y) << i;
        EXPECT_FLOAT_EQ(v[i * 7 + 2], c.z) << i;
        EXPECT_FLOAT_EQ(v[i * 7 + 3], (order[i] % 2 ? 20.0f : 0.0f) / 32.0f) << i;
        EXPECT_FLOAT_EQ(v[i * 7 + 4], (order[i] / 2 ? 10.0f : 0.0f) / 16.0f) << i;
        EXPECT_FLOAT_EQ(v[i * 7 + 5], c.w) << i;
    }
}

TEST(SpriteTextureFactoryTest, NextPowerOfTwo) {
    const std::pair<int, int> cases[] = {{-3, 1}, {0, 1},     {1, 1},     {2, 2},
                                         {3, 4},  {100, 128}, {128, 128}, {129, 256}};
    for (auto [n, expected] : cases)
        EXPECT_EQ(chipmunk::NextPowerOfTwo(n), expected) << n;
}

}  // namespace
