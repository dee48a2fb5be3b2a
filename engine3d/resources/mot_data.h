#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/groundwork/sqt.h"

namespace fileimage {
class CFileImageAnalyser;
}

namespace sealengine {

// A ".mot" file read into tracks of keys: one track per bone, every track
// with keyCount keys, key k the bone's pose at frame k. A short-lived reader:
// the motion data copies the tracks and drops it.
//
// File (little-endian): "MOT\0", version 0, key count, track count, then per
// track its name (NUL-terminated), id, parent id (-1 for none) and key count
// records of 44 bytes: translation x, y, z, rotation w, x, y, z, 16 unread
// bytes.
class CMOTData {
public:
    // Bytes of one key record.
    static constexpr std::size_t kKeySize = 44;

    struct Track {
        std::string name;
        std::int32_t trackId = 0;
        std::int32_t parentTrackId = -1;
        std::vector<CSQT> keys;
    };

    virtual ~CMOTData() = default;

    // Reads the whole image. Every count is checked against the bytes left
    // before anything is sized by it; a refusal writes one "[debug]" line with
    // the reason (an unsupported version is also reported to the player).
    bool Read(std::size_t size, const void* data);
    // A copy of track n's name; empty for an n outside the tracks.
    std::string GetTrackName(int n) const;

    // Applied to every key translation while reading.
    float m_translationScale = 1.0f;
    // -1 until a good header has been read.
    std::int32_t m_version = -1;
    std::int32_t m_keyCount = 0;
    std::vector<Track> m_tracks;

private:
    bool ReadHeader(fileimage::CFileImageAnalyser& analyser);
    bool ReadTracks(fileimage::CFileImageAnalyser& analyser);
};

}  // namespace sealengine
