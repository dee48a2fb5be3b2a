#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/decodecg/decode_jpg.h"
#include "graphics/tests/decode_test_support.h"

namespace {

using decodetest::Bytes;
using decodetest::Pixels;

// A random picture of blue, green, red, alpha pixels.
Bytes SeededPicture(int width, int height, std::uint32_t seed) {
    return testsupport::RandomBytes(static_cast<std::size_t>(width) * height * 4, seed);
}

// The picture as the decoder should give it: colour kept or set to 255,
// alpha kept or set to 255.
Bytes Expect(Bytes pixels, bool colour, bool alpha) {
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        if (!colour)
            pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
        if (!alpha)
            pixels[i + 3] = 255;
    }
    return pixels;
}

struct FormatCase {
    std::string name;
    Bytes file;
    Bytes expected;  // empty: the decode fails
    bool colour = true;
    bool alpha = false;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.name;
}

class FormatTable : public decodetest::DecodeTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTable, DecodesOrRefuses) {
    const FormatCase& c = GetParam();
    ASSERT_FALSE(c.file.empty()) << "the writer failed";
    auto image = Decode(c.file);
    if (c.expected.empty()) {
        EXPECT_FALSE(image);
        return;
    }
    ASSERT_TRUE(image);
    EXPECT_EQ(image->HasColour(), c.colour);
    EXPECT_EQ(image->HasAlpha(), c.alpha);
    EXPECT_EQ(image->GetOriginX(), 0);
    EXPECT_EQ(image->GetOriginY(), 0);
    EXPECT_EQ(Pixels(image.image), c.expected);
}

std::vector<FormatCase> BmpCases() {
    const Bytes p = SeededPicture(5, 3, 1);
    std::vector<FormatCase> cases;
    cases.push_back({"8-bit, indices become alpha, palette not applied", testsupport::WriteBMP(8, 5, 3, p),
                     Expect(p, false, true), false, true});
    cases.push_back({"8-bit with 16 palette entries used", testsupport::WriteBMP(8, 5, 3, p, 16),
                     Expect(p, false, true), false, true});
    cases.push_back({"24-bit", testsupport::WriteBMP(24, 5, 3, p), Expect(p, true, false), true, false});
    cases.push_back({"32-bit, alpha 255 whatever the fourth byte", testsupport::WriteBMP(32, 5, 3, p),
                     Expect(p, true, false), true, true});
    cases.push_back({"top-down (negative height)", testsupport::WriteBMP(24, 5, -3, p), {}});
    cases.push_back({"16-bit", testsupport::WriteBMP(16, 5, 3, p), {}});
    Bytes cut = testsupport::WriteBMP(24, 5, 3, p);
    cut.pop_back();
    cases.push_back({"rows past the input", cut, {}});
    cases.push_back({"shorter than the headers", Bytes(cut.begin(), cut.begin() + 53), {}});
    cases.push_back({"width 0", testsupport::WriteBMP(24, 0, 3, {}), {}});
    return cases;
}

