// Projection, rectangles, origin offsets, visible rectangles and the quad
// geometry shared by the part sprites.
#include "foundation/contracts/surface_interface.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "parts/drawing/pixel_library.h"
#include "parts/drawing/matrix_rotation.h"
#include "parts/drawing/origin_pos_mode.h"
#include "parts/drawing/part_camera.h"
#include "parts/drawing/pixel_rect.h"
#include "parts/drawing/sprite_geometry.h"

#include <climits>
#include <limits>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace partsengine {
namespace {

// Tangent of 15 degrees, half of the 30 degree field of view that the camera is expected to have.
constexpr double kTan15 = 0.26794919243112270;

math::Matrix Identity() {
    math::Matrix m{};
    for (int i = 0; i < 4; ++i) {
        m.m[i][i] = 1.0f;
    }
    return m;
}

// The depth terms follow from a near plane at 10 and a far plane at 30: 30 / 20 = 1.5 and -10 * 30
// / 20 = -15. A point at distance 20 then has depth (20 * 1.5 - 15) / 20 = 0.75, the expected view
// plane depth.
TEST(ProjectionTest, PerspectiveFor800x600) {
    const CPartCamera p(800, 600);
    EXPECT_NEAR(p.m_matrix.m[0][0], 1.0 / kTan15, 1e-5);
    // The vertical scale is the horizontal one times 800 / 600, so that a pixel comes out equally
    // large both ways.
    EXPECT_NEAR(p.m_matrix.m[1][1], 800.0 / (600.0 * kTan15), 1e-5);
    EXPECT_FLOAT_EQ(p.m_matrix.m[2][2], 1.5f);
    EXPECT_FLOAT_EQ(p.m_matrix.m[2][3], 1.0f);
    EXPECT_FLOAT_EQ(p.m_matrix.m[3][2], -15.0f);
    EXPECT_FLOAT_EQ(p.m_matrix.m[3][3], 0.0f);
    EXPECT_FLOAT_EQ(p.m_viewPlaneDepth, 0.75f);
    EXPECT_FLOAT_EQ(p.m_halfWidth, 400.0f);
    EXPECT_FLOAT_EQ(p.m_halfHeight, 300.0f);
    EXPECT_FLOAT_EQ(p.m_invHalfWidth, 1.0f / 400.0f);
    EXPECT_FLOAT_EQ(p.m_invHalfHeight, 1.0f / 300.0f);
    EXPECT_FLOAT_EQ(p.m_fieldOfView, 30.0f);
    // Half the width seen at distance 10 and, below, at 30; the heights are 600 / 800 = 0.75 of
    // that.
    EXPECT_NEAR(p.m_nearHalfWidth, kTan15 * 10, 1e-5);
    EXPECT_NEAR(p.m_nearHalfHeight, kTan15 * 10 * 0.75, 1e-5);
    EXPECT_NEAR(p.m_farHalfWidth, kTan15 * 30, 1e-5);
    EXPECT_NEAR(p.m_farHalfHeight, kTan15 * 30 * 0.75, 1e-5);
    EXPECT_FLOAT_EQ(p.m_viewOffset.z, 20.0f);
    // The inverse really is one.
    math::Matrix product;
    // ProjectLocal brings every corner back to the picture plane with this inverse, so an error in
    // it would displace even an unrotated part.
    math::MatrixMultiply(p.m_matrix, p.m_inverse, &product);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-5) << r << "," << c;
        }
    }
}

