/*
 * Builds a motion from its bone file and optional text file, then samples it. Create moves the
 * tracks out of a temporary reader, links parents by index and works out an order with parents
 * first, which GetBlendedBoneMatrices relies on. Sampling turns a time into two key positions and
 * a fraction once, then applies that pair to each bone. The text file fills separate keyframe
 * tracks for colours, opacity and texture frames, which do not affect the bones.
 */
#include "engine3d/resources/motion_data.h"

#include <algorithm>

#include "engine3d/resources/mot_data.h"
#include "engine3d/resources/prp_data.h"
#include "engine3d/groundwork/engine_error.h"
#include "foundation/text/sjis_literal.h"

namespace sealengine {

namespace {

// Positions in the MOT data are in the same file units as the POL model's.
constexpr float kMotionScale = 0.0254f;

// Where a time falls between two keys of a track of frameCount keys: time
// above 0 truncated and clamped to the last frame, the next key clamped the
// same way. Times at or below 0 (and NaN) give the first key; at or beyond
// the last frame both keys are the last and the fraction is 0, so a far
// time never extrapolates. The float is clamped before it becomes an int.
struct KeyPair {
    // Position of the key at or before the time; c is the key after it.
    int b = 0;
    int c = 0;
    // Share of key c in the blend, from 0 up to but not including 1.
    float t = 0.0f;
};

// With 10 frames, time 3.25 gives keys 3 and 4 with fraction 0.25, and time 9 or 50 gives key 9
// twice with fraction 0. With one frame or none, every time gives key 0.
KeyPair PairAt(float time, int frameCount) {
    KeyPair pair;
    const int last = std::max(frameCount - 1, 0);
    if (!(time > 0.0f))
        return pair;
    if (!(time < static_cast<float>(last))) {
        pair.b = pair.c = last;
        return pair;
    }
    pair.b = static_cast<int>(time);
    pair.c = std::min(pair.b + 1, last);
    pair.t = time - static_cast<float>(pair.b);
    return pair;
}

// The pair was made from the motion's frame count, so the positions are clamped once more to this
// track's own keys. Equal positions return the stored key as it is, without interpolation.
CSQT SampleKeys(const std::vector<CSQT>& keys, const KeyPair& pair) {
    if (keys.empty())
        return CSQT();
    const std::size_t last = keys.size() - 1;
    const std::size_t b = std::min(static_cast<std::size_t>(pair.b), last);
    const std::size_t c = std::min(static_cast<std::size_t>(pair.c), last);
    if (b == c)
        return keys[b];
    return CSQT::Interpolate(keys[b], keys[c], pair.t);
}

// Translation goes in the fourth row, the row-vector layout, which is why a bone is combined as
// local times parent and not the other way round.
math::Matrix LocalMatrix(const CSQT& local) {
    math::Matrix m = math::MatrixFromQuaternion(local.m_rotation);
    m.m[3][0] = local.m_translation.x;
    m.m[3][1] = local.m_translation.y;
    m.m[3][2] = local.m_translation.z;
    return m;
}

// The sort is not stable: keys that share a frame may end up in either order.
template <class Key>
void SortByFrame(std::vector<Key>& keys) {
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.frame < b.frame; });
}

}  // namespace

void CMotionData::Clear() {
    m_frameCount = 0;
    m_boneTracks.clear();
    m_order.clear();
    m_objectMulDiffuse.clear();
    m_objectAddAmbient.clear();
    m_objectMulAlpha.clear();
    m_meshMulDiffuse.clear();
    m_meshAddAmbient.clear();
    m_meshMulAlpha.clear();
    m_meshTextureAnime.clear();
}

// Clearing first means that a failed read leaves an empty motion, not the previous one. Parents
// are resolved once all tracks are in, since a child may come before its parent in the file.
bool CMotionData::Create(const void* mot, std::size_t motSize, const void* mpr, std::size_t mprSize) {
    Clear();
    {
        CMOTData data;
        // Must be set before Read, which applies it to each translation as it goes.
        data.m_translationScale = kMotionScale;
        if (!data.Read(motSize, mot))
            return false;
        m_frameCount = data.m_keyCount;
        m_boneTracks.reserve(data.m_tracks.size());
        for (CMOTData::Track& source : data.m_tracks) {
            if (source.keys.size() < static_cast<std::size_t>(m_frameCount)) {
                Clear();
                return false;
            }
            BoneTrack track;
            track.name = std::move(source.name);
            track.id = source.trackId;
            track.parentId = source.parentTrackId;
            // Can only shorten the array, because shorter tracks were refused above; it leaves one
            // key per frame.
            source.keys.resize(static_cast<std::size_t>(m_frameCount));
            track.keys = std::move(source.keys);
            m_boneTracks.push_back(std::move(track));
        }
    }
    ResolveParents();
    if (mpr != nullptr && mprSize > 0)
        ParseMPR(static_cast<const char*>(mpr), mprSize);
    return true;
}

