/*
 * Converts the log window's rectangle to and from the bytes of its position file. Writing takes
 * any rectangle as it is; the checks are made on reading, against the desktop of that moment,
 * which may differ from the one the file was written on.
 */
#include "system_libraries/crayfish/window_pos_file.h"

#include <cstring>

namespace crayfish {
namespace {

// Put together byte by byte, so neither the machine's byte order nor the alignment of `at`
// matters.
std::int32_t ReadInt(const std::uint8_t* at) {
    const std::uint32_t v = static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                            static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
    return static_cast<std::int32_t>(v);
}

void PutInt(std::vector<std::uint8_t>& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    // Lowest byte first: 640 is 0x280 and is written as 80 02 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

bool ReadWindowPos(const std::uint8_t* bytes, std::size_t size, const platform::window::Rect& desktop,
                   platform::window::Rect& rect) {
    // The size is tested before the contents are read. Comparing 4 bytes takes in the literal's
    // terminating zero.
    if (!bytes || size < kWindowPosFileBytes || std::memcmp(bytes, "CFL", 4) != 0 || ReadInt(bytes + 4) != 0)
        return false;
    // Widened so that left + width cannot overflow, whatever the file holds.
    const long long left = ReadInt(bytes + 8);
    const long long top = ReadInt(bytes + 12);
    const long long width = ReadInt(bytes + 16);
    const long long height = ReadInt(bytes + 20);
    // A stale or damaged file must not put the window where nobody can reach it.
    if (width < 1 || height < 1 || width > desktop.Width() || height > desktop.Height())
        return false;
    // Part of the window on the desktop is enough: with the desktop starting at 0, left -600 and
    // width 640 end at 40 and pass, while left -640 ends at 0 and is refused.
    if (left + width <= desktop.left || top + height <= desktop.top || left >= desktop.right ||
        top >= desktop.bottom)
        return false;
    rect = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + width),
            static_cast<int>(top + height)};
    return true;
}

std::vector<std::uint8_t> WriteWindowPos(const platform::window::Rect& rect) {
    std::vector<std::uint8_t> out = {'C', 'F', 'L', 0};
    PutInt(out, 0);
    PutInt(out, rect.left);
    PutInt(out, rect.top);
    PutInt(out, rect.Width());
    PutInt(out, rect.Height());
    return out;
}

platform::window::Rect DesktopRect() {
    namespace pw = platform::window;
    const int left = pw::GetSystemMetrics(pw::metric::kVirtualScreenLeft);
    const int top = pw::GetSystemMetrics(pw::metric::kVirtualScreenTop);
    return {left, top, left + pw::GetSystemMetrics(pw::metric::kVirtualScreenWidth),
            top + pw::GetSystemMetrics(pw::metric::kVirtualScreenHeight)};
}

}  // namespace crayfish
