#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine3d/resources/poly_data.h"
#include "engine3d/scene/engine_error.h"
#include "testing/pol_writer.h"

namespace {

using sealengine::CPolyData;
using Pol = testsupport::CPOLWriter;

// A model built from writer data with no textures, no cache and no property text.
struct Built {
    explicit Built(const Pol::Model& model, const std::string& properties = std::string()) {
        const std::vector<std::uint8_t> bytes = Pol::Write(model);
        data = new CPolyData("Model", nullptr, nullptr);
        ok = data->Create(bytes.data(), bytes.size(), properties.data(), properties.size(), "Model\\Model.pol",
                          nullptr, nullptr);
    }
    ~Built() { data->Release(); }
    CPolyData* data = nullptr;
    bool ok = false;
};

Pol::Bone Bone(const std::string& name, int id, int parentId) {
    Pol::Bone bone;
    bone.name = name;
    bone.id = id;
    bone.parentId = parentId;
    return bone;
}

TEST(PolyData, RootBone) {
    struct Case {
        const char* name;
        std::vector<Pol::Bone> bones;
        int root;
    };
    const Case cases[] = {
        {"\"(Root)\" wins whatever its parent",
         {Bone("Hips", 1, -1), Bone("Root", 2, -1), Bone("Arm(Root)", 3, 1)}, 2},
        {"of two parent-less bones the one named Root, though second",
         {Bone("Hips", 1, -1), Bone("Spine", 2, 1), Bone("MyRootBone", 3, -1)}, 2},
        {"a single parent-less bone without Root", {Bone("Child", 1, 2), Bone("Top", 2, -1)}, 1},
        {"two parent-less bones, no Root: the first", {Bone("A", 1, -1), Bone("B", 2, -1)}, 0},
        {"no bone qualifies", {Bone("A", 1, 2), Bone("B", 2, 1)}, 0},
        {"no bones", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pol::Model model;
        model.bones = c.bones;
        Built built(model);
        ASSERT_TRUE(built.ok);
        EXPECT_EQ(built.data->GetRootBone(), c.root);
        ASSERT_EQ(built.data->GetBoneCount(), static_cast<int>(c.bones.size()));
    }
}

TEST(PolyData, BonesKeepTheFileOrderAndParents) {
    Pol::Model model;
    model.bones = {Bone("Top", 7, -1), Bone("Child", 9, 7)};
    model.bones[1].position = {100, 0, 0};
    Built built(model);
    ASSERT_TRUE(built.ok);
    const auto& bones = built.data->GetBones();
    ASSERT_EQ(bones.size(), 2u);
    EXPECT_EQ(bones[0].m_name, "Top");
    EXPECT_EQ(bones[0].m_parent, -1);
    EXPECT_EQ(bones[1].m_parent, 0);
    EXPECT_FLOAT_EQ(bones[1].m_bindPose.m_translation.x, 2.54f);  // positions in inches
}

}  // namespace
