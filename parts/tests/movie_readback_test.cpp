// A movie part drawn headless through the sprite renderer: until something
// plays into it, its picture is its fill colour, exactly at the part's place
// and size whatever origin mode, scale and rotation the part has.
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/chipmunk/sprite_engine.h"
#include "parts/sprites/movie_sprite.h"
#include "parts/drawing/part_camera.h"
#include "parts/tests/readback_fixture.h"
#include "testing/sprite_scene_reference.h"

namespace partsengine::testsupport_parts {
namespace {

class MovieReadbackTest : public ReadbackFixture {};

TEST_F(MovieReadbackTest, AHeadlessFrameShowsTheFillColourAtThePartsPlace) {
    StartDevice(96, 64);
    if (IsSkipped())
        return;
    auto* movie = new CMovieSprite(&m_engine, &m_factory, &m_graph);
    std::unique_ptr<CMovieSprite, void (*)(CMovieSprite*)> owner(movie,
                                                                 [](CMovieSprite* s) { s->Release(); });
    ASSERT_TRUE(movie->Create(40, 24, 16, 32, 48));
    movie->SetShow(true);
    const CPartCamera projection(96, 64);
    // Origin mode 5 (centre), scale 2 and a rotation: a movie ignores them.
    movie->UpdateTransform(30, 20, 5, 2.0f, 2.0f, 0, 0, 30, projection);

    struct Case {
        const char* name;
        int r, g, b;
    };
    for (const Case& c : {Case{"first fill", 16, 32, 48}, Case{"refilled", 200, 100, 7}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(movie->Create(40, 24, c.r, c.g, c.b));
        const std::vector<std::uint8_t> frame = Frame();
        ASSERT_FALSE(frame.empty());

        // The renderer clears to opaque black; the picture covers (30, 20) to (69, 43).
        int wrong = 0;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                const bool inside = x >= 30 && x < 70 && y >= 20 && y < 44;
                const std::uint8_t* p = At(frame, x, y);
                const bool ok = inside ? (p[0] == c.b && p[1] == c.g && p[2] == c.r)
                                       : (p[0] == 0 && p[1] == 0 && p[2] == 0);
                if (!ok && ++wrong <= 5)
                    ADD_FAILURE() << "(" << x << ", " << y << ") bgr " << int(p[0]) << " " << int(p[1]) << " "
                                  << int(p[2]);
            }
        EXPECT_EQ(wrong, 0);

        // The reference renderer over the engine's records says the same of every pixel.
        const ::testsupport::ReferenceFrame expected = ::testsupport::RenderReferenceScene(
            chipmunk::GetEngine()->GetCurrentSprites(), 0, 0, m_width, m_height);
        int compared = 0;
        wrong = 0;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                if (!expected.IsKnown(x, y))
                    continue;
                ++compared;
                const std::uint8_t* got = At(frame, x, y);
                const ::testsupport::Pixel want = expected.At(x, y);
                if ((got[0] != want.b || got[1] != want.g || got[2] != want.r) && ++wrong <= 5)
                    ADD_FAILURE() << "reference (" << x << ", " << y << ")";
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(compared, m_width * m_height);
    }
}

}  // namespace
}  // namespace partsengine::testsupport_parts
