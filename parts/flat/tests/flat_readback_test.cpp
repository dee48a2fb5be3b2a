// A Flat part drawn headless: the read-back matches a picture painted from
// the keys the test wrote, through the CPU model of the sprite shaders.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "parts/flat/flat_engine.h"
#include "parts/flat/flat_layer_view.h"
#include "parts/sprites/flat_sprite.h"
#include "parts/flat/flat_view.h"
#include "parts/drawing/part_camera.h"
#include "parts/tests/readback_fixture.h"
#include "parts/tests/recording_sound_manager.h"
#include "testing/flat_writer.h"
#include "testing/golden_image.h"
#include "testing/image_writers.h"
#include "testing/sprite_pixel_model.h"
#include "testing/writer_support.h"

namespace partsengine::testsupport_parts {
namespace {

using namespace ::testsupport;

// CFlatSprite is given up through its own Release, so the unique_ptr needs this deleter in place
// of a plain delete.
struct SpriteReleaser {
    void operator()(CFlatSprite* sprite) const { sprite->Release(); }
};

// The device, the animation's view and part sizes and the projection share this one size, which
// lets a key's x and y be used below as pixel positions in the frame.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Solid {
    const char* name;
    int width, height;
    std::uint8_t r, g, b;
};

// Writes an opaque one-colour image. Colour type 6 with 8 bits a channel means four bytes a pixel
// in the order R, G, B, A, so a 20 x 20 image needs 1600 sample bytes.
FlatBytes SolidPng(const Solid& s) {
    FlatBytes samples;
    for (int i = 0; i < s.width * s.height; ++i)
        samples.insert(samples.end(), {s.r, s.g, s.b, 255});
    return WritePNG(s.width, s.height, 6, 8, samples);
}

// Packs a colour as 0xAARRGGBB: Pack(128, 255, 128, 64) gives 0x80FF8040. Each part is cast to
// unsigned before its shift, since an alpha of 128 or more moved up 24 bits does not fit a signed
// int. Nothing is masked, so arguments must lie in 0..255 or they spill into the next channel.
std::uint32_t Pack(int a, int r, int g, int b) {
    return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(r) << 16) |
           (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

class FlatReadbackTest : public ReadbackFixture {
protected:
    // The tests call StartDevice before this. The file is on disk before the sprite asks for it,
    // and the name "scene" given to SetFlatName matches the file name without folder or extension.
    // The function returns void because the ASSERT macros need that.
    void Install(const FlatBytes& file) {
        m_system.m_codeName = "game.vxb";
        m_system.m_debugMode = true;
        std::filesystem::create_directories(m_folder.Host("Data/Flat"));
        ASSERT_TRUE(WriteHostFile(m_folder.Host("Data/Flat/scene.flat"), file));
        ASSERT_TRUE(m_flat.Init());
        m_sprite.reset(new CFlatSprite(&m_sounds, &m_engine, &m_factory, &m_graph, &m_flat));
        ASSERT_TRUE(m_sprite->SetFlatName("scene"));
    }

    static FlatHeader Header() {
        FlatHeader header;
        header.version = 6;
        header.viewWidth = kWidth;
        header.viewHeight = kHeight;
        header.partWidth = kWidth;
        header.partHeight = kHeight;
        return header;
    }

    partstest::CRecordingSoundManager m_sounds;
    CFlatEngine m_flat;
    // Declared after the sound manager and the engine it was given pointers to, so it is released
    // before they are destroyed.
    std::unique_ptr<CFlatSprite, SpriteReleaser> m_sprite;
    CPartCamera m_partProjection{kWidth, kHeight};
};

TEST_F(FlatReadbackTest, ThreeLayersMatchThePicturePaintedFromTheirKeys) {
    StartDevice(kWidth, kHeight);
    // A skip raised inside StartDevice leaves only that function, so the test body has to look for
    // it and return by itself.
    if (IsSkipped())
        return;
    const Solid red{"red", 20, 20, 220, 30, 30};
    const Solid green{"green", 40, 30, 40, 200, 60};
    const Solid blue{"blue", 30, 30, 50, 60, 210};
    CFlatWriter w(6);
    w.AddHeader(Header());
    // The inner key's offset of 5, 5 adds to the nested layer's 180, 100 further down, which puts
    // the blue image at 185, 105.
    FlatLayer inner = FlatGraphicLayer("blue", 0, 1);
    inner.keys[0].x = 5.0f;
    inner.keys[0].y = 5.0f;
    w.AddLibrary({w.Image("red", SolidPng(red)), w.Image("green", SolidPng(green)),
                  w.Image("blue", SolidPng(blue)), w.TimeLineEntry("t1", {{inner}})});
    FlatLayer opaque = FlatGraphicLayer("red", 0, 1);
    opaque.keys[0].x = 30.0f;
    opaque.keys[0].y = 30.0f;
    FlatLayer tinted = FlatGraphicLayer("green", 0, 1);
    tinted.keys[0].x = 100.0f;
    tinted.keys[0].y = 40.0f;
    // Half alpha and a multiply colour together on one layer: the background must show through
    // while green and blue are also dimmed.
    tinted.keys[0].alpha = 128;
    tinted.keys[0].multiply = {255, 128, 64};
    FlatLayer nested = FlatGraphicLayer("t1", 0, 1);
    nested.keys[0].x = 180.0f;
    nested.keys[0].y = 100.0f;
    // The add colour sits on the layer that shows the timeline, not on the image's own key, so it
    // reaches the blue pixels only if the nested state is folded down.
    nested.keys[0].add = {0, 0, 100};
    w.AddTimeLine(FlatTimeLine({opaque, tinted, nested}));
    Install(w.Build());
    m_sprite->SetZ(10);
    m_sprite->UpdateTransform(0.0f, 0.0f, 1, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_partProjection);
    m_sprite->ClearDirty();
    const std::vector<std::uint8_t> frame = Frame();
    // Checked before any pixel is read, because the comparison below indexes up to the last of the
    // 320 x 240 x 4 bytes.
    ASSERT_EQ(frame.size(), static_cast<std::size_t>(kWidth * kHeight * 4));

    // The picture from the keys: opaque black, then each layer's rectangle.
    std::vector<::testsupport::Pixel> want(static_cast<std::size_t>(kWidth * kHeight),
                                           ::testsupport::Pixel{0, 0, 0, 255});
    struct Placed {
        Solid image;
        int x, y, alpha;
        std::array<int, 3> multiply, add;
    };
    // Written out by hand rather than read back from the layers, so a wrong fold cannot hide in
    // both pictures. The rectangles do not overlap (x 30..49, 100..139 and 185..214), so the
    // painting order does not matter here; layers that overlap would have to be listed from the
    // bottom up.
    const std::vector<Placed> placed = {
        {red, 30, 30, 255, {255, 255, 255}, {0, 0, 0}},
        {green, 100, 40, 128, {255, 128, 64}, {0, 0, 0}},
        {blue, 185, 105, 255, {255, 255, 255}, {0, 0, 100}},
    };
    for (const Placed& p : placed) {
        SpriteShaderArgs args;
        args.transformed = true;
        args.textureAlpha = true;
        // The layer's alpha travels in the top byte of the multiply colour, while the add colour
        // carries an alpha of 0.
        args.multiplyColour = Pack(p.alpha, p.multiply[0], p.multiply[1], p.multiply[2]);
        args.addColour = Pack(0, p.add[0], p.add[1], p.add[2]);
        args.screenWidth = kWidth;
        args.screenHeight = kHeight;
        // Pixels here are in B, G, R, A order, like the bytes of the frame, so red and blue change
        // places against the Solid.
        const ::testsupport::Pixel texel{p.image.b, p.image.g, p.image.r, 255};
        for (int y = p.y; y < p.y + p.image.height; ++y)
            for (int x = p.x; x < p.x + p.image.width; ++x) {
                ::testsupport::Pixel& target = want[static_cast<std::size_t>(y) * kWidth + x];
                // The target is passed in as the background and then overwritten with the blended
                // result, so each layer is laid over what was painted before it.
                target = ExpectedSpritePixel(args, texel, 0, target, x, y);
            }
    }
    // Counts pixels, not channels: the break leaves a pixel at its first differing channel. A
    // channel may be off by 1 to allow for rounding, and the alpha byte is not compared. With 100
    // wrong pixels the log holds five messages and then the total.
    int bad = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* got = At(frame, x, y);
            const ::testsupport::Pixel& expected = want[static_cast<std::size_t>(y) * kWidth + x];
            // Held as int so that the difference below can go negative before abs; index 0 is blue
            // and index 2 is red.
            const int channels[3][2] = {{got[0], expected.b}, {got[1], expected.g}, {got[2], expected.r}};
            for (const auto& [g, e] : channels)
                if (std::abs(g - e) > 1) {
                    if (++bad <= 5)
                        ADD_FAILURE() << "pixel " << x << "," << y << ": got " << int(got[2]) << " "
                                      << int(got[1]) << " " << int(got[0]) << ", want " << int(expected.r)
                                      << " " << int(expected.g) << " " << int(expected.b);
                    break;
                }
        }
    EXPECT_EQ(bad, 0);
}

// Rotation at two levels and a scale are combined, and the result is compared with a stored
// picture rather than painted here. Slanted edges would need a coverage model that the rectangle
// painting of the other tests does not have.
TEST_F(FlatReadbackTest, ARotatedScaledFrameMatchesItsReviewedPicture) {
    StartDevice(kWidth, kHeight);
    if (IsSkipped())
        return;
    const Solid red{"red", 40, 20, 220, 30, 30};
    const Solid blue{"blue", 20, 20, 50, 60, 210};
    CFlatWriter w(6);
    w.AddHeader(Header());
    w.AddLibrary({w.Image("red", SolidPng(red)), w.Image("blue", SolidPng(blue))});
    FlatLayer top = FlatGraphicLayer("blue", 0, 1);
    top.keys[0].x = 10.0f;
    top.keys[0].y = 10.0f;
    top.keys[0].rotation = {0.0f, 0.0f, 45.0f};
    FlatLayer bottom = FlatGraphicLayer("red", 0, 1);
    bottom.keys[0].scaleX = 2.0f;
    bottom.keys[0].scaleY = 1.5f;
    // The origin 20, 10 is the centre of the 40 x 20 image, which the scale of 2 and 1.5 enlarges
    // to 80 x 30.
    bottom.keys[0].originX = 20;
    bottom.keys[0].originY = 10;
    w.AddTimeLine(FlatTimeLine({top, bottom}));
    Install(w.Build());
    m_sprite->SetZ(10);
    // Places the whole part at the middle of the 320 x 240 frame and turns it by 30, on top of the
    // 45 in the blue layer's key.
    m_sprite->UpdateTransform(160.0f, 120.0f, 1, 1.0f, 1.0f, 0.0f, 0.0f, 30.0f, m_partProjection);
    m_sprite->ClearDirty();
    const std::vector<std::uint8_t> frame = Frame();
    const GoldenResult result = CompareWithGolden("flat_rotated_scaled", kWidth, kHeight, frame, {2, 0.01});
    EXPECT_TRUE(result.matched) << result.message;
}

TEST_F(FlatReadbackTest, EmitterParticlesMatchThePicturePaintedFromTheirPaths) {
    StartDevice(kWidth, kHeight);
    if (IsSkipped())
        return;
    // 32 pixels a metre at 60 frames a second: 15 m/s moves 8 pixels a frame.
    const Solid dot{"dot", 4, 4, 230, 40, 20};
    FlatEmitter e;
    e.resource = "dot";
    e.originPosition = 1;
    e.particleCount = 11;
    // A life of 10 frames is the reason for the later limit on the shown frame: below 10, no
    // particle has reached the end of its life, so the expected picture needs no rule for dying
    // ones.
    e.life = 10;
    e.scale = {1, 1, 1, 1, 1, 1};
    e.directionMode = 1;
    e.direction = {1, 0, 0};
    e.initialSpeed = 15.0f;
    // Without fades and with the scales at 1, a dot stays opaque and 4 x 4 at every age, so its
    // position is the one thing that changes.
    e.fadeInFrames = 0;
    e.fadeOutFrames = 0;
    e.followMode = 2;
    e.randomSeed = 3;
    CFlatWriter w(6);
    w.AddHeader(Header());
    w.AddLibrary({w.Image("dot", SolidPng(dot)), w.Emitter("em", e)});
    FlatLayer layer = FlatGraphicLayer("em", 0, 20);
    // All 20 keys get the same position. Otherwise the emitter itself could move between frames
    // and the dots would no longer lie exactly 8 pixels apart.
    for (FlatGraphicKey& key : layer.keys) {
        key.x = 40.0f;
        key.y = 100.0f;
    }
    w.AddTimeLine(FlatTimeLine({layer}));
    Install(w.Build());
    m_sprite->SetZ(10);
    m_sprite->UpdateTransform(0.0f, 0.0f, 1, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, m_partProjection);
    // One update of 17 ms is 1.02 frames at 60 a second, so a frame number can be passed over; the
    // loop therefore stops at 6 or later. The limit of 100 updates turns an animation that does
    // not advance into a failed assertion instead of an endless loop.
    for (int i = 0; i < 100 && m_sprite->GetView()->GetRootLayerView()->GetCurrentFrame() < 6; ++i) {
        m_sprite->Update(17);
        m_sprite->ClearDirty();
    }
    // The picture is painted for the frame actually reached, so the test does not depend on the
    // exact timing of the updates.
    const int shownFrame = m_sprite->GetView()->GetRootLayerView()->GetCurrentFrame();
    ASSERT_GE(shownFrame, 6);
    ASSERT_LT(shownFrame, 10);
    const std::vector<std::uint8_t> frame = Frame();
    ASSERT_EQ(frame.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    // Writes the frame as a PNG when the environment variable names a path; the comparison does
    // not depend on it. Blue and red are swapped for the PNG's R, G, B, A order and the alpha is
    // set to 255.
    if (const char* out = std::getenv("VELTORUN_PICTURE_OUT")) {
        FlatBytes rgba(frame.size());
        for (std::size_t i = 0; i < frame.size(); i += 4)
            rgba[i] = frame[i + 2], rgba[i + 1] = frame[i + 1], rgba[i + 2] = frame[i], rgba[i + 3] = 255;
        WriteHostFile(out, WritePNG(kWidth, kHeight, 6, 8, rgba));
    }

    // Particles of emission frames 0 .. shown frame, each 8 pixels further per frame of age.
    std::vector<::testsupport::Pixel> want(static_cast<std::size_t>(kWidth * kHeight),
                                           ::testsupport::Pixel{0, 0, 0, 255});
    SpriteShaderArgs args;
    args.transformed = true;
    args.textureAlpha = true;
    // Full white with full alpha, together with an add colour of zero, leaves the dot's own colour
    // unchanged.
    args.multiplyColour = Pack(255, 255, 255, 255);
    args.addColour = Pack(0, 0, 0, 0);
    args.screenWidth = kWidth;
    args.screenHeight = kHeight;
    const ::testsupport::Pixel texel{dot.b, dot.g, dot.r, 255};
    for (int emitted = 0; emitted <= shownFrame; ++emitted) {
        // At shown frame 6 the dot emitted at frame 0 is 6 frames old and starts at 40 + 48 = 88,
        // while the one emitted at 6 still starts at 40. Steps of 8 with dots 4 wide leave gaps,
        // so no dot covers another. The farthest case, frame 9, ends at x 115, well inside the
        // picture.
        const int left = 40 + 8 * (shownFrame - emitted);
        for (int y = 100; y < 104; ++y)
            for (int x = left; x < left + 4; ++x) {
                ::testsupport::Pixel& target = want[static_cast<std::size_t>(y) * kWidth + x];
                target = ExpectedSpritePixel(args, texel, 0, target, x, y);
            }
    }
    int bad = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* got = At(frame, x, y);
            const ::testsupport::Pixel& expected = want[static_cast<std::size_t>(y) * kWidth + x];
            // Black pixels are compared as well, so a dot in the wrong place fails twice: where it
            // is missing and where it should not be.
            const int channels[3][2] = {{got[0], expected.b}, {got[1], expected.g}, {got[2], expected.r}};
            for (const auto& [g, ex] : channels)
                if (std::abs(g - ex) > 1) {
                    if (++bad <= 5)
                        ADD_FAILURE() << "pixel " << x << "," << y << ": got " << int(got[2]) << " "
                                      << int(got[1]) << " " << int(got[0]) << ", want " << int(expected.r)
                                      << " " << int(expected.g) << " " << int(expected.b);
                    break;
                }
        }
    EXPECT_EQ(bad, 0);
}

}  // namespace
}  // namespace partsengine::testsupport_parts
