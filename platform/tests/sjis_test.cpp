#include <gtest/gtest.h>

#include "platform/text/sjis.h"

using platform::text::SjisToUtf8;
using platform::text::TrySjisToUtf8;
using platform::text::Utf8ToSjis;

TEST(Sjis, RoundTripsJapaneseAndAscii) {
    const std::string utf8 = "表示 main関数の処理が終わりました ｷｬﾝｾﾙ";
    const std::string sjis = Utf8ToSjis(utf8);
    // "表" is 0x95 0x5C: a trail byte equal to the backslash.
    ASSERT_GE(sjis.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(sjis[0]), 0x95);
    EXPECT_EQ(static_cast<unsigned char>(sjis[1]), 0x5C);
    EXPECT_EQ(SjisToUtf8(sjis), utf8);
}

TEST(Sjis, DamagedTextIsMarkedNotDropped) {
    const std::string bad = std::string("ab") + '\x81';  // lead byte cut at the end
    EXPECT_EQ(SjisToUtf8(bad), "ab?");
    std::string out = "untouched";
    EXPECT_FALSE(TrySjisToUtf8(bad, out));
    EXPECT_EQ(out, "untouched");
}
