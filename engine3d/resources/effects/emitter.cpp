/*
 * Answers questions about an emitter's loaded data: the frames it spans, where its path is at a
 * frame and which way it heads, and which textures its sequence uses. GetPosition picks the track
 * rule by move type, and GetMoveDirection is derived from it. FindTextureSequence fills the slots
 * that GetTextureName reads.
 */
#include "engine3d/resources/effects/emitter.h"

#include <algorithm>
#include <cmath>

#include "engine3d/resources/effects/bezier_track.h"
#include "foundation/files/file_functions.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/string_functions.h"

namespace sealengine {

CEmitter::CEmitter()
    : m_textureNames(kTextureSlots),
      m_damage(2, 0),
      m_frameReferenceTarget(1, 0),
      m_revolutionAngleX(2, 0.0f),
      m_revolutionAngleY(2, 0.0f),
      m_revolutionAngleZ(2, 0.0f),
      m_revolutionDistanceX(2, 0.0f),
      m_revolutionDistanceY(2, 0.0f),
      m_revolutionDistanceZ(2, 0.0f) {}

CEmitter::ParamMember CEmitter::GetParam(int index) {
    // The order is the index callers see, so a new member needs its place here and a matching
    // kParamCount.
    static constexpr ParamMember kParams[kParamCount] = {
        &CEmitter::m_startSize,      &CEmitter::m_endSize,           &CEmitter::m_startSizeX,
        &CEmitter::m_endSizeX,       &CEmitter::m_startSizeY,        &CEmitter::m_endSizeY,
        &CEmitter::m_offsetX,        &CEmitter::m_offsetY,           &CEmitter::m_offsetZ,
        &CEmitter::m_speed,          &CEmitter::m_acceleration,      &CEmitter::m_moveDistance,
        &CEmitter::m_moveCurve,      &CEmitter::m_startRotationX,    &CEmitter::m_endRotationX,
        &CEmitter::m_startRotationY, &CEmitter::m_endRotationY,      &CEmitter::m_startRotationZ,
        &CEmitter::m_endRotationZ,   &CEmitter::m_alphaFadeInFrames, &CEmitter::m_alphaFadeOutFrames,
    };
    return index >= 0 && index < kParamCount ? kParams[index] : nullptr;
}

void CEmitter::GetFrameRange(int& start, int& end) const {
    const int first = m_positionKeys.empty() ? 0 : m_positionKeys.front().frame;
    const int last = m_positionKeys.empty() ? 0 : m_positionKeys.back().frame;
    // In 64 bits, clamped: frames and lives come from files.
    const auto clamp = [](long long v) {
        return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    };
    // With keys from frame 10 to 40 and 50 child frames, a count of 0 ends at 40, a count of 1 at
    // 60 (10 + 50, never before the last key) and a higher count at 90 (40 + 50).
    start = first;
    if (m_count <= 0)
        end = std::max(first, last);
    else if (m_count == 1)
        end = clamp(std::max<long long>(last, static_cast<long long>(first) + m_childFrames));
    else
        end = clamp(static_cast<long long>(last) + m_childFrames);
}

CEmitterPos CEmitter::GetPosition(float frame) const {
    if (m_moveType == 0)
        return InterpolateTrack(m_positionKeys, frame);
    if (m_moveType == 1)
        return GetBezierPosition(frame);
    // Any other move type stays at the origin with zero radius and angle.
    return CEmitterPos();
}

CEmitterPos CEmitter::GetBezierPosition(float x) const {
    // BezierTrackValue reads the first key at once, so an empty track must stop here.
    if (m_positionKeys.empty())
        return CEmitterPos();
    return BezierTrackValue(m_positionKeys, x);
}

math::Vector3 CEmitter::GetMoveDirection(float frame) const {
    // Samples a fifth of a frame apart, centred on the frame. Normalising removes the spacing, so
    // only the heading remains.
    const CEmitterPos a = GetPosition(frame - 0.1f);
    const CEmitterPos b = GetPosition(frame + 0.1f);
    math::Vector3 d{b.x - a.x, b.y - a.y, b.z - a.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length == 0.0f)
        return d;
    return math::Vector3{d.x / length, d.y / length, d.z / length};
}

void CEmitter::FindTextureSequence(const std::string& name, const std::string& effectName,
                                   const std::string& gameFolder) {
    // Clears every slot first, so names from an earlier, longer sequence cannot remain.
    m_textureNames.assign(kTextureSlots, std::string());
    m_textureNames[0] = name;
    static const char* const kExtensions[] = {"png", "bmp", "tga"};
    const std::string folder = common::AppendBackslash(effectName);
    for (int n = 1; n < kTextureSlots; ++n) {
        // The first extension that exists wins, so a png hides a bmp or tga of the same number.
        for (const char* extension : kExtensions) {
            std::string path;
            // A name that would leave the game folder finds nothing.
            if (!filesystem::JoinInsideFolder(
                    gameFolder, folder + common::FormatString("%s_%02d.%s", name.c_str(), n, extension),
                    path))
                break;
            // The stored name carries neither folder nor extension.
            if (filesystem::FileExists(path)) {
                m_textureNames[n] = common::FormatString("%s_%02d", name.c_str(), n);
                break;
            }
        }
        // With fire_01 and fire_02 present but fire_03 absent, slots 0 to 2 are filled and fire_04
        // is never looked for. A path refused above also ends the search here.
        if (m_textureNames[n].empty())
            break;
    }
}

std::string CEmitter::GetTextureName(int index) const {
    // Checked against the vector's real size, as the member is public. An outside index reads like
    // an unfilled slot: an empty name.
    if (index < 0 || static_cast<std::size_t>(index) >= m_textureNames.size())
        return std::string();
    return m_textureNames[index];
}

}  // namespace sealengine
