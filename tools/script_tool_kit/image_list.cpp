/*
 * Joins the pictures of the listed icons into one horizontal strip of pixels. Create gathers the
 * pictures first, because the strip's row length depends on how many were found.
 */
#include "tools/script_tool_kit/image_list.h"

#include <algorithm>

#include "tools/script_tool_kit/icon_resources.h"

namespace dpanalysis {

bool CImageList::Create(platform::InstanceHandle) {
    Destroy();
    std::vector<std::vector<std::uint32_t>> images;
    for (std::int32_t id : m_ids) {
        std::vector<std::uint32_t> picture;
        // A skipped id moves the later images down by one index.
        if (LoadIconPicture(id, picture))
            images.push_back(std::move(picture));
    }
    m_count = static_cast<int>(images.size());
    const std::size_t width = static_cast<std::size_t>(m_count) * kIconSize;
    m_strip.assign(width * kIconSize, 0);
    // With three images a strip row has 48 pixels, so row 2 of image 1 starts at 2 * 48 + 16 =
    // 112.
    for (std::size_t i = 0; i < images.size(); ++i)
        for (int y = 0; y < kIconSize; ++y)
            std::copy_n(images[i].begin() + y * kIconSize, kIconSize,
                        m_strip.begin() + static_cast<std::ptrdiff_t>(y * width + i * kIconSize));
    m_created = true;
    return true;
}

void CImageList::Destroy() {
    m_created = false;
    m_count = 0;
    m_strip.clear();
}

}  // namespace dpanalysis
