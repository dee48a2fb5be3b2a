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

// The whole cell of `size` squared as drawn.
std::vector<std::uint8_t> Cell(CCoverageFont& font, int size, const std::string& sjis) {
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(size) * size, 0);
    font.TextOutCoverage(samples.data(), size, size, size, sjis);
    return samples;
}

// Fonts of one file share what was opened before, each at its own size: a
// font draws the same whatever sizes other fonts of the file took before or
// hold at the same time, on this thread or on others.
TEST(CoverageFont, FontsOfOneFileDrawAsIfAlone) {
    const std::string gothic = platform::text::Utf8ToSjis("ＭＳ ゴシック");
    const std::string text = platform::text::Utf8ToSjis("永字A");
    const int sizes[] = {48, 20, 64};
    std::vector<std::vector<std::uint8_t>> expected;
    for (int size : sizes) {
        CCoverageFont font;
        ASSERT_TRUE(font.Open(gothic, size));
        expected.push_back(Cell(font, size, text));
        EXPECT_GT(std::count(expected.back().begin(), expected.back().end(), 255), size) << size;
    }
    // All three open at once, drawn in turn, then one reopened at each size.
    CCoverageFont held[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(held[i].Open(gothic, sizes[i]));
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Cell(held[i], sizes[i], text), expected[i]) << sizes[i];
    for (int i = 2; i >= 0; --i) {
        ASSERT_TRUE(held[0].Open(gothic, sizes[i]));
        EXPECT_EQ(Cell(held[0], sizes[i], text), expected[i]) << sizes[i];
    }
    // Fonts opened, drawn and closed on several threads at once.
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 6; ++round) {
                const int i = (t + round) % 3;
                CCoverageFont font;
                if (!font.Open(gothic, sizes[i]) || Cell(font, sizes[i], text) != expected[i])
                    ++mismatches[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

}  // namespace