std::vector<FormatCase> TgaCases() {
    // Rows with runs and without, for the run-length packets.
    Bytes p = SeededPicture(6, 4, 2);
    for (int x = 1; x < 4; ++x)
        std::memcpy(p.data() + x * 4, p.data(), 4);
    std::vector<FormatCase> cases;
    cases.push_back(
        {"type 2, 24-bit", testsupport::WriteTGA(2, 24, 6, 4, p, true), Expect(p, true, false), true, false});
    cases.push_back({"type 2, 32-bit", testsupport::WriteTGA(2, 32, 6, 4, p, true), p, true, true});
    cases.push_back({"type 10, 24-bit", testsupport::WriteTGA(10, 24, 6, 4, p, true), Expect(p, true, false),
                     true, false});
    cases.push_back({"type 10, 32-bit", testsupport::WriteTGA(10, 32, 6, 4, p, true), p, true, true});
    cases.push_back({"top-left descriptor is still read bottom row first",
                     testsupport::WriteTGA(2, 32, 6, 4, p, true, 0x20), p, true, true});
    cases.push_back(
        {"without the footer (not recognised)", testsupport::WriteTGA(2, 32, 6, 4, p, false), {}});
    cases.push_back({"type 3", testsupport::WriteTGA(3, 32, 6, 4, p, true), {}});
    cases.push_back({"16-bit", testsupport::WriteTGA(2, 16, 6, 4, p, true), {}});
    cases.push_back({"width 0", testsupport::WriteTGA(2, 32, 0, 4, {}, true), {}});
    {
        // Packet 0x83 repeats one pixel 4 times; 0x03 gives 4 pixels in order;
        // 0x85 on a row of 4 runs past its end and is cut there.
        Bytes file = testsupport::TGAHeader(10, 24, 4, 3);
        const Bytes packets = {0x85, 1,  2,  3,  0x03, 10, 11,   12, 20, 21, 22,
                               30,   31, 32, 40, 41,   42, 0x83, 7,  8,  9};
        file.insert(file.end(), packets.begin(), packets.end());
        const Bytes footer = testsupport::TGAFooter();
        file.insert(file.end(), footer.begin(), footer.end());
        const Bytes expected = {
            7,  8,  9,  255, 7,  8,  9,  255, 7,  8,  9,  255, 7,  8,  9,  255,  // top row (last in file)
            10, 11, 12, 255, 20, 21, 22, 255, 30, 31, 32, 255, 40, 41, 42, 255,
            1,  2,  3,  255, 1,  2,  3,  255, 1,  2,  3,  255, 1,  2,  3,  255};
        cases.push_back({"run-length packets, a run cut at the row end", file, expected, true, false});
        // A raw packet of 128 pixels with 10 of them in the input (the
        // footer is read as pixels too).
        Bytes cut = testsupport::TGAHeader(10, 24, 200, 1);
        cut.push_back(0x7F);
        cut.resize(cut.size() + 30, 5);
        cut.insert(cut.end(), footer.begin(), footer.end());
        cases.push_back({"packet past the input", cut, {}});
    }
    {
        Bytes file = testsupport::TGAHeader(2, 32, 6, 4);
        file.resize(18 + 6 * 4 * 4 - 30);  // the footer is read as pixels; still short
        const Bytes footer = testsupport::TGAFooter();
        file.insert(file.end(), footer.begin(), footer.end());
        cases.push_back({"uncompressed pixels past the input", file, {}});
    }
    return cases;
}

// Samples in file order (red first, 16-bit big-endian) for a picture.
Bytes PngSamples(const Bytes& p, int channels, int depth) {
    Bytes out;
    for (std::size_t i = 0; i < p.size(); i += 4) {
        const std::uint8_t px[4] = {p[i + 2], p[i + 1], p[i], p[i + 3]};  // red, green, blue, alpha
        const std::uint8_t* take = channels == 1 ? p.data() + i + 3 : px;
        for (int c = 0; c < channels; ++c) {
            out.push_back(take[c]);
            if (depth == 16)
                out.push_back(static_cast<std::uint8_t>(take[c] ^ 0x5A));  // low byte, dropped
        }
    }
    return out;
}

