/*
 * Serialises a motion held in memory into bytes, and makes regular motions to feed that step.
 * Numbers are copied raw, so they land in the machine's own byte order. Counts are not checked
 * against the keys, so a caller can produce files that contradict themselves.
 */
#include "testing/mot_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace testsupport {
namespace {

void Raw(std::vector<std::uint8_t>& out, const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    out.insert(out.end(), b, b + n);
}
void I32(std::vector<std::uint8_t>& out, std::int32_t v) {
    Raw(out, &v, 4);
}
void F32(std::vector<std::uint8_t>& out, float v) {
    Raw(out, &v, 4);
}

}  // namespace

std::vector<std::uint8_t> CMOTWriter::Write(const Motion& motion) {
    std::vector<std::uint8_t> out;
    Raw(out, motion.tag.c_str(), motion.tag.size() + 1);
    I32(out, motion.version);
    I32(out, motion.keyCount);
    I32(out, motion.trackCount.value_or(static_cast<std::int32_t>(motion.tracks.size())));
    std::uint8_t junk = 0xA5;
    for (const Track& track : motion.tracks) {
        Raw(out, track.name.c_str(), track.name.size() + 1);
        I32(out, track.id);
        I32(out, track.parentId);
        for (const Key& key : track.keys) {
            for (float v : key.translation)
                F32(out, v);
            for (float v : key.rotationWXYZ)
                F32(out, v);
            // The byte wraps at 256 and runs on across keys and tracks: the first written is 0xA5
            // + 37 = 0xCA.
            for (int i = 0; i < 16; ++i)
                out.push_back(junk += 37);
        }
    }
    // Capped at the file's size so the subtraction can't wrap; a larger cut leaves an empty file.
    out.resize(out.size() - std::min(motion.cutLastTrackBytes, out.size()));
    return out;
}

CMOTWriter::Motion CMOTWriter::Simple(const std::vector<std::string>& names,
                                      const std::vector<std::int32_t>& parents, std::int32_t keyCount) {
    Motion motion;
    motion.keyCount = keyCount;
    for (std::size_t i = 0; i < names.size(); ++i) {
        Track track;
        track.name = names[i];
        track.id = static_cast<std::int32_t>(i);
        // Needs parents to be at least as long as names.
        track.parentId = parents[i];
        for (std::int32_t k = 0; k < keyCount; ++k) {
            // A quaternion holds half the turn: k = 9 gives cos and sin of 45 degrees, a 90 degree
            // turn.
            const float half = static_cast<float>(k) * 5.0f * 3.1415927f / 180.0f;
            track.keys.push_back({{static_cast<float>(k), static_cast<float>(i), 0.0f},
                                  {std::cos(half), 0.0f, std::sin(half), 0.0f}});
        }
        motion.tracks.push_back(track);
    }
    return motion;
}

}  // namespace testsupport
