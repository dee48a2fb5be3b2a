/*
 * Turns the bytes of a motion file into tracks of keys in one forward pass: header, key count,
 * then the tracks. The key count is read once and sizes the key array of every track, so it has to
 * be known before ReadTracks runs. A failed Read can leave tracks partly filled, so the members
 * are meaningful only after a true result.
 */
#include "engine3d/resources/mot_data.h"

#include <cstring>

#include "engine3d/groundwork/engine_error.h"
#include "foundation/debug_printf.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/text/sjis_literal.h"

namespace sealengine {

namespace {

// Returns false in every case, so a caller can log and fail in one statement.
bool Refuse(const char* reason) {
    common::DebugPrintf("MOT data: %s", reason);
    return false;
}

}  // namespace

bool CMOTData::Read(std::size_t size, const void* data) {
    m_version = -1;
    m_keyCount = 0;
    m_tracks.clear();
    // Null data is given size 0, so it fails at the tag like an empty file. The translation scale
    // is not reset here; it must be set before the call.
    fileimage::CFileImageAnalyser analyser(data, data ? size : 0);
    if (!ReadHeader(analyser))
        return false;
    std::int32_t keyCount = 0;
    if (!analyser.ReadInt(keyCount))
        return Refuse("the file ends before the key count");
    // A negative count would size every key array from a wrapped number.
    if (keyCount < 0)
        return Refuse("a negative key count");
    m_keyCount = keyCount;
    return ReadTracks(analyser);
}

bool CMOTData::ReadHeader(fileimage::CFileImageAnalyser& analyser) {
    std::string tag;
    if (!analyser.ReadCString(tag) || tag != "MOT")
        return Refuse("the tag is not \"MOT\"");
    std::int32_t version = 0;
    if (!analyser.ReadInt(version))
        return Refuse("the file ends before the version");
    if (version != 0) {
        common::DebugPrintf("MOT data: version %d is not supported", version);
        return ReportEngineError(common::SJ("MOTファイル【 %d 】には対応していません").c_str(), version);
    }
    m_version = 0;
    return true;
}

bool CMOTData::ReadTracks(fileimage::CFileImageAnalyser& analyser) {
    std::int32_t trackCount = 0;
    if (!analyser.ReadInt(trackCount))
        return Refuse("the file ends before the track count");
    // A zero or negative count is accepted as a motion without tracks.
    if (trackCount <= 0)
        return true;
    // The smallest track is an empty name, two ids and its keys; in 64 bits,
    // so neither product can wrap.
    const std::uint64_t keyBytes = static_cast<std::uint64_t>(m_keyCount) * kKeySize;
    // With 30 keys this is 9 + 30 * 44 = 1329 bytes, so a file claiming two tracks needs at least
    // 2658 bytes left.
    const std::uint64_t smallestTrack = 1 + 4 + 4 + keyBytes;
    if (static_cast<std::uint64_t>(trackCount) * smallestTrack > analyser.GetRemaining())
        return Refuse("a track count larger than the data left");
    m_tracks.resize(static_cast<std::size_t>(trackCount));
    for (Track& track : m_tracks) {
        if (!analyser.ReadCString(track.name))
            return Refuse("a track name has no terminating zero");
        if (!analyser.ReadInt(track.trackId) || !analyser.ReadInt(track.parentTrackId))
            return Refuse("the file ends inside a track's ids");
        // The check above counted names as empty. Longer names use up bytes too, so the keys are
        // checked again for each track before the raw copy below.
        if (keyBytes > analyser.GetRemaining())
            return Refuse("a track's keys are cut short");
        track.keys.resize(static_cast<std::size_t>(m_keyCount));
        const std::uint8_t* cursor = analyser.GetCursor();
        for (CSQT& key : track.keys) {
            float v[7];
            // Copies the first 28 of the record's 44 bytes; memcpy is used because names of
            // varying length leave the cursor at no particular alignment.
            std::memcpy(v, cursor, sizeof v);
            key.m_translation = {v[0] * m_translationScale, v[1] * m_translationScale,
                                 v[2] * m_translationScale};
            // The file stores w first, while the quaternion here takes it last.
            key.m_rotation = {v[4], v[5], v[6], v[3]};
            cursor += kKeySize;
        }
        analyser.SetCursor(cursor);
    }
    return true;
}

std::string CMOTData::GetTrackName(int n) const {
    if (n < 0 || static_cast<std::size_t>(n) >= m_tracks.size())
        return {};
    return m_tracks[static_cast<std::size_t>(n)].name;
}

}  // namespace sealengine
