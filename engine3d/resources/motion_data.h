#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine3d/groundwork/keyframe.h"
#include "engine3d/groundwork/sqt.h"
#include "engine3d/groundwork/shared_object.h"
#include "foundation/maths/vector_math.h"

namespace sealengine {

// One motion in the form the engine samples: the ".mot" bone tracks (one key
// per frame and bone, translations scaled by 0.0254) and the keyframe tracks
// of its ".mpr" text (colours and opacity of the whole object and of single
// meshes, texture frames of meshes). Shared by reference count; made by the
// resource manager's LoadMotionData.
class CMotionData : public CSharedObject {
public:
    struct BoneTrack {
        std::string name;
        std::int32_t id = 0;
        std::int32_t parentId = -1;
        // Position of the parent track; -1 for none (and for a parent link
        // that would close a loop).
        std::int32_t parentIndex = -1;
        // Exactly frameCount keys, key i for frame i.
        std::vector<CSQT> keys;
        // The last sampled transform.
        CSQT current;
    };

    // Clear, read the MOT bytes (false when they do not read or a track is
    // shorter than the frame count), link each track to its parent, then
    // parse the MPR text when there is one. A faulty MPR text is reported
    // and otherwise ignored: the result is still true.
    bool Create(const void* mot, std::size_t motSize, const void* mpr, std::size_t mprSize);
    void Clear();

    // The first bone track of that exact name, or -1.
    int FindTrack(const std::string& name) const;
    // One transform per bone track at the time (in frames): time <= 0 gives
    // the first keys; above it keys b and b + 1 (clamped to the last frame)
    // blended by the fraction. A track without keys gives the identity.
    void GetPose(std::vector<CSQT>& out, float time);
    // One matrix per bone of motion a: each bone's local transform blended
    // from motion a at timeA to motion b at timeB by weight (0 gives a, 1 b),
    // concatenated with its ancestors' (local x parent x ... x root). Tracks
    // that b lacks take a's pose alone.
    static void GetBlendedBoneMatrices(std::vector<math::Matrix>& out, const CMotionData& a, float timeA,
                                       const CMotionData& b, float timeB, float weight);

    // The object tracks at a time; (1, 1, 1, 1) and (0, 0, 0, 0) when empty.
    CFrameMulColor GetObjectMulDiffuse(float time) const;
    CFrameAddColor GetObjectAddAmbient(float time) const;

    int GetTrackCount() const { return static_cast<int>(m_boneTracks.size()); }

    std::int32_t m_frameCount = 0;
    std::vector<BoneTrack> m_boneTracks;
    std::vector<MulColorKey> m_objectMulDiffuse;
    std::vector<AddColorKey> m_objectAddAmbient;
    std::vector<MulAlphaKey> m_objectMulAlpha;
    // By mesh name, compared bytewise.
    std::map<std::string, std::vector<MulColorKey>> m_meshMulDiffuse;
    std::map<std::string, std::vector<AddColorKey>> m_meshAddAmbient;
    std::map<std::string, std::vector<MulAlphaKey>> m_meshMulAlpha;
    std::map<std::string, std::vector<IndexKey>> m_meshTextureAnime;

private:
    // The bone tracks with every parent before its children.
    std::vector<std::int32_t> m_order;

    // Interprets the ".mpr" definitions in order; a fault ends the parse
    // with false, keeping the keys appended before it (unsorted).
    bool ParseMPR(const char* text, std::size_t length);
    void ResolveParents();
};

}  // namespace sealengine
