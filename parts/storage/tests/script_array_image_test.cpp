// The packed image in script int arrays and activity files: layout, the
// refusals of damaged sizes and streams, and mutated arrays.
#include "parts/storage/script_array_image.h"
#include "testing/script_int_array.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

namespace partsengine {
namespace {

using CIntArray = testsupport::CScriptIntArray;

using Bytes = std::vector<std::uint8_t>;

// The bytes repeat every 13 positions (0, 7, 1, 8, 2, ... for size 5), so an image of any size has
// fixed, easily compressed contents that can be compared after a round trip.
Bytes Sample(std::size_t size) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) {
        b[i] = static_cast<std::uint8_t>((i * 7) % 13);
    }
    return b;
}

TEST(ScriptArrayImage, PacksToSizeAndFourBytesAnIntAndBack) {
    for (std::size_t size : {1u, 5u, 4096u, 100000u}) {
        const Bytes image = Sample(size);
        Bytes packed;
        ASSERT_TRUE(PackImage(image, packed));
        ASSERT_EQ(packed.size() % 4, 0u);
        CIntArray array;
        ASSERT_TRUE(PackToScriptArray(image, &array));
        ASSERT_EQ(array.m_values.size(), packed.size() / 4);
        EXPECT_EQ(array.m_values[0], static_cast<int>(size));
        // Comparing ints with raw bytes works because a little-endian host stores each int lowest
        // byte first, the order the array format uses.
        EXPECT_EQ(std::memcmp(array.m_values.data(), packed.data(), packed.size()), 0);
        Bytes back;
        ASSERT_TRUE(UnpackScriptArray(&array, back));
        EXPECT_EQ(back, image);
        ASSERT_TRUE(UnpackImage(packed.data(), packed.size(), back));
        EXPECT_EQ(back, image);
    }
}

TEST(ScriptArrayImage, EmptyImagesAndTooSmallArrays) {
    CIntArray array;
    array.m_values = {7, 8, 9};
    EXPECT_TRUE(PackToScriptArray({}, &array));
    EXPECT_EQ(array.m_values, (std::vector<int>{7, 8, 9}));
    // Starts non-empty so the check below shows that old bytes are dropped, not kept, when the
    // image is empty.
    Bytes packed = {1, 2};
    EXPECT_TRUE(PackImage({}, packed));
    EXPECT_TRUE(packed.empty());
    Bytes out = {42};
    // Neither array can hold a stream: the first lacks even the size, the second has a size of 5
    // and nothing after it.
    for (std::vector<int> values : {std::vector<int>{}, std::vector<int>{5}}) {
        array.m_values = values;
        EXPECT_FALSE(UnpackScriptArray(&array, out));
        EXPECT_EQ(array.m_values, values);
    }
    EXPECT_FALSE(UnpackScriptArray(nullptr, out));
    EXPECT_EQ(out, Bytes{42});
    array.m_failAlloc = true;
    EXPECT_FALSE(PackToScriptArray(Sample(10), &array));
}

TEST(ScriptArrayImage, DamagedSizesAndStreamsAreRefusedWithTheOutputUntouched) {
    CIntArray good;
    ASSERT_TRUE(PackToScriptArray(Sample(3000), &good));
    struct Case {
        const char* name;
        void (*damage)(std::vector<int>&);
    };
    // Each entry breaks one rule of a good array. With 10 stream ints, 40 bytes, the ratio allows
    // 41280 and that case declares 41320. Sizes of 2999 and 3001 pass the cap and the ratio, so
    // only the exact inflated length refuses them. Padding is at most three bytes, so dropping the
    // last int always loses part of the stream.
    const Case cases[] = {
        {"negative size", [](std::vector<int>& v) { v[0] = -1; }},
        {"largest size", [](std::vector<int>& v) { v[0] = INT_MAX; }},
        {"above the cap", [](std::vector<int>& v) { v[0] = 256 * 1024 * 1024 + 1; }},
        {"above the ratio", [](std::vector<int>& v) { v[0] = static_cast<int>(1033 * 4 * (v.size() - 1)); }},
        {"size one short", [](std::vector<int>& v) { v[0] -= 1; }},
        {"size one long", [](std::vector<int>& v) { v[0] += 1; }},
        {"short stream", [](std::vector<int>& v) { v.pop_back(); }},
        {"stream cut in half", [](std::vector<int>& v) { v.resize(v.size() / 2); }},
        {"damaged stream", [](std::vector<int>& v) { v[2] ^= 0x5A5A5A5A; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one damage from carrying over into the next.
        CIntArray array = good;
        c.damage(array.m_values);
        const std::vector<int> before = array.m_values;
        Bytes out = {1, 2, 3};
        EXPECT_FALSE(UnpackScriptArray(&array, out)) << c.name;
        EXPECT_EQ(out, (Bytes{1, 2, 3})) << c.name;
        EXPECT_EQ(array.m_values, before) << c.name;
    }
}

TEST(ScriptArrayImage, MutatedArraysFailCleanlyOrReadBack) {
    const Bytes image = Sample(2000);
    CIntArray good;
    ASSERT_TRUE(PackToScriptArray(image, &good));
    // The fixed seed repeats the same mutations on every run, so a failing round can be
    // reproduced.
    std::mt19937 random(39);
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        CIntArray array = good;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < flips; ++f) {
            const std::size_t at = random() % array.m_values.size();
            // Two flips may hit the same bit and cancel out, so a round can leave the array intact
            // and load.
            array.m_values[at] ^= 1 << (random() % 32);
        }
        if (random() % 3 == 0) {
            // Keeps between 1 element and the full length; a single element has no stream left and
            // is refused.
            array.m_values.resize(1 + random() % array.m_values.size());
        }
        Bytes out;
        if (!UnpackScriptArray(&array, out)) {
            ++refused;
            EXPECT_TRUE(out.empty());
        } else {
            EXPECT_EQ(static_cast<int>(out.size()), array.m_values[0]);
        }
    }
    // Some rounds may load, but most must be refused, or the mutations would hardly exercise the
    // checks.
    EXPECT_GT(refused, 300);
}

}  // namespace
}  // namespace partsengine
