/*
 * Checks how surfaces are packed into shared atlases, from choosing blocks to composing the
 * finished page. Each test adds surfaces to a list, which keeps alpha and colour-only ones in
 * separate atlases; Finish then trims an atlas, or drops it when it holds a single surface.
 * Blocks, reference counts and texture transforms are compared with worked values, and a composed
 * page with a plain copy made on the CPU.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine3d/resources/combine_surface_list.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "testing/test_surface.h"

namespace {

using sealengine::CCombineSurface;
using sealengine::CCombineSurfaceList;
using testsupport::CTestSurface;

struct Rect {
    int x, y, w, h;
    bool operator==(const Rect&) const = default;
};

Rect R(const sealengine::CRect& r) {
    return {r.x, r.y, r.width, r.height};
}

// Surfaces released at the end of each test.
class CombineSurfaceTest : public ::testing::Test {
protected:
    ~CombineSurfaceTest() override {
        // The destructor runs even when an ASSERT has left the test early, so the reference from
        // creation is still given back.
        for (CTestSurface* s : m_surfaces)
            s->Release();
    }
    // The pixel value combines the surface's index with the position, so a copy from another
    // surface or one shifted by a pixel differs. The first surface has index 0: its pixel (2, 1)
    // is 2 * 7 + 13 = 27, stored as 0xFF00001B. The top byte is 0xFF throughout, unlike the zeros
    // between blocks.
    CTestSurface* Make(int w, int h, bool colour = true, bool alpha = false) {
        auto* s = new CTestSurface(w, h, colour, alpha);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                s->Set(
                    x, y,
                    0xFF000000u | static_cast<std::uint32_t>(m_surfaces.size() * 0x10101 + x * 7 + y * 13));
        m_surfaces.push_back(s);
        return s;
    }
    std::vector<CTestSurface*> m_surfaces;
};

TEST_F(CombineSurfaceTest, QuarteringPlacesSurfacesAndTrims) {
    CCombineSurfaceList list(1024, 1024);
    CTestSurface* a = Make(256, 256);
    CTestSurface* b = Make(256, 256);
    CTestSurface* c = Make(256, 256);
    CTestSurface* d = Make(256, 256);
    ASSERT_TRUE(list.Add(a));
    // Taken after the first Add, as the list begins without an atlas. The reference outlives
    // Finish only because this atlas ends up with four surfaces and is not dropped.
    const CCombineSurface& atlas = *list.GetSurfaces()[0];
    // The page is quartered twice, 1024 to 512 to 256, keeping the top-left quarter each time and
    // freeing the other three. The larger quarters are listed first.
    const std::vector<Rect> free = {{512, 0, 512, 512}, {0, 512, 512, 512}, {512, 512, 512, 512},
                                    {256, 0, 256, 256}, {0, 256, 256, 256}, {256, 256, 256, 256}};
    ASSERT_EQ(atlas.GetFreeRects().size(), free.size());
    for (std::size_t i = 0; i < free.size(); ++i)
        EXPECT_EQ(R(atlas.GetFreeRects()[i]), free[i]) << i;
    ASSERT_TRUE(list.Add(b));
    ASSERT_TRUE(list.Add(c));
    ASSERT_TRUE(list.Add(d));
    ASSERT_EQ(list.GetSurfaces().size(), 1u);
    // The next three surfaces take the free 256 quarters before any 512 one, so the used area
    // stays within 512 x 512.
    const std::vector<Rect> blocks = {
        {0, 0, 256, 256}, {256, 0, 256, 256}, {0, 256, 256, 256}, {256, 256, 256, 256}};
    for (std::size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(R(atlas.GetRegistered()[i]->m_rect), blocks[i]) << i;
    EXPECT_EQ(a->GetCount(), 2);  // the atlas holds a reference
    list.Finish();
    EXPECT_EQ(atlas.GetWidth(), 512);
    EXPECT_EQ(atlas.GetHeight(), 512);
    EXPECT_TRUE(atlas.GetFreeRects().empty());
    float su, ou, sv, ov;
    // Surface d lies at (256, 256) of the trimmed page, so scale and offset are both 256 / 512 =
    // 0.5; over the untrimmed 1024 they would be 0.25.
    ASSERT_TRUE(list.GetTextureTransform(d, su, ou, sv, ov));
    EXPECT_EQ(su, 0.5f);
    EXPECT_EQ(ou, 0.5f);
    EXPECT_EQ(ov, 0.5f);
}

TEST_F(CombineSurfaceTest, PackingCases) {
    // More than half the atlas wide: refused.
    {
        CCombineSurfaceList list(1024, 1024);
        EXPECT_FALSE(list.Add(Make(600, 100)));
        EXPECT_TRUE(list.GetSurfaces().empty());
    }
    // 100 x 60 gets a 128 x 128 block; its transform uses its own size over the trimmed atlas.
    {
        CCombineSurfaceList list(1024, 1024);
        CTestSurface* small = Make(100, 60);
        CTestSurface* other = Make(100, 60);
        ASSERT_TRUE(list.Add(small));
        ASSERT_TRUE(list.Add(other));
        // 128 is the smallest quarter that fits, since the next halving, 64, is narrower than 100.
        EXPECT_EQ(R(list.GetSurfaces()[0]->GetRegistered()[0]->m_rect), (Rect{0, 0, 128, 128}));
        EXPECT_EQ(R(list.GetSurfaces()[0]->GetRegistered()[1]->m_rect), (Rect{128, 0, 128, 128}));
        list.Finish();
        EXPECT_EQ(list.GetSurfaces()[0]->GetWidth(), 256);
        EXPECT_EQ(list.GetSurfaces()[0]->GetHeight(), 128);
        float su, ou, sv, ov;
        ASSERT_TRUE(list.GetTextureTransform(other, su, ou, sv, ov));
        EXPECT_FLOAT_EQ(su, 100.0f / 256.0f);
        EXPECT_FLOAT_EQ(ou, 128.0f / 256.0f);
        EXPECT_FLOAT_EQ(sv, 60.0f / 128.0f);
        EXPECT_FLOAT_EQ(ov, 0.0f);
    }
    // An alpha surface goes to another atlas than a colour-only one; a
    // surface registered twice is refused by its atlas; a lone atlas is dropped.
    {
        CCombineSurfaceList list(1024, 1024);
        CTestSurface* colour = Make(64, 64);
        CTestSurface* colour2 = Make(64, 64);
        CTestSurface* alpha = Make(64, 64, true, true);
        // The alpha surface comes between the two colour ones, so colour2 has to return to the
        // first atlas instead of joining the latest.
        ASSERT_TRUE(list.Add(colour));
        ASSERT_TRUE(list.Add(alpha));
        ASSERT_TRUE(list.Add(colour2));
        EXPECT_EQ(list.IndexOf(colour), 0);
        EXPECT_EQ(list.IndexOf(alpha), 1);
        EXPECT_EQ(list.IndexOf(colour2), 0);
        EXPECT_FALSE(list.GetSurfaces()[0]->Register(colour));
        list.Finish();
        ASSERT_EQ(list.GetSurfaces().size(), 1u);
        EXPECT_FALSE(list.Contains(alpha));
        EXPECT_EQ(alpha->GetCount(), 1);  // released with its atlas
        float su, ou, sv, ov;
        EXPECT_FALSE(list.GetTextureTransform(alpha, su, ou, sv, ov));
        EXPECT_TRUE(list.Contains(colour2));
    }
}

TEST_F(CombineSurfaceTest, ComposedPageEqualsCpuComposition) {
    ISurfaceFactory* factory = new surfacefactory::CSurfaceFactory;
    graph::CGraph graph;
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        CCombineSurfaceList list(256, 256);
        std::vector<CTestSurface*> sources = {Make(100, 60, true, alpha), Make(32, 32, true, alpha),
                                              Make(50, 100, true, alpha)};
        for (CTestSurface* s : sources)
            ASSERT_TRUE(list.Add(s));
        list.Finish();
        ASSERT_EQ(list.GetSurfaces().size(), 1u);
        const CCombineSurface& atlas = *list.GetSurfaces()[0];
        ISurface* page = atlas.CreateSurface(factory, &graph);
        ASSERT_NE(page, nullptr);
        // The sizes must match before the comparison: expected is sized from the atlas but indexed
        // by the page's coordinates, so a larger page would read past its end.
        ASSERT_EQ(page->GetWidth(), atlas.GetWidth());
        ASSERT_EQ(page->GetHeight(), atlas.GetHeight());
        EXPECT_EQ(page->HasAlpha(), alpha);
        // The CPU composition: zeros, each surface at its block.
        std::vector<std::uint32_t> expected(atlas.GetWidth() * atlas.GetHeight(), 0);
        // In a page 256 wide, pixel (2, 3) of a surface whose block starts at (128, 0) lands at 3
        // * 256 + 128 + 2 = 898. Only the surface's own size is copied, so the rest of its block
        // stays zero.
        for (const auto& r : atlas.GetRegistered()) {
            auto* s = static_cast<CTestSurface*>(r->m_surface);
            for (int y = 0; y < s->GetHeight(); ++y)
                for (int x = 0; x < s->GetWidth(); ++x)
                    expected[(r->m_rect.y + y) * atlas.GetWidth() + r->m_rect.x + x] = s->Get(x, y);
        }
        int differences = 0;
        for (int y = 0; y < page->GetHeight(); ++y) {
            for (int x = 0; x < page->GetWidth(); ++x) {
                std::uint32_t pixel;
                std::memcpy(&pixel, page->GetPixelAddress(x, y), 4);
                // A colour-only page's byte 3 is no image data.
                const std::uint32_t mask = alpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
                differences += (pixel & mask) != (expected[y * atlas.GetWidth() + x] & mask);
            }
        }
        EXPECT_EQ(differences, 0);
        page->Release();
    }
    // Neither colour nor alpha: no image.
    CCombineSurface empty(64, 64);
    EXPECT_EQ(empty.CreateSurface(factory, &graph), nullptr);
    factory->Release();
}

}  // namespace
