// Highlighted, clipped text parts (one row, and the middle row of three) drawn headless through the sprite
// renderer: the frame against the reference renderer over the engine's
// records, and against a plain model of the window and the highlight box.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "graphics/chipmunk/sprite_engine.h"
#include "parts/drawing/part_camera.h"
#include "parts/tests/readback_fixture.h"
#include "parts/sprites/text_sprite.h"
#include "testing/sprite_scene_reference.h"

namespace partsengine::testsupport_parts {
namespace {

class TextReadbackTest : public ReadbackFixture {
protected:
    // Every pixel the reference renderer can say from the engine's records
    // matches the frame within 1; it must be able to say most of them.
    void ExpectReferenceFrame(const std::vector<std::uint8_t>& frame) {
        const ::testsupport::ReferenceFrame expected = ::testsupport::RenderReferenceScene(
            chipmunk::GetEngine()->GetCurrentSprites(), 0, 0, m_width, m_height);
        int compared = 0, wrong = 0;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                if (!expected.IsKnown(x, y))
                    continue;
                ++compared;
                const std::uint8_t* got = At(frame, x, y);
                const ::testsupport::Pixel want = expected.At(x, y);
                if ((std::abs(got[0] - want.b) > 1 || std::abs(got[1] - want.g) > 1 ||
                     std::abs(got[2] - want.r) > 1) &&
                    ++wrong <= 5)
                    ADD_FAILURE() << "reference (" << x << ", " << y << ")";
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(compared, m_width * m_height * 9 / 10);
    }
};

// "ABCDE" at size 16 (cells of 8), glyphs 2-4 highlighted red, the window
// (4, 0, 30, 16) shown at (20, 10). Green glyphs: over the red box a pixel
// is red and green in shares summing to 255, elsewhere it has no red.
TEST_F(TextReadbackTest, HighlightedClippedTextMatchesTheModel) {
    StartDevice(96, 48);
    if (IsSkipped())
        return;
    auto* text = new CTextSprite(&m_engine, &m_graph);
    std::unique_ptr<CTextSprite, void (*)(CTextSprite*)> owner(text, [](CTextSprite* s) { s->Release(); });
    text->SetTextColor(0, 255, 0);
    text->AddText("ABCDE");
    text->SetHighlight(2, 3, 255, 0, 0);
    text->SetClipRect(4, 0, 30, 16);
    const CPartCamera projection(96, 48);
    text->UpdateTransform(20, 10, 1, 1.0f, 1.0f, 0, 0, 0, projection);

    const std::vector<std::uint8_t> frame = Frame();
    ASSERT_FALSE(frame.empty());

    ExpectReferenceFrame(frame);

    // The plain model: black outside the window (20..49, 10..25); inside it
    // the highlight from glyph 2 (text x 16, screen 32) to the window's end.
    int red = 0, green = 0, wrong = 0;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const std::uint8_t* p = At(frame, x, y);
            const bool inWindow = x >= 20 && x < 50 && y >= 10 && y < 26;
            const bool highlighted = inWindow && x >= 32;
            bool ok;
            if (!inWindow)
                ok = p[0] == 0 && p[1] == 0 && p[2] == 0;
            else if (highlighted)
                ok = p[0] == 0 && std::abs(p[1] + p[2] - 255) <= 2;
            else
                ok = p[0] == 0 && p[2] == 0;
            red += highlighted && p[2] == 255;
            green += inWindow && p[1] > 128;
            if (!ok && ++wrong <= 5)
                ADD_FAILURE() << "model (" << x << ", " << y << ") bgr " << int(p[0]) << " " << int(p[1])
                              << " " << int(p[2]);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(red, 50);    // the box shows between glyphs
    EXPECT_GT(green, 20);  // glyphs show
}

// "A", "BB", "C" in rows of 16 with line spacing 4, the BB highlighted red,
// the window (0, 20, 100, 20) shown at (20, 10): the second row lands at the
// sprite's position over its highlight, the rows above and below stay where
// they were behind 1 x 1 clips and show nothing.
TEST_F(TextReadbackTest, MultiRowClipShowsOnlyTheSecondRow) {
    StartDevice(96, 72);
    if (IsSkipped())
        return;
    auto* text = new CTextSprite(&m_engine, &m_graph);
    std::unique_ptr<CTextSprite, void (*)(CTextSprite*)> owner(text, [](CTextSprite* s) { s->Release(); });
    text->SetTextColor(0, 255, 0);
    text->SetLineSpacing(4);
    text->AddText("A\nBB\nC");
    text->SetHighlight(1, 2, 255, 0, 0);
    text->SetClipRect(0, 20, 100, 20);
    const CPartCamera projection(96, 72);
    text->UpdateTransform(20, 10, 1, 1.0f, 1.0f, 0, 0, 0, projection);
    text->SetZ(1);  // glyphs above their highlight, as the parts view sets it

    const std::vector<std::uint8_t> frame = Frame();
    ASSERT_FALSE(frame.empty());
    ExpectReferenceFrame(frame);

    // The plain model: the box (20, 10, 16, 20) holds the highlighted row
    // (16 high, the segment's 16 wide) over the line spacing's 4 black rows;
    // everything else, the first and third rows included, is black.
    int red = 0, green = 0, wrong = 0;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const std::uint8_t* p = At(frame, x, y);
            const bool highlighted = x >= 20 && x < 36 && y >= 10 && y < 26;
            const bool ok = highlighted ? p[0] == 0 && std::abs(p[1] + p[2] - 255) <= 2
                                        : p[0] == 0 && p[1] == 0 && p[2] == 0;
            red += highlighted && p[2] == 255;
            green += highlighted && p[1] > 128;
            if (!ok && ++wrong <= 5)
                ADD_FAILURE() << "model (" << x << ", " << y << ") bgr " << int(p[0]) << " " << int(p[1])
                              << " " << int(p[2]);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(red, 50);    // the box shows between the strokes
    EXPECT_GT(green, 20);  // both Bs show
}

}  // namespace
}  // namespace partsengine::testsupport_parts
