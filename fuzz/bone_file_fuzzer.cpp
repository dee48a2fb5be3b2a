// ".bone" files over an eight-bone skeleton (a chain of five, a root with two
// children). What reads must write an image that reads back into the same
// image; a few physics steps then run on whatever settings were read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine3d/resources/poly_data.h"
#include "engine3d/resources/skeleton.h"
#include "engine3d/groundwork/engine_error.h"
#include "testing/pol_writer.h"

namespace {

// Builds the skeleton once, on the first call, by writing a model to bytes and loading those
// through CPolyData. The object is never freed, so the returned reference holds for the whole run.
const sealengine::CSkeleton& EightBones() {
    static const sealengine::CSkeleton* skeleton = [] {
        testsupport::CPOLWriter::Model model;
        const int parents[8] = {-1, 0, 1, 2, 3, -1, 5, 5};
        for (int i = 0; i < 8; ++i) {
            testsupport::CPOLWriter::Bone bone;
            bone.name = "Bone" + std::to_string(i);
            bone.id = i + 1;
            // Parent indices turn into ids, which start at 1: bone 4 has parent index 3, so its id
            // is 5 and its parentId 4, while the roots 0 and 5 keep -1.
            bone.parentId = parents[i] < 0 ? -1 : parents[i] + 1;
            model.bones.push_back(bone);
        }
        const std::vector<std::uint8_t> bytes = testsupport::CPOLWriter::Write(model);
        auto* data = new sealengine::CPolyData("Fuzz", nullptr, nullptr);
        if (!data->Create(bytes.data(), bytes.size(), nullptr, 0, "Fuzz\\Fuzz.pol", nullptr, nullptr))
            std::abort();
        auto* built = new sealengine::CSkeleton();
        if (!built->Create(data, nullptr) || built->GetBoneCount() != 8)
            std::abort();
        data->Release();
        return built;
    }();
    return *skeleton;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy, since ReadBoneImage changes the skeleton and the shared one must serve later inputs.
    sealengine::CSkeleton skeleton = EightBones();
    if (!skeleton.ReadBoneImage(data, size))
        return 0;
    const std::vector<std::uint8_t> image = skeleton.MakeBoneImage();
    sealengine::CSkeleton again = EightBones();
    if (!again.ReadBoneImage(image.data(), image.size()) || again.MakeBoneImage() != image)
        std::abort();
    // Indices within a shape must strictly rise, so a duplicate aborts as well: 2, 5, 5 fails at i
    // = 2. Starting at 1 lets empty and one-entry lists pass.
    for (const auto& shape : skeleton.GetShapes().Shapes())
        for (std::size_t i = 1; i < shape.m_indices.size(); ++i)
            if (shape.m_indices[i - 1] >= shape.m_indices[i])
                std::abort();

    std::vector<sealengine::CSQT> pose(8);
    // Bone 0 keeps its default pose; the other seven are moved one unit along the first axis.
    for (std::size_t i = 1; i < pose.size(); ++i)
        pose[i].m_translation = {1.0f, 0.0f, 0.0f};
    skeleton.SetPose(pose);
    std::vector<math::Matrix> matrices;
    for (int step = 0; step < 3; ++step) {
        skeleton.Update(pose, 1.0f / 60.0f);
        skeleton.BuildMatrices(matrices);
    }
    if (matrices.size() != 8)
        std::abort();
    sealengine::g_errorQueue.clear();
    return 0;
}
