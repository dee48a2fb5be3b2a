#include <gtest/gtest.h>

#include "foundation/sjis_literal.h"
#include "foundation/string_wrapper.h"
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

}  // namespace
