// Motions: the input's first two bytes (little-endian) give the size of the
// ".mot" image that follows; the rest is the ".mpr" text. Motion data that
// builds must sample at any time without reaching outside its keys, give one
// transform and one matrix per bone track, and keep every parent chain free
// of loops.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine3d/resources/motion_data.h"
#include "engine3d/groundwork/engine_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    std::size_t motSize = static_cast<std::size_t>(data[0]) | (static_cast<std::size_t>(data[1]) << 8);
    if (motSize > size - 2)
        motSize = size - 2;
    const std::uint8_t* mot = data + 2;
    const std::uint8_t* mpr = mot + motSize;
    const std::size_t mprSize = size - 2 - motSize;

    auto* motion = new sealengine::CMotionData();
    const bool created = motion->Create(mot, motSize, mpr, mprSize);
    sealengine::g_errorQueue.clear();
    if (!created) {
        if (motion->GetTrackCount() != 0)
            std::abort();
        sealengine::ReleaseShared(motion);
        return 0;
    }
    const auto count = static_cast<std::size_t>(motion->GetTrackCount());
    for (const auto& track : motion->m_boneTracks) {
        if (track.keys.size() != static_cast<std::size_t>(motion->m_frameCount))
            std::abort();
        std::size_t steps = 0;
        for (int parent = track.parentIndex; parent != -1; parent = motion->m_boneTracks[parent].parentIndex)
            if (parent < -1 || static_cast<std::size_t>(parent) >= count || ++steps > count)
                std::abort();
    }
    const float last = static_cast<float>(motion->m_frameCount);
    const float times[] = {-3.0f, 0.0f, 0.5f, 1.25f, last - 0.5f, last, 1e9f, INFINITY, NAN};
    std::vector<sealengine::CSQT> pose;
    std::vector<math::Matrix> matrices;
    for (float time : times) {
        motion->GetPose(pose, time);
        if (pose.size() != count)
            std::abort();
        sealengine::CMotionData::GetBlendedBoneMatrices(matrices, *motion, time, *motion, last - time, 0.25f);
        if (matrices.size() != count)
            std::abort();
        motion->GetObjectMulDiffuse(time);
        motion->GetObjectAddAmbient(time);
        sealengine::InterpolateMulAlpha(motion->m_objectMulAlpha, time);
        for (const auto& track : motion->m_meshTextureAnime)
            sealengine::InterpolateIndex(track.second, time);
        for (const auto& track : motion->m_meshMulDiffuse)
            sealengine::InterpolateMulColor(track.second, time);
    }
    sealengine::ReleaseShared(motion);
    return 0;
}
