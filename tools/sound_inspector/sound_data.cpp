/*
 * Turns the plain values of a channel into what the inspector shows: a fixed-width list row, a
 * chain of sound groups and a sorted order. BuildGroupChain walks from a row's group through its
 * parents and may replace m_group on the way, so it has to run before GetRowText and before a sort
 * by group, which both read that field. FormatGroupChain then reads the finished chain backwards,
 * from the master to the row's own group.
 */
#include "tools/sound_inspector/sound_data.h"

#include <algorithm>

#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"
#include "sound/sound_inspection.h"

namespace dpsound {

namespace {

constexpr std::int32_t kMaster = 0;
constexpr std::int32_t kNoParent = -1;
constexpr std::int32_t kLastBuiltInGroup = 5;

// With a group of up to two digits, each label takes 24 bytes in Shift-JIS, its spaces making up
// for names of different length. A new label must keep that width, or the columns after it shift.
std::string RowLabel(std::int32_t group) {
    const char* format = nullptr;
    switch (group) {
        case 0:
            format = "      マスター音源(%02d)  ";
            break;
        case 1:
            format = "    　　BGM音源 (%02d)    ";
            break;
        case 2:
            format = "    　サウンド音源(%02d)  ";
            break;
        case 3:
            format = "    　　音声音源(%02d)    ";
            break;
        case 4:
            format = "    　　擬音音源(%02d)    ";
            break;
        case 5:
            format = "    　背景音声音源(%02d)  ";
            break;
        default:
            format = "    　外部定義音源(%02d)  ";
            break;
    }
    return common::FormatString(common::SJ(format).c_str(), group);
}

// 83456 ms becomes "  01:23.456 ": 83 whole seconds are 1 minute and 23 seconds, and 456 ms
// remain.
std::string TimeText(std::int32_t ms) {
    return common::FormatString("  %02d:%02d.%03d ", ms / 1000 / 60, (ms / 1000) % 60, ms % 1000);
}

}  // namespace

void CSoundData::BuildGroupChain() {
    BuildGroupChain([](std::int32_t group) { return kiwi::CSoundInspection::GetParentGroup(group); });
}

// With 7 under 2 and 2 without a parent, the chain becomes 7, 2, 0 and m_group changes from 7 to
// 2. If 7 and 8 name each other as parent, the walk stops on meeting 7 again, giving 7, 8, 0, and
// m_group stays 7.
void CSoundData::BuildGroupChain(const std::function<std::int32_t(std::int32_t)>& parentOf) {
    m_groupChain.clear();
    std::int32_t current = m_group;
    for (;;) {
        const std::int32_t parent = parentOf(current);
        // A table that leads back into the chain ends it at the master.
        if (std::find(m_groupChain.begin(), m_groupChain.end(), current) != m_groupChain.end()) {
            m_groupChain.push_back(kMaster);
            return;
        }
        if (current == kMaster) {
            m_groupChain.push_back(kMaster);
            if (parent == kNoParent)
                m_groupChain.push_back(kMaster);
            return;
        }
        // Handled before m_group can change: -1 also lies below kLastBuiltInGroup and would
        // otherwise become the group of a defined group that has no parent.
        if (parent == kNoParent) {
            m_groupChain.push_back(current);
            m_groupChain.push_back(kMaster);
            return;
        }
        m_groupChain.push_back(current);
        if (m_group > kLastBuiltInGroup && parent <= kLastBuiltInGroup)
            m_group = parent;
        current = parent;
    }
}

std::string CSoundData::GetRowText() const {
    std::string text;
    if (m_bank == 0)
        text += common::FormatString("BGM--->%05dch", m_channel);
    else if (m_bank == 1)
        text += common::FormatString("Sound->%05dch", m_channel);
    text += m_dataNumber > 0 ? common::FormatString("    %05d", m_dataNumber) : std::string("    ERROR");
    text += RowLabel(m_group);
    text += common::SJ(m_playing ? "再生中" : "停止中");
    text += common::FormatString("    %03d   ", m_volume);
    text += TimeText(m_position);
    text += TimeText(m_length);
    return text;
}

std::string GetGroupName(std::int32_t group) {
    const char* format = nullptr;
    switch (group) {
        case 0:
            format = "マスター音源(%d)";
            break;
        case 1:
            format = "BGM音源 (%d)";
            break;
        case 2:
            format = "サウンド音源(%d)";
            break;
        case 3:
            format = "音声音源(%d)";
            break;
        case 4:
            format = "擬音音源(%d)";
            break;
        case 5:
            format = "背景音声音源(%d)";
            break;
        default:
            format = "外部定義音源(%d)";
            break;
    }
    return common::FormatString(common::SJ(format).c_str(), group);
}

std::string FormatGroupChain(const std::vector<std::int32_t>& chain) {
    std::string text;
    // The chain 7, 2, 0 is therefore written with the label of 0 first and that of 7 last.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin())
            text += common::SJ("　×　");
        text += GetGroupName(*it);
    }
    return text;
}

void SortRows(std::vector<CSoundData>& rows, int mode) {
    if (mode < 0 || mode > 13)
        return;
    auto key = [mode](const CSoundData& row) -> std::int32_t {
        switch (mode % 7) {
            case 0:
                return row.m_channel;
            case 1:
                return row.m_dataNumber;
            case 2:
                return row.m_group;
            case 3:
                return row.m_playing ? 1 : 0;
            case 4:
                return row.m_volume;
            case 5:
                return row.m_position;
            default:
                return row.m_length;
        }
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&key](const CSoundData& a, const CSoundData& b) { return key(a) < key(b); });
    // Reversing the sorted list also reverses rows with equal keys. Channels 3 and 4 with the same
    // data number stand as 3, 4 in mode 1 and as 4, 3 in mode 8.
    if (mode >= 7)
        std::reverse(rows.begin(), rows.end());
}

}  // namespace dpsound
