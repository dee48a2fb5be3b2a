#pragma once

#include <array>

namespace inspectorkit {

// The show flags of the parts list's 21 columns, in column order.
class CListItem {
public:
    static constexpr int kCount = 21;
    CListItem() { m_show.fill(true); }
    void Assign(const CListItem& other) { m_show = other.m_show; }
    bool operator==(const CListItem&) const = default;

    std::array<bool, kCount> m_show;
};

}  // namespace inspectorkit
