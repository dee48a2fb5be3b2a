#pragma once

#include <array>
#include <cstdint>

namespace dpsound {

// The kind filter of the channel list: master, BGM, sound effect, voice,
// gimmick sound, background voice, other.
class CListItem {
public:
    static constexpr int kCount = 7;
    CListItem() { m_show.fill(true); }
    virtual ~CListItem() = default;
    bool operator==(const CListItem& other) const { return m_show == other.m_show; }

    // Kinds 0..5 by their own flag, higher kinds by the last one; a negative
    // kind is always shown.
    bool Shows(std::int32_t kind) const {
        if (kind < 0)
            return true;
        return m_show[kind > 5 ? 6 : kind];
    }

    std::array<bool, kCount> m_show;
};

}  // namespace dpsound