std::vector<FormatCase> PngCases() {
    const int w = 7, h = 5;
    const Bytes p = SeededPicture(w, h, 3);
    std::vector<FormatCase> cases;
    cases.push_back({"grey 8", testsupport::WritePNG(w, h, PNG_COLOR_TYPE_GRAY, 8, PngSamples(p, 1, 8)),
                     Expect(p, false, true), false, true});
    cases.push_back({"grey 16 from the high bytes",
                     testsupport::WritePNG(w, h, PNG_COLOR_TYPE_GRAY, 16, PngSamples(p, 1, 16)),
                     Expect(p, false, true), false, true});
    cases.push_back({"palette, the index is the alpha",
                     testsupport::WritePNG(w, h, PNG_COLOR_TYPE_PALETTE, 8, PngSamples(p, 1, 8)),
                     Expect(p, false, true), false, true});
    cases.push_back({"RGB 8", testsupport::WritePNG(w, h, PNG_COLOR_TYPE_RGB, 8, PngSamples(p, 3, 8)),
                     Expect(p, true, false), true, false});
    cases.push_back({"RGB 16 from the high bytes",
                     testsupport::WritePNG(w, h, PNG_COLOR_TYPE_RGB, 16, PngSamples(p, 3, 16)),
                     Expect(p, true, false), true, false});
    cases.push_back({"RGBA 8", testsupport::WritePNG(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, PngSamples(p, 4, 8)),
                     p, true, true});
    cases.push_back({"RGBA 8 interlaced",
                     testsupport::WritePNG(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, PngSamples(p, 4, 8), true), p,
                     true, true});
    cases.push_back(
        {"RGBA 16", testsupport::WritePNG(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 16, PngSamples(p, 4, 16)), {}});
    cases.push_back({"grey with alpha",
                     testsupport::WritePNG(w, h, PNG_COLOR_TYPE_GRAY_ALPHA, 8, Bytes(w * h * 2, 9)),
                     {}});
    cases.push_back(
        {"palette 4-bit", testsupport::WritePNG(w, h, PNG_COLOR_TYPE_PALETTE, 4, Bytes(4 * h, 0x12)), {}});
    cases.push_back(
        {"grey 1-bit", testsupport::WritePNG(w, h, PNG_COLOR_TYPE_GRAY, 1, Bytes(1 * h, 0xA5)), {}});
    const Bytes good = testsupport::WritePNG(w, h, PNG_COLOR_TYPE_RGB, 8, PngSamples(p, 3, 8));
    Bytes crc = good;
    crc[33 + 8 + 4] ^= 1;  // a byte of the first IDAT chunk's data, after IHDR
    cases.push_back({"bad CRC", crc, {}});
    cases.push_back({"truncated", Bytes(good.begin(), good.end() - 20), {}});
    cases.push_back({"signature only and a byte", Bytes(good.begin(), good.begin() + 9), {}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Bmp, FormatTable, ::testing::ValuesIn(BmpCases()),
                         [](const auto& info) { return "case" + std::to_string(info.index); });
INSTANTIATE_TEST_SUITE_P(Tga, FormatTable, ::testing::ValuesIn(TgaCases()),
                         [](const auto& info) { return "case" + std::to_string(info.index); });
INSTANTIATE_TEST_SUITE_P(Png, FormatTable, ::testing::ValuesIn(PngCases()),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// --- JPEG --------------------------------------------------------------------

// libjpeg-turbo's own decode of the bytes into blue, green, red, 255.
Bytes ReferenceDecode(const Bytes& jpeg) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), jpeg.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    Bytes out(static_cast<std::size_t>(info.output_width) * info.output_height * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.data() + static_cast<std::size_t>(info.output_scanline) * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    for (std::size_t i = 3; i < out.size(); i += 4)
        out[i] = 255;
    return out;
}

class JpegTest : public decodetest::DecodeTest {
protected:
    void SetUp() override {
        Bytes rgb(static_cast<std::size_t>(kW) * kH * 3);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                std::uint8_t* p = rgb.data() + (y * kW + x) * 3;
                p[0] = static_cast<std::uint8_t>(x * 9);
                p[1] = static_cast<std::uint8_t>(y * 13);
                p[2] = static_cast<std::uint8_t>((x * y) & 0xFF);
            }
        m_rgb = rgb;
        m_jpeg = testsupport::WriteJPEG(kW, kH, rgb);
        ASSERT_FALSE(m_jpeg.empty());
    }
    ISurface* Entry(const Bytes& jpeg, int width, int height) {
        return decodecg::DecodeJPEGToSurface(jpeg.data(), static_cast<int>(jpeg.size()), width, height,
                                             m_factory);
    }

    static constexpr int kW = 37, kH = 21;
    Bytes m_rgb, m_jpeg;
};

TEST_F(JpegTest, DecodesAsTheLibraryDoes) {
    auto image = Decode(m_jpeg);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->HasColour());
    EXPECT_FALSE(image->HasAlpha());
    EXPECT_EQ(image->GetWidth(), kW);
    EXPECT_EQ(image->GetOriginX(), 0);
    EXPECT_EQ(Pixels(image.image), ReferenceDecode(m_jpeg));
}

TEST_F(JpegTest, SizeHint) {
    const Bytes reference = ReferenceDecode(m_jpeg);
    ISurface* same = Entry(m_jpeg, kW, kH);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(Pixels(same), reference);
    same->Release();
    // A smaller hint makes a surface of its size holding the top-left corner.
    ISurface* corner = Entry(m_jpeg, 10, 4);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->GetWidth(), 10);
    EXPECT_EQ(corner->GetHeight(), 4);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(0, std::memcmp(corner->GetPixelAddress(0, y), reference.data() + y * kW * 4, 40));
    corner->Release();
    // A picture smaller than the hint fails; so does a hint of one dimension
    // only larger.
    EXPECT_EQ(Entry(m_jpeg, kW + 1, kH), nullptr);
    EXPECT_EQ(Entry(m_jpeg, 5, kH + 1), nullptr);
}

