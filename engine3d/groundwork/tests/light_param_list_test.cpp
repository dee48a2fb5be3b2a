/*
 * Checks a list of 41 light parameters: its defaults, its file form, and how it resets and copies.
 * The helpers write lists to byte vectors, which the read test then damages or truncates to see
 * what Read reports and which values it leaves behind. Values are addressed by index throughout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine3d/groundwork/light_param_list.h"

namespace {

using sealengine::CLightParamList;

// These are in file order; the tests rely on index 5 being 0.2, index 8 being -1 and index 35
// being 0.
const std::vector<float> kDefaults = {
    1.0f, 1.0f, 0.22f, 0.3f, 0.1f, 0.2f, 0.01f, 0.3f,  -1.0f, -1.0f,  1.0f,  1.2f,  1.2f, 1.2f,
    0.5f, 0.5f, 0.5f,  0.3f, 0.3f, 0.3f, 0.25f, 1.25f, 0.05f, 140.0f, -1.0f, -1.0f, 1.0f, 1.0f,
    1.0f, 1.0f, 0.5f,  0.5f, 0.5f, 0.0f, 0.0f,  0.0f,  0.0f,  0.0f,   0.0f,  0.0f,  0.0f};

// The check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
std::vector<std::uint8_t> WriteList(const CLightParamList& list) {
    fileimage::CFileImageMaker maker;
    EXPECT_TRUE(list.Write(maker));
    return maker.GetVector();
}

// A file whose value k is k + 0.5.
std::vector<std::uint8_t> CountingFile() {
    CLightParamList list;
    for (std::size_t i = 0; i < list.Values().size(); ++i)
        list.Values()[i] = static_cast<float>(i) + 0.5f;
    return WriteList(list);
}

TEST(LightParamList, DefaultsAndTheFileTheyMake) {
    CLightParamList list;
    EXPECT_EQ(list.Values(), kDefaults);
    const std::vector<std::uint8_t> file = WriteList(list);
    // 8 header bytes and 41 floats of 4 bytes make 172.
    ASSERT_EQ(file.size(), 172u);
    // The header holds zero bytes, at which a string comparison would stop, so all 8 bytes are
    // compared as memory.
    EXPECT_EQ(0, std::memcmp(file.data(), "LITP\0\0\0\0", 8));
    float value8;
    std::memcpy(&value8, file.data() + 8 + 8 * 4, 4);
    EXPECT_EQ(value8, -1.0f);
}

TEST(LightParamList, ReadBackAndFailures) {
    const std::vector<std::uint8_t> good = CountingFile();
    std::vector<float> counting;
    for (int i = 0; i < 41; ++i)
        counting.push_back(static_cast<float>(i) + 0.5f);

    // A read that runs out of data keeps what it got: the first 20 values come from the file and
    // the other 21 stay at their defaults.
    std::vector<float> cut = kDefaults;
    for (int i = 0; i < 20; ++i)
        cut[i] = counting[i];

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool ok;
        std::vector<float> values;
    };
    std::vector<Case> cases = {
        {"whole file", good, true, counting},
        {"wrong fourth magic byte", good, false, kDefaults},
        {"version 1", good, false, kDefaults},
        {"cut after 20 values", std::vector<std::uint8_t>(good.begin(), good.begin() + 8 + 20 * 4), false,
         cut},
        {"cut inside the magic", std::vector<std::uint8_t>(good.begin(), good.begin() + 3), false, kDefaults},
        {"empty", {}, false, kDefaults},
    };
    // Each row owns a copy of the bytes, so these edits leave the good image intact. Byte 3 is the
    // last magic letter and byte 4 the first byte of the version.
    cases[1].bytes[3] = 'Q';
    cases[2].bytes[4] = 1;
    for (const Case& c : cases) {
        CLightParamList list;
        // The planted 9 must be gone even when the read fails at the header.
        list.Values()[5] = 9.0f;  // Read starts from the defaults
        fileimage::CFileImageAnalyser analyser(c.bytes);
        EXPECT_EQ(list.Read(analyser), c.ok) << c.name;
        EXPECT_EQ(list.Values(), c.values) << c.name;
    }

    // A block inside a longer image leaves the reader right after it.
    std::vector<std::uint8_t> image = good;
    image.push_back(0x7A);
    fileimage::CFileImageAnalyser analyser(image);
    CLightParamList list;
    ASSERT_TRUE(list.Read(analyser));
    // Read consumes 172 of the 173 bytes and leaves the extra one.
    EXPECT_EQ(analyser.GetRemaining(), 1u);
}

TEST(LightParamList, ResetKeepsTheUnusedValuesAndCopyNeedsEqualLengths) {
    CLightParamList list;
    // Reset restores index 8 to its default but leaves index 35 alone.
    list.Values()[35] = 2.0f;
    list.Values()[8] = 7.0f;
    list.Reset();
    EXPECT_EQ(list.Values()[35], 2.0f);
    EXPECT_EQ(list.Values()[8], -1.0f);

    // Reset also brings a list of the wrong length back to 41 values.
    list.Values().resize(45, 3.0f);
    list.Reset();
    EXPECT_EQ(list.Values().size(), 41u);

    CLightParamList target;
    EXPECT_TRUE(list.CopyTo(&target));
    EXPECT_EQ(target.Values()[35], 2.0f);
    EXPECT_FALSE(list.CopyTo(nullptr));
    // With 40 values against 41 the copy is refused, and the target keeps its length.
    target.Values().pop_back();
    EXPECT_FALSE(list.CopyTo(&target));
    EXPECT_EQ(target.Values().size(), 40u);

    // A list of the wrong length writes only its header.
    fileimage::CFileImageMaker maker;
    EXPECT_FALSE(target.Write(maker));
    EXPECT_EQ(maker.GetVector().size(), 8u);
}

}  // namespace