TEST(ProjectionTest, OrthographicLeavesAnUnrotatedPartInPlace) {
    CPartCamera p(800, 600);
    // The -1 as field of view selects the orthographic matrix. Its w stays 1, and distance 20
    // times 0.05 gives the view plane depth of 1.
    p.Set(800, 600, -1.0f);
    EXPECT_FLOAT_EQ(p.m_matrix.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(p.m_matrix.m[1][1], 800.0f / 600.0f);
    EXPECT_FLOAT_EQ(p.m_matrix.m[2][2], 0.05f);
    EXPECT_FLOAT_EQ(p.m_matrix.m[3][3], 1.0f);
    EXPECT_FLOAT_EQ(p.m_viewPlaneDepth, 1.0f);
    math::Vector3 corners[4] = {{0, 0, 0}, {64, 0, 0}, {0, 32, 0}, {64, 32, 0}};
    ProjectQuadCorners(Identity(), corners, 100, 50, p);
    // A 64 x 32 part whose origin point is its left-top corner, placed at (100, 50): the right
    // edge is at 164 and the bottom edge at 82.
    const float want[4][2] = {{100, 50}, {164, 50}, {100, 82}, {164, 82}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(corners[i].x, want[i][0], 1e-3) << i;
        EXPECT_NEAR(corners[i].y, want[i][1], 1e-3) << i;
    }
}

TEST(ProjectionTest, IdentityModelPutsCornersAtPositionPlusOffset) {
    const CPartCamera p(800, 600);
    math::Vector3 corners[4] = {{-8, -4, 0}, {8, -4, 0}, {-8, 4, 0}, {8, 4, 0}};
    ProjectQuadCorners(Identity(), corners, 400, 300, p);
    // The origin point is the middle of a 16 x 8 part here, so the corners lie 8 and 4 pixels to
    // either side of (400, 300).
    EXPECT_NEAR(corners[0].x, 392, 1e-3);
    EXPECT_NEAR(corners[0].y, 296, 1e-3);
    EXPECT_NEAR(corners[3].x, 408, 1e-3);
    EXPECT_NEAR(corners[3].y, 304, 1e-3);

    // The clip-space form lands on the same screen points after division by w
    // (the renderer's convention: x / w x half width, -y / w x half height).
    const math::Vector3 local[4] = {{-8, -4, 0}, {8, -4, 0}, {-8, 4, 0}, {8, 4, 0}};
    math::Vector4 clip[4];
    ProjectQuadToClip(Identity(), local, 400, 300, p, clip);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(clip[i].x / clip[i].w * 400, corners[i].x, 1e-3) << i;
        EXPECT_NEAR(-clip[i].y / clip[i].w * 300, corners[i].y, 1e-3) << i;
        // The identity model leaves the corners on the picture plane, so each has the view plane
        // depth.
        EXPECT_NEAR(clip[i].z / clip[i].w, 0.75, 1e-5) << i;
    }
}

TEST(ProjectionTest, RotationAboutYShortensTheNearSideAndWidensTheFar) {
    const CPartCamera p(800, 600);
    math::Vector3 corners[4] = {{-100, -50, 0}, {100, -50, 0}, {-100, 50, 0}, {100, 50, 0}};
    ProjectQuadCorners(math::MatrixRotationY(-30.0f), corners, 400, 300, p);
    // (100, 50) is corner 3 as it was before ProjectQuadCorners wrote the screen positions over
    // the array.
    const math::Vector4 right = ProjectPoint(&p, math::MatrixRotationY(-30.0f), 100, 50);
    // ProjectPoint is the same corner as an offset from the position.
    EXPECT_NEAR(right.x + 400, corners[3].x, 1e-3);
    EXPECT_NEAR(right.y + 300, corners[3].y, 1e-3);
    // Foreshortened: both sides come closer to the centre than 100 pixels,
    // and the sides differ in height (perspective).
    EXPECT_LT(corners[1].x - 400, 100);
    EXPECT_GT(corners[1].x - 400, 0);
    EXPECT_GT(400 - corners[0].x, 0);
    // Compares the height of the right side with that of the left; a parallel projection would
    // leave them equal.
    EXPECT_NE(std::abs(corners[3].y - corners[1].y), std::abs(corners[2].y - corners[0].y));
}

TEST(ProjectionTest, ProjectPointWithoutProjectionIsZero) {
    // The null check comes before any use of the model or the corner, so w is 0 as well.
    const math::Vector4 v = ProjectPoint(nullptr, Identity(), 10, 20);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.w, 0.0f);
}

