/*
 * Feeds files made by CXXIBinaryWriter to the binary table loader and checks the numbers, texts
 * and keys it reads. The fixture's Load writes the bytes, clears the recorder and loads the file,
 * so recorded messages belong to the latest load. Sample supplies a good file, which the tests
 * then cut, give a wrong magic or give false counts. The loader lives for a whole test, so what it
 * keeps from one load to the next can be seen too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data_files/tests/xxi_loader_test.h"
#include "platform/text/sjis.h"
#include "testing/xxi_writer.h"

namespace {

using testsupport::CXXIBinaryWriter;

class XxiBinaryTest : public xxitest::XxiLoaderTest {
protected:
    XxiBinaryTest() : XxiLoaderTest(xxi::kIID_BinaryLoader, "se.wai", "xxi-bin") {}

    // Two rows of three numbers and two texts, plus three keys. The Japanese texts are converted
    // because the file stores Shift-JIS. "left" appears twice on purpose, with 10 and then 30.
    static CXXIBinaryWriter Sample() {
        CXXIBinaryWriter writer;
        writer.version = 1;
        writer.rows = {{{1, 2, 3}, {"a", platform::text::Utf8ToSjis("効果音")}},
                       {{4, 5, 0xFFFFFFFFu}, {"", "z"}}};
        writer.keys = {{"left", 10}, {platform::text::Utf8ToSjis("右"), 20}, {"left", 30}};
        return writer;
    }
};

TEST_F(XxiBinaryTest, LoadsCellsTextsAndKeys) {
    ASSERT_TRUE(Load(Sample().Build()));
    EXPECT_TRUE(Debug().empty());
    EXPECT_EQ(m_loader->GetVersion(), 1);
    EXPECT_EQ(m_loader->GetNumofLink(), 2);
    EXPECT_EQ(m_loader->GetNumofDWORD(), 3);
    EXPECT_EQ(m_loader->GetNumofString(), 2);
    EXPECT_EQ(m_loader->GetDWORD(0, 2), 3u);
    EXPECT_EQ(m_loader->GetDWORD(1, 2), 0xFFFFFFFFu);
    // Row 2 and, below, column 3 are the first ones out of range. Both read as 0, the same as a
    // stored 0.
    EXPECT_EQ(m_loader->GetDWORD(2, 0), 0u);
    EXPECT_EQ(m_loader->GetDWORD(0, 3), 0u);
    EXPECT_STREQ(m_loader->GetString(0, 1), platform::text::Utf8ToSjis("効果音").c_str());
    EXPECT_STREQ(m_loader->GetString(1, 0), "");
    // A missing text is null, while an empty cell is an empty string.
    EXPECT_EQ(m_loader->GetString(1, 2), nullptr);
    EXPECT_EQ(m_loader->Find("left"), 30u);  // a later equal key replaces the value
    EXPECT_EQ(m_loader->Find(platform::text::Utf8ToSjis("右").c_str()), 20u);
    // An unknown key also gives 0, so Find cannot tell it from a key stored with 0.
    EXPECT_EQ(m_loader->Find("right"), 0u);
}

// A file of no bytes counts as success, but no version is read and it stays at -1.
TEST_F(XxiBinaryTest, EmptyFileLoadsWithNothingSet) {
    EXPECT_TRUE(Load({}));
    EXPECT_EQ(m_loader->GetVersion(), -1);
    EXPECT_EQ(m_loader->GetNumofLink(), 0);
    EXPECT_TRUE(Debug().empty());
}

TEST_F(XxiBinaryTest, BadMagicAndMissingFilesReport) {
    CXXIBinaryWriter writer = Sample();
    writer.magic = "XI3";
    EXPECT_FALSE(Load(writer.Build()));
    // The loader takes the path in Shift-JIS, while the recorded messages are UTF-8.
    const std::string path = platform::text::SjisToUtf8(m_path);
    EXPECT_EQ(Debug(), std::vector<std::string>{path + "\nヘッダエラー"});
    // The fourth byte must be the zero that ends "XI2"; here it is an 'X'.
    writer.magic = "XI2X";
    EXPECT_FALSE(Load(writer.Build()));
    EXPECT_FALSE(Load({'X', 'I', '2'}));  // no terminator

    std::filesystem::remove(m_folder.Host("se.wai"));
    m_recorder.ClearRecorded();
    // Calls the loader directly, because the fixture's Load would write the file again.
    EXPECT_FALSE(m_loader->Load(m_path.c_str()));
    EXPECT_EQ(Debug(), std::vector<std::string>{"XXIファイル【 " + path + " 】読み込みに失敗しました"});
}

// Starts at four bytes, the complete magic with its terminator. From there on a cut file is
// refused without a message, unlike a bad magic.
TEST_F(XxiBinaryTest, EveryTruncationFailsQuietly) {
    const std::vector<std::uint8_t> bytes = Sample().Build();
    for (std::size_t size = 4; size < bytes.size(); ++size) {
        EXPECT_FALSE(Load(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + size))) << size;
        EXPECT_TRUE(Debug().empty()) << size;
    }
}

TEST_F(XxiBinaryTest, CountsLargerThanTheFileAreRefused) {
    struct Case {
        const char* label;
        void (*set)(CXXIBinaryWriter&);
    };
    // Each case changes only the announced counts; the rows and keys written stay those of the
    // sample. The last one announces 4 keys where 3 follow, so the read runs out at the very end
    // of the file.
    const Case cases[] = {
        {"links", [](CXXIBinaryWriter& w) { w.linkCount = 0x7FFFFFFF; }},
        {"links and columns",
         [](CXXIBinaryWriter& w) { w.linkCount = 0x7FFFFFFF, w.dwordCount = 0x7FFFFFFF; }},
        {"columns", [](CXXIBinaryWriter& w) { w.dwordCount = 1000000; }},
        {"texts", [](CXXIBinaryWriter& w) { w.stringCount = 0x7FFFFFFF; }},
        {"keys", [](CXXIBinaryWriter& w) { w.keyCount = 0x7FFFFFFF; }},
        {"one key too many", [](CXXIBinaryWriter& w) { w.keyCount = 4; }},
    };
    for (const Case& c : cases) {
        CXXIBinaryWriter writer = Sample();
        c.set(writer);
        EXPECT_FALSE(Load(writer.Build())) << c.label;
    }
    // Negative counts read nothing.
    CXXIBinaryWriter negative;
    negative.rows = {};
    negative.linkCount = -3;
    negative.dwordCount = -1;
    EXPECT_TRUE(Load(negative.Build()));
    // The negative count is stored as it was read, so a caller looping up to it does nothing, and
    // cell lookups still give 0.
    EXPECT_EQ(m_loader->GetNumofLink(), -3);
    EXPECT_EQ(m_loader->GetDWORD(0, 0), 0u);
}

// A second load replaces version and cells but adds to the keys. The new table is one row of one
// number, so cells (0, 1) and (1, 0) of the old one now read as 0, while "left" still gives 30.
TEST_F(XxiBinaryTest, SecondLoadKeepsEarlierKeys) {
    ASSERT_TRUE(Load(Sample().Build()));
    CXXIBinaryWriter next;
    next.version = 0;
    next.rows = {{{9}, {}}};
    next.keys = {{"new", 1}};
    ASSERT_TRUE(Load(next.Build()));
    EXPECT_EQ(m_loader->GetVersion(), 0);
    EXPECT_EQ(m_loader->GetNumofLink(), 1);
    EXPECT_EQ(m_loader->GetDWORD(0, 0), 9u);
    EXPECT_EQ(m_loader->GetDWORD(0, 1), 0u);
    EXPECT_EQ(m_loader->GetDWORD(1, 0), 0u);
    EXPECT_EQ(m_loader->Find("new"), 1u);
    EXPECT_EQ(m_loader->Find("left"), 30u);
}

}  // namespace