TEST_F(JpegTest, Refusals) {
    // An Exif segment first: not recognised by Decode, though the entry reads it.
    const Bytes exif = testsupport::WriteJPEG(kW, kH, m_rgb, 90, true);
    EXPECT_EQ(m_decoder->DetectFormat(exif.data(), static_cast<int>(exif.size())), -1);
    EXPECT_FALSE(Decode(exif));
    ISurface* direct = Entry(exif, 0, 0);
    ASSERT_NE(direct, nullptr);
    direct->Release();
    // A truncated stream, and damaged bytes after the header.
    EXPECT_FALSE(Decode(Bytes(m_jpeg.begin(), m_jpeg.begin() + m_jpeg.size() / 2)));
    EXPECT_FALSE(Decode(Bytes(m_jpeg.begin(), m_jpeg.begin() + 30)));
    EXPECT_EQ(Entry(Bytes(20, 0), 0, 0), nullptr);
}

// --- Detection and Decode ----------------------------------------------------

struct DetectCase {
    std::string name;
    Bytes bytes;
    int format;
};

void PrintTo(const DetectCase& c, std::ostream* out) {
    *out << c.name;
}

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// 30 bytes, the text and a zero byte (unless cut).
Bytes TgaEnding(const std::string& text, bool cut = false) {
    Bytes out(30 + text.size() + (cut ? 0 : 1), 7);
    std::memcpy(out.data() + 30, text.data(), text.size());
    if (!cut)
        out.back() = 0;
    return out;
}

std::vector<DetectCase> DetectCases() {
    const Bytes png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes pngPlus = png;
    pngPlus.push_back(0);
    const Bytes jfif = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0};
    Bytes exif = jfif;
    exif[3] = 0xE1;
    return {
        {"empty", {}, -1},
        {"two bytes, even PM", Text("PM"), -1},
        {"PM and anything", Text("PMxyz"), 0},
        {"BM and anything", Text("BM\x01"), 1},
        {"QNT", Text("QNT"), 2},
        {"QMX", Text("QMX"), 4},
        {"QN but not QNT", Text("QNX"), -1},
        {"JFIF", jfif, 3},
        {"JFIF in ten bytes", Bytes(jfif.begin(), jfif.end() - 1), -1},
        {"Exif first", exif, -1},
        {"PNG signature alone", png, -1},
        {"PNG signature and a byte", pngPlus, 5},
        {"TGA footer TRUEVISION-XFILE.", TgaEnding("TRUEVISION-XFILE."), 6},
        {"TGA footer TRUEVISION-TARGA", TgaEnding(std::string("TRUEVISION-TARGA\0", 17)), 6},
        {"TGA footer text too long", TgaEnding("TRUEVISION-XFILES"), -1},
        {"TGA footer text too short", TgaEnding("RUEVISION-XFILE."), -1},
        {"TGA footer without the last zero", TgaEnding("TRUEVISION-XFILE.", true), -1},
        {"unknown", Text("GIF89a"), -1},
    };
}

class DetectTable : public decodetest::DecodeTest, public ::testing::WithParamInterface<DetectCase> {};

TEST_P(DetectTable, Format) {
    const DetectCase& c = GetParam();
    EXPECT_EQ(
        m_decoder->DetectFormat(c.bytes.empty() ? nullptr : c.bytes.data(), static_cast<int>(c.bytes.size())),
        c.format);
}

INSTANTIATE_TEST_SUITE_P(Bytes, DetectTable, ::testing::ValuesIn(DetectCases()),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

class DecodeEntry : public decodetest::DecodeTest {};

TEST_F(DecodeEntry, NothingToDecode) {
    const Bytes pm = Text("PM");
    EXPECT_EQ(m_decoder->Decode(pm.data(), 0), nullptr);
    EXPECT_EQ(m_decoder->Decode(nullptr, 10), nullptr);
    EXPECT_EQ(m_decoder->Decode(pm.data(), 2), nullptr);
    EXPECT_EQ(m_decoder->Decode(pm.data(), -1), nullptr);
    // Recognised but not decodable: nothing survives (checked by the sanitizer builds).
    EXPECT_FALSE(Decode(Text("PM0123456789")));
}

}  // namespace
