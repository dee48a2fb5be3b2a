#pragma once

#include <cstdint>
#include <vector>

namespace kiwi {

// One channel's values, copied: the loaded sound's number (0 when the
// channel is not there), its channel volume, whether it plays, and where it
// stands and how long it is, in milliseconds.
struct CChannelValues {
    std::int32_t m_dataNumber = 0;
    std::int32_t m_volume = 0;
    bool m_playing = false;
    std::int32_t m_position = 0;
    std::int32_t m_length = 0;
};

// The read-only view of the running sound engine that readers outside it
// (the developer tools) use: both banks' channels and the group table, as
// plain values. Nothing here makes a channel or changes a bank. Without the
// bank (no engine, or after its finalizer) a bank's numbers are empty, a
// channel reads as zeros, an entry's group is 0 and a parent -1.
class CSoundInspection {
public:
    static constexpr int kMusicBank = 0;
    static constexpr int kWaveBank = 1;

    // The bank's channel numbers in ascending order (emptied first).
    static void GetChannelNumbers(int bank, std::vector<std::int32_t>& numbers);
    static CChannelValues GetChannelValues(int bank, std::int32_t channel);
    // The group of a wave-bank entry, and a group's parent (-1: none), from
    // the bank's info table and the main EX file's group table.
    static std::int32_t GetWaveEntryGroup(std::int32_t dataNumber);
    static std::int32_t GetParentGroup(std::int32_t group);
};

}  // namespace kiwi
