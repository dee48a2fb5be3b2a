#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"

using fileimage::CFileImageAnalyser;
using fileimage::CFileImageMaker;

namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> bytes;
    for (int v : values)
        bytes.push_back(static_cast<std::uint8_t>(v));
    return bytes;
}

// One kind of read: the bytes it needs, and the read itself, which reports
// whether its output still holds the value it had before the call.
struct ReadCase {
    const char* name;
    std::size_t need;
    std::function<bool(CFileImageAnalyser&, bool& outputUntouched)> read;
};

const ReadCase kReads[] = {
    {"Bool", 1,
     [](CFileImageAnalyser& a, bool& untouched) {
         bool v = true;
         bool ok = a.ReadBool(v);
         untouched = v == true;
         return ok;
     }},
    {"Short", 2,
     [](CFileImageAnalyser& a, bool& untouched) {
         std::int16_t v = 0x5A5A;
         bool ok = a.ReadShort(v);
         untouched = v == 0x5A5A;
         return ok;
     }},
    {"Int", 4,
     [](CFileImageAnalyser& a, bool& untouched) {
         std::int32_t v = 0x5A5A5A5A;
         bool ok = a.ReadInt(v);
         untouched = v == 0x5A5A5A5A;
         return ok;
     }},
    {"Float", 4,
     [](CFileImageAnalyser& a, bool& untouched) {
         float v = 12.5f;
         bool ok = a.ReadFloat(v);
         untouched = v == 12.5f;
         return ok;
     }},
    {"String8", 8,
     [](CFileImageAnalyser& a, bool& untouched) {
         std::string v = "keep";
         bool ok = a.ReadString(v, 8);
         untouched = v == "keep";
         return ok;
     }},
    {"Bytes5", 5,
     [](CFileImageAnalyser& a, bool& untouched) {
         std::uint8_t v[6] = {9, 9, 9, 9, 9, 9};
         bool ok = a.ReadBytes(v, 5);
         untouched = v[0] == 9 && v[4] == 9;
         // The byte after the requested run is never written.
         EXPECT_EQ(v[5], 9);
         return ok;
     }},
    {"Skip3", 3,
     [](CFileImageAnalyser& a, bool& untouched) {
         untouched = true;
         return a.Skip(3);
     }},
};

class ShortBufferRead : public testing::TestWithParam<ReadCase> {};

}  // namespace