TEST(ProjectionTest, WorldMatrix) {
    // Without a camera the position, scale and angles are all ignored and the identity comes back.
    const math::Matrix none = CPartCamera::MakeWorldMatrix(nullptr, 10, 20, 3, 4, 30, 40, 50);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(none.m[r][c], r == c ? 1.0f : 0.0f);
        }
    }
    const CPartCamera p(800, 600);
    // A screen point maps to the view-space point whose projection lands on
    // it again.
    const math::Matrix m = CPartCamera::MakeWorldMatrix(&p, 200, -150, 2, 3, 0, 0, 0);
    // With all three angles 0, the diagonal holds the bare scale factors.
    EXPECT_FLOAT_EQ(m.m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(m.m[1][1], 3.0f);
    // The depth stays 0 in the world matrix because ProjectLocal adds the view offset of 20
    // afterwards.
    EXPECT_FLOAT_EQ(m.m[3][2], 0.0f);
    EXPECT_FLOAT_EQ(m.m[3][3], 1.0f);
    const math::Vector4 back = ProjectPoint(&p, Identity(), 0, 0);
    EXPECT_NEAR(back.x, 0, 1e-4);
    // Repeats by hand what the projection does with the translation: put it at distance 20, apply
    // the camera, then scale by the half sizes with y turned over.
    const math::Vector3 screen = math::Vec3TransformCoord(p.m_matrix, {m.m[3][0], m.m[3][1], 20.0f});
    EXPECT_NEAR(screen.x * 400, 200, 1e-2);
    EXPECT_NEAR(-screen.y * 300, -150, 1e-2);
    // Rotations are applied negated, Y then X then Z.
    const math::Matrix r = CPartCamera::MakeWorldMatrix(&p, 0, 0, 1, 1, 10, 20, 30);
    math::Matrix want = math::MatrixRotationY(-20);
    math::MatrixMultiplyInPlace(&want, math::MatrixRotationX(-10));
    math::MatrixMultiplyInPlace(&want, math::MatrixRotationZ(-30));
    // Only rows 0 to 2 are compared. With a scale of 1 they hold the pure rotation, and row 3 is
    // the translation.
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(r.m[i][c], want.m[i][c], 1e-6);
        }
    }
}

TEST(RectTest, EqualsAndContains) {
    const CPixelRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.Contains(9, 9));
    EXPECT_TRUE(r.Contains(0, 0));
    // Ten pixels from 0 cover 0 to 9, so 10 is already outside, on the right here and at the
    // bottom below.
    EXPECT_FALSE(r.Contains(10, 5));
    EXPECT_FALSE(r.Contains(5, 10));
    EXPECT_FALSE(r.Contains(-1, 5));
    // A default rectangle has no size and so does not contain even its own origin.
    EXPECT_FALSE(CPixelRect().Contains(0, 0));
    EXPECT_TRUE(r.Equals(CPixelRect(0, 0, 10, 10)));
    EXPECT_FALSE(r.Equals(CPixelRect(0, 0, 10, 11)));
    // Near the int range the right edge does not wrap.
    EXPECT_TRUE(CPixelRect(2147483600, 0, 100, 1).Contains(2147483647, 0));
}

// A mode and a picture size, with the offsets from the origin point to the picture's left-top
// corner that they should give.
struct OriginCase {
    int mode, width, height, x, y;
};

// Modes 1 to 9 run row by row from left-top to right-bottom. The columns shift x by 0, half or the
// full width, and the rows do the same for y. A width of 101 in mode 2 gives -(101 / 2) = -50.
// Modes outside 1 to 9 give no offset.
TEST(OriginPosModeTest, Grid) {
    const std::vector<OriginCase> cases = {
        {1, 101, 40, 0, 0},  {2, 101, 40, -50, 0},    {3, 101, 40, -101, 0}, {4, 101, 41, 0, -20},
        {5, 7, 10, -3, -5},  {6, 101, 40, -101, -20}, {7, 101, 40, 0, -40},  {8, 101, 40, -50, -40},
        {9, 7, 10, -7, -10}, {0, 101, 40, 0, 0},      {10, 101, 40, 0, 0},   {-1, 101, 40, 0, 0},
        {5, -7, -9, 3, 4},  // halving truncates toward zero, then negates
    };
    for (const auto& c : cases) {
        const COriginPosMode mode(c.mode);
        EXPECT_EQ(mode.GetXOffset(c.width), c.x) << "mode " << c.mode;
        EXPECT_EQ(mode.GetYOffset(c.height), c.y) << "mode " << c.mode;
    }
}

