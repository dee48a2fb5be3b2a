// A CG sprite in thumbnail mode drawn headless through the sprite renderer:
// the small picture appears enlarged in whole-pixel blocks at the snapped
// position, pixel for pixel as a CPU model of the blocks says.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "graphics/chipmunk/sprite.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/drawing/part_camera.h"
#include "parts/tests/readback_fixture.h"
#include "testing/qpk_writer.h"

namespace partsengine::testsupport_parts {
namespace {

constexpr int kStep = 10;  // thumbnail pixel (x, y): blue 10 x, green 10 y

class ThumbnailReadbackTest : public ReadbackFixture {
protected:
    ISurface* Picture(int width, int height, int step) {
        ISurface* s = m_factory.CreateColourAlpha(width, height, 32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = Pixel(s, x, y);
                p[0] = static_cast<std::uint8_t>(x * step);
                p[1] = static_cast<std::uint8_t>(y * step);
                p[2] = 7;
                p[3] = 255;
            }
        return s;
    }
};

TEST_F(ThumbnailReadbackTest, ReducedFourDrawsTheThumbnailInFourPixelBlocksAtTheSnappedPosition) {
    ::testsupport::CQPKWriter writer;
    writer.Add("big", Encode(Picture(100, 60, 1)));
    writer.Add(common::SJ("サムネ／big"), Encode(Picture(25, 15, kStep)));
    ASSERT_TRUE(writer.Save(m_folder.Host("parts-test-thumb.qpk")));
    ASSERT_TRUE(qpkfactory::GetFactory()->Open(cgmanager::kCGArchiveSlot, "parts-test-thumb"));
    StartDevice(200, 120);
    if (IsSkipped())
        return;

    auto* cg = new CCGSprite(&m_engine, &m_factory, &m_graph);
    std::unique_ptr<CCGSprite, void (*)(CCGSprite*)> owner(cg, [](CCGSprite* s) { s->Release(); });
    ASSERT_TRUE(cg->SetCG("big", 0));
    ASSERT_TRUE(cg->SetReductionSize(4));
    ASSERT_TRUE(cg->SetThumbnailMode(true));
    const CPartCamera projection(200, 120);
    // Origin mode 1 at (45, 30.5) with scale and rotation, which thumbnails ignore.
    cg->UpdateTransform(45, 30.5f, 1, 2.0f, 2.0f, 0, 0, 30, projection);
    const chipmunk::CSprite* sprite = cg->GetHandle().GetSprite();
    ASSERT_NE(sprite, nullptr);
    const int left = static_cast<int>(sprite->m_x), top = static_cast<int>(sprite->m_y);
    EXPECT_EQ(left, 44);
    EXPECT_EQ(top, 28);

    const std::vector<std::uint8_t> frame = Frame();
    ASSERT_FALSE(frame.empty());
    int wrong = 0;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const std::uint8_t* got = At(frame, x, y);
            const bool inside = x >= left && x < left + 100 && y >= top && y < top + 60;
            // The model: each thumbnail pixel repeated over a 4 x 4 block; outside, the
            // renderer's clear to opaque black.
            const std::uint8_t want[4] = {static_cast<std::uint8_t>(inside ? (x - left) / 4 * kStep : 0),
                                          static_cast<std::uint8_t>(inside ? (y - top) / 4 * kStep : 0),
                                          static_cast<std::uint8_t>(inside ? 7 : 0), std::uint8_t{255}};
            for (int c = 0; c < 4; ++c)
                if (got[c] != want[c] && ++wrong <= 5)
                    ADD_FAILURE() << "(" << x << ", " << y << ") channel " << c << " got " << int(got[c])
                                  << " want " << int(want[c]);
        }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace partsengine::testsupport_parts
