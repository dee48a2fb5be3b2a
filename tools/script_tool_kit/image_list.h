#pragma once

#include <cstdint>
#include <vector>

#include "platform/handles.h"

namespace dpanalysis {

// The icon list of the tree views: 16 x 16 pictures with masks, made from the
// module's icons in the order of `m_ids` (image i is icon m_ids[i]).
class CImageList {
public:
    virtual ~CImageList() { Destroy(); }

    // Drops a list made before, then appends each icon of `m_ids` in order
    // (an id the module has no icon for appends nothing). True, also with no
    // ids.
    bool Create(platform::InstanceHandle instance);
    void Destroy();

    bool IsCreated() const { return m_created; }
    int GetImageCount() const { return m_count; }
    // The images side by side, GetImageCount() x 16 pixels wide, 16 high
    // (B, G, R, A; alpha 0 is the mask).
    const std::vector<std::uint32_t>& GetStrip() const { return m_strip; }

    std::vector<std::int32_t> m_ids;

private:
    bool m_created = false;
    int m_count = 0;
    std::vector<std::uint32_t> m_strip;
};

}  // namespace dpanalysis
