// Seeds of the motion and ".bone" harnesses: motions written by the MOT
// writer with ".mpr" texts after them, and ".bone" images of an eight-bone
// skeleton as the skeleton writes them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine3d/resources/poly_data.h"
#include "engine3d/resources/skeleton.h"
#include "testing/mot_writer.h"
#include "testing/pol_writer.h"

namespace skeletonseeds {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Write = std::function<void(const std::string&, const std::string&, const Bytes&)>;

// The motion harness's input: the ".mot" size in two bytes, the ".mot", the ".mpr".
Bytes MotionInput(const Bytes& mot, const std::string& mpr) {
    // The low byte goes first, so a size of 700 (0x02BC) is stored as BC 02. Two bytes hold at
    // most 65535; a larger motion would have its size cut and the harness would split the input in
    // the wrong place.
    Bytes input{static_cast<std::uint8_t>(mot.size() & 0xFF), static_cast<std::uint8_t>(mot.size() >> 8)};
    input.insert(input.end(), mot.begin(), mot.end());
    input.insert(input.end(), mpr.begin(), mpr.end());
    return input;
}

// Each seed pairs a written motion with its own text, and the parent lists hold indices into the
// name list, with -1 for a root.
void MakeMotionSeeds(const Write& write) {
    using W = testsupport::CMOTWriter;
    // The Mesh line comes before the Mesh keys that belong to it. The two texture keys start with
    // 2 and then 0, so they arrive in descending order.
    write(
        "motion", "chain.bin",
        MotionInput(W::Write(W::Simple({"Root", "Arm", "Hand"}, {-1, 0, 1}, 4)),
                    "ObjectMulDiffuse = (0, 1, 1, 1)\nObjectMulDiffuse = (3, 0.5, 0, 1)\n"
                    "ObjectAddAmbient = (1, 0, 0.25, 0)\nObjectMulAlpha = (2, 1)\nMesh = \"Body\"\n"
                    "MeshMulDiffuse = (0, 1, 0, 0)\nMeshAddAmbient = (1, 1, 1, 1)\nMeshMulAlpha = (0, 0.5)\n"
                    "MeshTextureAnime = (2, 1)\nMeshTextureAnime = (0, 0)\n"));
    // Two trees in one motion: A to E form a single chain, while F is a second root with G and H
    // as its children. The text is empty, so the input ends with the motion.
    write("motion", "eight.bin",
          MotionInput(
              W::Write(W::Simple({"A", "B", "C", "D", "E", "F", "G", "H"}, {-1, 0, 1, 2, 3, -1, 5, 5}, 2)),
              ""));
    // A names B as its parent and B names A, so neither chain reaches a root. The harness aborts
    // if such a loop survives in a motion that builds.
    W::Motion loop = W::Simple({"A", "B"}, {1, 0}, 1);
    write("motion", "loop.bin", MotionInput(W::Write(loop), "Unknown = 1"));
}

void MakeBoneSeeds(const Write& write) {
    testsupport::CPOLWriter::Model model;
    const int parents[8] = {-1, 0, 1, 2, 3, -1, 5, 5};
    for (int i = 0; i < 8; ++i) {
        testsupport::CPOLWriter::Bone bone;
        bone.id = i + 1;
        // Bone ids are one higher than the array index, so parent index 0 becomes id 1, while -1
        // stays as the root mark.
        bone.parentId = parents[i] < 0 ? -1 : parents[i] + 1;
        model.bones.push_back(bone);
    }
    const Bytes pol = testsupport::CPOLWriter::Write(model);
    auto* data = new sealengine::CPolyData("Seed", nullptr, nullptr);
    data->Create(pol.data(), pol.size(), nullptr, 0, "Seed\\Seed.pol", nullptr, nullptr);
    sealengine::CSkeleton skeleton;
    skeleton.Create(data, nullptr);
    // The local reference is given up only after the skeleton has been created from the data.
    data->Release();
    // Written before the edits below, so this image keeps the values the skeleton was created
    // with.
    write("bone_file", "defaults.bone", skeleton.MakeBoneImage());
    for (int i = 3; i < 5; ++i) {
        // Must be a reference, or the changes would be lost before the second image is made.
        auto& bone = skeleton.GetBones()[i];
        bone.m_swing = true;
        bone.m_minAngle = {-30.0f, -10.0f, -45.0f};
        bone.m_maxAngle = {30.0f, 10.0f, 45.0f};
        bone.m_mass = 0.5f;
    }
    // One shape object is reused for three Add calls, and fields not set again carry over: the
    // third shape keeps radius 0.5, bone 6, m_pointA and index 2 from before.
    sealengine::CBoneCollisionShape sphere;
    sphere.m_bone = 4;
    sphere.m_radius = 0.5f;
    sphere.m_indices = {1, 4, 9};
    skeleton.GetShapes().Add(sphere);
    sphere.m_bone = 6;
    sphere.m_pointA = {0.0f, -0.5f, 0.0f};
    sphere.m_indices = {2};
    skeleton.GetShapes().Add(sphere);
    sphere.m_shapeType = 1;
    sphere.m_pointB = {1.0f, 0.0f, 0.0f};
    skeleton.GetShapes().Add(sphere);
    write("bone_file", "swing.bone", skeleton.MakeBoneImage());
}

}  // namespace

void MakeSkeletonSeeds(const Write& write) {
    MakeMotionSeeds(write);
    MakeBoneSeeds(write);
}

}  // namespace skeletonseeds
