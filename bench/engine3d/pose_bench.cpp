// pose_60: a frame of 100 models, each with a 60-bone skeleton of which four
// bones swing: the motion's pose at the model's time (GetPose), the bone
// matrices of two motions blended a quarter frame later
// (GetBlendedBoneMatrices) and one skeleton step with its world matrices
// (Update, BuildMatrices). The baseline is a bare loop that interpolates the
// same keys into the same matrices: the pose's slerps, the blend's three
// slerps a bone with the parent product, and the skeleton's local matrices
// times their parents' (no physics).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine3d/resources/motion_data.h"
#include "engine3d/resources/poly_data.h"
#include "engine3d/resources/skeleton.h"
#include "testing/mot_writer.h"
#include "testing/pol_writer.h"

namespace {

using sealengine::CSQT;

constexpr int kBones = 60;
constexpr int kFrames = 120;
constexpr int kModels = 100;
constexpr float kStep = 1.0f / 60.0f;

// A tree of 56 bones, and two chains of two swinging bones hung from bones
// 20 and 21.
std::vector<int> Parents() {
    std::vector<int> parents(kBones);
    for (int i = 0; i < 56; ++i)
        parents[i] = i == 0 ? -1 : (i - 1) / 2;
    parents[56] = 20;
    parents[57] = 56;
    parents[58] = 21;
    parents[59] = 58;
    return parents;
}

sealengine::CMotionData* Motion(float phase) {
    const std::vector<int> parents = Parents();
    testsupport::CMOTWriter::Motion motion;
    motion.keyCount = kFrames;
    for (int i = 0; i < kBones; ++i) {
        testsupport::CMOTWriter::Track track;
        track.name = "Bone" + std::to_string(i);
        track.id = i;
        track.parentId = parents[i];
        for (int k = 0; k < kFrames; ++k) {
            const float angle = 0.05f * static_cast<float>(k) + phase + 0.1f * static_cast<float>(i);
            const float half = 0.5f * std::sin(angle);
            track.keys.push_back({{i == 0 ? 0.0f : 10.0f, 0.0f, 0.0f},
                                  {std::cos(half), 0.0f, std::sin(half) * 0.6f, std::sin(half) * 0.8f}});
        }
        motion.tracks.push_back(track);
    }
    const std::vector<std::uint8_t> bytes = testsupport::CMOTWriter::Write(motion);
    auto* data = new sealengine::CMotionData();
    data->Create(bytes.data(), bytes.size(), nullptr, 0);
    return data;
}

sealengine::CSkeleton Skeleton() {
    const std::vector<int> parents = Parents();
    testsupport::CPOLWriter::Model model;
    for (int i = 0; i < kBones; ++i) {
        testsupport::CPOLWriter::Bone bone;
        bone.name = "Bone" + std::to_string(i);
        bone.id = i + 1;
        bone.parentId = parents[i] < 0 ? -1 : parents[i] + 1;
        model.bones.push_back(bone);
    }
    const std::vector<std::uint8_t> bytes = testsupport::CPOLWriter::Write(model);
    auto* data = new sealengine::CPolyData("Bench", nullptr, nullptr);
    data->Create(bytes.data(), bytes.size(), nullptr, 0, "Bench\\Bench.pol", nullptr, nullptr);
    sealengine::CSkeleton skeleton;
    skeleton.Create(data, nullptr);
    for (int i = 56; i < 60; ++i) {
        auto& bone = skeleton.GetBones()[i];
        bone.m_swing = true;
        bone.m_minAngle = {-60.0f, -60.0f, -60.0f};
        bone.m_maxAngle = {60.0f, 60.0f, 60.0f};
    }
    // The settings as a ".bone" file brings them.
    const std::vector<std::uint8_t> image = skeleton.MakeBoneImage();
    sealengine::CSkeleton loaded;
    loaded.Create(data, nullptr);
    data->Release();
    if (!loaded.ReadBoneImage(image.data(), image.size()) || !loaded.HasSwingBones())
        std::abort();
    return loaded;
}

struct Scene {
    Scene() : a(Motion(0.0f)), b(Motion(1.3f)), parents(Parents()) {
        const sealengine::CSkeleton skeleton = Skeleton();
        skeletons.assign(kModels, skeleton);
        blended.resize(kModels);
        palettes.resize(kModels);
    }
    ~Scene() {
        sealengine::ReleaseShared(a);
        sealengine::ReleaseShared(b);
    }
    // Inside the motion, with room for the blend's quarter frame ahead.
    float Time(int model) const {
        return std::fmod(static_cast<float>(frame) * 0.5f + static_cast<float>(model) * 0.37f,
                         static_cast<float>(kFrames - 2));
    }

