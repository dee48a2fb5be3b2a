#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/compression/zlib_compressor.h"
#include "graphics/encodecg/app.h"
#include "graphics/tests/decode_test_support.h"

namespace {

using decodetest::Bytes;
using decodetest::Channel;
using decodetest::Pixels;

// A surface of any depth, optionally with a separate alpha plane: what the
// factory never makes but the encoder must read (or refuse).
class PlainSurface : public ISurface {
public:
    PlainSurface(int width, int height, int bits, bool colour, bool alpha, bool alphaPlane)
        : m_width(width), m_height(height), m_bits(bits), m_colour(colour), m_alpha(alpha) {
        m_pitch = (width * bits / 8 + 3) & ~3;
        m_pixels = testsupport::RandomBytes(static_cast<std::size_t>(m_pitch) * height, 11);
        if (alphaPlane)
            m_plane = testsupport::RandomBytes(static_cast<std::size_t>(width) * height, 12);
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    std::uint8_t* GetPixelAddress(int x, int y) override {
        return m_pixels.data() + y * m_pitch + x * m_bits / 8;
    }
    std::uint8_t* GetAlphaAddress(int x, int y) override {
        return m_plane.empty() ? nullptr : m_plane.data() + y * m_width + x;
    }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetBitsPerPixel() override { return m_bits; }
    int GetPitch() override { return m_pitch; }
    int GetAlphaPitch() override { return m_plane.empty() ? 0 : m_width; }
    bool HasColour() override { return m_colour; }
    bool HasAlpha() override { return m_alpha; }
    ~PlainSurface() override = default;

    int m_width, m_height, m_bits, m_pitch;
    bool m_colour, m_alpha;
    Bytes m_pixels, m_plane;
};

Bytes Take(IMemory* memory) {
    Bytes out;
    if (memory) {
        out.assign(memory->GetBuffer(), memory->GetBuffer() + memory->GetSize());
        memory->Release();
    }
    return out;
}

std::int32_t Field(const Bytes& file, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, file.data() + at, 4);
    return v;
}

Bytes Zlib(const Bytes& raw) {
    auto* compressor = new nutria::CZlibCompressor(9);
    Bytes out = Take(compressor->Compress(raw.data(), raw.size()));
    compressor->Release();
    return out;
}

enum class QntKind { ColourAlpha, Colour, Alpha };

struct RoundTrip {
    QntKind kind;
    int width;
    int height;
};

class QntRoundTrip : public decodetest::DecodeTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(QntRoundTrip, EveryImageByteSurvivesEncodeAndDecode) {
    const RoundTrip c = GetParam();
    ISurface* source = c.kind == QntKind::ColourAlpha ? m_factory->CreateColourAlpha(c.width, c.height, 32)
                       : c.kind == QntKind::Colour    ? m_factory->CreateColour(c.width, c.height, 32)
                                                      : m_factory->CreateAlpha(c.width, c.height);
    ASSERT_NE(source, nullptr);
    const Bytes random = testsupport::RandomBytes(static_cast<std::size_t>(c.width) * c.height * 4, c.width);
    for (int y = 0; y < c.height; ++y)
        std::memcpy(source->GetPixelAddress(0, y), random.data() + y * c.width * 4, c.width * 4);

    IEncodeCG* encoder = encodecg::CreateEncoder();
    const Bytes file = Take(encoder->EncodeQNT(source, 0));
    encoder->Release();
    ASSERT_GE(file.size(), 68u);
    EXPECT_EQ(Field(file, 4), 2);
    EXPECT_EQ(Field(file, 8), 68);
    EXPECT_EQ(Field(file, 12), 0);
    EXPECT_EQ(Field(file, 16), 0);
    EXPECT_EQ(Field(file, 36) > 0, c.kind != QntKind::Alpha);
    EXPECT_EQ(Field(file, 40) > 0, c.kind != QntKind::Colour);

    auto image = Decode(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), c.width);
    EXPECT_EQ(image->GetHeight(), c.height);
    EXPECT_EQ(image->HasColour(), c.kind != QntKind::Alpha);
    EXPECT_EQ(image->HasAlpha(), c.kind != QntKind::Colour);
    for (int channel = 0; channel < 4; ++channel) {
        const Bytes decoded = Channel(image.image, channel);
        const bool data = channel == 3 ? c.kind != QntKind::Colour : c.kind != QntKind::Alpha;
        Bytes expected = Channel(source, channel);
        if (!data)
            expected.assign(expected.size(), channel == 3 ? 255 : 0);
        EXPECT_EQ(decoded, expected) << "channel " << channel;
    }
    source->Release();
}

