#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Builds ".mot" bone motion files for tests: "MOT\0", version, key count,
// track count, then per track its name, id, parent id and 44-byte keys
// (translation x, y, z, rotation w, x, y, z, 16 bytes the reader skips,
// filled with junk here). Counts can be overridden and the last track cut to
// make damaged files.
namespace testsupport {

class CMOTWriter {
public:
    struct Key {
        std::array<float, 3> translation{};
        std::array<float, 4> rotationWXYZ{1, 0, 0, 0};
    };
    struct Track {
        std::string name;
        std::int32_t id = 0, parentId = -1;
        std::vector<Key> keys;  // written as they stand, whatever the key count says
    };
    struct Motion {
        std::string tag = "MOT";  // written with its zero byte
        std::int32_t version = 0;
        std::int32_t keyCount = 0;
        std::vector<Track> tracks;
        std::optional<std::int32_t> trackCount;  // replaces the written track count
        std::size_t cutLastTrackBytes = 0;       // bytes removed from the end of the file
    };

    static std::vector<std::uint8_t> Write(const Motion& motion);
    // keyCount keys per track; key k of track i translates by (k, i, 0) and
    // turns by k * 10 degrees about Y.
    static Motion Simple(const std::vector<std::string>& names, const std::vector<std::int32_t>& parents,
                         std::int32_t keyCount);
};

}  // namespace testsupport
