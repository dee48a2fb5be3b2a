/*
 * Checks how parts are counted by kind: the refresh that re-reads the part numbers at intervals,
 * the short status text, the tabular report, and the conversion of wheel deltas to rows. The
 * fixture tests work on the global engine: a refresh tick supplies the part numbers, a list window
 * rebuilt from them tallies shown and hidden parts, and two append functions format the tallies.
 * The text tests need no engine, as they use an empty list window or set its tallies directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"
#include "parts/part_tree/gui_component.h"
#include "parts/gui_engine.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/sounds/sound_manager.h"
#include "parts/tests/gui_fixture.h"
#include "tools/parts_inspector/parts_list.h"
#include "tools/parts_inspector/parts_page_counts.h"

namespace {

using namespace partsengine;
using common::SJ;
using dpparts::CDPPartsListWindow;

// Cuts the text at its line feeds and drops them. Without a final line feed, start stops short of
// the size and the expectation fails; an empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(start, text.size()) << "the report ends with a line feed";
    return lines;
}

// Three shown and two hidden buttons on the global engine.
class PartsPageCountsTest : public ::testing::Test {
protected:
    void SetUp() override {
        CGUIViewFactory::Register(kViewButton, [](CGUIComponent* part, CGUIComponentList*, CGUIController*) {
            return new partstest::CFakeView(kViewButton, part);
        });
        ASSERT_TRUE(Create());
        GetEngine()->GetStack().Init(nullptr, nullptr, nullptr, nullptr, &m_sounds);
    }
    // The engine goes first, while the button factory and m_sounds, which the stack was given,
    // still exist.
    void TearDown() override {
        Destroy();
        CGUIViewFactory::Register(kViewButton, nullptr);
    }
    static void AddButtons() {
        for (int number = 1; number <= 5; ++number) {
            CGUIComponent* part = GetEngine()->GetStack().Get(number);
            part->MakeButtonView();
            part->GetModel().m_show = number <= 3;
        }
    }

    CSoundManager m_sounds;
};

TEST_F(PartsPageCountsTest, FirstTickRefreshesThenEvery31st) {
    AddButtons();
    dpparts::CPartNumberRefresh refresh;
    EXPECT_TRUE(refresh.Tick());
    EXPECT_TRUE(refresh.m_changed);
    EXPECT_EQ(refresh.m_partNumbers.m_partNumbers, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));

    // Part 6 arrives between two refreshes, so a size of 5 shows that quiet ticks keep the old
    // numbers, and 6 that the next refresh read them anew.
    GetEngine()->GetStack().Get(6)->MakeButtonView();
    // Call 1 refreshed, calls 2 to 31 must not, and call 32 does again: 31 calls from one refresh
    // to the next.
    for (int tick = 1; tick <= 30; ++tick) {
        EXPECT_FALSE(refresh.Tick()) << tick;
        EXPECT_FALSE(refresh.m_changed);
    }
    EXPECT_EQ(refresh.m_partNumbers.m_partNumbers.size(), 5u);
    EXPECT_TRUE(refresh.Tick());
    EXPECT_TRUE(refresh.m_changed);
    EXPECT_EQ(refresh.m_partNumbers.m_partNumbers.size(), 6u);
}

TEST_F(PartsPageCountsTest, StatusTextAndReportForButtons) {
    AddButtons();
    dpparts::CPartNumberRefresh refresh;
    refresh.Tick();
    CDPPartsListWindow list;
    list.Rebuild(refresh.m_partNumbers.m_partNumbers);

    // Text already in the string must survive, since the function appends.
    std::string status = "kept:";
    dpparts::AppendCountText(&list, status);
    EXPECT_EQ(status, "kept:" + SJ("ﾎﾞﾀﾝ:5, 計:5"));

    std::string report;
    dpparts::AppendCountReport(&list, report);
    const std::vector<std::string> lines = Lines(report);
    // One header, 21 kinds and the total line make 23; kinds without parts keep their line.
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[0], SJ("　　　　　　　　　　パーツ名　表示数　非表示数　合計"));
    EXPECT_EQ(lines[1], SJ("　　　　　　　　　　　ボタン　      3　         2　    5"));
    EXPECT_EQ(lines[2], SJ("　　　　　　チェックボックス　      0　         0　    0"));
    EXPECT_EQ(lines[8], SJ("マルチラインテキストボックス　      0　         0　    0"));
    EXPECT_EQ(lines[11], SJ("　　　　　　　　　　　　ＣＧ　      0　         0　    0"));
    EXPECT_EQ(lines[21], SJ("　　　　　　　　　３Ｄレイヤ　      0　         0　    0"));
    EXPECT_EQ(lines[22], SJ("　　　　　　　　　　　　　計　      3　         2　    5"));
    // Every line lines up with the header.
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), SJ("　").size() * 14 + 2 + 7 + 2 + 10 + 2 + 5) << i;
}

TEST(PartsPageCountsTextTest, EmptyAndUnnamedKinds) {
    std::string text;
    dpparts::AppendCountText(nullptr, text);
    dpparts::AppendCountReport(nullptr, text);
    EXPECT_EQ(text, "");

    CDPPartsListWindow list;
    dpparts::AppendCountText(&list, text);
    EXPECT_EQ(text, "");
    // With no parts the status text stays empty, but the report still has its 23 lines, filled
    // with zeros.
    std::string empty;
    dpparts::AppendCountReport(&list, empty);
    ASSERT_EQ(Lines(empty).size(), 23u);

    // Kinds 10, 22 and -1 are counted by the list but shown in neither text.
    list.m_shownCounts = {{10, 4}, {22, 1}, {-1, 2}, {13, 1}};
    // Kind 13 gives 1 shown + 2 hidden = 3, which is also the total; the 8 parts of the other
    // kinds must not raise it to 11.
    list.m_hiddenCounts = {{10, 1}, {13, 2}};
    std::string status;
    dpparts::AppendCountText(&list, status);
    EXPECT_EQ(status, SJ("ﾃｷｽﾄ:3, 計:3"));
    std::string report;
    dpparts::AppendCountReport(&list, report);
    EXPECT_EQ(Lines(report).size(), 23u);
    EXPECT_EQ(Lines(report)[13], SJ("　　　　　　　　　　テキスト　      1　         2　    3"));
    EXPECT_EQ(Lines(report)[22], SJ("　　　　　　　　　　　　　計　      1　         2　    3"));
    EXPECT_EQ(Lines(empty)[22], SJ("　　　　　　　　　　　　　計　      0　         0　    0"));
}

TEST(PartsPageCountsTextTest, WheelNotches) {
    // The delta sits in the high word as a signed 16-bit value; the low word is filled to show
    // that it does not disturb the result.
    auto wheel = [](int delta) {
        return static_cast<std::uintptr_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(delta))) << 16 | 0x8;
    };
    // A notch of 120 moves 3 rows, and partial notches are cut toward zero: -200 counts as one
    // notch, so -3 and not -6.
    EXPECT_EQ(dpparts::WheelRows(wheel(240)), 6);
    EXPECT_EQ(dpparts::WheelRows(wheel(-120)), -3);
    EXPECT_EQ(dpparts::WheelRows(wheel(60)), 0);
    EXPECT_EQ(dpparts::WheelRows(wheel(-200)), -3);
}

}  // namespace
