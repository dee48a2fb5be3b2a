/*
 * Runs the text loader over small tables written as UTF-8 and checks its getters and the debug
 * messages it prints. The fixture turns each text into the stored form first, so tables can be
 * given as plain literals. One test per entry of a case table covers the parse errors, and a
 * seeded run feeds damaged bytes. The last test needs no file: it creates loaders by id and
 * follows their reference counts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data_files/tests/xxi_loader_test.h"
#include "platform/text/sjis.h"
#include "testing/xxi_writer.h"

namespace {

// Loads text tables written in UTF-8 by the tests, stored as the format
// stores them (Shift-JIS, halves of each byte exchanged).
class XxiTextTest : public xxitest::XxiLoaderTest {
protected:
    XxiTextTest() : XxiLoaderTest(xxi::kIID_TextLoader, "table.bgi", "xxi-text") {}

    using XxiLoaderTest::Load;
    bool Load(const std::string& utf8Text) {
        std::string sjis;
        EXPECT_TRUE(platform::text::TryUtf8ToSjis(utf8Text, sjis));
        return Load(testsupport::EncodeXXIText(sjis));
    }
};

TEST_F(XxiTextTest, LoadsRowsRangesDefaultsAndKeys) {
    ASSERT_TRUE(
        Load("// 効果音の表 ソ\n"
             "Version = 1\n"
             "NumofLink = 10\n"
             "NumofDWORD=4 NumofString = 2\n"
             "DefaultDWORD [3] = 9\n"
             "DWORD {\n"
             "  0, 10, 11, 12, 13\n"
             "  [2-5], 7, 8   // columns 2 and 3 keep their values\n"
             "  [ 8 - 9 ], -1\n"
             "  [5-2], 70\n"
             "  6\n"
             "  7 , 4294967295\n"
             "}\n"
             "data DWORD { \"key\" = 5 \"キー\" = 6 \"key\" = 7 \"ソ\"=8 }\n"));
    EXPECT_TRUE(Debug().empty());
    EXPECT_EQ(m_loader->GetVersion(), 1);
    EXPECT_EQ(m_loader->GetNumofLink(), 10);
    EXPECT_EQ(m_loader->GetNumofDWORD(), 4);
    EXPECT_EQ(m_loader->GetNumofString(), 2);

    // Row 1 is never named, so it keeps zeros and the default 9 in column 3. The reversed [5-2]
    // has its 70 read but written nowhere, and row 6 has no comma after it, so it stays as it was.
    // 4294967295 and -1 both end up as 0xFFFFFFFF.
    const std::uint32_t expected[10][4] = {
        {10, 11, 12, 13},       {0, 0, 0, 9},           {7, 8, 0, 9}, {7, 8, 0, 9},
        {7, 8, 0, 9},           {7, 8, 0, 9},           {0, 0, 0, 9}, {0xFFFFFFFFu, 0, 0, 9},
        {0xFFFFFFFFu, 0, 0, 9}, {0xFFFFFFFFu, 0, 0, 9},
    };
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(m_loader->GetDWORD(row, column), expected[row][column]) << row << "," << column;
        }
    }
    // Each pair misses the 10 by 4 table by one, on either side; such cells read as 0.
    for (auto [row, column] : {std::pair{-1, 0}, {10, 0}, {0, 4}, {0, -1}}) {
        EXPECT_EQ(m_loader->GetDWORD(row, column), 0u);
    }
    // Text cells exist once NumofString is given and start as empty strings, while a cell outside
    // the table gives null.
    ASSERT_NE(m_loader->GetString(9, 1), nullptr);
    EXPECT_STREQ(m_loader->GetString(9, 1), "");
    EXPECT_EQ(m_loader->GetString(9, 2), nullptr);
    EXPECT_EQ(m_loader->GetString(10, 0), nullptr);

    // The key appears twice in the text, with 5 and then 7, and the later value wins.
    EXPECT_EQ(m_loader->Find("key"), 7u);
    EXPECT_EQ(m_loader->Find(platform::text::Utf8ToSjis("キー").c_str()), 6u);
    // The second byte of this character in Shift-JIS is 0x5C, the backslash code, which must be
    // kept as part of the character and not act as an escape.
    EXPECT_EQ(m_loader->Find(platform::text::Utf8ToSjis("ソ").c_str()), 8u);
    EXPECT_EQ(m_loader->Find("KEY"), 0u);
    EXPECT_EQ(m_loader->Reserved(5), 0);
}

TEST_F(XxiTextTest, VersionAndCountsDefaultAndAReloadStartsAfresh) {
    ASSERT_TRUE(Load("Version = 1"));
    EXPECT_EQ(m_loader->GetVersion(), 1);
    EXPECT_EQ(m_loader->GetNumofLink(), 0);
    EXPECT_EQ(m_loader->GetDWORD(0, 0), 0u);

    ASSERT_TRUE(Load("NumofLink = 2 NumofDWORD = 1 DWORD { 1, 5 } data DWORD { \"a\" = 1 }"));
    // This text has no Version, so the 1 from the previous load must have been reset to -1.
    EXPECT_EQ(m_loader->GetVersion(), -1);
    EXPECT_EQ(m_loader->GetDWORD(1, 0), 5u);
    EXPECT_EQ(m_loader->Find("a"), 1u);
    // Blanks and a comment hold no statement: the load succeeds and leaves the table empty,
    // without the rows and key of the load before.
    ASSERT_TRUE(Load("  \n// nothing but a comment"));
    EXPECT_EQ(m_loader->GetNumofLink(), 0);
    EXPECT_EQ(m_loader->GetDWORD(1, 0), 0u);
    EXPECT_EQ(m_loader->Find("a"), 0u);
}

TEST_F(XxiTextTest, UnreadableFilesFail) {
    Write({});
    EXPECT_FALSE(m_loader->Load(m_path.c_str()));
    const std::string path = platform::text::SjisToUtf8(m_path);
    EXPECT_EQ(Debug(), std::vector<std::string>{"XXIファイル【 " + path + " 】読み込みに失敗しました\n"});
    std::filesystem::remove(m_folder.Host("table.bgi"));
    EXPECT_FALSE(m_loader->Load(m_path.c_str()));
}

TEST_F(XxiTextTest, ColumnsDeclaredBeforeRowsHoldNoValues) {
    // NumofDWORD runs while there are no rows to size, so the ten rows made afterwards have no
    // cells. DefaultDWORD[1] passes its check against the count 4 but finds nothing to set, and
    // the first value of row 0 is already one too many. The declared count stays readable after
    // the failure.
    EXPECT_FALSE(Load("NumofDWORD = 4\nNumofLink = 10\nDefaultDWORD[1] = 3\nDWORD {\n 0, 1 }"));
    EXPECT_EQ(Debug(), std::vector<std::string>{"XXI解析エラー(5)\nデータの個数がNumofDWORDを超えました"});
    EXPECT_EQ(m_loader->GetNumofDWORD(), 4);
    EXPECT_EQ(m_loader->GetDWORD(0, 1), 0u);
}

struct SyntaxCase {
    const char* text;
    const char* message;  // a leading %PATH% stands for the file's path
};

// The number in a message is the line the reader has reached when it gives up: "Version =\n\n"
// reports 3 because blanks are skipped in search of the number. The last cases test the limit of
// 4194304 cells: 4096 rows of 512 DWORDs fit with 2097152, but 1024 strings more make 4096 * 1536
// = 6291456.
const SyntaxCase kSyntaxCases[] = {
    {"Version 1", "XXI解析エラー(1)\n【 Version 】の後に【 = 】がありません"},
    {"Version =\n\n", "XXI解析エラー(3)\n【 Version = 】の後に数値がありません"},
    {"Version = -", "XXI解析エラー(1)\n【 Version = 】の後に数値がありません"},
    {"data {", "XXI解析エラー(1)\n【 data 】の後に【 unsigned int 】がありません"},
    {"data DWORD \"a\"", "XXI解析エラー(1)\n【 data unsigned int 】の後に【 { 】がありません"},
    {"data DWORD { a = 1 }", "XXI解析エラー(1)\n【 data unsigned int 】のキーが文字列ではありません"},
    {"data DWORD { \"a\" 1 }", "XXI解析エラー(1)\n【 data unsigned int 】キーの後に【 = 】がありません"},
    {"data DWORD { \"a\" = }",
     "XXI解析エラー(1)\n【 data unsigned int { ... キー = 】の後に数値がありません"},
    {"data DWORD { \"a\" = 1\n \"open = 2 }",
     "XXI解析エラー(2)\n【 data unsigned int 】のキーが【 \" 】で閉じられていません"},
    {"NumofLink 2", "XXI解析エラー(1)\n【 NumofLink 】の後に【 = 】がありません"},
    {"NumofLink = x", "XXI解析エラー(1)\n【 NumofLink = 】の後に数値がありません"},
    {"NumofDWORD", "XXI解析エラー(1)\n【 NumofDWORD 】の後に【 = 】がありません"},
    {"NumofDWORD = =", "XXI解析エラー(1)\n【 NumofDWORD = 】の後に数値がありません"},
    {"NumofString 1", "XXI解析エラー(1)\n【 NumofString 】の後に【 = 】がありません"},
    {"NumofString =", "XXI解析エラー(1)\n【 NumofString = 】の後に数値がありません"},
    {"DefaultDWORD 0", "XXI解析エラー(1)\n【 DefaultDWORD 】の後に【 [ 】がありません"},
    {"DefaultDWORD [ ]", "XXI解析エラー(1)\n【 DefaultDWORD[ 】の後に数値がありません"},
    {"DefaultDWORD [0 =", "XXI解析エラー(1)\n【 DefaultDWORD[nNum 】の後に【 ] 】がありません"},
    {"DefaultDWORD [0] 1", "XXI解析エラー(1)\n【 DefaultDWORD[nNum] 】の後に【 = 】がありません"},
    {"DefaultDWORD [0] =", "XXI解析エラー(1)\n【 DefaultDWORD[nNum] = 】の後に数値がありません"},
    {"NumofLink = 2 NumofDWORD = 2\nDefaultDWORD[2] = 1",
     "XXI解析エラー(2)\n【 DefaultDWORD[2] 】の列番号がNumofDWORDを超えました"},
    {"DWORD 0", "XXI解析エラー(1)\n【 unsigned int 】の後に【 { 】がありません"},
    {"NumofLink = 4 DWORD { [ ]", "XXI解析エラー(1)\n【 unsigned int { ... [ 】の後に数値がありません"},
    {"NumofLink = 4 DWORD { [1 2]",
     "XXI解析エラー(1)\n【 unsigned int { ... [nNum1 】の後に【 - 】がありません"},
    {"NumofLink = 4 DWORD { [1-]",
     "XXI解析エラー(1)\n【 unsigned int { ... [nNum1- 】の後に数値がありません"},
    {"NumofLink = 4 DWORD { [1-2,",
     "XXI解析エラー(1)\n【 unsigned int { ... [nNum1-nNum2 】の後に【 ] 】がありません"},
    {"NumofLink = 4 DWORD {\n[1-4], 1 }", "XXI解析エラー(2)\n[1 - 4]の範囲がNumofLinkを超えました"},
    {"NumofLink = 4 DWORD { [-1-2], 1 }", "XXI解析エラー(1)\n[-1 - 2]の範囲がNumofLinkを超えました"},
    {"NumofLink = 4 DWORD { 4, 1 }", "XXI解析エラー(1)\n[4]の行番号がNumofLinkを超えました"},
    {"NumofLink = 4 DWORD { -1 }", "XXI解析エラー(1)\n[-1]の行番号がNumofLinkを超えました"},
    {"NumofLink = 4 NumofDWORD = 2 DWORD { 1, 2 ",
     "XXI解析エラー(1)\n【 unsigned int { ... 】の後に数値がありません"},
    {"NumofLink = 4 DWORD { , }", "XXI解析エラー(1)\n【 unsigned int { ... 】の後に数値がありません"},
    {"NumofLink = 4 NumofDWORD = 2 DWORD { 1, 2, }",
     "XXI解析エラー(1)\n【 unsigned int { ..., 】の後に数値がありません"},
    {"NumofLink = 4 NumofDWORD = 2 DWORD { 1, 2, 3, 4 }",
     "XXI解析エラー(1)\nデータの個数がNumofDWORDを超えました"},
    {"Version = 1\nversion = 2", "%PATH% (2)\n【 version 】解析不能なキーワードです"},
    {"12", "%PATH% (1)\n【 12 】解析不能なキーワードです"},
    {"Version = 1\n@", "XXI解析エラー(2)\nトークン解析エラーです"},
    {"Version = 1 / 2", "XXI解析エラー(1)\nトークン解析エラーです"},
    {"NumofLink = 2147483647",
     "XXI解析エラー(1)\n【 NumofLink = 2147483647 】は表の大きさの上限を超えました"},
    {"NumofLink = 4096 NumofDWORD = 4096",
     "XXI解析エラー(1)\n【 NumofDWORD = 4096 】は表の大きさの上限を超えました"},
    {"NumofLink = 4096 NumofDWORD = 512 NumofString = 1024",
     "XXI解析エラー(1)\n【 NumofString = 1024 】は表の大きさの上限を超えました"},
};

class XxiSyntaxTest : public XxiTextTest, public ::testing::WithParamInterface<SyntaxCase> {};

TEST_P(XxiSyntaxTest, FailsWithItsMessage) {
    EXPECT_FALSE(Load(GetParam().text));
    std::string message = GetParam().message;
    const std::string marker = "%PATH%";
    // The path is known only at run time, so the table holds a marker for it; rfind with position
    // 0 matches at the very start only.
    if (message.rfind(marker, 0) == 0)
        message = platform::text::SjisToUtf8(m_path) + message.substr(marker.size());
    EXPECT_EQ(Debug(), std::vector<std::string>{message});
}

INSTANTIATE_TEST_SUITE_P(Xxi, XxiSyntaxTest, ::testing::ValuesIn(kSyntaxCases));

TEST_F(XxiTextTest, TokensAndKeysAreLimitedTo1023Bytes) {
    const std::string longest(1023, 'k');
    ASSERT_TRUE(Load("data DWORD { \"" + longest + "\" = 4 }"));
    EXPECT_EQ(m_loader->Find(longest.c_str()), 4u);
    EXPECT_FALSE(Load("data DWORD { \"" + longest + "k\" = 4 }"));
    EXPECT_EQ(Debug(), std::vector<std::string>{
                           "XXI解析エラー(1)\n【 data unsigned int 】のキーが文字列ではありません"});

    const std::string word(1023, 'w');
    // A word of 1023 bytes is still a token and fails as an unknown keyword; with one byte more
    // the tokenizer itself fails.
    EXPECT_FALSE(Load(word));
    EXPECT_EQ(Debug(), std::vector<std::string>{platform::text::SjisToUtf8(m_path) + " (1)\n【 " + word +
                                                " 】解析不能なキーワードです"});
    EXPECT_FALSE(Load(word + "w"));
    EXPECT_EQ(Debug(), std::vector<std::string>{"XXI解析エラー(1)\nトークン解析エラーです"});
    // An overlong number fails inside GetNumber, so the Version statement reports a missing number
    // instead of a token error.
    EXPECT_FALSE(Load("Version = " + std::string(1024, '1')));
    EXPECT_EQ(Debug(), std::vector<std::string>{"XXI解析エラー(1)\n【 Version = 】の後に数値がありません"});
}

// Random damage to the stored text never crashes the loader.
TEST_F(XxiTextTest, MutatedTextsNeverCrash) {
    const std::string good =
        "Version = 1\nNumofLink = 6\nNumofDWORD = 3\nNumofString = 1\nDefaultDWORD[2] = 4\n"
        "DWORD {\n 0, 1, 2, 3\n [1-4], 5, 6\n 5, 7 }\ndata DWORD { \"a\" = 1 \"b\" = 2 }\n";
    std::mt19937 random(7);
    int loaded = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> bytes = testsupport::EncodeXXIText(good);
        // Every third round cuts the data to a length from 1 byte up to its full size, never to
        // zero.
        if (round % 3 == 2) {
            bytes.resize(random() % bytes.size() + 1);
        } else {
            // The bound is drawn again on each pass; since it lies between 1 and 3, at least one
            // and at most three bytes are overwritten.
            for (int i = 0; i < 1 + static_cast<int>(random() % 3); ++i) {
                bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
            }
        }
        // The bytes are already in stored form, so they go to the file directly and not through
        // the fixture's encoding Load.
        Write(bytes);
        loaded += m_loader->Load(m_path.c_str()) ? 1 : 0;
        // The getters are called after failed loads too, with indexes outside the 6 by 3 table,
        // because a partly filled table must still answer.
        for (int row = -1; row <= 7; ++row) {
            for (int column = -1; column <= 4; ++column) {
                m_loader->GetDWORD(row, column);
                m_loader->GetString(row, column);
            }
        }
    }
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 300);
}

TEST(XxiLoaderTest, CreatesByIdOnly) {
    IXXILoader* text = xxi::CreateLoader(xxi::kIID_TextLoader);
    IXXILoader* binary = xxi::CreateLoader(xxi::kIID_BinaryLoader);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(text->GetVersion(), -1);
    // A new loader already carries one reference for its creator, so AddRef gives 2. The Release
    // that reaches 0 destroys the object, and the pointer must not be used after it.
    EXPECT_EQ(text->AddRef(), 2);
    EXPECT_EQ(text->Release(), 1);
    EXPECT_EQ(text->Release(), 0);
    EXPECT_EQ(binary->Release(), 0);
    EXPECT_EQ(xxi::CreateLoader(common::MakeGUID("{614E22EE-F8C1-4389-B3DA-59CB21E62CEE}")), nullptr);
}

}  // namespace
