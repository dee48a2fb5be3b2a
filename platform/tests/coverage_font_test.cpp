#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/coverage_font.h"
#include "platform/text/host_font.h"
#include "platform/text/sjis.h"

namespace {

using platform::text::CCoverageFont;

// Samples set when the text is drawn into a cell of `size` squared.
int Covered(CCoverageFont& font, int size, const std::string& sjis) {
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(size) * size, 0);
    font.TextOutCoverage(samples.data(), size, size, size, sjis);
    return static_cast<int>(std::count(samples.begin(), samples.end(), 255));
}

// The program looks the faces' files up on a thread of its own at start-up,
// while the main thread opens the window and, soon after, the first fonts:
// fonts opened during the lookup find the faces a later font finds, and draw
// what it draws.
TEST(CoverageFont, FontsOpenedDuringTheStartUpLookupMatchLaterOnes) {
    const std::string gothic = platform::text::Utf8ToSjis("ＭＳ ゴシック");
    const std::string mincho = platform::text::Utf8ToSjis("ＭＳ 明朝");
    const std::string text = platform::text::Utf8ToSjis("永字");
    std::thread lookup(platform::text::PrepareCoverageFonts);
    CCoverageFont early;
    CCoverageFont earlyMincho;
    platform::text::CHostFont host;
    const bool opened = early.Open(gothic, 48);
    const bool openedMincho = earlyMincho.Open(mincho, 48);
    const bool hostOpened = host.Open({gothic, 16});
    lookup.join();
    ASSERT_TRUE(opened && openedMincho && hostOpened);

    CCoverageFont later;
    ASSERT_TRUE(later.Open(gothic, 48));
    EXPECT_EQ(early.FilePath(), later.FilePath());
    EXPECT_NE(earlyMincho.FilePath(), early.FilePath());
    const int covered = Covered(later, 48, text);
    EXPECT_GT(covered, 100);
    EXPECT_EQ(Covered(early, 48, text), covered);
}

}  // namespace