INSTANTIATE_TEST_SUITE_P(Sizes, QntRoundTrip,
                         ::testing::Values(RoundTrip{QntKind::ColourAlpha, 1, 1},
                                           RoundTrip{QntKind::ColourAlpha, 3, 5},
                                           RoundTrip{QntKind::ColourAlpha, 640, 480},
                                           // odd sizes: a padding column and row
                                           RoundTrip{QntKind::ColourAlpha, 641, 479},
                                           RoundTrip{QntKind::Colour, 1, 1}, RoundTrip{QntKind::Colour, 3, 5},
                                           RoundTrip{QntKind::Colour, 640, 480},
                                           RoundTrip{QntKind::Alpha, 1, 1}, RoundTrip{QntKind::Alpha, 3, 5},
                                           RoundTrip{QntKind::Alpha, 640, 480}));

class QntFiles : public decodetest::DecodeTest {
protected:
    // The streams of a random 5 × 3 colour+alpha picture, and its pixels.
    void SetUp() override {
        m_source = m_factory->CreateColourAlpha(5, 3, 32);
        const Bytes random = testsupport::RandomBytes(5 * 3 * 4, 99);
        for (int y = 0; y < 3; ++y)
            std::memcpy(m_source->GetPixelAddress(0, y), random.data() + y * 20, 20);
        IEncodeCG* encoder = encodecg::CreateEncoder();
        ASSERT_TRUE(testsupport::SplitQNT(Take(encoder->EncodeQNT(m_source, 0)), m_pixels, m_alpha));
        encoder->Release();
    }
    void TearDown() override { m_source->Release(); }

    ISurface* m_source = nullptr;
    Bytes m_pixels, m_alpha;
};

TEST_F(QntFiles, OlderHeadersDecodeWithTheirOrigin) {
    for (int version : {0, 1}) {
        testsupport::QntHeader header;
        header.version = version;
        header.headerSize = 60;  // a version-1 header may be of any size
        header.originX = -7;
        header.originY = 300;
        header.width = 5;
        header.height = 3;
        auto image = Decode(testsupport::WriteQNT(header, m_pixels, m_alpha));
        ASSERT_TRUE(image) << "version " << version;
        EXPECT_EQ(image->GetOriginX(), -7);
        EXPECT_EQ(image->GetOriginY(), 300);
        EXPECT_EQ(Pixels(image.image), Pixels(m_source));
    }
}

TEST_F(QntFiles, RefusedHeadersAndStreams) {
    testsupport::QntHeader header;
    header.width = 5;
    header.height = 3;
    const Bytes good = testsupport::WriteQNT(header, m_pixels, m_alpha);
    ASSERT_TRUE(Decode(good));

    struct Case {
        std::string name;
        Bytes file;
    };
    std::vector<Case> cases;
    auto with = [&](std::size_t at, std::int32_t value) {
        Bytes file = good;
        std::memcpy(file.data() + at, &value, 4);
        return file;
    };
    cases.push_back({"version 3", with(4, 3)});
    cases.push_back({"negative version", with(4, -1)});
    cases.push_back({"pixel stream with 32 bits", with(28, 32)});
    cases.push_back({"header cut inside the fields", Bytes(good.begin(), good.begin() + 40)});
    cases.push_back({"alpha stream past the input", Bytes(good.begin(), good.end() - 1)});
    cases.push_back({"pixel stream past the input", with(36, 1 << 20)});
    cases.push_back({"header size past the input", with(8, 1 << 20)});
    cases.push_back({"negative header size", with(8, -4)});
    {
        Bytes damaged = good;
        damaged[68 + 2] ^= 0xFF;
        cases.push_back({"damaged pixel stream", damaged});
    }
    {
        // The data inflates whole but its checksum (the last four bytes) is wrong.
        Bytes pixels = m_pixels;
        pixels.back() ^= 0x01;
        cases.push_back({"bad checksum", testsupport::WriteQNT(header, pixels, m_alpha)});
    }
    {
        // A complete stream that holds more than the picture.
        header.width = 3;
        cases.push_back({"stream longer than the picture", testsupport::WriteQNT(header, m_pixels, {})});
        header.width = 5;
    }
    {
        // A stream cut before its end, its size field telling the truth.
        cases.push_back({"cut-off stream",
                         testsupport::WriteQNT(header, Bytes(m_pixels.begin(), m_pixels.end() - 6), {})});
    }
    {
        testsupport::QntHeader huge = header;
        huge.width = 1 << 30;
        cases.push_back({"surface the factory refuses", testsupport::WriteQNT(huge, m_pixels, {})});
    }
    for (const Case& c : cases)
        EXPECT_FALSE(Decode(c.file)) << c.name;
}

