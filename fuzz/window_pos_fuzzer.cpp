// The log window's position file "LogViewerWindowPos.sav", read against a
// 1280 x 720 desktop: a rectangle it accepts must lie on that desktop.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "system_libraries/crayfish/window_pos_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const platform::window::Rect desktop{0, 0, 1280, 720};
    platform::window::Rect rect;
    if (crayfish::ReadWindowPos(data, size, desktop, rect)) {
        if (rect.Width() < 1 || rect.Height() < 1 || rect.Width() > desktop.Width() ||
            rect.Height() > desktop.Height() || rect.right <= desktop.left || rect.left >= desktop.right ||
            rect.bottom <= desktop.top || rect.top >= desktop.bottom)
            std::abort();
        if (crayfish::WriteWindowPos(rect).size() != crayfish::kWindowPosFileBytes)
            std::abort();
    }
    return 0;
}
