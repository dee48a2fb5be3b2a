/*
 * Puts text on the clipboard and reads it back unchanged, first through direct calls with a
 * Shift-JIS string, then through script operations 0 and 1 of the dispatch.
 */
#include <gtest/gtest.h>

#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_wrapper.h"
#include "system_libraries/clipboard_library.h"

namespace {

TEST(ClipboardLibraryTest, ShiftJisTextRoundTripsHeadless) {
    ASSERT_TRUE(clipboard::Create());
    common::CStringWrapper text(common::SJ("テキスト: 表示"));
    clipboard::SetText(&text);
    EXPECT_EQ(clipboard::GetText(), text.Str());
    clipboard::SetText(nullptr);  // changes nothing
    EXPECT_EQ(clipboard::GetText(), text.Str());
    clipboard::Destroy();
    // Still the desktop's clipboard without the component.
    EXPECT_EQ(clipboard::GetText(), text.Str());
}

TEST(ClipboardLibraryTest, ScriptOperationsPutAndGetText) {
    ASSERT_TRUE(clipboard::Create());
    const auto call = [](int function, IString* text) {
        kolm3vm::HLLCell arguments[1] = {reinterpret_cast<kolm3vm::HLLCell>(text)};
        // Neither operation gives a result, so this marker must survive the call; the return value
        // only tells whether the number is known.
        kolm3vm::HLLCell result = 0xDEAD;
        const bool known = clipboard::HLLDispatch(function, arguments, &result);
        EXPECT_EQ(result, 0xDEADu);  // no result
        return known;
    };
    // Starting with an empty text shows that a read replaces "unset" with nothing instead of
    // leaving it there.
    common::CStringWrapper empty("");
    EXPECT_TRUE(call(0, &empty));
    common::CStringWrapper out("unset");
    EXPECT_TRUE(call(1, &out));
    EXPECT_EQ(out.Str(), "");

    common::CStringWrapper text(common::SJ("あいう"));
    EXPECT_TRUE(call(0, &text));
    EXPECT_TRUE(call(1, &out));
    EXPECT_EQ(out.Str(), text.Str());
    EXPECT_FALSE(call(2, &out));
    clipboard::Destroy();
}

}  // namespace
