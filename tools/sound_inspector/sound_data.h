#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dpsound {

// One row of the sound inspector's channel list: plain values copied from a
// channel, so nothing refers to the engine between snapshots.
class CSoundData {
public:
    virtual ~CSoundData() = default;

    // The group chain from the row's group up to the master (0), through the
    // engine's parent-group table; a defined group (above 5) shows the first
    // built-in kind among its ancestors.
    void BuildGroupChain();
    // The same walk over a given parent lookup (−1: no parent).
    void BuildGroupChain(const std::function<std::int32_t(std::int32_t)>& parent);
    // The row as the list shows it; 87 bytes with numbers of five digits.
    std::string GetRowText() const;

    std::int32_t m_bank = 0;  // 0 BGM, 1 wave
    std::int32_t m_channel = 0;
    std::int32_t m_dataNumber = 0;  // 0: the channel was not found
    std::int32_t m_group = 0;
    std::vector<std::int32_t> m_groupChain;
    bool m_playing = false;
    std::int32_t m_volume = 0;
    std::int32_t m_position = 0;  // milliseconds
    std::int32_t m_length = 0;    // milliseconds
};

// The chain label of a group.
std::string GetGroupName(std::int32_t group);
// The chain's labels from the master down, joined by an ideographic "×".
std::string FormatGroupChain(const std::vector<std::int32_t>& chain);
// Modes 0..6 sort ascending by channel, data number, group, playing,
// volume, position, length (stable); 7..13 the same key, then the whole
// list reversed. Other modes leave the list as it is.
void SortRows(std::vector<CSoundData>& rows, int mode);

}  // namespace dpsound
