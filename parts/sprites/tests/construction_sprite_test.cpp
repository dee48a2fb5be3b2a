// Construction sprites: the step list, its image, and the pictures the steps
// build, against a small CPU model of each step.
#include "parts/sprites/construction_sprite.h"
#include "foundation/debug_printf.h"
#include "foundation/text/sjis_literal.h"
#include "graphics/chipmunk/sprite.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/tests/part_sprite_fixture.h"
#include "testing/font_pack_writer.h"

#include <array>
#include <functional>

namespace partsengine::testsupport_parts {
namespace {

using Bgra = std::array<int, 4>;

// Shared base of the tests here. It gathers the debug log lines in m_debug, so that a test can
// compare messages exactly, and it compares a finished picture pixel by pixel with a function that
// works out the expected colour.
class ConstructionTest : public PartSpriteFixture {
protected:
    void SetUp() override {
        PartSpriteFixture::SetUp();
        // The sink captures this fixture, so it must not stay installed once the fixture is gone.
        common::SetDebugLogSink([this](const char* text) { m_debug.emplace_back(text); });
    }
    void TearDown() override {
        // Taken out before the base class tears down, so that a line logged from then on cannot
        // reach m_debug through a dangling pointer.
        common::SetDebugLogSink({});
        PartSpriteFixture::TearDown();
    }
    // The caller owns the sprite and ends it with Release(); the tests below do so as their last
    // step.
    CConstructionSprite* Make() { return new CConstructionSprite(&m_engine, &m_factory, &m_graph); }
    // Gives blue, green, red, alpha in that order, the reverse of the red, green, blue arguments
    // of the Add...Step calls. For a picture without an alpha map the alpha reads as 255, as the
    // AlphaOnlySkipped case expects.
    static Bgra At(ISurface* s, int x, int y) {
        const std::uint8_t* p = Pixel(s, x, y);
        return {p[0], p[1], p[2], AlphaOf(s, x, y)};
    }
    // Every pixel of the picture against the model.
    static void ExpectPicture(ISurface* s, int width, int height,
                              const std::function<Bgra(int, int)>& model) {
        // A failed ASSERT leaves only this helper, and the calling test goes on. Here it keeps
        // At() from reading a null surface, and the size checks below keep it from reading beyond
        // the picture.
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->GetWidth(), width);
        ASSERT_EQ(s->GetHeight(), height);
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Bgra got = At(s, x, y);
                // The counter rises on every mismatch, but only the first five are printed, so a
                // wholly wrong picture does not flood the output. The total is reported once after
                // the loops.
                if (got != model(x, y) && ++wrong <= 5) {
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << got[0] << " " << got[1] << " "
                                  << got[2] << " " << got[3];
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    // A record with its type set and the other fields as the constructor leaves them. It is for
    // records that go in through AddStep(), without the checks of the named Add calls.
    static CConstructionSpriteData Step(int type) {
        CConstructionSpriteData step;
        step.m_type = type;
        return step;
    }
    std::vector<std::string> m_debug;
};

// Checks how the list grows, restarts and refuses steps. No step is built here.
TEST_F(ConstructionTest, StepList) {
    CConstructionSprite* sprite = Make();
    EXPECT_EQ(sprite->GetKind(), 18);
    sprite->AddCreateStep(64, 32);
    sprite->AddFillStep(1, 2, 3, 4, 5, 6, 7);
    // A create step starts the list over: the 64 x 32 create and the fill are dropped, leaving one
    // step of width 16.
    sprite->AddCreateStep(16, 16);
    ASSERT_EQ(sprite->GetStepCount(), 1);
    EXPECT_EQ(sprite->GetStep(0).m_type, 0);
    EXPECT_EQ(sprite->GetStep(0).m_width, 16);
    // The list is cleared even when the CG cannot be found, so the count goes from 1 to 0 rather
    // than staying as it was.
    EXPECT_FALSE(sprite->AddCreateFromCGStep("missing"));
    EXPECT_EQ(sprite->GetStepCount(), 0);
    EXPECT_TRUE(sprite->AddCreateFromCGStep("cg16"));
    // A paste step with an unknown CG is refused and leaves the list alone. Of the four CG calls
    // from the last clear on, just the create from cg16 and the copy from cg16 count, which makes
    // 2.
    EXPECT_FALSE(sprite->AddCGPartBlendStep("missing", 0, 0, 1, 1, 0, 0, 1, 1, 1));
    EXPECT_FALSE(sprite->AddCGPartCopyStep("missing", 0, 0, 1, 1, 0, 0, 1, 1, 1));
    EXPECT_TRUE(sprite->AddCGPartCopyStep("cg16", 0, 0, 1, 1, 0, 0, 1, 1, 1));
    EXPECT_EQ(sprite->GetStepCount(), 2);
    // The two indices just outside a list of two steps. GetStep() answers them with a fresh
    // default record instead of reading outside the list.
    for (int n : {-1, 2}) {
        const CConstructionSpriteData fresh = sprite->GetStep(n);
        EXPECT_EQ(fresh.m_type, -1);
        EXPECT_EQ(fresh.m_flag, 1);
        EXPECT_EQ(fresh.m_style.m_fontSize, 16);
    }
    sprite->ClearDirty();
    // A negative width makes the whole rectangle refused, so the sprite is not marked as changed.
    sprite->SetClipRect(0, 0, -1, 5);
    EXPECT_FALSE(sprite->IsDirty());
    sprite->SetClipRect(1, 2, 3, 4);
    EXPECT_TRUE(sprite->IsDirty());
    // Without a sprite engine no CG step is taken.
    CConstructionSprite bare(nullptr, nullptr, nullptr);
    EXPECT_FALSE(bare.AddCreateFromCGStep("cg16"));
    sprite->Release();
}

// Puts steps of many types in one list, with mostly different numbers in neighbouring fields, so
// that a field lost or read out of order on loading shows up when the loaded sprite is saved
// again.
TEST_F(ConstructionTest, ImageOfEveryStepTypeSavesAgainUnchanged) {
    CConstructionSprite* sprite = Make();
    sprite->AddCreateStep(40, 30);
    sprite->AddFillStep(1, 2, 3, 4, 5, 6, 7);
    sprite->AddBlendFillStep(1, 2, 3, 4, 5, 6, 7, 8);
    sprite->AddAlphaOnlyFillStep(1, 2, 3, 4, 9);
    sprite->AddFillWithAlphaStep(1, 2, 3, 4, 5, 6, 7, 8);
    sprite->AddTextBlendStep(1, 2, "AB", CCharSpriteProperty(1, 12, 1, 2, 3, 0.5f, 1.5f, 4, 5, 6), 1, 2);
    sprite->AddTextCopyStep(3, 4, "C", CCharSpriteProperty(), 0, 0);
    sprite->AddGradientStep(0, 0, 5, 5, 1, 2, 3, 4, 5, 6);
    sprite->AddRectangleStep(1, 1, 5, 5, 9, 9, 9);
    sprite->AddCGPartBlendStep("cg16", 1, 2, 3, 4, 5, 6, 7, 8, 2);
    sprite->AddCGPartCopyStep("cg16", 1, 2, 3, 4, 5, 6, 7, 8, 1);
    // Types 13 and 14 go in as records through AddStep(). The same record serves both, with only
    // type and flag changed between the calls, so the list must hold its own copy of the first.
    CConstructionSpriteData stretched = Step(13);
    stretched.m_cgName = "cg42";
    stretched.m_cutWidth = 4, stretched.m_cutHeight = 2, stretched.m_width = 8, stretched.m_height = 4;
    sprite->AddStep(stretched);
    stretched.m_type = 14;
    stretched.m_flag = 2;
    sprite->AddStep(stretched);
    sprite->AddGrayscaleFilterStep(1, 2, 3, 4, true);
    sprite->AddAddFilterStep(1, 2, 3, 4, 5, 6, 7, false);
    sprite->AddMultiplyFilterStep(1, 2, 3, 4, 5, 6, 7, true);
    sprite->AddLineStep(0, 0, 9, 5, 1, 2, 3, 4);
    // Type -1 is what an unknown type turns into on loading, so it has to survive another save and
    // load as well.
    sprite->AddStep(Step(-1));
    sprite->SetClipRect(1, 2, 30, 20);
    ExpectRoundTrip(*sprite, [this] { return Make(); });
    sprite->Release();
}

// Writes an image by hand to pin its layout: the step count, then for each step its type and the
// fields of that type, then the four numbers of the clip rectangle.
TEST_F(ConstructionTest, LoadRules) {
    fileimage::CFileImageMaker image;
    image.WriteInt(3);
    // The next number is read as the type of the following step. An unknown type therefore takes
    // up four bytes only, and the text step after it is still read from the right place.
    image.WriteInt(25);  // unknown: no fields
    image.WriteInt(7);   // text with colour 10, 20, 30 (its alpha is not kept)
    image.WriteInt(1);
    image.WriteInt(2);
    image.WriteString("x");
    // Font type, font size, then the text colour as red, green and blue. The image holds no alpha
    // for it, and the loaded colour gets 255.
    for (int v : {0, 16, 10, 20, 30}) {
        image.WriteInt(v);
    }
    // An integer zero has the same four bytes as 0.0f, so WriteInt() can write it.
    image.WriteInt(0);  // bold 0.0f
    // The edge colour stands before the edge width in the image, unlike the order in the
    // CCharSpriteProperty constructor. Loading clamps its channels to 0..255: 300 becomes 255, -4
    // becomes 0 and 5 stays.
    for (int v : {300, -4, 5}) {
        image.WriteInt(v);
    }
    image.WriteInt(0);  // edge 0.0f
    image.WriteInt(0);
    image.WriteInt(0);
    // This create comes last and loading keeps the two steps before it. Only AddCreateStep() and
    // its kin restart the list.
    image.WriteInt(0);  // create 0: 4 x 4
    image.WriteInt(4);
    image.WriteInt(4);
    // The clip, with a negative x. That one value is enough for the whole rectangle to be ignored,
    // although the width and height of 10 are valid.
    for (int v : {-1, 0, 10, 10}) {
        image.WriteInt(v);
    }
    CConstructionSprite* sprite = Make();
    // A clip that differs from the one in the image and from the default, so that the check after
    // loading can tell a kept clip from a restored or a reset one.
    sprite->SetClipRect(7, 7, 7, 7);
    fileimage::CFileImageAnalyser reader(image.GetVector());
    ASSERT_TRUE(sprite->Load(reader));
    ASSERT_EQ(sprite->GetStepCount(), 3);
    EXPECT_EQ(sprite->GetStep(0).m_type, -1);
    EXPECT_EQ(sprite->GetStep(1).m_style.m_color, (CColor{10, 20, 30, 255}));
    EXPECT_EQ(sprite->GetStep(1).m_style.m_edgeColor, (CColor{255, 0, 5, 255}));
    // The loaded steps build the picture when it is first asked for; a
    // negative clip value is not restored.
    EXPECT_TRUE(sprite->HasContent());
    EXPECT_TRUE(sprite->GetClipRect().Equals(CPixelRect(7, 7, 7, 7)));
    // Saving writes the unknown step as type -1; the number 25 it was loaded from is not kept.
    fileimage::CFileImageMaker saved;
    sprite->Save(saved);
    fileimage::CFileImageAnalyser again(saved.GetVector());
    std::int32_t count = 0, type = 0;
    again.ReadInt(count);
    again.ReadInt(type);
    EXPECT_EQ(type, -1);

    // A clip of zeros is restored and marks the sprite changed.
    image.GetVector().resize(image.GetVector().size() - 16);
    for (int i = 0; i < 4; ++i) {
        image.WriteInt(0);
    }
    // Cleared first, so that the later IsDirty() can only come from the second load.
    sprite->ClearDirty();
    fileimage::CFileImageAnalyser zeros(image.GetVector());
    ASSERT_TRUE(sprite->Load(zeros));
    // The zeros replace the 7, 7, 7, 7 that the first load had left in place.
    EXPECT_TRUE(sprite->GetClipRect().Equals(CPixelRect()));
    EXPECT_TRUE(sprite->IsDirty());
    sprite->Release();
}

// One list of steps with its expected outcome. The result and the picture are separate
// expectations, because Build() can return false and still leave a finished picture.
struct BuildCase {
    const char* name;
    std::function<void(CConstructionSprite&)> steps;
    bool result;
    int width, height;
    std::function<Bgra(int, int)> model;
    const char* debug;  // expected start of the one debug line, or null for none
};

class ConstructionBuild : public ConstructionTest, public ::testing::WithParamInterface<BuildCase> {};

// Builds at once instead of waiting for the first use, then checks the return value, the picture
// and the debug output. The picture is compared whatever Build() returned.
TEST_P(ConstructionBuild, PictureMatchesTheModel) {
    const BuildCase& c = GetParam();
    CConstructionSprite* sprite = Make();
    c.steps(*sprite);
    EXPECT_EQ(sprite->Build(), c.result);
    ExpectPicture(sprite->GetPicture().GetSurface(), c.width, c.height, c.model);
    if (c.debug) {
        // The size is asserted first because the next line reads element 0. That comparison takes
        // in the whole line, with the expected text converted to Shift-JIS.
        ASSERT_EQ(m_debug.size(), 1u);
        EXPECT_EQ(m_debug[0], common::SJ(c.debug));
    } else {
        EXPECT_TRUE(m_debug.empty());
    }
    sprite->Release();
}

// What a create step leaves behind: black with full alpha. The models use it for pixels that no
// later step touched.
const Bgra kBlack{0, 0, 0, 255};
const Bgra kRed{0, 0, 255, 255};

// The case name becomes the last part of the test name through the lambda at the end. GoogleTest
// needs these names to be unique and made of letters and digits, so no spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(
    Steps, ConstructionBuild,
    ::testing::Values(
        BuildCase{"RedSquare",
                  [](CConstructionSprite& s) {
                      s.AddCreateStep(100, 50);
                      s.AddFillStep(0, 0, 10, 10, 255, 0, 0);
                  },
                  true, 100, 50, [](int x, int y) { return x < 10 && y < 10 ? kRed : kBlack; }, nullptr},
        BuildCase{"FillPartlyOutside",
                  [](CConstructionSprite& s) {
                      s.AddCreateStep(10, 10);
                      // The area is cut to the picture and the step still succeeds. Columns 5 to
                      // 24 leave 5 to 9, and rows -5 to 6 leave 0 to 6, hence the y < 7 in the
                      // model.
                      s.AddFillStep(5, -5, 20, 12, 255, 0, 0);
                  },
                  true, 10, 10, [](int x, int y) { return x >= 5 && y < 7 ? kRed : kBlack; }, nullptr},
        BuildCase{"AlphaOnlySkipped",
                  [](CConstructionSprite& s) {
                      // This surface has no alpha map, so the alpha-only step below has nothing to
                      // write to. It is skipped with a debug line, and a skipped step does not
                      // make Build() fail.
                      s.AddCreatePixelOnlyStep(4, 3);
                      s.AddFillStep(0, 0, 4, 3, 1, 2, 3);
                      s.AddAlphaOnlyFillStep(0, 1, 2, 3, 128);
                  },
                  true, 4, 3,
                  [](int, int) {
                      return Bgra{3, 2, 1, 255};
                  },
                  "【構築手順】サーフェイスにアルファマップが含まれていません。\n手順をスキップします。Ｘ：0 "
                  "Ｙ：1 幅：2 高さ：3 "
                  "Ａ：128\n"},
        BuildCase{"FillBeforeCreate",
                  [](CConstructionSprite& s) {
                      // Both records go in through AddStep(), because AddCreateStep() would drop
                      // the fill in front of it. The fill finds no picture and fails without a
                      // message; the build carries on, and the create still yields a black 2 x 2
                      // picture.
                      s.AddStep([] {
                          CConstructionSpriteData fill;
                          fill.m_type = 3;
                          fill.m_width = fill.m_height = 2;
                          fill.m_r = 255;
                          return fill;
                      }());
                      CConstructionSpriteData create;
                      create.m_type = 0;
                      create.m_width = create.m_height = 2;
                      s.AddStep(create);
                  },
                  false, 2, 2, [](int, int) { return kBlack; }, nullptr},
        BuildCase{"Gradient",
                  [](CConstructionSprite& s) {
                      s.AddCreateStep(2, 4);
                      // The colour of a row is start + (end - start) x y / height in whole
                      // numbers. The four rows get 0, 63, 127 and 191, so the end colour 255 is
                      // not reached.
                      s.AddGradientStep(0, 0, 2, 4, 0, 0, 0, 255, 255, 255);
                  },
                  true, 2, 4,
                  [](int, int y) {
                      const int v = 255 * y / 4;
                      return Bgra{v, v, v, 255};
                  },
                  nullptr},
        BuildCase{"OnePixelOutline",
                  [](CConstructionSprite& s) {
                      s.AddCreateStep(3, 3);
                      // With width and height 1 the four sides fall on the same pixel, and just
                      // that pixel is drawn.
                      s.AddRectangleStep(1, 1, 1, 1, 0, 255, 0);
                  },
                  true, 3, 3,
                  [](int x, int y) {
                      return x == 1 && y == 1 ? Bgra{0, 255, 0, 255} : kBlack;
                  },
                  nullptr},
        BuildCase{"Outline",
                  [](CConstructionSprite& s) {
                      s.AddCreateStep(6, 5);
                      // The sides lie inside the given area: columns 1 and 4, rows 1 and 3. The
                      // pixels between them, at 2, 2 and 3, 2, stay black.
                      s.AddRectangleStep(1, 1, 4, 3, 255, 0, 0);
                  },
                  true, 6, 5,
                  [](int x, int y) {
                      const bool edge =
                          x >= 1 && x <= 4 && y >= 1 && y <= 3 && (x == 1 || x == 4 || y == 1 || y == 3);
                      return edge ? kRed : kBlack;
                  },
                  nullptr},
        BuildCase{"PasteLoadsTheLargerSize",
                  [](CConstructionSprite& s) {
                      s.AddCreateStep(40, 20);
                      // The paste size is 20 x 5 and the cut size 10 x 10. The larger value counts
                      // on each axis, so 20 x 10 pixels arrive at 2, 3. A copy takes the blue
                      // value 100 over exactly.
                      s.AddCGPartCopyStep("hgauge", 2, 3, 20, 5, 0, 0, 10, 10, 1);
                  },
                  true, 40, 20,
                  [](int x, int y) {
                      return x >= 2 && x < 22 && y >= 3 && y < 13 ? Bgra{100, 0, 0, 255} : kBlack;
                  },
                  nullptr},
        BuildCase{"BlendedPasteLoadsTheLargerSize",
                  [](CConstructionSprite& s) {
                      s.AddCreateStep(40, 20);
                      // The same area as in the copying case, but blended: with alpha 255 over
                      // black, 100 x 255 >> 8 gives 99, one less than the source.
                      s.AddCGPartBlendStep("hgauge", 2, 3, 20, 5, 0, 0, 10, 10, 1);
                  },
                  true, 40, 20,
                  [](int x, int y) {
                      return x >= 2 && x < 22 && y >= 3 && y < 13 ? Bgra{99, 0, 0, 255} : kBlack;
                  },
                  nullptr},
        BuildCase{"PastePartlyOutside",
                  [](CConstructionSprite& s) {
                      s.AddCreateStep(8, 8);
                      // A paste size of 0 x 0 gives way to the cut size of 10 x 10. Placed at 5, 6
                      // in an 8 x 8 picture, only 3 x 2 pixels of it land inside, and the step
                      // still counts as done.
                      s.AddCGPartBlendStep("hgauge", 5, 6, 0, 0, 0, 0, 10, 10, 1);
                  },
                  // Blended as the pixel library blends: d + ((s - d) x a >> 8).
                  true, 8, 8,
                  [](int x, int y) {
                      return x >= 5 && y >= 6 ? Bgra{99, 0, 0, 255} : kBlack;
                  },
                  nullptr},
        BuildCase{"StretchedPaste",
                  [](CConstructionSprite& s) {
                      s.AddCreateStep(8, 4);
                      CConstructionSpriteData step;
                      // Stretches a 4 x 2 cut to 8 x 4. Each source pixel fills a 2 x 2 block
                      // without mixing with its neighbours, so target 5, 3 shows source 2, 1. The
                      // source alpha is copied too.
                      step.m_type = 14;
                      step.m_cgName = "cg42";
                      step.m_cutWidth = 4, step.m_cutHeight = 2, step.m_width = 8, step.m_height = 4;
                      s.AddStep(step);
                  },
                  true, 8, 4,
                  [](int x, int y) {
                      return Bgra{Distinct(x / 2, y / 2, 0), Distinct(x / 2, y / 2, 1),
                                  Distinct(x / 2, y / 2, 2), Distinct(x / 2, y / 2, 3)};
                  },
                  nullptr},
        BuildCase{"FirstFailsSecondBuilds",
                  [](CConstructionSprite& s) {
                      CConstructionSpriteData step;
                      // Goes in through AddStep(), since AddCreateFromCGStep() would refuse the
                      // missing CG before any build. One failed step is enough for a false result,
                      // but the create after it still runs and sets the picture.
                      step.m_type = 2;
                      step.m_cgName = "missing";
                      s.AddStep(step);
                      step.m_type = 0;
                      step.m_width = 2;
                      step.m_height = 1;
                      s.AddStep(step);
                  },
                  false, 2, 1, [](int, int) { return kBlack; },
                  "【構築手順】ＣＧサーフェイスの作成に失敗しました。ＣＧ名：missing\n"},
        BuildCase{"WholePictureFilter",
                  [](CConstructionSprite& s) {
                      s.AddCreateStep(3, 2);
                      // The last argument asks for the whole picture, so the area is ignored; at
                      // 5, 5 with no size it would lie outside this 3 x 2 picture. Adding red 10,
                      // green 20 and blue 30 to black gives the bytes 30, 20, 10.
                      s.AddAddFilterStep(5, 5, 0, 0, 10, 20, 30, true);
                  },
                  true, 3, 2,
                  [](int, int) {
                      return Bgra{30, 20, 10, 255};
                  },
                  nullptr},
        BuildCase{"Line",
                  [](CConstructionSprite& s) {
                      s.AddCreateStep(4, 3);
                      // Both end points are drawn, columns 0 to 3. The last argument is stored as
                      // the alpha of the line's pixels and does not blend the colour, which stays
                      // at full red.
                      s.AddLineStep(0, 1, 3, 1, 255, 0, 0, 7);
                  },
                  true, 4, 3,
                  [](int, int y) {
                      return y == 1 ? Bgra{0, 0, 255, 7} : kBlack;
                  },
                  nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Loading reads the steps only; they run when the picture is first needed.
// A damaged count reads the bytes after the image as steps: here they make a
// create step at the surface size cap, which a load must not run.
TEST_F(ConstructionTest, LoadDefersTheStepsAndRefusesACountTheBytesCannotHold) {
    // Builds 16 numbers, 64 bytes: the count, 3 for the create, 8 for the fill and 4 for the clip.
    // Only the count varies, so an image can claim more steps than were written; the second
    // argument adds numbers behind the image.
    auto image = [](int count, std::initializer_list<int> after) {
        fileimage::CFileImageMaker maker;
        for (int v : {count, 0, 4, 2, 3, 1, 1, 1, 1, 255, 0, 0, 0, 0, 0, 0}) {
            maker.WriteInt(v);  // create 4 x 2, fill (1, 1, 1, 1) red, clip of zeros
        }
        for (int v : after) {
            maker.WriteInt(v);
        }
        return maker.GetVector();
    };
    // The number of sprites the engine holds. A build would add to it, so an equal number later
    // shows that no picture was made.
    const std::size_t before = Sprites().GetMap().size();

    // Count 2 read as 4: the clip bytes and what follows become two creates,
    // the last of 16384 x 16383 (just under the cap); the load answers true
    // and nothing is built while the sprite is not shown.
    CConstructionSprite* damaged = Make();
    // After the two real steps, the first three clip zeros are read as a create of 0 x 0. The
    // fourth zero, with 16384 and 16383, is the second create, and the four zeros behind them
    // become the clip.
    const std::vector<std::uint8_t> bytes = image(4, {16384, 16383, 0, 0, 0, 0});
    fileimage::CFileImageAnalyser reader(bytes);
    ASSERT_TRUE(damaged->Load(reader));
    EXPECT_EQ(damaged->GetStepCount(), 4);
    EXPECT_EQ(damaged->GetStep(3).m_width, 16384);
    // Asking for the step count or a step's fields does not start the build, so it is still
    // waiting here.
    EXPECT_TRUE(damaged->IsBuildPending());
    EXPECT_EQ(Sprites().GetMap().size(), before);
    damaged->Release();  // the caller refuses the rest of the state
    EXPECT_EQ(Sprites().GetMap().size(), before);
    EXPECT_TRUE(m_debug.empty());

    // A count larger than the bytes left could hold is refused before any
    // record is read.
    for (int count : {12, 1000, 0x7FFFFFFF}) {  // 60 bytes left: 11 types and a clip at most
        // A step needs at least the 4 bytes of its type and the clip needs 16, so 12 steps would
        // take 64 bytes where 60 are left. The largest count also covers a size that no longer
        // fits 32 bits when multiplied by 4.
        CConstructionSprite* sprite = Make();
        const std::vector<std::uint8_t> shortImage = image(count, {});
        fileimage::CFileImageAnalyser shortReader(shortImage);
        EXPECT_FALSE(sprite->Load(shortReader)) << count;
        // A refused load leaves no partial list behind.
        EXPECT_EQ(sprite->GetStepCount(), 0) << count;
        sprite->Release();
    }

    // The valid image loads, shows its picture on first use, and a step added
    // then keeps that picture until the next build.
    CConstructionSprite* sprite = Make();
    const std::vector<std::uint8_t> valid = image(2, {});
    fileimage::CFileImageAnalyser validReader(valid);
    ASSERT_TRUE(sprite->Load(validReader));
    EXPECT_TRUE(sprite->IsDirty());
    EXPECT_TRUE(sprite->IsBuildPending());
    // The first question about the picture runs the waiting steps; afterwards nothing is pending.
    EXPECT_EQ(sprite->GetWidth(), 4);
    EXPECT_FALSE(sprite->IsBuildPending());
    ExpectPicture(sprite->GetPicture().GetSurface(), 4, 2,
                  [](int x, int y) { return x == 1 && y == 1 ? kRed : kBlack; });
    fileimage::CFileImageAnalyser again(valid);
    ASSERT_TRUE(sprite->Load(again));
    // This fill would turn the whole picture green, so the single red pixel still showing proves
    // that it has not run.
    sprite->AddFillStep(0, 0, 4, 2, 0, 255, 0);
    ExpectPicture(sprite->GetPicture().GetSurface(), 4, 2,
                  [](int x, int y) { return x == 1 && y == 1 ? kRed : kBlack; });
    sprite->Release();
}

// One record that must fail to build, with the exact debug text it has to leave. The text is kept
// apart from the tail because the tail is already Shift-JIS and must not be converted again.
struct FailureCase {
    const char* name;
    CConstructionSpriteData step;
    const char* message;
    const char* tail = "";          // Shift-JIS bytes the message ends with, as given
    bool colourOnly = false;        // drawn on a picture without an alpha map
    const char* warning = nullptr;  // a line written before the failure
};

// Makes a filled record in a single expression, which the table of cases below needs. The type is
// set before the function runs on the record.
CConstructionSpriteData Record(int type, std::function<void(CConstructionSpriteData&)> fill) {
    CConstructionSpriteData step;
    step.m_type = type;
    fill(step);
    return step;
}

class ConstructionFailure : public ConstructionTest, public ::testing::WithParamInterface<FailureCase> {};

// Runs one failing step by itself and compares the full list of debug lines, so an extra or
// repeated message fails the test as well.
TEST_P(ConstructionFailure, OneDebugLineWithTheValues) {
    const FailureCase& c = GetParam();
    CConstructionSprite* sprite = Make();
    // Types 0 to 2 make their own picture. The others need one first; without it they would fail
    // for want of a picture, and without the message under test.
    if (c.step.m_type > 2) {
        c.colourOnly ? sprite->AddCreatePixelOnlyStep(8, 8) : sprite->AddCreateStep(8, 8);
    }
    // AddStep() takes the record as it is, which lets values reach the build that the named Add
    // calls might refuse, such as an unknown CG.
    sprite->AddStep(c.step);
    EXPECT_FALSE(sprite->Build());
    std::vector<std::string> expected;
    // The comparison includes the order: the warning that the alpha is ignored comes before the
    // failure of the fill that was then tried.
    if (c.warning) {
        expected.push_back(common::SJ(c.warning));
    }
    expected.push_back(common::SJ(c.message) + c.tail);
    EXPECT_EQ(m_debug, expected);
    sprite->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ConstructionFailure,
    ::testing::Values(
        FailureCase{"Create", Record(0, [](auto& s) { s.m_width = 0, s.m_height = 5; }),
                    "【構築手順】サーフェイスの作成に失敗しました。幅：0 高さ：5\n"},
        FailureCase{"CreatePixelOnly", Record(1, [](auto& s) { s.m_width = -2, s.m_height = 5; }),
                    "【構築手順】ピクセルのみサーフェイスの作成に失敗しました。幅：-2 高さ：5\n"},
        FailureCase{"FromCG", Record(2, [](auto& s) { s.m_cgName = "nope"; }),
                    "【構築手順】ＣＧサーフェイスの作成に失敗しました。ＣＧ名：nope\n"},
        FailureCase{"CGPart",
                    Record(11,
                           [](auto& s) {
                               // The unknown CG is what fails here. The eight numbers differ, so
                               // the message shows whether the cut area and the paste area are
                               // printed in the right places.
                               s.m_cgName = "nope";
                               s.m_cutX = 1, s.m_cutY = 2, s.m_cutWidth = 3, s.m_cutHeight = 4;
                               s.m_x = 5, s.m_y = 6, s.m_width = 7, s.m_height = 8;
                           }),
                    "【構築手順】画像切り貼りに失敗しました。切り取りＸ：1 切り取りＹ：2 "
                    "切り取り幅：3 切り取り高さ：4 "
                    "貼り付けＸ：5 貼り付けＹ：6 貼り付け幅：7 貼り付け高さ：8\n"},
        FailureCase{"StretchedCGPart",
                    Record(13,
                           [](auto& s) {
                               // The CG exists and the cut fits, so the failure comes from the
                               // target width 0. Stretching does not replace a zero size with the
                               // cut size, as the plain paste steps do.
                               s.m_cgName = "cg42";
                               s.m_cutWidth = 4, s.m_cutHeight = 2;
                               s.m_width = 0, s.m_height = 3;
                           }),
                    "【構築手順】画像切り貼りに失敗しました。切り取りＸ：0 切り取りＹ：0 "
                    "切り取り幅：4 切り取り高さ：2 "
                    "貼り付けＸ：0 貼り付けＹ：0 貼り付け幅：0 貼り付け高さ：3\n"},
        // The drawing steps fail on an area wholly outside the 8 x 8 picture.
        FailureCase{"Fill", Record(3, [](auto& s) { s.m_x = 8, s.m_width = s.m_height = 2, s.m_r = 1; }),
                    "【構築手順】塗りつぶしに失敗しました。Ｘ：8 Ｙ：0 幅：2 高さ：2 Ｒ：1 Ｇ：0 Ｂ：0\n"},
        FailureCase{"BlendFillRate",
                    Record(4, [](auto& s) { s.m_width = s.m_height = 2, s.m_b = 3, s.m_a = 300; }),
                    "【構築手順】ブレンド塗りつぶしに失敗しました。Ｘ：0 Ｙ：0 幅：2 高さ：2 Ｒ：0 Ｇ：0 "
                    "Ｂ：3 Ａ：300\n"},
        FailureCase{"AlphaOnlyFill",
                    Record(5, [](auto& s) { s.m_y = -9, s.m_width = s.m_height = 4, s.m_a = 9; }),
                    "【構築手順】アルファのみ塗りつぶしに失敗しました。Ｘ：0 Ｙ：-9 幅：4 高さ：4 Ａ：9\n"},
        FailureCase{"FillWithAlpha",
                    Record(6, [](auto& s) { s.m_x = 9, s.m_width = 1, s.m_height = 1, s.m_a = 5; }),
                    "【構築手順】アルファ込み塗りつぶしに失敗しました。Ｘ：9 Ｙ：0 幅：1 高さ：1 Ｒ：0 "
                    "Ｇ：0 Ｂ：0 Ａ：5\n"},
        FailureCase{"FillWithAlphaOnAColourPicture",
                    Record(6, [](auto& s) { s.m_x = 9, s.m_width = 1, s.m_height = 1, s.m_a = 5; }),
                    "【構築手順】アルファ込み塗りつぶしに失敗しました。Ｘ：9 Ｙ：0 幅：1 高さ：1 Ｒ：0 "
                    "Ｇ：0 Ｂ：0 Ａ：5\n",
                    "", true,
                    "【構築手順】サーフェイスにアルファマップが含まれていません。\nＡ要素を無視してアル"
                    "ファ込み塗りつぶしを実行します。Ｘ：9 Ｙ：0 幅：1 高さ：1 Ｒ：0 Ｇ：0 Ｂ：0 Ａ：5\n"},
        // Two bars with spacing -100 have no width.
        FailureCase{"Text",
                    Record(7,
                           [](auto& s) {
                               // Each pair of bytes is one bar in Shift-JIS, and the second byte
                               // has the value of a backslash. At 16 pixels a bar, the width comes
                               // to 2 x 16 - 100 = -68, so there is nothing to draw.
                               s.m_x = 1, s.m_y = 2, s.m_text = "\x81\x5C\x81\x5C";
                               s.m_characterSpacing = -100;
                           }),
                    "【構築手順】テキスト書き込みに失敗しました。Ｘ：1 Ｙ：2 テキスト：",
                    "\x81\x5C\x81\x5C\n"},
        FailureCase{"Gradient", Record(9, [](auto& s) { s.m_x = 8, s.m_width = 2, s.m_height = 3; }),
                    "【構築手順】グラデーションの書き込みに失敗しました。Ｘ：8 Ｙ：0 幅：2 高さ：3\n"},
        FailureCase{"Outline", Record(10, [](auto& s) { s.m_y = 8, s.m_width = 2, s.m_height = 3; }),
                    "【構築手順】矩形描画に失敗しました。Ｘ：0 Ｙ：8 幅：2 高さ：3\n"},
        FailureCase{"Grayscale", Record(15, [](auto& s) { s.m_x = -5, s.m_width = 5, s.m_height = 1; }),
                    "【構築手順】グレイスケールフィルタに失敗しました。Ｘ：-5 Ｙ：0 幅：5 高さ：1\n"},
        FailureCase{"AddFilter",
                    Record(16, [](auto& s) { s.m_x = 8, s.m_width = s.m_height = 1, s.m_g = 4; }),
                    "【構築手順】加算フィルタに失敗しました。Ｘ：8 Ｙ：0 幅：1 高さ：1 Ｒ：0 Ｇ：4 Ｂ：0\n"},
        FailureCase{"MultiplyFilter",
                    Record(17, [](auto& s) { s.m_y = 8, s.m_width = s.m_height = 1, s.m_r = 6; }),
                    "【構築手順】乗算フィルタに失敗しました。Ｘ：0 Ｙ：8 幅：1 高さ：1 Ｒ：6 Ｇ：0 Ｂ：0\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Compares copied text with glyphs made directly by the sprite engine, to check where cells are
// placed and that a run of bars becomes one long bar.
TEST_F(ConstructionTest, TextCellsAndBars) {
    const CCharSpriteProperty style;
    // The glyphs and the bar as the sprite engine makes them in this style.
    CLLSprite& a = Handle();
    CLLSprite& c = Handle();
    CLLSprite& bar = Handle();
    // Has to come before the three calls below, because they make their sprites in the style the
    // engine holds at that moment.
    style.ApplyToSpriteEngine();
    ASSERT_TRUE(a.SetText("A"));
    ASSERT_TRUE(c.SetText("C"));
    // Three bar cells of 16 and two gaps of 2: 3 x 16 + 2 x 2 = 52.
    ASSERT_TRUE(bar.CreateDashRect(52, 16));
    CConstructionSprite* sprite = Make();
    sprite->AddCreateStep(100, 60);
    // Makes the ground fully transparent, so that a pixel no text step has touched can be
    // recognised by its alpha 0.
    sprite->AddFillWithAlphaStep(0, 0, 100, 60, 0, 0, 0, 0);
    sprite->AddTextCopyStep(5, 5, "AB\nC", style, 2, 3);
    sprite->AddTextCopyStep(40, 0, "\x81\x5C\x81\x5C\x81\x5C", style, 2, 0);
    sprite->AddTextCopyStep(96, 50, "A", style, 0, 0);  // a cell partly outside
    EXPECT_TRUE(sprite->Build());
    EXPECT_TRUE(m_debug.empty());
    ISurface* picture = sprite->GetPicture().GetSurface();
    // Compares a block of the picture, alpha included, with the top left part of a source surface
    // and counts the differing pixels. The caller must keep the block inside the picture.
    auto expectCopy = [&](ISurface* source, int px, int py, int width, int height) {
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                wrong += At(picture, px + x, py + y) != At(source, x, y);
            }
        }
        EXPECT_EQ(wrong, 0) << px << ", " << py;
    };
    expectCopy(a.GetSurface(), 5, 5, 8, 16);
    // The C one cell and the line spacing lower, at the start x.
    expectCopy(c.GetSurface(), 5, 5 + 16 + 3, 8, 16);
    // Three bars with spacing 2 in a cell of 16: one 52-pixel bar.
    expectCopy(bar.GetSurface(), 40, 0, 52, 16);
    // The bar covers columns 40 to 91, so column 92 is the first one behind it and must still be
    // transparent.
    EXPECT_EQ(AlphaOf(picture, 92, 8), 0);
    // The cell of 8 x 16 starts at 96, 50 in a picture of 100 x 60, so only its first 4 columns
    // and 10 rows can be compared.
    expectCopy(a.GetSurface(), 96, 50, 4, 10);
    sprite->Release();
}

// The blending text step against its CPU model, with glyphs from a font pack
// so that every glyph pixel is known: each sample row of "A" sets samples
// 0..5 of 32 (pixel alphas 255, 127, then 0), of "B" samples 8..20 (0, 0,
// 255, 255, 255, 63, 0, 0); the colour is the text colour throughout. The
// picture under the text is a gradient with alpha 200, which the blend keeps:
// each channel becomes ((256 - a) x picture + a x glyph) >> 8.
TEST_F(ConstructionTest, BlendedTextMatchesTheModel) {
    // Makes a glyph of 64 equal rows of 32 samples, set from the first index up to but not
    // including the last. Four samples across make one pixel, so a pixel with two set samples gets
    // alpha 127 and one with a single set sample gets 63.
    auto columns = [](int code, int from, int to) {
        testsupport::FontPackGlyph glyph;
        glyph.code = code;
        glyph.width = 32;
        std::string row(32, '.');
        for (int i = from; i < to; ++i) {
            row[i] = '#';
        }
        glyph.rows.assign(64, row);
        return glyph;
    };
    const auto pack = testsupport::BuildFontPack({testsupport::FontPackFont{
        {testsupport::FontPackSize{64, 0, {columns('A', 0, 6), columns('B', 8, 21)}}}}});
    ASSERT_TRUE(m_folder.Write("PackFont.fnl", pack.bytes));
    chipmunk::CTrelEngine* engine = chipmunk::GetEngine();
    // Emptied before the creater is pointed at the pack, so that no glyph made earlier from
    // another font is used for this text.
    engine->m_textSpriteManager.Clear();
    engine->m_textSpriteManager.Creater().Init(engine->m_surfaceFactory, engine->m_graph,
                                               m_folder.System("PackFont.fnl"));

    const CCharSpriteProperty style(256, 16, 250, 20, 90, 0.0f, 0.0f, 0, 0, 0);
    CConstructionSprite* sprite = Make();
    sprite->AddCreateStep(40, 40);
    sprite->AddGradientStep(0, 0, 40, 40, 0, 40, 255, 200, 40, 0);
    // Changes the alpha only; the gradient's colours stay. A ground alpha of 200 rather than 255
    // makes it visible if the text blend were to alter it.
    sprite->AddAlphaOnlyFillStep(0, 0, 40, 40, 200);
    sprite->AddTextBlendStep(3, 2, "AB\nBA", style, 1, 2);
    sprite->AddTextBlendStep(36, 30, "B", style, 0, 0);  // a cell partly outside: 4 x 10 shown
    EXPECT_TRUE(sprite->Build());
    EXPECT_TRUE(m_debug.empty());

    const int alphaA[8] = {255, 127, 0, 0, 0, 0, 0, 0};
    const int alphaB[8] = {0, 0, 255, 255, 255, 63, 0, 0};
    // Cells of 8 x 16: B one width and the spacing right of A; the second
    // row one cell and the line spacing lower.
    const struct {
        // Top left corners of the cells. B stands at 3 + 8 + 1 = 12, and the second row at 2 + 16
        // + 2 = 20.
        int x, y;
        const int* alpha;
    } glyphs[] = {{3, 2, alphaA}, {12, 2, alphaB}, {3, 20, alphaB}, {12, 20, alphaA}, {36, 30, alphaB}};
    // The text colour 250, 20, 90 in blue, green, red order. The fourth value is not used, since
    // the loop below covers three channels.
    const Bgra text{90, 20, 250, 0};
    ExpectPicture(sprite->GetPicture().GetSurface(), 40, 40, [&](int x, int y) {
        // The gradient as the step computes it, with division towards zero. In row 1 blue is 255 +
        // (-255 / 40) = 255 - 6 = 249; rounding down would give 248.
        Bgra p{(0 - 255) * y / 40 + 255, 40, 200 * y / 40, 200};
        for (const auto& g : glyphs) {
            if (x >= g.x && x < g.x + 8 && y >= g.y && y < g.y + 16) {
                const int a = g.alpha[x - g.x];
                for (int c = 0; c < 3; ++c) {
                    // With alpha 0 this returns the old value exactly. With alpha 127, green goes
                    // from 40 to (129 x 40 + 127 x 20) >> 8 = 30.
                    p[c] = ((256 - a) * p[c] + a * text[c]) >> 8;
                }
            }
        }
        return p;
    });
    sprite->Release();
}

// Building an empty list counts as success and changes nothing. The rest of the test uses the kept
// picture to check placement and size.
TEST_F(ConstructionTest, EmptyListKeepsThePicture) {
    CConstructionSprite* sprite = Make();
    sprite->AddCreateStep(3, 3);
    ASSERT_TRUE(sprite->Build());
    const int number = sprite->GetSpriteNumber();
    sprite->ClearSteps();
    // Cleared after the steps are, so that the check below shows whether Build() itself marks the
    // sprite as changed.
    sprite->ClearDirty();
    EXPECT_TRUE(sprite->Build());
    EXPECT_EQ(sprite->GetSpriteNumber(), number);
    EXPECT_FALSE(sprite->IsDirty());
    // Placement: clipped and centred.
    sprite->SetClipRect(1, 0, 2, 3);
    sprite->UpdateTransform(10.0f, 10.0f, 5, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection);
    const chipmunk::CSprite* record = sprite->GetPicture().GetSprite();
    EXPECT_EQ(record->m_x, 9.0f);
    EXPECT_EQ(record->m_y, 9.0f);
    EXPECT_EQ(record->m_clipRect.m_x, 1);
    EXPECT_EQ(sprite->GetLeft(10.0f, 10.0f, 5, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_projection), 9);
    // The width is that of the whole picture, 3, and not the 2 columns left by the clip.
    EXPECT_EQ(sprite->GetWidth(), 3);
    CLLParts* parts = new CLLParts(&m_engine, &m_factory, &m_graph, nullptr, nullptr);
    // Asking for the construction sprite comes first; the general GetSprite() with the same number
    // must then give a sprite of that kind.
    ASSERT_NE(parts->GetConstructionSprite(1), nullptr);
    EXPECT_EQ(parts->GetSprite(1)->GetKind(), kSpriteKindConstruction);
    parts->Release();
    sprite->Release();
}

}  // namespace
}  // namespace partsengine::testsupport_parts