// Works in three passes: look up each parent's position by id, cut links that close a loop, then
// list the tracks with parents first. The last pass needs the cuts, as it climbs parent links
// until they end.
void CMotionData::ResolveParents() {
    const std::size_t count = m_boneTracks.size();
    std::map<std::int32_t, std::int32_t> firstById;
    // emplace keeps the first entry, so when tracks 2 and 5 share an id, children naming that id
    // are attached to track 2.
    for (std::size_t i = 0; i < count; ++i)
        firstById.emplace(m_boneTracks[i].id, static_cast<std::int32_t>(i));
    for (BoneTrack& track : m_boneTracks) {
        track.parentIndex = -1;
        if (track.parentId == -1)
            continue;
        const auto found = firstById.find(track.parentId);
        // An id that no track has leaves the index at -1, which makes the track a root.
        if (found != firstById.end())
            track.parentIndex = found->second;
    }
    // Ids come from the file, so parent links may loop (a track its own
    // parent, two tracks each other's). The link that closes a loop is cut,
    // so that every chain of parents ends at a root.
    std::vector<std::uint8_t> state(count, 0);  // 0 not seen, 1 on the current walk, 2 done
    std::vector<std::size_t> walk;
    for (std::size_t start = 0; start < count; ++start) {
        walk.clear();
        std::size_t i = start;
        // Climbs until it meets a root, a finished track or a track of this same walk. Finished
        // tracks are known to end at a root. If 0 has parent 1, 1 has parent 2 and 2 has parent 0,
        // the walk from 0 reaches 2, finds 0 in state 1 and cuts there, so 2 becomes the root.
        while (state[i] == 0) {
            state[i] = 1;
            walk.push_back(i);
            const std::int32_t parent = m_boneTracks[i].parentIndex;
            if (parent < 0)
                break;
            if (state[static_cast<std::size_t>(parent)] == 1) {
                m_boneTracks[i].parentIndex = -1;
                break;
            }
            i = static_cast<std::size_t>(parent);
        }
        // Marked only after the walk ends, so that state 1 always means the current walk and a
        // link into an older chain is not taken for a loop.
        for (std::size_t w : walk)
            state[w] = 2;
    }
    // The order blends build bones in: every parent before its children.
    m_order.clear();
    m_order.reserve(count);
    std::vector<std::uint8_t> placed(count, 0);
    for (std::size_t start = 0; start < count; ++start) {
        walk.clear();
        // Climbs from the track to its root or to the first ancestor already placed, then the loop
        // below appends the walk backwards. In the example above, the walk 0, 1, 2 is placed as 2,
        // 1, 0.
        for (std::int32_t i = static_cast<std::int32_t>(start);
             i >= 0 && !placed[static_cast<std::size_t>(i)];
             i = m_boneTracks[static_cast<std::size_t>(i)].parentIndex)
            walk.push_back(static_cast<std::size_t>(i));
        for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
            placed[*it] = 1;
            m_order.push_back(static_cast<std::int32_t>(*it));
        }
    }
}