TEST_F(QntFiles, BytesAfterAStreamInsideItsSizeAreIgnored) {
    testsupport::QntHeader header;
    header.width = 5;
    header.height = 3;
    Bytes pixels = m_pixels, alpha = m_alpha;
    for (Bytes* stream : {&pixels, &alpha})
        stream->insert(stream->end(), {0xDE, 0xAD, 0xBE, 0xEF, 0x78, 0x9C});
    auto image = Decode(testsupport::WriteQNT(header, pixels, alpha));
    ASSERT_TRUE(image);
    EXPECT_EQ(Pixels(image.image), Pixels(m_source));
}

TEST_F(QntFiles, MissingOrShortStreamsLeaveZeros) {
    testsupport::QntHeader header;
    header.width = 3;
    header.height = 2;
    {
        // Neither stream: a colour surface whose bytes all stay zero.
        auto image = Decode(testsupport::WriteQNT(header, {}, {}));
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->HasColour());
        EXPECT_FALSE(image->HasAlpha());
        EXPECT_EQ(Pixels(image.image), Bytes(3 * 2 * 4, 0));
    }
    {
        // An alpha stream that inflates to one byte: the rest is stored zero,
        // so every value repeats its predictor.
        header.bitsPerPixel = 7;  // not checked without a pixel stream
        auto image = Decode(testsupport::WriteQNT(header, {}, Zlib({200})));
        ASSERT_TRUE(image);
        EXPECT_FALSE(image->HasColour());
        EXPECT_EQ(Channel(image.image, 3), Bytes(6, 200));
    }
    {
        // A colour stream that ends inside the blue plane: blue repeats its
        // one byte, green and red stay zero, alpha is opaque.
        header.bitsPerPixel = 24;
        auto image = Decode(testsupport::WriteQNT(header, Zlib({200}), {}));
        ASSERT_TRUE(image);
        EXPECT_FALSE(image->HasAlpha());
        EXPECT_EQ(Channel(image.image, 0), Bytes(6, 200));
        EXPECT_EQ(Channel(image.image, 1), Bytes(6, 0));
        EXPECT_EQ(Channel(image.image, 2), Bytes(6, 0));
        EXPECT_EQ(Channel(image.image, 3), Bytes(6, 255));
    }
}

TEST(QntEncoder, ReadsOtherDepthsAndRefusesWhatItCannotRead) {
    IEncodeCG* encoder = encodecg::CreateEncoder();
    auto* factory = new surfacefactory::CSurfaceFactory();
    auto* decoder = new decodecg::CDecodeCG(factory);
    {
        // 24-bit colour with a separate alpha plane.
        PlainSurface source(3, 3, 24, true, true, true);
        const Bytes file = Take(encoder->EncodeQNT(&source, 0));
        ICGSurface* image = decoder->Decode(file.data(), static_cast<int>(file.size()));
        ASSERT_NE(image, nullptr);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                const std::uint8_t* d = image->GetPixelAddress(x, y);
                EXPECT_EQ(0, std::memcmp(d, source.GetPixelAddress(x, y), 3));
                EXPECT_EQ(d[3], *source.GetAlphaAddress(x, y));
            }
        image->Release();
    }
    // Alpha that is neither interleaved in 32 bits nor in a plane.
    PlainSurface noPlane(3, 3, 24, true, true, false);
    EXPECT_EQ(encoder->EncodeQNT(&noPlane, 0), nullptr);
    PlainSurface alphaOnly(3, 3, 8, false, true, false);
    EXPECT_EQ(encoder->EncodeQNT(&alphaOnly, 0), nullptr);
    PlainSurface sixteen(3, 3, 16, true, false, false);
    EXPECT_EQ(encoder->EncodeQNT(&sixteen, 0), nullptr);
    PlainSurface empty(0, 3, 32, true, false, false);
    EXPECT_EQ(encoder->EncodeQNT(&empty, 0), nullptr);
    decoder->Release();
    factory->Release();
    encoder->Release();
}

}  // namespace