// A float position far outside the int range, or NaN, gives an edge at the
// range's end instead of an undefined conversion; in range it truncates.
TEST(OriginPosModeTest, PlacedEdgeSaturates) {
    // The offset is added before the result is limited: 2147483648 - 100 is 2147483548, which is
    // INT_MAX - 99. Limiting the total first would give INT_MAX - 100. NaN counts as 0, so only
    // its offset of 4 remains.
    const struct {
        float total;
        int offset;
        int edge;
    } cases[] = {
        {12.9f, -5, 7},
        {-12.9f, 0, -12},
        {2147483648.0f, 0, INT_MAX},
        {2147483648.0f, -100, INT_MAX - 99},
        {-2147483648.0f, -1, INT_MIN},
        {3.0e38f, 7, INT_MAX},
        {std::numeric_limits<float>::quiet_NaN(), 4, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlacedEdge(c.total, c.offset), c.edge) << c.total << " " << c.offset;
}

struct VisibleCase {
    CPixelRect clip;
    int width, height;
    CPixelRect want;
};

// The clip at (10, 5) is cut to 64 - 10 = 54 by 32 - 5 = 27. The last row would overflow in 32
// bits: 1 + 2147483647 must still compare as larger than the picture and give 63 x 31.
TEST(VisibleRectTest, Table) {
    const std::vector<VisibleCase> cases = {
        {CPixelRect(0, 0, 0, 0), 64, 32, CPixelRect(0, 0, 64, 32)},
        {CPixelRect(5, 5, -3, -3), 64, 32, CPixelRect(0, 0, 64, 32)},  // not set
        {CPixelRect(10, 5, 100, 100), 64, 32, CPixelRect(10, 5, 54, 27)},
        {CPixelRect(-8, 0, 20, 20), 64, 32, CPixelRect(0, 0, 20, 20)},
        {CPixelRect(0, 0, 16, 0), 64, 32, CPixelRect(0, 0, 16, 0)},
        {CPixelRect(0, 0, 0, 16), 64, 32, CPixelRect(0, 0, 0, 16)},
        {CPixelRect(4, 4, 8, 8), 64, 32, CPixelRect(4, 4, 8, 8)},
        {CPixelRect(70, 0, 8, 8), 64, 32, CPixelRect(70, 0, -6, 8)},  // past the right edge: nothing to show
        {CPixelRect(1, 1, 2147483647, 2147483647), 64, 32, CPixelRect(1, 1, 63, 31)},
    };
    for (const auto& c : cases) {
        const CPixelRect got = GetVisibleRect(c.clip, c.width, c.height);
        EXPECT_TRUE(got.Equals(c.want))
            << c.clip.m_x << "," << c.clip.m_y << "," << c.clip.m_width << "," << c.clip.m_height << " -> "
            << got.m_x << "," << got.m_y << "," << got.m_width << "," << got.m_height;
    }
}

TEST(VisibleRectTest, SizeFollowsTheSameRule) {
    // An unset clip returns the size untouched, with its fractions; truncation happens only where
    // a set clip is cut at the picture's edge.
    const CVisibleSize unset = GetVisibleSize(CPixelRect(), 64.5f, 32.25f);
    EXPECT_EQ(unset.width, 64.5f);
    EXPECT_EQ(unset.height, 32.25f);
    const CVisibleSize clipped = GetVisibleSize(CPixelRect(10, 5, 100, 100), 64.7f, 32.2f);
    EXPECT_EQ(clipped.width, 54.0f);  // truncated before the start is taken off
    EXPECT_EQ(clipped.height, 27.0f);
    const CVisibleSize inside = GetVisibleSize(CPixelRect(-8, 0, 20, 20), 64, 32);
    // The clip ends inside the picture, so its own size is the answer, and the start of -8 takes
    // nothing off.
    EXPECT_EQ(inside.width, 20.0f);
    EXPECT_EQ(inside.height, 20.0f);
}

TEST(AngleTest, WholeTurns) {
    EXPECT_FALSE(IsAngleRotated(0));
    EXPECT_FALSE(IsAngleRotated(360));
    EXPECT_FALSE(IsAngleRotated(-720));
    EXPECT_TRUE(IsAngleRotated(1));
    EXPECT_TRUE(IsAngleRotated(-90));
    EXPECT_TRUE(IsNonTrivialAngle(0.5f));
    EXPECT_TRUE(IsNonTrivialAngle(360.25f));
    EXPECT_FALSE(IsNonTrivialAngle(-360.0f));
    EXPECT_TRUE(IsNonTrivialAngle(180.0f));
    // Multiplying 360 by a power of two is exact in a float, so the remainder is exactly 0
    // although the angle would not fit an int.
    EXPECT_FALSE(IsNonTrivialAngle(360.0f * 8589934592.0f));  // whole turns, beyond the int range
    EXPECT_TRUE(IsNonTrivialAngle(std::nanf("")));
}

TEST(RotationTest, MatricesFollowTheRowVectorConvention) {
    // (1, 0, 0) turned 90 degrees about Z goes to (0, 1, 0).
    const math::Vector3 z = math::Vec3TransformCoord(math::MatrixRotationZ(90), {1, 0, 0});
    EXPECT_NEAR(z.x, 0, 1e-6);
    EXPECT_NEAR(z.y, 1, 1e-6);
    const math::Vector3 y = math::Vec3TransformCoord(math::MatrixRotationY(90), {1, 0, 0});
    EXPECT_NEAR(y.z, -1, 1e-6);
    const math::Vector3 x = math::Vec3TransformCoord(math::MatrixRotationX(90), {0, 1, 0});
    EXPECT_NEAR(x.z, 1, 1e-6);
}

// A pixel library that counts its releases.
class CountingGraph : public graph::CGraph {
public:
    // Only counts and destroys nothing, so the tests can keep these objects on the stack while an
    // owner releases them.
    int Release() override {
        ++m_releases;
        return 0;
    }
    int m_releases = 0;
};

// The bytes of a 32-bit pixel lie in the order blue, green, red, alpha.
void SetPixel(ISurface* s, int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
    std::uint8_t* p = s->GetPixelAddress(x, y);
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = a;
}

TEST(PartsGraphTest, MirrorsColourAndAlpha) {
    CountingGraph library;
    surfacefactory::Create();
    ISurfaceFactory* factory = surfacefactory::GetSurfaceFactory();
    ASSERT_NE(factory, nullptr);
    ISurface* src = factory->CreateColourAlpha(3, 2, 32);
    ISurface* dstX = factory->CreateColourAlpha(3, 2, 32);
    ISurface* dstY = factory->CreateColourAlpha(3, 2, 32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // The six pixels start at 1, 11, 21 up to 51 and use four values each, so no two bytes
            // of the source are equal and a swapped pixel or channel shows.
            const auto v = static_cast<std::uint8_t>(10 * (y * 3 + x) + 1);
            SetPixel(src, x, y, v, v + 1, v + 2, v + 3);
        }
    }
    {
        // The inner block ends the owner's life before the count is read again, so its destructor
        // has run by then.
        CPixelLibrary graph(&library);
        graph.CopyMirrorX(dstX, src, 3, 2);
        graph.CopyMirrorY(dstY, src, 3, 2);
        EXPECT_EQ(library.m_releases, 0);
    }
    EXPECT_EQ(library.m_releases, 1);  // released once by the owner
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            for (int i = 0; i < 4; ++i) {
                // In a row of 3, columns 0 and 2 change places and column 1 stays. Comparing all
                // four bytes checks both the colour and the alpha pass.
                EXPECT_EQ(dstX->GetPixelAddress(x, y)[i], src->GetPixelAddress(2 - x, y)[i]) << x << "," << y;
                EXPECT_EQ(dstY->GetPixelAddress(x, y)[i], src->GetPixelAddress(x, 1 - y)[i]) << x << "," << y;
            }
        }
    }
    // Without a library nothing is touched.
    ISurface* untouched = factory->CreateColourAlpha(3, 2, 32);
    CPixelLibrary empty;
    empty.CopyMirrorX(untouched, src, 3, 2);
    // A mirror copy would have written 21 here, the blue byte of the source's pixel (2, 0).
    EXPECT_EQ(untouched->GetPixelAddress(0, 0)[0], 0);
    for (ISurface* s : {src, dstX, dstY, untouched}) {
        s->Release();
    }
    // Gives back the reference that came with GetSurfaceFactory before the global factory is
    // destroyed.
    factory->Release();
    surfacefactory::Destroy();
}

TEST(PartsGraphTest, SetGraphReleasesTheOldOne) {
    CountingGraph a;
    CountingGraph b;
    // Declared after both libraries and so destroyed before them; its destructor still calls
    // Release on b.
    CPixelLibrary graph(&a);
    graph.SetGraph(&b);
    EXPECT_EQ(a.m_releases, 1);
    // The new library is taken over without being released; that happens only when the owner lets
    // go of it.
    EXPECT_EQ(b.m_releases, 0);
    EXPECT_EQ(graph.GetGraph(), &b);
}

}  // namespace
}  // namespace partsengine
