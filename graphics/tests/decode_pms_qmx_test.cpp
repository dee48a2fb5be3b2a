#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/decodecg/decode_jpg.h"
#include "graphics/tests/decode_test_support.h"

namespace {

using decodetest::Bytes;
using decodetest::Channel;
using testsupport::PmsCommands;
using testsupport::WidenRgb565;

std::vector<std::uint32_t> Words(ISurface* surface) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < surface->GetHeight(); ++y)
        for (int x = 0; x < surface->GetWidth(); ++x) {
            std::uint32_t v;
            std::memcpy(&v, surface->GetPixelAddress(x, y), 4);
            out.push_back(v);
        }
    return out;
}

// --- PMS ---------------------------------------------------------------------

struct PmsCase {
    std::string name;
    int bits;
    int width;
    int height;
    Bytes pixels;
    Bytes alpha;
    std::vector<std::uint32_t> expected;  // whole pixels, rows top to bottom
};

void PrintTo(const PmsCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr std::uint16_t A = 0x1234, B = 0xF00F, C = 0x07E0, D = 0x001F;

std::vector<PmsCase> PmsCases() {
    const std::uint32_t a = WidenRgb565(A), b = WidenRgb565(B), c = WidenRgb565(C), d = WidenRgb565(D);
    std::vector<PmsCase> cases;
    cases.push_back({"literal and escaped pixels",
                     16,
                     2,
                     1,
                     PmsCommands().Pixel(A).Raw({0xF8, 0xFF, 0xFF}).bytes(),
                     {},
                     {a, 0xFFFFFFFF}});
    // High byte 101 11 010, low bytes 11 0110 01 and 00 0000 00.
    cases.push_back({"packed pixels",
                     16,
                     2,
                     1,
                     PmsCommands().Packed(0xBA, {0xD9, 0x00}).bytes(),
                     {},
                     {WidenRgb565(0xBEC9), WidenRgb565(0xA608)}});
    cases.push_back({"copies up-left and up-right, outside is zero",
                     16,
                     4,
                     2,
                     PmsCommands()
                         .Pixel(A)
                         .Pixel(B)
                         .Pixel(C)
                         .Pixel(D)
                         .CopyUpLeft()
                         .CopyUpRight()
                         .CopyUpLeft()
                         .CopyUpRight()
                         .bytes(),
                     {},
                     {a, b, c, d, 0, c, b, 0}});
    cases.push_back(
        {"alternate P Q twice", 16, 4, 1, PmsCommands().Alternate(2, A, B).bytes(), {}, {a, b, a, b}});
    cases.push_back({"fill of three then a pixel",
                     16,
                     4,
                     1,
                     PmsCommands().Fill(3, C).Pixel(D).bytes(),
                     {},
                     {c, c, c, d}});
    cases.push_back({"copies one and two rows up; outside rows are zero",
                     16,
                     2,
                     4,
                     PmsCommands().CopyOneUp(2).Pixel(A).Pixel(B).CopyOneUp(2).CopyTwoUp(2).bytes(),
                     {},
                     {0, 0, a, b, a, b, a, b}});
    cases.push_back({"run past the row end is cut; the next command starts the next row",
                     16,
                     4,
                     2,
                     PmsCommands().Fill(6, A).Fill(3, B).Pixel(C).bytes(),
                     {},
                     {a, a, a, a, b, b, b, c}});
    cases.push_back({"run ending at the row end",
                     16,
                     3,
                     2,
                     PmsCommands().Fill(3, A).Fill(3, B).bytes(),
                     {},
                     {a, a, a, b, b, b}});
    cases.push_back(
        {"alpha part",
         16,
         3,
         1,
         PmsCommands().Fill(3, A).bytes(),
         PmsCommands().FillValues(4, 9).bytes(),
         {(a & 0xFFFFFF) | 0x09000000u, (a & 0xFFFFFF) | 0x09000000u, (a & 0xFFFFFF) | 0x09000000u}});
    auto alphaOnly = [](const std::vector<std::uint8_t>& v) {
        std::vector<std::uint32_t> out;
        for (auto x : v)
            out.push_back(std::uint32_t{x} << 24);
        return out;
    };
    cases.push_back(
        {"single values, escaped value, skipped bytes",
         8,
         3,
         1,
         PmsCommands().Value(0x10).Skip(0xF9).Skip(0xFA).Skip(0xFB).Raw({0xF8, 0xFE}).Value(0xF7).bytes(),
         {},
         alphaOnly({0x10, 0xFE, 0xF7})});
    cases.push_back({"six alternating values",
                     8,
                     6,
                     1,
                     PmsCommands().AlternateValues(3, 1, 2).bytes(),
                     {},
                     alphaOnly({1, 2, 1, 2, 1, 2})});
    cases.push_back({"fill of four values",
                     8,
                     5,
                     1,
                     PmsCommands().FillValues(4, 7).Value(8).bytes(),
                     {},
                     alphaOnly({7, 7, 7, 7, 8})});
    cases.push_back({"value copies one and two rows up",
                     8,
                     3,
                     3,
                     PmsCommands().Value(1).Value(2).Value(3).CopyValuesOneUp(3).CopyValuesTwoUp(3).bytes(),
                     {},
                     alphaOnly({1, 2, 3, 1, 2, 3, 1, 2, 3})});
    cases.push_back({"value copies from outside are zero, long runs cut",
                     8,
                     3,
                     2,
                     PmsCommands().CopyValuesTwoUp(3).FillValues(9, 5).bytes(),
                     {},
                     alphaOnly({0, 0, 0, 5, 5, 5})});
    return cases;
}

class PmsCommandsTest : public decodetest::DecodeTest, public ::testing::WithParamInterface<PmsCase> {};

TEST_P(PmsCommandsTest, DecodesToTheExpectedPixels) {
    const PmsCase& c = GetParam();
    testsupport::PmsImage pms;
    pms.bitsPerPixel = c.bits;
    pms.originX = -3;
    pms.originY = 12;
    pms.width = c.width;
    pms.height = c.height;
    pms.pixelCommands = c.pixels;
    pms.alphaCommands = c.alpha;
    auto image = Decode(testsupport::WritePMS(pms));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->HasColour(), c.bits == 16);
    EXPECT_EQ(image->HasAlpha(), c.bits == 8 || !c.alpha.empty());
    EXPECT_EQ(image->GetOriginX(), -3);
    EXPECT_EQ(image->GetOriginY(), 12);
    EXPECT_EQ(Words(image.image), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Commands, PmsCommandsTest, ::testing::ValuesIn(PmsCases()),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

class PmsRefusals : public decodetest::DecodeTest {};

TEST_F(PmsRefusals, ShortDepthOffsetsAndSize) {
    testsupport::PmsImage pms;
    pms.width = 4;
    pms.height = 1;
    pms.pixelCommands = PmsCommands().Fill(4, A).bytes();
    const Bytes good = testsupport::WritePMS(pms);
    ASSERT_TRUE(Decode(good));
    Bytes depth24 = good;
    depth24[6] = 24;
    EXPECT_FALSE(Decode(depth24));
    EXPECT_FALSE(Decode(Bytes(good.begin(), good.begin() + 39)));
    // Commands that run out before the picture is complete.
    EXPECT_FALSE(Decode(Bytes(good.begin(), good.end() - 1)));
    Bytes offset = good;
    offset[33] = 0x40;  // pixel data offset past the input
    EXPECT_FALSE(Decode(offset));
    Bytes alphaOffset = good;
    alphaOffset[36] = 0xFF;  // an alpha part past the input
    EXPECT_FALSE(Decode(alphaOffset));
    pms.width = 0;
    EXPECT_FALSE(Decode(testsupport::WritePMS(pms)));
}

// --- QMX ---------------------------------------------------------------------

class QmxTest : public decodetest::DecodeTest {
protected:
    void SetUp() override {
        Bytes rgb(8 * 6 * 3);
        for (std::size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = static_cast<std::uint8_t>(i * 5);
        m_jpeg = testsupport::WriteJPEG(8, 6, rgb);
        ASSERT_FALSE(m_jpeg.empty());
        m_maskValues = testsupport::RandomBytes(8 * 6, 3);
        testsupport::PmsImage mask;
        mask.bitsPerPixel = 8;
        mask.width = 8;
        mask.height = 6;
        mask.pixelCommands = testsupport::PmsSingleCommands(m_maskValues, 8, 6);
        m_mask = testsupport::WritePMS(mask);
        ISurface* colour =
            decodecg::DecodeJPEGToSurface(m_jpeg.data(), static_cast<int>(m_jpeg.size()), 0, 0, m_factory);
        ASSERT_NE(colour, nullptr);
        m_colour = decodetest::Pixels(colour);
        colour->Release();
    }

    // Decodes and checks that the input is as it was.
    Held DecodeUnchanged(const Bytes& file) {
        Bytes copy = file;
        Held image = Decode(copy);
        EXPECT_EQ(copy, file) << "the input changed";
        return image;
    }

    Bytes m_jpeg, m_mask, m_maskValues, m_colour;
};

TEST_F(QmxTest, JpegAndMask) {
    auto image = DecodeUnchanged(testsupport::WriteQMX(8, 6, m_jpeg, m_mask));
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->HasColour());
    EXPECT_TRUE(image->HasAlpha());
    EXPECT_EQ(image->GetOriginX(), 0);
    Bytes expected = m_colour;
    for (std::size_t i = 0; i < m_maskValues.size(); ++i)
        expected[i * 4 + 3] = m_maskValues[i];
    EXPECT_EQ(decodetest::Pixels(image.image), expected);
}

TEST_F(QmxTest, MaskOnlyAndJpegOnly) {
    {
        auto image = DecodeUnchanged(testsupport::WriteQMX(8, 6, {}, m_mask));
        ASSERT_TRUE(image);
        EXPECT_FALSE(image->HasColour());
        EXPECT_EQ(Channel(image.image, 3), m_maskValues);
        EXPECT_EQ(Channel(image.image, 0), Bytes(48, 0));
    }
    {
        auto image = DecodeUnchanged(testsupport::WriteQMX(8, 6, m_jpeg, {}));
        ASSERT_TRUE(image);
        EXPECT_FALSE(image->HasAlpha());
        EXPECT_EQ(decodetest::Pixels(image.image), m_colour);
    }
    {
        // A hint smaller than the picture takes its top-left corner.
        auto image = DecodeUnchanged(testsupport::WriteQMX(3, 2, m_jpeg, {}));
        ASSERT_TRUE(image);
        ASSERT_EQ(image->GetWidth(), 3);
        ASSERT_EQ(image->GetHeight(), 2);
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(0, std::memcmp(image->GetPixelAddress(0, y), m_colour.data() + y * 8 * 4, 12));
    }
}

TEST_F(QmxTest, Refusals) {
    Bytes nested = testsupport::WriteQMX(8, 6, {}, m_mask);
    testsupport::PmsImage small;
    small.bitsPerPixel = 8;
    small.width = 4;
    small.height = 6;
    small.pixelCommands = testsupport::PmsSingleCommands(Bytes(24, 1), 4, 6);
    const Bytes smallMask = testsupport::WritePMS(small);
    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"version 1", testsupport::WriteQMX(8, 6, m_jpeg, m_mask, 1)},
        {"neither part", testsupport::WriteQMX(8, 6, {}, {})},
        {"JPEG smaller than the header", testsupport::WriteQMX(16, 6, m_jpeg, m_mask)},
        {"JPEG-only smaller than the header", testsupport::WriteQMX(8, 7, m_jpeg, {})},
        {"mask smaller than the header", testsupport::WriteQMX(8, 6, m_jpeg, smallMask)},
        {"mask that does not decode",
         testsupport::WriteQMX(8, 6, m_jpeg, Bytes(m_mask.begin(), m_mask.begin() + 50))},
        {"mask that is a QMX", testsupport::WriteQMX(8, 6, {}, nested)},
        {"JPEG that does not decode",
         testsupport::WriteQMX(8, 6, Bytes(m_jpeg.begin(), m_jpeg.begin() + 100), {})},
        {"short header", Bytes(nested.begin(), nested.begin() + 35)},
    };
    for (const auto& [name, file] : cases)
        EXPECT_FALSE(DecodeUnchanged(file)) << name;
    // A part that reaches past the input.
    Bytes cut = testsupport::WriteQMX(8, 6, m_jpeg, m_mask);
    cut.pop_back();
    EXPECT_FALSE(DecodeUnchanged(cut));
}

TEST_F(QmxTest, ReadOnlyInputDecodes) {
    const Bytes file = testsupport::WriteQMX(8, 6, m_jpeg, m_mask);
    const std::size_t length = (file.size() + 4095) & ~std::size_t{4095};
    void* page = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    std::memcpy(page, file.data(), file.size());
    ASSERT_EQ(mprotect(page, length, PROT_READ), 0);
    ICGSurface* image = m_decoder->Decode(page, static_cast<int>(file.size()));
    EXPECT_NE(image, nullptr);
    if (image)
        image->Release();
    munmap(page, length);
}

}  // namespace
