/*
 * Checks the zlib compressor and decompressor objects against zlib itself. CreateZlibObject turns
 * an id into an object, a compressor returns its stream in a counted memory block, and Block
 * copies the bytes out for the decompressor, for a reference stream and for zlib's own uncompress.
 * The later tests feed damaged streams, wrong sizes and bad arguments, and use a guard region to
 * see that no output passes the destination. Objects arrive holding one reference, which Ref or
 * the test gives back.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "foundation/contracts/main_system_interface.h"
#include "foundation/compression/zlib_compressor.h"
#include "foundation/compression/zlib_decompressor.h"
#include "foundation/compression/zlib_objects.h"
#include "foundation/compression/zlib_stream.h"

namespace {

// Releases one reference when it goes out of scope.
template <typename T>
struct Ref {
    T* p;
    // Takes over the reference that came with the object and does not add one.
    explicit Ref(T* object) : p(object) {}
    ~Ref() {
        // Creation can give null, and a test that stops at its ASSERT still runs this destructor.
        if (p)
            p->Release();
    }
    T* operator->() const { return p; }
};

// The buffer belongs to the block, so the bytes are copied before the release. The block must not
// be null, and the caller may not use it afterwards.
std::vector<std::uint8_t> Block(IMemory* block) {
    std::vector<std::uint8_t> bytes(block->GetBuffer(), block->GetBuffer() + block->GetSize());
    block->Release();
    return bytes;
}

// Text that compresses well followed by noise that does not; over 64 KiB so a
// stored stream needs several blocks.
std::vector<std::uint8_t> SampleData() {
    std::vector<std::uint8_t> data;
    const char* line = "セーブデータ slot=%d value=0123456789\n";
    // The line goes in as it stands, with %d unformatted. Whole lines are added until 90000 bytes
    // are reached, so with the noise the sample is a little over 120000 bytes.
    while (data.size() < 90000)
        data.insert(data.end(), line, line + std::strlen(line));
    // A fixed seed gives the same noise on every call. The unsigned product wraps by design, and
    // bits 16 to 23 are taken because the low bits of such a generator repeat quickly.
    std::uint32_t x = 12345;
    for (int i = 0; i < 30000; ++i) {
        x = x * 1103515245u + 12345u;
        data.push_back(static_cast<std::uint8_t>(x >> 16));
    }
    return data;
}

// The stream the design makes: one finishing deflate call into 2n + 1024 bytes.
std::vector<std::uint8_t> ReferenceStream(const std::vector<std::uint8_t>& data, int level) {
    z_stream s{};
    // Window bits of 15 select the zlib header and checksum. Deflate output depends on these
    // settings, so they must agree with the compressor's for the streams to be equal.
    EXPECT_EQ(deflateInit2(&s, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // Enough room for even the stored level, which grows its input, so the single call can finish
    // with Z_STREAM_END. Empty data still gets 1024 bytes.
    std::vector<std::uint8_t> out(2 * data.size() + 1024);
    // An empty vector may have a null data pointer. This gives zlib a valid address, and with
    // avail_in at 0 the byte is not read.
    std::uint8_t none = 0;
    s.next_in = data.empty() ? &none : const_cast<std::uint8_t*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

IDecompressor* NewDecompressor() {
    // The factory returns the base interface, and the cast is right only because this id names a
    // decompressor. A null result passes through.
    return static_cast<IDecompressor*>(nutria::CreateZlibObject(nutria::kIID_ZlibDecompressor));
}

struct Level {
    const char* name;
    GUID id;
    int level;
};

// The names become test name suffixes, so they must be unique and alphanumeric. The last column is
// zlib's own level number, where -1 means its default.
const Level kLevels[] = {
    {"Default", nutria::kIID_ZlibCompressorDefault, -1},
    {"Fastest", nutria::kIID_ZlibCompressorFastest, 1},
    {"Smallest", nutria::kIID_ZlibCompressorSmallest, 9},
    {"Stored", nutria::kIID_ZlibCompressorStored, 0},
};

class ZlibLevel : public testing::TestWithParam<Level> {};

}  // namespace

// Each compressor id gives the zlib stream of its level, byte for byte, and the
// decompressor gives the data back.
TEST_P(ZlibLevel, RoundTripsAndMatchesTheLevelsStream) {
    const Level& level = GetParam();
    IInterface* object = nutria::CreateZlibObject(level.id);
    ASSERT_NE(object, nullptr);
    Ref<ICompressor> compressor(static_cast<ICompressor*>(object));
    Ref<IDecompressor> decompressor(NewDecompressor());
    ASSERT_NE(decompressor.p, nullptr);

    // The empty case passes a null source with size 0, which must still give a complete stream
    // with header and checksum.
    for (const std::vector<std::uint8_t>& data : {SampleData(), std::vector<std::uint8_t>{}}) {
        IMemory* block = compressor->Compress(data.empty() ? nullptr : data.data(), data.size());
        ASSERT_NE(block, nullptr);
        EXPECT_GT(block->GetSize(), 0);
        std::vector<std::uint8_t> stream = Block(block);
        EXPECT_EQ(stream, ReferenceStream(data, level.level)) << data.size();

        // One byte more than the data, as a marker: it must still be 0xCD afterwards. It also
        // keeps the destination pointer valid when the data is empty.
        std::vector<std::uint8_t> back(data.size() + 1, 0xCD);
        ASSERT_TRUE(decompressor->Decompress(back.data(), data.size(), stream.data(), stream.size()));
        EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
        EXPECT_EQ(back.back(), 0xCD);
        // zlib's own inflate agrees, so the stream is a valid one for others too.
        std::vector<std::uint8_t> check(data.size() + 1);
        // uncompress reads the capacity from this variable and writes the real length back. The
        // spare byte lets a stream that is one byte too long show up.
        uLongf checkSize = static_cast<uLongf>(check.size());
        ASSERT_EQ(uncompress(check.data(), &checkSize, stream.data(), static_cast<uLong>(stream.size())),
                  Z_OK);
        EXPECT_EQ(checkSize, data.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Zlib, ZlibLevel, testing::ValuesIn(kLevels),
                         [](const testing::TestParamInfo<Level>& info) { return info.param.name; });

TEST(Zlib, StoredLevelIsSlightlyLargerThanItsInput) {
    Ref<ICompressor> stored(
        static_cast<ICompressor*>(nutria::CreateZlibObject(nutria::kIID_ZlibCompressorStored)));
    std::vector<std::uint8_t> data = SampleData();
    std::vector<std::uint8_t> stream = Block(stored->Compress(data.data(), data.size()));
    EXPECT_GT(stream.size(), data.size());
    // Stored data costs 2 header bytes, 4 checksum bytes and 5 for each block of at most 65535
    // bytes. Two blocks can hold this sample, which makes 16 bytes.
    EXPECT_LT(stream.size(), data.size() + 64);
}

TEST(Zlib, UnknownIdsGiveNull) {
    GUID nearMiss = nutria::kIID_ZlibDecompressor;
    // One flipped bit in the last byte shows that the whole id is compared.
    nearMiss.Data4[7] ^= 1;
    GUID zero{};
    for (const GUID& id : {nearMiss, zero, mainsystem::kIID_IMainSystem}) {
        EXPECT_EQ(nutria::CreateZlibObject(id), nullptr) << common::GUIDToString(id);
    }
}

TEST(Zlib, ObjectsCountTheirReferences) {
    // Held by a plain pointer because the test reads each count itself; after the Release that
    // returns 0 it may not be used.
    IDecompressor* decompressor = nutria::CreateZlibDecompressor();
    ASSERT_NE(decompressor, nullptr);
    EXPECT_EQ(decompressor->AddRef(), 2);
    EXPECT_EQ(decompressor->Release(), 1);
    EXPECT_EQ(decompressor->Release(), 0);
    auto* compressor =
        static_cast<ICompressor*>(nutria::CreateZlibObject(nutria::kIID_ZlibCompressorDefault));
    EXPECT_EQ(compressor->AddRef(), 2);
    EXPECT_EQ(compressor->Release(), 1);
    EXPECT_EQ(compressor->Release(), 0);
}

// A size whose output bound does not fit the block fails before anything is
// allocated or read (the source here is one byte long).
TEST(Zlib, CompressRefusesSizesItCannotHold) {
    Ref<ICompressor> compressor(
        static_cast<ICompressor*>(nutria::CreateZlibObject(nutria::kIID_ZlibCompressorFastest)));
    std::uint8_t one = 0;
    // Cut to 32 bits, UINT_MAX + 2 would become 1 and look like a valid size for this source. With
    // a 64-bit size_t, 2n + 1024 for SIZE_MAX wraps round to 1022.
    for (std::size_t size : {static_cast<std::size_t>(INT_MAX), static_cast<std::size_t>(INT_MAX) + 1,
                             static_cast<std::size_t>(UINT_MAX) + 2, SIZE_MAX}) {
        EXPECT_EQ(compressor->Compress(&one, size), nullptr) << size;
    }
    // A null source is accepted only together with size 0.
    EXPECT_EQ(compressor->Compress(nullptr, 1), nullptr);
}

namespace {

// A destination followed by a guard region that no decompression may touch.
class ZlibDamage : public testing::Test {
protected:
    static constexpr std::size_t kGuard = 256;

    void SetUp() override {
        m_data = SampleData();
        Ref<ICompressor> compressor(
            static_cast<ICompressor*>(nutria::CreateZlibObject(nutria::kIID_ZlibCompressorDefault)));
        m_stream = Block(compressor->Compress(m_data.data(), m_data.size()));
    }

    // Destination and guard are one buffer filled with 0xCD, so a write up to 256 bytes too far
    // stays in memory the test owns and can be detected. Each call uses a new decompressor, so one
    // failed stream cannot affect the next.
    bool Inflate(const std::vector<std::uint8_t>& stream, std::size_t destinationSize) {
        m_out.assign(destinationSize + kGuard, 0xCD);
        Ref<IDecompressor> decompressor(NewDecompressor());
        return decompressor->Decompress(m_out.data(), destinationSize, stream.data(), stream.size());
    }

    // Looks at the buffer of the last Inflate call, so it needs the same destination size as that
    // call.
    bool GuardIntact(std::size_t destinationSize) const {
        for (std::size_t i = destinationSize; i < m_out.size(); ++i) {
            if (m_out[i] != 0xCD)
                return false;
        }
        return true;
    }

    std::vector<std::uint8_t> m_data;
    std::vector<std::uint8_t> m_stream;
    std::vector<std::uint8_t> m_out;
};

}  // namespace

TEST_F(ZlibDamage, DamagedStreamsFailWithinTheDestination) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> stream;
    };
    std::vector<Case> cases;
    auto flipped = [&](std::size_t at) {
        std::vector<std::uint8_t> s = m_stream;
        // XOR with a nonzero value changes the byte whatever it was, and the work is done on a
        // copy, so m_stream stays whole for the other cases.
        s[at] ^= 0x5A;
        return s;
    };
    // The first byte is 0x78 and becomes 0x22. Its low four bits then name method 2 instead of 8,
    // deflate.
    cases.push_back({"header", flipped(0)});
    // Changed compressed data may still decode to something; the checksum at the end then has to
    // catch it.
    cases.push_back({"body", flipped(m_stream.size() / 3)});
    cases.push_back({"checksum", flipped(m_stream.size() - 1)});
    cases.push_back(
        {"cut short", std::vector<std::uint8_t>(m_stream.begin(), m_stream.begin() + m_stream.size() / 2)});
    cases.push_back({"one byte", std::vector<std::uint8_t>(m_stream.begin(), m_stream.begin() + 1)});
    // The UTF-8 text begins with 0xE3, whose low four bits are 3, so it already fails as a zlib
    // header.
    cases.push_back({"not zlib", std::vector<std::uint8_t>(m_data.begin(), m_data.begin() + 100)});
    for (const Case& c : cases) {
        EXPECT_FALSE(Inflate(c.stream, m_data.size())) << c.name;
        EXPECT_TRUE(GuardIntact(m_data.size())) << c.name;
    }
}

// The caller sized the destination to the data: more output than fits fails
// without writing past it, and a stream that ends early fails too.
TEST_F(ZlibDamage, OutputMustFillTheDestinationExactly) {
    // Even size 0 must fail, since the stream has data to give. The guard keeps the destination
    // pointer valid there.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, m_data.size() - 1}) {
        EXPECT_FALSE(Inflate(m_stream, size)) << size;
        EXPECT_TRUE(GuardIntact(size)) << size;
    }
    for (std::size_t size : {m_data.size() + 1, m_data.size() + 4096}) {
        EXPECT_FALSE(Inflate(m_stream, size)) << size;
        // The whole data has been written by the time the call fails, so false does not mean an
        // untouched destination.
        EXPECT_TRUE(std::equal(m_data.begin(), m_data.end(), m_out.begin())) << size;
        EXPECT_TRUE(GuardIntact(size)) << size;
    }
    EXPECT_TRUE(Inflate(m_stream, m_data.size()));
    EXPECT_TRUE(GuardIntact(m_data.size()));
}

// Without the exact rule a stream that ends early is taken and its length
// answered (the debug information reader relies on it); one with more to give
// than the destination holds still fails.
TEST_F(ZlibDamage, InflateAnswersTheLengthOfAStreamThatEndsEarly) {
    const std::size_t roomy = m_data.size() + 4096;
    // Filled by hand because the Inflate helper goes through the decompressor, which insists on an
    // exact size.
    m_out.assign(roomy + kGuard, 0xCD);
    const std::optional<std::size_t> produced =
        nutria::InflateZlibStream(m_out.data(), roomy, m_stream.data(), m_stream.size());
    ASSERT_TRUE(produced.has_value());
    EXPECT_EQ(*produced, m_data.size());
    EXPECT_TRUE(std::equal(m_data.begin(), m_data.end(), m_out.begin()));
    // One byte too little room gives an empty optional, not a shortened length.
    EXPECT_FALSE(
        nutria::InflateZlibStream(m_out.data(), m_data.size() - 1, m_stream.data(), m_stream.size()));
    EXPECT_TRUE(GuardIntact(roomy));
}

TEST(Zlib, DecompressRefusesBadArguments) {
    Ref<IDecompressor> decompressor(nutria::CreateZlibDecompressor());
    std::uint8_t out[4];
    // These two bytes are a valid zlib header, so the refusals below come from the pointers and
    // sizes.
    std::uint8_t stream[16] = {0x78, 0x9C};
    EXPECT_FALSE(decompressor->Decompress(out, sizeof out, nullptr, 0));
    EXPECT_FALSE(decompressor->Decompress(out, sizeof out, nullptr, 8));
    EXPECT_FALSE(decompressor->Decompress(nullptr, 4, stream, sizeof stream));
    // UINT_MAX + 1 would become 0 in zlib's 32-bit counters. The real buffers hold 4 and 16 bytes,
    // so the size must be refused before either is used.
    EXPECT_FALSE(
        decompressor->Decompress(out, static_cast<std::size_t>(UINT_MAX) + 1, stream, sizeof stream));
    EXPECT_FALSE(decompressor->Decompress(out, sizeof out, stream, static_cast<std::size_t>(UINT_MAX) + 1));
}
