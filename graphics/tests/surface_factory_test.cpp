/*
 * Checks the surface factory's contract: row pitch, zero-filled memory, refused sizes and
 * reference counts. The parameterised tests run one table of requests through Make, each with a
 * fresh global factory from SetUp, and a pitch of 0 in the table marks a request that must give
 * null. The lifecycle tests drive Create, GetSurfaceFactory and Destroy by hand, since they are
 * about who still holds a reference after each call. GetSurfaceFactory hands its caller a
 * reference that has to be released.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/surface.h"
#include "graphics/surface_factory.h"

namespace {

enum class Kind { ColourAlpha, Colour, Alpha };

struct FactoryCase {
    // Becomes the suffix of the test's name, so gtest needs it to be unique and made of letters,
    // digits or underscores.
    const char* name;
    Kind kind;
    int width;
    int height;
    // Make passes this on for the two colour kinds; CreateAlpha takes no depth, which is why an
    // Alpha case with 24 here still succeeds.
    int bitsPerPixel;
    int pitch;  // 0: the factory refuses the request
};

ISurface* Make(ISurfaceFactory* factory, Kind kind, int width, int height, int bitsPerPixel) {
    switch (kind) {
        case Kind::ColourAlpha:
            return factory->CreateColourAlpha(width, height, bitsPerPixel);
        case Kind::Colour:
            return factory->CreateColour(width, height, bitsPerPixel);
        case Kind::Alpha:
            return factory->CreateAlpha(width, height);
    }
    // Reached only by a value outside the three enumerators; it gives the function a result on
    // that path too.
    return nullptr;
}

class SurfaceFactoryTest : public ::testing::TestWithParam<FactoryCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(surfacefactory::Create());
        m_factory = surfacefactory::GetSurfaceFactory();
        ASSERT_NE(m_factory, nullptr);
    }
    void TearDown() override {
        // A failed ASSERT in SetUp skips the test body but not TearDown, so the pointer can still
        // be null here.
        if (m_factory != nullptr)
            m_factory->Release();
        surfacefactory::Destroy();
    }
    ISurfaceFactory* m_factory = nullptr;
};

TEST_P(SurfaceFactoryTest, SizesFlagsAndZeroFill) {
    const FactoryCase& c = GetParam();
    ISurface* surface = Make(m_factory, c.kind, c.width, c.height, c.bitsPerPixel);
    if (c.pitch == 0) {
        EXPECT_EQ(surface, nullptr);
        return;
    }
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetWidth(), c.width);
    EXPECT_EQ(surface->GetHeight(), c.height);
    EXPECT_EQ(surface->GetBitsPerPixel(), 32);
    EXPECT_EQ(surface->GetPitch(), c.pitch);
    EXPECT_EQ(surface->HasColour(), c.kind != Kind::Alpha);
    EXPECT_EQ(surface->HasAlpha(), c.kind != Kind::Colour);
    // Alpha sits in the 32-bit pixel itself, so there is no separate alpha plane to address,
    // whichever kind was made.
    EXPECT_EQ(surface->GetAlphaAddress(0, 0), nullptr);
    EXPECT_EQ(surface->GetAlphaPitch(), 0);

    std::uint8_t* first = surface->GetPixelAddress(0, 0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % 8, 0u);
    // The address is compared and not read, so the check also holds for the 1 x 1 case, which has
    // no pixel (1, 2).
    EXPECT_EQ(surface->GetPixelAddress(1, 2), first + 4 + 2 * c.pitch);
    // The block ends exactly 40 bytes after the last row, and all of it reads 0.
    auto* plain = static_cast<surfacefactory::CSurface*>(surface);
    const std::int64_t rows = std::int64_t{c.pitch} * c.height;
    EXPECT_EQ(plain->GetBlockEnd(), first + rows + 40);
    bool allZero = true;
    for (std::int64_t i = 0; i < rows + 40; ++i)
        allZero = allZero && first[i] == 0;
    EXPECT_TRUE(allZero);
    // Release returns the count that remains, so 0 shows that the caller held the sole reference.
    EXPECT_EQ(surface->Release(), 0);
}

// Pitch is width * 4 rounded up to a multiple of 16: width 5 needs 20 bytes and gets 32, width 9
// needs 36 and gets 48. In the last case 0x40000000 * 4 is 2^32, which would be 0 in 32 bits.
INSTANTIATE_TEST_SUITE_P(Cases, SurfaceFactoryTest,
                         ::testing::Values(FactoryCase{"Width1", Kind::ColourAlpha, 1, 1, 32, 16},
                                           FactoryCase{"Width4", Kind::ColourAlpha, 4, 3, 32, 16},
                                           FactoryCase{"Width5", Kind::ColourAlpha, 5, 2, 32, 32},
                                           FactoryCase{"ColourOnly", Kind::Colour, 7, 5, 32, 32},
                                           FactoryCase{"AlphaOnly", Kind::Alpha, 9, 4, 32, 48},
                                           FactoryCase{"AlphaIgnoresDepth", Kind::Alpha, 10, 10, 24, 48},
                                           FactoryCase{"Depth24", Kind::ColourAlpha, 10, 10, 24, 0},
                                           FactoryCase{"ColourDepth16", Kind::Colour, 10, 10, 16, 0},
                                           FactoryCase{"ZeroWidth", Kind::ColourAlpha, 0, 10, 32, 0},
                                           FactoryCase{"ZeroWidthColour", Kind::Colour, 0, 10, 32, 0},
                                           FactoryCase{"ZeroWidthAlpha", Kind::Alpha, 0, 10, 32, 0},
                                           FactoryCase{"NegativeHeight", Kind::ColourAlpha, 10, -1, 32, 0},
                                           FactoryCase{"NegativeHeightColour", Kind::Colour, 10, -1, 32, 0},
                                           FactoryCase{"NegativeHeightAlpha", Kind::Alpha, 10, -1, 32, 0},
                                           // 1.6 GB: over the 1 GiB limit.
                                           FactoryCase{"Over1GiB", Kind::ColourAlpha, 20000, 20000, 32, 0},
                                           // pitch × height wraps to 0 in 32 bits.
                                           FactoryCase{"Wraps32Bits", Kind::Colour, 65536, 65536, 32, 0},
                                           FactoryCase{"WidthOverflows", Kind::Alpha, 0x40000000, 1, 32, 0}),
                         [](const ::testing::TestParamInfo<FactoryCase>& info) { return info.param.name; });

TEST(SurfaceFactoryLifecycle, NullBeforeCreateAndAfterDestroy) {
    // Clears whatever an earlier test left, and must also work when no factory exists.
    surfacefactory::Destroy();
    EXPECT_EQ(surfacefactory::GetSurfaceFactory(), nullptr);
    ASSERT_TRUE(surfacefactory::Create());
    ISurfaceFactory* factory = surfacefactory::GetSurfaceFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->Release(), 1);  // the global's own reference remains
    surfacefactory::Destroy();
    EXPECT_EQ(surfacefactory::GetSurfaceFactory(), nullptr);
}

TEST(SurfaceFactoryLifecycle, CreateTwiceKeepsOneFactoryAndOldSurfacesStayValid) {
    ASSERT_TRUE(surfacefactory::Create());
    ISurfaceFactory* first = surfacefactory::GetSurfaceFactory();
    ASSERT_NE(first, nullptr);
    ISurface* surface = first->CreateColourAlpha(3, 3, 32);
    ASSERT_NE(surface, nullptr);
    first->Release();

    // The second Create drops the global's reference to the first factory, which
    // dies now that the caller let go of it.
    ASSERT_TRUE(surfacefactory::Create());
    ISurfaceFactory* second = surfacefactory::GetSurfaceFactory();
    ASSERT_NE(second, nullptr);
    // The global and this caller hold one reference each, so AddRef makes 3. After the two
    // releases below, the global's is the one left.
    EXPECT_EQ(second->AddRef(), 3);
    EXPECT_EQ(second->Release(), 2);
    second->Release();

    // The old surface outlives its factory.
    surface->GetPixelAddress(2, 2)[0] = 7;
    EXPECT_EQ(surface->GetPixelAddress(2, 2)[0], 7);
    EXPECT_EQ(surface->AddRef(), 2);
    EXPECT_EQ(surface->Release(), 1);
    EXPECT_EQ(surface->Release(), 0);
    surfacefactory::Destroy();
}

}  // namespace