    sealengine::CMotionData* a;
    sealengine::CMotionData* b;
    std::vector<int> parents;
    std::vector<sealengine::CSkeleton> skeletons;
    std::vector<std::vector<math::Matrix>> blended, palettes;
    std::vector<CSQT> pose;
    int frame = 0;
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void Ours(Scene& s) {
    for (int m = 0; m < kModels; ++m) {
        const float time = s.Time(m);
        s.a->GetPose(s.pose, time);
        sealengine::CMotionData::GetBlendedBoneMatrices(s.blended[m], *s.a, time + 0.25f, *s.b, time * 0.8f,
                                                        0.3f);
        s.skeletons[m].Update(s.pose, kStep);
        s.skeletons[m].BuildMatrices(s.palettes[m]);
    }
    ++s.frame;
}

CSQT Sample(const std::vector<CSQT>& keys, float time) {
    const int b = static_cast<int>(time);
    const int c = b + 1 < kFrames ? b + 1 : b;
    return CSQT::Interpolate(keys[b], keys[c], time - static_cast<float>(b));
}

math::Matrix Local(const CSQT& local) {
    math::Matrix m = math::MatrixFromQuaternion(local.m_rotation);
    m.m[3][0] = local.m_translation.x;
    m.m[3][1] = local.m_translation.y;
    m.m[3][2] = local.m_translation.z;
    return m;
}

// Parents come before their children in this tree, so one pass in index
// order builds every matrix after its parent's.
void Baseline(Scene& s) {
    for (int m = 0; m < kModels; ++m) {
        const float time = s.Time(m);
        s.pose.resize(kBones);
        std::vector<math::Matrix>& blended = s.blended[m];
        std::vector<math::Matrix>& palette = s.palettes[m];
        blended.resize(kBones);
        palette.resize(kBones);
        for (int i = 0; i < kBones; ++i) {
            s.pose[i] = Sample(s.a->m_boneTracks[i].keys, time);
            const CSQT poseA = Sample(s.a->m_boneTracks[i].keys, time + 0.25f);
            const CSQT poseB = Sample(s.b->m_boneTracks[i].keys, time * 0.8f);
            const math::Matrix local = Local(CSQT::Interpolate(poseA, poseB, 0.3f));
            const math::Matrix own = Local(s.pose[i]);
            const int parent = s.parents[i];
            if (parent < 0) {
                blended[i] = local;
                palette[i] = own;
            } else {
                math::MatrixMultiply(local, blended[parent], &blended[i]);
                math::MatrixMultiply(own, palette[parent], &palette[i]);
            }
        }
    }
    ++s.frame;
}

void BM_Ours(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        Ours(scene);
        benchmark::DoNotOptimize(scene.palettes[kModels - 1][kBones - 1]);
    }
}

void BM_Baseline(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        Baseline(scene);
        benchmark::DoNotOptimize(scene.palettes[kModels - 1][kBones - 1]);
    }
}

}  // namespace

BENCHMARK(BM_Ours)->Name("pose_60/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Baseline)->Name("pose_60/baseline")->Unit(benchmark::kMicrosecond);
