/*
 * Checks the string pages of the script machine: counting, cutting, reading, rewriting, erasing,
 * copying, appending and comparing their text. Test text is written as UTF-8, stored as Shift-JIS
 * and converted back before it is compared, so indexes count characters while sizes count bytes.
 * The pages come from the fixture's page manager, and a test often holds several of them at once.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/text/sjis_literal.h"
#include "platform/text/sjis.h"
#include "script_vm/page_manager.h"

namespace {

using common::SJ;
using kolm3vm::CPage;
using kolm3vm::CPageManager;

// Page makes a new page on each call, and tests go on using references from earlier calls, so
// adding a page must not move the existing ones.
class StringPages : public ::testing::Test {
protected:
    // A string page holding the (UTF-8) text as Shift-JIS.
    CPage& Page(const std::string& utf8) {
        const std::int32_t number = m_pages.NewStringPage();
        CPage* page = m_pages.GetPage(number);
        EXPECT_TRUE(page->SetString(SJ(utf8.c_str()).c_str()));
        return *page;
    }
    static std::string Utf8(const std::string& sjis) { return platform::text::SjisToUtf8(sjis); }
    static std::string Text(const CPage& page) {
        // Uses the stored length instead of searching for the terminator, so a wrong GetTextLength
        // shows up in the comparison.
        return Utf8(std::string(page.GetText(), page.GetTextLength()));
    }

    CPageManager m_pages{nullptr};
};

TEST_F(StringPages, CountCharactersNotBytes) {
    EXPECT_EQ(Page("あいう").GetLength(), 3);
    EXPECT_EQ(Page("aあb").GetLength(), 3);
    EXPECT_EQ(Page("").GetLength(), 0);
    // A lead byte at the very end stands alone; no walk passes the NUL.
    CPage& cut = Page("");
    ASSERT_TRUE(cut.SetString("a\x82"));
    EXPECT_EQ(cut.GetLength(), 2);
    EXPECT_EQ(cut.GetChar(1), 0x82);
}

TEST_F(StringPages, PartsFollowTheClippingRules) {
    // A start outside the text gives an empty part and is not pulled to 0, while a length past the
    // end is cut to what is left. The rows with 0x7FFFFFFF would catch an overflow in start plus
    // length.
    const struct {
        std::int32_t start;
        std::int32_t length;
        const char* expected;
    } cases[] = {
        {1, 1, "い"},
        {1, 10, "いう"},
        {3, 1, ""},
        {2, -1, ""},
        {1, -5, "いう"},
        {0, 0, ""},
        {-1, 2, ""},
        {0, 3, "あいう"},
        {2, 1, "う"},
        {5, 1, ""},
        {0, 0x7FFFFFFF, "あいう"},
        {1, 0x7FFFFFFF, "いう"},
        {0x7FFFFFFF, 0x7FFFFFFF, ""},
    };
    CPage& text = Page("あいう");
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8(text.GetPart(c.start, c.length)), c.expected) << c.start << ", " << c.length;
    }
}

TEST_F(StringPages, CharactersAreReadAsLittleEndianCodes) {
    CPage& text = Page("あいう");
    // あ is the bytes 82 A0; the first byte becomes the low half, giving 0xA082. A negative index
    // reads the first character, and one past the end reads 0.
    EXPECT_EQ(text.GetChar(0), 0xA082);
    EXPECT_EQ(text.GetChar(-4), 0xA082);
    EXPECT_EQ(text.GetChar(2), 0xA482);
    EXPECT_EQ(text.GetChar(3), 0);
    EXPECT_EQ(Page("").GetChar(0), 0);
    EXPECT_EQ(Page("xy").GetChar(1), 'y');
}

TEST_F(StringPages, SetCharRewritesOneCharacter) {
    CPage& wide = Page("あいう");
    const std::uint32_t size = wide.GetSize();
    ASSERT_TRUE(wide.SetChar(1, 0x41));
    EXPECT_EQ(Text(wide), "あAう");
    // Two characters of two bytes and one of a single byte: 2 + 1 + 2 = 5. The text shrinks, but
    // the block does not.
    EXPECT_EQ(wide.GetTextLength(), 5u);
    EXPECT_EQ(wide.GetSize(), size);

    CPage& narrow = Page("abc");
    ASSERT_TRUE(narrow.SetChar(0, 0xA082));
    EXPECT_EQ(Text(narrow), "あbc");
    // Widening the first character makes 4 bytes of text, and the terminator brings the block to
    // 5.
    EXPECT_EQ(narrow.GetSize(), 5u);

    CPage& both = Page("あい");
    ASSERT_TRUE(both.SetChar(1, 0xA082));
    EXPECT_EQ(Text(both), "ああ");
    // Past the end and negative indexes change nothing and succeed.
    ASSERT_TRUE(both.SetChar(2, 0x41));
    ASSERT_TRUE(both.SetChar(-1, 0x41));
    EXPECT_EQ(Text(both), "ああ");
}

TEST_F(StringPages, EraseCharMovesTheRestDown) {
    CPage& text = Page("aあb");
    const std::uint32_t size = text.GetSize();
    // Index 1 is あ, two bytes wide, so the b behind it has to move down by two.
    text.EraseChar(1);
    EXPECT_EQ(Text(text), "ab");
    EXPECT_EQ(text.GetSize(), size);
    text.EraseChar(1);
    EXPECT_EQ(Text(text), "a");
    EXPECT_EQ(text.GetText()[1], '\0');
    text.EraseChar(5);
    text.EraseChar(-1);
    EXPECT_EQ(Text(text), "a");
}

TEST_F(StringPages, StoresKeepALargerBlock) {
    CPage& text = Page("");
    ASSERT_TRUE(text.SetSize(20));
    ASSERT_TRUE(text.SetString("abc"));
    EXPECT_EQ(text.GetSize(), 20u);
    ASSERT_TRUE(text.CopyString(Page("a longer text than twenty bytes")));
    // The text is 31 bytes long and needs one more for the terminator.
    EXPECT_EQ(text.GetSize(), 32u);
    // Source and target are the same page, so the old text must not be lost before it has been
    // read.
    ASSERT_TRUE(text.CopyString(text));
    EXPECT_EQ(Text(text), "a longer text than twenty bytes");
}

TEST_F(StringPages, AppendSetsTheSizeToTheText) {
    CPage& text = Page("ab");
    ASSERT_TRUE(text.SetSize(20));
    ASSERT_TRUE(text.SetString("ab"));
    ASSERT_TRUE(text.AppendString(Page("")));
    EXPECT_EQ(Text(text), "ab");
    // Unlike SetString, an append cuts the 20-byte block down to the text, here 2 + 1 bytes, even
    // when nothing is added.
    EXPECT_EQ(text.GetSize(), 3u);
    ASSERT_TRUE(text.AppendString(Page("いう")));
    EXPECT_EQ(Text(text), "abいう");
    EXPECT_EQ(text.GetSize(), 7u);
    // A page appended to itself doubles.
    ASSERT_TRUE(text.AppendString(text));
    EXPECT_EQ(Text(text), "abいうabいう");
}

TEST_F(StringPages, ComparisonsAreByteForByte) {
    CPage& text = Page("あa");
    EXPECT_TRUE(text.EqualsText(SJ("あa").c_str()));
    EXPECT_FALSE(text.EqualsText(SJ("あ").c_str()));
    EXPECT_FALSE(text.DiffersFrom(Page("あa")));
    // Neither letter case nor a trailing space is overlooked.
    EXPECT_TRUE(text.DiffersFrom(Page("あA")));
    EXPECT_TRUE(text.DiffersFrom(Page("あa ")));
}

}  // namespace