// Every read refuses to run past the end: on each buffer shorter than it needs
// it fails without moving or storing; on exactly enough bytes it succeeds and
// reaches the end. The buffer is a heap copy so a stray read is caught by tools.
TEST_P(ShortBufferRead, RefusesEveryShortRangeAndTakesAnExactOne) {
    const ReadCase& c = GetParam();
    for (std::size_t size = 0; size <= c.need; ++size) {
        std::vector<std::uint8_t> bytes(size, 0x41);
        CFileImageAnalyser reader(bytes);
        const std::uint8_t* start = reader.GetCursor();
        bool untouched = false;
        bool ok = c.read(reader, untouched);
        if (size < c.need) {
            EXPECT_FALSE(ok) << "size " << size;
            EXPECT_TRUE(untouched) << "size " << size;
            EXPECT_EQ(reader.GetCursor(), start) << "size " << size;
        } else {
            EXPECT_TRUE(ok);
            EXPECT_EQ(reader.GetCursor(), reader.GetEnd());
            EXPECT_EQ(reader.GetRemaining(), 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FileImageAnalyser, ShortBufferRead, testing::ValuesIn(kReads),
                         [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(FileImageAnalyser, ReadsLittleEndianValues) {
    auto bytes = Bytes({0x01, 0x00, 0x00, 0x80, 0xFE, 0xFF, 0x00, 0x00, 0xC0, 0x3F, 2, 1, 0});
    CFileImageAnalyser reader(bytes.data(), bytes.size());
    std::int32_t i = 0;
    ASSERT_TRUE(reader.ReadInt(i));
    EXPECT_EQ(static_cast<std::uint32_t>(i), 0x80000001u);
    std::int16_t s = 0;
    ASSERT_TRUE(reader.ReadShort(s));
    EXPECT_EQ(s, -2);
    float f = 0;
    ASSERT_TRUE(reader.ReadFloat(f));
    EXPECT_EQ(f, 1.5f);
    // A flag is true only for the byte 1; the read itself succeeds for any byte.
    bool flag = true;
    ASSERT_TRUE(reader.ReadBool(flag));
    EXPECT_FALSE(flag);
    ASSERT_TRUE(reader.ReadBool(flag));
    EXPECT_TRUE(flag);
    ASSERT_TRUE(reader.ReadBool(flag));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(reader.ReadBool(flag));
}

TEST(FileImageAnalyser, FixedFieldStopsAtNulButMovesByItsWidth) {
    auto bytes = Bytes({'a', 'b', 0, 'x', 'y', 'z', 'w', 'v', 'c', 'd', 'e'});
    CFileImageAnalyser reader(bytes);
    std::string text;
    ASSERT_TRUE(reader.ReadString(text, 8));
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(reader.GetCursor(), bytes.data() + 8);
    ASSERT_TRUE(reader.ReadString(text, 0));
    EXPECT_EQ(text, "");
    // A field with no NUL is all text.
    ASSERT_TRUE(reader.ReadString(text, 3));
    EXPECT_EQ(text, "cde");
    ASSERT_TRUE(reader.ReadString(text, 0));  // a zero-width field fits even at the end
}

TEST(FileImageAnalyser, CStringWithoutTerminatorSpendsTheRest) {
    auto bytes = Bytes({'a', 'b', 0, 0, 'x', 'y', 'z'});
    CFileImageAnalyser reader(bytes);
    std::string text = "old";
    ASSERT_TRUE(reader.ReadCString(text));
    EXPECT_EQ(text, "ab");
    ASSERT_TRUE(reader.ReadCString(text));
    EXPECT_EQ(text, "");
    text = "old";
    EXPECT_FALSE(reader.ReadCString(text));
    EXPECT_EQ(text, "old");
    EXPECT_EQ(reader.GetCursor(), reader.GetEnd());
    // Nothing is left for the next read, nor for another CString read.
    std::uint8_t byte = 0;
    EXPECT_FALSE(reader.ReadBytes(&byte, 1));
    EXPECT_FALSE(reader.ReadCString(text));
    EXPECT_EQ(reader.GetCursor(), reader.GetEnd());
}

TEST(FileImageAnalyser, DegenerateRangesReadAsEmpty) {
    auto bytes = Bytes({1, 2, 3, 4});
    std::int32_t value = 7;
    std::string text;
    CFileImageAnalyser none;
    CFileImageAnalyser nullData(nullptr, 4);
    CFileImageAnalyser zeroSize(bytes.data(), 0);
    CFileImageAnalyser endBeforeCursor(bytes.data() + 4, bytes.data());
    for (CFileImageAnalyser* reader : {&none, &nullData, &zeroSize, &endBeforeCursor}) {
        EXPECT_EQ(reader->GetRemaining(), 0u);
        EXPECT_FALSE(reader->ReadInt(value));
        EXPECT_FALSE(reader->ReadCString(text));
        EXPECT_FALSE(reader->ReadBytes(&value, 1));
    }
    EXPECT_EQ(value, 7);
    // A cursor set past the end by a caller is refused as well.
    CFileImageAnalyser reader(bytes);
    reader.SetCursor(bytes.data() + 2);
    reader.SetEnd(bytes.data() + 1);
    bool flag = false;
    EXPECT_FALSE(reader.ReadBool(flag));
}

TEST(FileImageMaker, WritesTheByteConvention) {
    CFileImageMaker maker;
    maker.WriteInt(-2);
    maker.WriteString("");
    maker.WriteStringBody("");
    maker.WriteString("ab");
    maker.WriteStringBody("cd");
    EXPECT_EQ(maker.GetVector(), Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0, 'a', 'b', 0, 'c', 'd'}));
}

TEST(FileImageMaker, ImageReadsBackThroughTheAnalyser) {
    CFileImageMaker maker;
    maker.WriteString("TAG");
    maker.WriteInt(0x12345678);
    maker.GetVector().push_back(1);  // a flag, appended raw
    float f = -3.25f;
    std::int32_t bits;
    std::memcpy(&bits, &f, 4);
    maker.WriteInt(bits);
    maker.WriteStringBody("\x82\xA0\x82\xA2");  // a fixed field of 4 Shift-JIS bytes

    CFileImageAnalyser reader(maker.GetVector());
    std::string tag, field;
    std::int32_t value = 0;
    bool flag = false;
    float back = 0;
    ASSERT_TRUE(reader.ReadCString(tag));
    ASSERT_TRUE(reader.ReadInt(value));
    ASSERT_TRUE(reader.ReadBool(flag));
    ASSERT_TRUE(reader.ReadFloat(back));
    ASSERT_TRUE(reader.ReadString(field, 4));
    EXPECT_EQ(tag, "TAG");
    EXPECT_EQ(value, 0x12345678);
    EXPECT_TRUE(flag);
    EXPECT_EQ(back, -3.25f);
    EXPECT_EQ(field, "\x82\xA0\x82\xA2");
    EXPECT_EQ(reader.GetRemaining(), 0u);
}
