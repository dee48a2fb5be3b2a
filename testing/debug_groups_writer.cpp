/*
 * Builds the image of a variable group file in memory, applying the requested damage while the
 * entries are written or, for truncation, at the end.
 */
#include "testing/debug_groups_writer.h"

namespace testsupport {

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> BuildDebugGroups(const DebugGroupsDescription& description) {
    std::vector<std::uint8_t> out(description.magic.begin(), description.magic.end());
    PutU32(out, description.version);
    // The sum is signed, so a negative extraCount claims too few entries: 2 entries with -1 write
    // 1.
    PutU32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(description.entries.size()) +
                                           description.extraCount));
    for (std::size_t i = 0; i < description.entries.size(); ++i) {
        const DebugGroupEntry& entry = description.entries[i];
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        // Leaves out the last entry's path and 16 bytes too.
        if (description.dropLastNameNul && i + 1 == description.entries.size())
            break;
        out.push_back(0);
        out.insert(out.end(), entry.path.begin(), entry.path.end());
        out.push_back(0);
        for (int b = 0; b < 16; ++b)
            out.push_back(static_cast<std::uint8_t>(0xA0 + b));
    }
    // Cuts the finished image; a limit at or beyond its size changes nothing.
    if (description.truncateTo != 0 && description.truncateTo < out.size())
        out.resize(description.truncateTo);
    return out;
}

}  // namespace testsupport
