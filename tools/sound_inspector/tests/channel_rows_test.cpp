/*
 * Checks the row logic on hand-built rows, without an engine or a window: the fixed-width line
 * text, the walk from a group up to the master, the text of that chain and the sort orders. The
 * walk takes its parents from a map through a callback, so cycles and gaps can be set up freely.
 * Expected texts with Japanese characters go through SJ because the column widths count Shift-JIS
 * bytes, not characters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "foundation/text/sjis_literal.h"
#include "tools/sound_inspector/sound_data.h"

namespace {

using common::SJ;
using dpsound::CSoundData;

CSoundData Row(int bank, int channel, int data, int group, bool playing, int volume, int position,
               int length) {
    CSoundData row;
    row.m_bank = bank;
    row.m_channel = channel;
    row.m_dataNumber = data;
    row.m_group = group;
    row.m_playing = playing;
    row.m_volume = volume;
    row.m_position = position;
    row.m_length = length;
    return row;
}

TEST(ChannelRowsTest, RowTextsAreTheListsColumns) {
    // Position and length are in milliseconds: 61234 is 1 min, 1 s and 234 ms, hence 01:01.234.
    const std::string bgm = Row(0, 3, 12, 1, true, 80, 61234, 120000).GetRowText();
    EXPECT_EQ(bgm,
              SJ("BGM--->00003ch    00012    　　BGM音源 (01)    再生中    080     01:01.234   02:00.000 "));
    // 14 + 9 + 24 + 6 + 10 + 12 + 12 bytes with numbers of five digits.
    EXPECT_EQ(bgm.size(), 87u);
    const std::string wave = Row(1, 12345, 99999, 12, false, 100, 999, 59999).GetRowText();
    EXPECT_EQ(wave,
              SJ("Sound->12345ch    99999    　外部定義音源(12)  停止中    100     00:00.999   00:59.999 "));
    EXPECT_EQ(wave.size(), 87u);
    // Data number 0 prints as ERROR, padded so that the columns after it keep their places.
    EXPECT_EQ(Row(0, 1, 0, 0, false, 0, 0, 0).GetRowText(),
              SJ("BGM--->00001ch    ERROR      マスター音源(00)  停止中    000     00:00.000   00:00.000 "));
    // Every group's label is 24 bytes.
    for (int group = -1; group <= 6; ++group) {
        SCOPED_TRACE(group);
        EXPECT_EQ(Row(1, 1, 1, group, false, 0, 0, 0).GetRowText().size(), 87u);
    }
    // Offset 23 skips the 14-byte channel column and the 9-byte data number column.
    EXPECT_EQ(Row(1, 1, 1, 2, false, 0, 0, 0).GetRowText().substr(23, 24), SJ("    　サウンド音源(02)  "));
    EXPECT_EQ(Row(2, 1, 1, 2, false, 0, 0, 0).GetRowText().substr(0, 9), "    00001");
}

TEST(ChannelRowsTest, GroupWalk) {
    struct Case {
        const char* what;
        std::map<int, int> parents;  // missing: −1
        int group;
        std::vector<int> chain;
        int shownGroup;
    };
    // A parent equal to the group itself ends the walk, while a missing parent or a cycle appends
    // the master 0. So 12, 2, 0 gains a second 0 when 0 has no parent, and 7, 8, 7 stops as 7, 8,
    // 0.
    const std::vector<Case> cases{
        {"defined group under a built-in kind", {{12, 2}, {2, 0}, {0, 0}}, 12, {12, 2, 0}, 2},
        {"master without a parent stands twice", {{12, 2}, {2, 0}}, 12, {12, 2, 0, 0}, 2},
        {"cycle ends with the master", {{7, 8}, {8, 7}}, 7, {7, 8, 0}, 7},
        {"defined chain above 5 keeps looking", {{20, 21}, {21, 3}, {3, 0}, {0, 0}}, 20, {20, 21, 3, 0}, 3},
        {"group without a parent", {}, 2, {2, 0}, 2},
        {"the master itself", {{0, 0}}, 0, {0}, 0},
        {"negative group", {}, -4, {-4, 0}, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSoundData row;
        row.m_group = c.group;
        // The stale entry proves that the walk replaces an earlier chain instead of appending to
        // it.
        row.m_groupChain = {99};
        row.BuildGroupChain([&c](int group) {
            auto it = c.parents.find(group);
            return it == c.parents.end() ? -1 : it->second;
        });
        EXPECT_EQ(row.m_groupChain, c.chain);
        // The walk also overwrites m_group: 12 becomes 2, the first built-in group on its way up,
        // and the original number remains only at the front of the chain.
        EXPECT_EQ(row.m_group, c.shownGroup);
    }
}

TEST(ChannelRowsTest, ChainTextRunsMasterFirst) {
    // The chain is stored from the row's own group up to the master, so the text lists it
    // backwards, with unpadded numbers.
    EXPECT_EQ(dpsound::FormatGroupChain({12, 2, 0}),
              SJ("マスター音源(0)　×　サウンド音源(2)　×　外部定義音源(12)"));
    EXPECT_EQ(dpsound::FormatGroupChain({}), "");
    EXPECT_EQ(dpsound::FormatGroupChain({1}), SJ("BGM音源 (1)"));
    const std::vector<std::string> names{"マスター音源(0)", "BGM音源 (1)", "サウンド音源(2)",
                                         "音声音源(3)",     "擬音音源(4)", "背景音声音源(5)",
                                         "外部定義音源(6)"};
    for (int group = 0; group <= 6; ++group)
        EXPECT_EQ(dpsound::GetGroupName(group), SJ(names[static_cast<std::size_t>(group)].c_str()));
    // Negative numbers share the label of the groups from 6 up.
    EXPECT_EQ(dpsound::GetGroupName(-3), SJ("外部定義音源(-3)"));
}

TEST(ChannelRowsTest, SortModes) {
    // Channels ascending as the banks give them; ties on every other key.
    const std::vector<CSoundData> rows{
        Row(1, 1, 30, 2, true, 50, 100, 900),  Row(1, 2, 10, 3, false, 50, 300, 700),
        Row(1, 3, 20, 2, true, 20, 100, 900),  Row(1, 4, 10, 1, false, 80, 200, 800),
        Row(1, 5, 30, 3, false, 20, 300, 700), Row(1, 6, 20, 1, true, 80, 200, 800),
    };
    // Ties keep channel order: channels 2 and 4 both hold data number 10, so they come out as 2,
    // 4.
    const std::vector<std::vector<int>> ascending{
        {1, 2, 3, 4, 5, 6},  // channel
        {2, 4, 3, 6, 1, 5},  // data number
        {4, 6, 1, 3, 2, 5},  // group
        {2, 4, 5, 1, 3, 6},  // stopped first
        {3, 5, 1, 2, 4, 6},  // volume
        {1, 3, 4, 6, 2, 5},  // position
        {2, 5, 4, 6, 1, 3},  // length
    };
    auto channels = [](const std::vector<CSoundData>& sorted) {
        std::vector<int> out;
        for (const CSoundData& row : sorted)
            out.push_back(row.m_channel);
        return out;
    };
    for (int mode = 0; mode < 14; ++mode) {
        SCOPED_TRACE(mode);
        std::vector<CSoundData> sorted = rows;
        dpsound::SortRows(sorted, mode);
        std::vector<int> expected = ascending[static_cast<std::size_t>(mode % 7)];
        // Modes 7 to 13 mirror modes 0 to 6 completely, ties included: mode 8 gives 5, 1, 6, 3, 4,
        // 2.
        if (mode >= 7)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(channels(sorted), expected);
    }
    // These rows start out of channel order, so an unknown mode that fell back to sorting by
    // channel would show up here.
    std::vector<CSoundData> shuffled{rows[3], rows[0], rows[5]};
    for (int mode : {14, -1}) {
        dpsound::SortRows(shuffled, mode);
        EXPECT_EQ(channels(shuffled), (std::vector<int>{4, 1, 6}));
    }
}

}  // namespace