bool CMotionData::ParseMPR(const char* text, std::size_t length) {
    CPRPData prp;
    if (!prp.Parse(text, length))
        return ReportEngineError("%s", common::SJ("MPRデータの解析に失敗しました").c_str());
    // Mesh named by the latest "Mesh" definition. The mesh keys after it belong to that name, so
    // the order of definitions matters.
    std::string mesh;
    auto number = [](const CPRPValue& v) { return v.IsNumber(); };
    // Frames and texture indices must be of Integer type, while colour and alpha values may be
    // anything IsNumber accepts.
    auto integer = [](const CPRPValue& v) { return v.m_type == CPRPValue::Integer; };
    for (const CPRPDefine& define : prp.m_definitions) {
        const std::string& id = define.m_identifier;
        const std::vector<CPRPValue>& v = define.m_values;
        const bool colour = id == "ObjectMulDiffuse" || id == "ObjectAddAmbient" || id == "MeshMulDiffuse" ||
                            id == "MeshAddAmbient";
        const bool alpha = id == "ObjectMulAlpha" || id == "MeshMulAlpha";
        // Values are frame, red, green, blue: 30, 1, 0.5, 0.5 makes a key at frame 30 with colour
        // (1, 0.5, 0.5). The fourth component is not read from the text and is set to 0.
        if (colour) {
            if (v.size() != 4 || !integer(v[0]) || !number(v[1]) || !number(v[2]) || !number(v[3]))
                return false;
            const std::int32_t frame = v[0].m_integer;
            const float r = v[1].GetNumber(), g = v[2].GetNumber(), b = v[3].GetNumber();
            if (id == "ObjectMulDiffuse")
                m_objectMulDiffuse.push_back(
                    {frame, InterpolationType::Linear, CFrameMulColor(r, g, b, 0.0f)});
            else if (id == "ObjectAddAmbient")
                m_objectAddAmbient.push_back(
                    {frame, InterpolationType::Linear, CFrameAddColor(r, g, b, 0.0f)});
            else if (id == "MeshMulDiffuse")
                m_meshMulDiffuse[mesh].push_back(
                    {frame, InterpolationType::Linear, CFrameMulColor(r, g, b, 0.0f)});
            else
                m_meshAddAmbient[mesh].push_back(
                    {frame, InterpolationType::Linear, CFrameAddColor(r, g, b, 0.0f)});
        } else if (alpha) {
            if (v.size() != 2 || !integer(v[0]) || !number(v[1]))
                return false;
            const MulAlphaKey key{v[0].m_integer, InterpolationType::Linear,
                                  CFrameMulAlpha(v[1].GetNumber())};
            if (id == "ObjectMulAlpha")
                m_objectMulAlpha.push_back(key);
            else
                m_meshMulAlpha[mesh].push_back(key);
        } else if (id == "Mesh") {
            if (v.size() != 1 || v[0].m_type != CPRPValue::String)
                return false;
            mesh = v[0].m_string;
        } else if (id == "MeshTextureAnime") {
            if (v.size() != 2 || !integer(v[0]) || !integer(v[1]))
                return false;
            // Texture frames are whole indices, so their keys are marked None, where colour and
            // alpha keys are marked Linear.
            m_meshTextureAnime[mesh].push_back(
                {v[0].m_integer, InterpolationType::None, CFrameIndex(v[1].m_integer)});
        } else {
            return ReportEngineError(common::SJ("MPRデータに解析できない定義名【 %s 】が現れました").c_str(),
                                     id.c_str());
        }
    }
    // Definitions may list frames in any order, so each track is sorted once after the whole text
    // has been read.
    SortByFrame(m_objectMulDiffuse);
    SortByFrame(m_objectAddAmbient);
    SortByFrame(m_objectMulAlpha);
    for (auto& track : m_meshMulDiffuse)
        SortByFrame(track.second);
    for (auto& track : m_meshAddAmbient)
        SortByFrame(track.second);
    for (auto& track : m_meshMulAlpha)
        SortByFrame(track.second);
    for (auto& track : m_meshTextureAnime)
        SortByFrame(track.second);
    return true;
}

int CMotionData::FindTrack(const std::string& name) const {
    for (std::size_t i = 0; i < m_boneTracks.size(); ++i)
        if (m_boneTracks[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Not const, because it stores each sample in the track's current member. That member belongs to
// the shared data, so it holds the result of whichever caller sampled last.
void CMotionData::GetPose(std::vector<CSQT>& out, float time) {
    out.resize(m_boneTracks.size());
    const KeyPair pair = PairAt(time, m_frameCount);
    for (std::size_t i = 0; i < m_boneTracks.size(); ++i) {
        BoneTrack& track = m_boneTracks[i];
        // This path returns the first key and leaves current as it was, so current can be older
        // than the pose returned here.
        if (!(time > 0.0f)) {
            out[i] = track.keys.empty() ? CSQT() : track.keys.front();
            continue;
        }
        track.current = SampleKeys(track.keys, pair);
        out[i] = track.current;
    }
}

// Bones are paired by position in the two motions, not by name or id, and the hierarchy is taken
// from a alone. Each time is clamped to its own motion's frame count.
void CMotionData::GetBlendedBoneMatrices(std::vector<math::Matrix>& out, const CMotionData& a, float timeA,
                                         const CMotionData& b, float timeB, float weight) {
    const std::size_t count = a.m_boneTracks.size();
    out.resize(count);
    const KeyPair pairA = PairAt(timeA, a.m_frameCount);
    const KeyPair pairB = PairAt(timeB, b.m_frameCount);
    // Each bone's matrix is its local matrix times its parent's: built once
    // each, every parent first.
    for (const std::int32_t track : a.m_order) {
        const auto j = static_cast<std::size_t>(track);
        const CSQT poseA = SampleKeys(a.m_boneTracks[j].keys, pairA);
        // Where b has no such track, a's pose is blended with itself, so the weight has no effect
        // on that bone.
        const CSQT poseB = j < b.m_boneTracks.size() ? SampleKeys(b.m_boneTracks[j].keys, pairB) : poseA;
        const math::Matrix local = LocalMatrix(CSQT::Interpolate(poseA, poseB, weight));
        const std::int32_t parent = a.m_boneTracks[j].parentIndex;
        // The order guarantees that the parent's matrix was written earlier in this call;
        // otherwise a child would be multiplied by an old or unset one. With loops cut, a bone is
        // not its own parent, so input and output are different elements.
        if (parent < 0)
            out[j] = local;
        else
            math::MatrixMultiply(local, out[static_cast<std::size_t>(parent)], &out[j]);
    }
}

CFrameMulColor CMotionData::GetObjectMulDiffuse(float time) const {
    return InterpolateMulColor(m_objectMulDiffuse, time);
}

CFrameAddColor CMotionData::GetObjectAddAmbient(float time) const {
    return InterpolateAddColor(m_objectAddAmbient, time);
}

}  // namespace sealengine
