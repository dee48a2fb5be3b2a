// A quad handle drawn headless through the sprite renderer: the pixels it
// covers lie where the part geometry projects its corners.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/maths/vector_math.h"
#include "parts/drawing/ll_sprite.h"
#include "parts/drawing/matrix_rotation.h"
#include "parts/drawing/part_camera.h"
#include "parts/drawing/sprite_geometry.h"
#include "parts/tests/readback_fixture.h"

namespace partsengine::testsupport_parts {
namespace {

struct Box {
    float left, top, right, bottom;
};

// Screen bounding box of texture points of the 16 x 16 quad centred on (x, y).
Box ProjectedBox(const math::Matrix& model, const std::vector<math::Vector3>& points, float x, float y,
                 const CPartCamera& projection) {
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (std::size_t i = 0; i < points.size(); i += 4) {
        math::Vector3 corners[4];
        for (int k = 0; k < 4; ++k)
            corners[k] = points[std::min(i + k, points.size() - 1)];
        ProjectQuadCorners(model, corners, x, y, projection);
        for (const math::Vector3& c : corners) {
            box.left = std::min(box.left, c.x);
            box.top = std::min(box.top, c.y);
            box.right = std::max(box.right, c.x);
            box.bottom = std::max(box.bottom, c.y);
        }
    }
    return box;
}

class QuadReadbackTest : public ReadbackFixture {
protected:
    // The renderer clears to opaque black; both pictures have colour everywhere they are opaque.
    static bool Drawn(const std::uint8_t* bgra) { return bgra[0] != 0 || bgra[1] != 0 || bgra[2] != 0; }
};

// "cg16" keeps its right-bottom quadrant transparent, so its opaque outline
// is the L of five corners; a colour rectangle is opaque to all four.
TEST_F(QuadReadbackTest, OpaquePixelsOfARotatedScaledQuadMatchTheProjectedCorners) {
    StartDevice(800, 600);
    if (IsSkipped())
        return;
    const CPartCamera projection(800, 600);
    math::Matrix model{};
    for (int i = 0; i < 4; ++i)
        model.m[i][i] = 1.0f;
    model.m[0][0] = model.m[1][1] = 2.0f;  // scale 2, then the rotations as parts apply them
    math::MatrixMultiplyInPlace(&model, math::MatrixRotationY(-30.0f));
    math::MatrixMultiplyInPlace(&model, math::MatrixRotationZ(-15.0f));
    const math::Vector3 corners[4] = {{-8, -8, 0}, {8, -8, 0}, {-8, 8, 0}, {8, 8, 0}};
    const CTexCoord tex[4] = {{0, 0}, {16, 0}, {0, 16}, {16, 16}};
    const std::vector<math::Vector3> whole(corners, corners + 4);
    const std::vector<math::Vector3> lShape = {{-8, -8, 0}, {8, -8, 0}, {8, 0, 0}, {0, 8, 0}, {-8, 8, 0}};

    struct Case {
        bool fromArchive;
        const std::vector<math::Vector3>* outline;
    };
    for (const Case c : {Case{true, &lShape}, Case{false, &whole}}) {
        SCOPED_TRACE(c.fromArchive ? "cg16" : "colour rect");
        CLLSprite& h = Handle();
        ASSERT_TRUE(c.fromArchive ? h.SetCG("cg16") : h.CreateColorRect(16, 16, 255, 0, 0, 255));
        ASSERT_TRUE(h.SetQuad(corners, tex, 400, 300, model, projection));
        const std::vector<std::uint8_t> frame = Frame();
        ASSERT_FALSE(frame.empty());

        int left = m_width, top = m_height, right = -1, bottom = -1;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (Drawn(At(frame, x, y))) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0) << "nothing drawn";
        const Box want = ProjectedBox(model, *c.outline, 400, 300, projection);
        // The rotation must show: the box is wider than the flat quad's 32 in y.
        EXPECT_GT(want.bottom - want.top, 33.0f);
        // A pixel counts from its left-top edge; the covered span ends one past the last pixel.
        EXPECT_NEAR(left, want.left, 1.0f);
        EXPECT_NEAR(top, want.top, 1.0f);
        EXPECT_NEAR(right + 1, want.right, 1.0f);
        EXPECT_NEAR(bottom + 1, want.bottom, 1.0f);
        m_handles.clear();
    }
}

}  // namespace
}  // namespace partsengine::testsupport_parts
