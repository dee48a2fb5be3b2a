/*
 * Checks the bone list and the collision shapes on small hand-computed skeletons. Most tests build
 * bones from parent indices, set local transforms or physics values, run the update step and
 * compare with numbers worked out beforehand. World positions are stored results, so the tests
 * call UpdateWorldTransforms before reading them. Cases in tables carry names where a failure
 * would otherwise be hard to place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine3d/resources/bone_collision_shape.h"
#include "engine3d/resources/bone_collision_shape_list.h"
#include "engine3d/resources/bone_list.h"

namespace {

using sealengine::CBoneCollisionShape;
using sealengine::CBoneCollisionShapeList;
using sealengine::CBoneList;
using sealengine::CSQT;

// Turns the pointers into indices, so the orders of two different lists can be compared by value.
std::vector<int> OrderOf(const CBoneList& bones) {
    std::vector<int> order;
    for (const sealengine::CBone* bone : bones.Order())
        order.push_back(bone->m_index);
    return order;
}

// Pins the exact order as well as the rule behind it, and repeats the check on a copy.
TEST(BoneListTest, OrderPutsAncestorsFirst) {
    struct Case {
        std::vector<std::int32_t> parents;
        std::vector<int> order;
    };
    // Bones come out level by level: {-1, -1, 0, 1} gives both roots before either child, where
    // going down branch by branch would give 0, 2, 1, 3. An empty parent list builds successfully
    // with an empty order.
    const Case cases[] = {
        {{-1, 0, 1}, {0, 1, 2}},        {{1, -1}, {1, 0}}, {{2, 3, -1, 2, 1}, {2, 0, 3, 1, 4}},
        {{-1, -1, 0, 1}, {0, 1, 2, 3}}, {{-1}, {0}},       {{}, {}},
    };
    for (const Case& c : cases) {
        CBoneList bones;
        EXPECT_TRUE(bones.Build(c.parents));
        // Fatal on failure, since the loops below index by the size of the parent list.
        ASSERT_EQ(bones.GetCount(), static_cast<int>(c.parents.size()));
        EXPECT_EQ(OrderOf(bones), c.order);
        // Every bone stands after each of its ancestors.
        const std::vector<int> order = OrderOf(bones);
        // The inverse of the order, from bone to place: order {2, 0, 3, 1, 4} gives positions {1,
        // 3, 0, 2, 4}.
        std::vector<int> position(order.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            position[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
        for (std::size_t i = 0; i < c.parents.size(); ++i)
            for (int a = c.parents[i]; a != -1; a = c.parents[static_cast<std::size_t>(a)])
                EXPECT_LT(position[static_cast<std::size_t>(a)], position[i]);
        // A copy points at its own bones.
        const CBoneList copy(bones);
        EXPECT_EQ(OrderOf(copy), c.order);
        // Compares addresses, as pointers copied as they are would still lead into the source
        // list.
        for (const sealengine::CBone* bone : copy.Order())
            EXPECT_EQ(bone, &copy[bone->m_index]);
    }
}

TEST(BoneListTest, WorldTransformsFollowParentsWhereverTheyStand) {
    CBoneList bones;
    // The chain runs 1, 0, 2, so a plain pass by index would reach bone 0 before its parent.
    bones.Build({1, -1, 0});
    // Bone 1 (the root) turns 90 degrees about Z and stands at (5, 0, 0);
    // bone 0 sits 1 along its parent's X, bone 2 another 1 along bone 0's X.
    const float half = 0.70710678f;
    // (0, 0, sin 45, cos 45) is the quarter turn about Z, in x, y, z, w order.
    bones[1].m_local = CSQT({0.0f, 0.0f, half, half}, {5.0f, 0.0f, 0.0f});
    bones[0].m_local = CSQT({0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f});
    bones[2].m_local = CSQT({0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f});
    bones.UpdateWorldTransforms();
    const math::Vector3 p0 = bones.GetWorldPosition(0);
    const math::Vector3 p2 = bones.GetWorldPosition(2);
    // The root's turn maps its X axis onto world Y, so the two unit offsets stack upwards from (5,
    // 0, 0) to (5, 1, 0) and (5, 2, 0).
    EXPECT_NEAR(p0.x, 5.0f, 1e-6f);
    EXPECT_NEAR(p0.y, 1.0f, 1e-6f);
    EXPECT_NEAR(p2.x, 5.0f, 1e-6f);
    EXPECT_NEAR(p2.y, 2.0f, 1e-6f);
    // One bone's subtree only: bone 0 moves 1 up its parent's frame, taking
    // bone 2 with it; the root, and a second root's child that the pass
    // walks past (bone 4, after bone 0 in the order), keep what they had.
    CBoneList more;
    more.Build({1, -1, 0, -1, 3});
    for (int i = 0; i < 5; ++i)
        more[i].m_local = CSQT({0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f});
    // With unit offsets along X, bones 1 and 3 now stand at x = 1, bones 0 and 4 at 2 and bone 2
    // at 3.
    more.UpdateWorldTransforms();
    more[0].m_local.m_translation.y = 1.0f;
    more[1].m_local.m_translation.x = 7.0f;  // not applied: outside the subtree
    more[4].m_local.m_translation.x = 9.0f;  // neither
    more.UpdateWorldTransforms(0);
    EXPECT_NEAR(more.GetWorldPosition(0).y, 1.0f, 1e-6f);
    EXPECT_NEAR(more.GetWorldPosition(2).x, 3.0f, 1e-6f);
    EXPECT_NEAR(more.GetWorldPosition(2).y, 1.0f, 1e-6f);
    // Still the values of the full pass: the 7 and the 9 wait in the local transforms.
    EXPECT_NEAR(more.GetWorldPosition(1).x, 1.0f, 1e-6f);
    EXPECT_NEAR(more.GetWorldPosition(4).x, 2.0f, 1e-6f);
    // With a pose: the bones that do not swing take it, a swinging one keeps
    // its own local transform.
    more[2].m_swing = true;
    // One pose element for all five bones, 2 up Y without a turn; it replaces the 7 and the 9 as
    // well.
    std::vector<CSQT> pose(5, CSQT({0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 2.0f, 0.0f}));
    more.UpdateWorldTransforms(pose);
    // Bone 1 rises to 2 and bone 0 to 4 on top of it. Bone 2 keeps its own (1, 0, 0) and lands at
    // (1, 4, 0).
    EXPECT_NEAR(more.GetWorldPosition(0).y, 4.0f, 1e-6f);
    EXPECT_NEAR(more.GetWorldPosition(2).x, 1.0f, 1e-6f);
    EXPECT_NEAR(more.GetWorldPosition(2).y, 4.0f, 1e-6f);
    EXPECT_NEAR(more.GetWorldPosition(4).y, 4.0f, 1e-6f);

    // The nearest indices outside a list of three bones; both must give the identity transform and
    // the origin.
    for (int index : {-1, 3}) {
        const sealengine::CDualQuaternion identity = bones.GetWorldTransform(index);
        EXPECT_EQ(identity.m_real.w, 1.0f);
        EXPECT_EQ(identity.m_dual.x, 0.0f);
        const math::Vector3 origin = bones.GetWorldPosition(index);
        EXPECT_EQ(origin.x, 0.0f);
        EXPECT_EQ(origin.y, 0.0f);
        EXPECT_EQ(origin.z, 0.0f);
    }
}

// Runs the three force steps on a single bone and compares the resulting acceleration.
TEST(BoneListTest, ForceSteps) {
    struct Case {
        const char* name;
        float mass, damping;
        math::Vector3 velocity;
        math::Vector3 acceleration;
    };
    // For "moving, mass 2", gravity gives -19.6 in y and damping adds (-2, 0, 1); dividing by 2
    // leaves (-1, -9.8, 0.5). Mass 0 must give zero, not a division by zero.
    const Case cases[] = {
        {"at rest, defaults", 1.0f, 0.5f, {0, 0, 0}, {0.0f, -9.8f, 0.0f}},
        {"mass 0", 0.0f, 0.5f, {1, 2, 3}, {0.0f, 0.0f, 0.0f}},
        {"moving, mass 2", 2.0f, 0.5f, {4, 0, -2}, {-1.0f, -9.8f, 0.5f}},
        {"no damping", 1.0f, 0.0f, {4, 0, -2}, {0.0f, -9.8f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBoneList bones;
        bones.Build({-1});
        // Only the first case matches, and its values are the defaults, so a fresh bone is checked
        // here before anything is assigned.
        if (c.mass == 1.0f && c.damping == 0.5f) {
            EXPECT_EQ(bones[0].m_mass, 1.0f);
            EXPECT_EQ(bones[0].m_damping, 0.5f);
            EXPECT_EQ(bones[0].m_collisionFactor, 0.2f);
            EXPECT_FALSE(bones[0].m_swing);
            EXPECT_EQ(bones[0].m_minAngle.y, -180.0f);
            EXPECT_EQ(bones[0].m_maxAngle.z, 180.0f);
        }
        bones[0].m_mass = c.mass;
        bones[0].m_damping = c.damping;
        bones[0].m_velocity = c.velocity;
        bones.AddGravity();
        bones.AddDamping();
        // Comes last because it divides the force the two calls before it have summed up.
        bones.ComputeAcceleration();
        EXPECT_FLOAT_EQ(bones[0].m_acceleration.x, c.acceleration.x);
        EXPECT_FLOAT_EQ(bones[0].m_acceleration.y, c.acceleration.y);
        EXPECT_FLOAT_EQ(bones[0].m_acceleration.z, c.acceleration.z);
    }
}

// With the default bone of -1 the centre is already a world position; type 0 is the sphere, and
// the tests pass 1 or 2 for shapes that make no contact.
CBoneCollisionShape Sphere(math::Vector3 centre, float radius, int bone = -1, int type = 0) {
    CBoneCollisionShape shape;
    shape.m_pointA = centre;
    shape.m_radius = radius;
    shape.m_bone = bone;
    shape.m_shapeType = type;
    return shape;
}

// The push is the overlap depth, directed from the second sphere to the first.
TEST(BoneCollisionShapeTest, ContactOfSpheres) {
    CBoneList bones;
    bones.Build({-1});
    // Bone 0 stands at (10, 0, 0), turned 90 degrees about Z.
    const float half = 0.70710678f;
    bones[0].m_local = CSQT({0.0f, 0.0f, half, half}, {10.0f, 0.0f, 0.0f});
    bones.UpdateWorldTransforms();
    struct Case {
        const char* name;
        CBoneCollisionShape first, second;
        bool contact;
        math::Vector3 push;
    };
    // Radii 1 + 1 at distance 1.5 overlap by 0.5, hence a push of -0.5 in x. Equal centres offer
    // no direction, so that push is zero. For "placed by its bone" the distance is 0.75 against
    // radii of 1, which gives 0.25 downwards.
    const Case cases[] = {
        {"apart", Sphere({0, 0, 0}, 1), Sphere({3, 0, 0}, 1), false, {}},
        {"overlap pushes the first away", Sphere({0, 0, 0}, 1), Sphere({1.5f, 0, 0}, 1), true, {-0.5f, 0, 0}},
        {"touching: zero push", Sphere({0, 0, 0}, 1), Sphere({0, 2, 0}, 1), true, {0, 0, 0}},
        {"same centre: zero push", Sphere({1, 1, 1}, 0.5f), Sphere({1, 1, 1}, 0.5f), true, {0, 0, 0}},
        {"a capsule never touches", Sphere({0, 0, 0}, 1, -1, 1), Sphere({0, 0, 0}, 1), false, {}},
        {"nor as the second shape", Sphere({0, 0, 0}, 1), Sphere({0, 0, 0}, 1, -1, 2), false, {}},
        // Point A (1, 0, 0) on the bone lies at (10, 1, 0) in the world.
        {"placed by its bone",
         Sphere({1, 0, 0}, 0.5f, 0),
         Sphere({10, 1.75f, 0}, 0.5f),
         true,
         {0, -0.25f, 0}},
        {"a bone outside the list places by the identity",
         Sphere({1, 0, 0}, 0.5f, 7),
         Sphere({10, 1.75f, 0}, 0.5f),
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with values no case expects, so a contact that leaves the push unwritten fails,
        // even where zero is expected.
        math::Vector3 push{9, 9, 9};
        EXPECT_EQ(CBoneCollisionShape::TestContact(bones, c.first, c.second, push), c.contact);
        if (!c.contact)
            continue;
        EXPECT_NEAR(push.x, c.push.x, 1e-5f);
        EXPECT_NEAR(push.y, c.push.y, 1e-5f);
        EXPECT_NEAR(push.z, c.push.z, 1e-5f);
    }
}

// Adding an index keeps the list sorted and drops repeats, negative values included in the order.
TEST(BoneCollisionShapeTest, IndexListsAndTheShapeList) {
    CBoneCollisionShape shape;
    for (int value : {3, 1, 3})
        shape.AddIndex(value);
    EXPECT_EQ(shape.m_indices, (std::vector<std::int32_t>{1, 3}));
    for (int value : {2, -5, 9, 1})
        shape.AddIndex(value);
    EXPECT_EQ(shape.m_indices, (std::vector<std::int32_t>{-5, 1, 2, 3, 9}));

    CBoneCollisionShapeList list;
    for (int i = 0; i < 3; ++i)
        list.Add(Sphere({static_cast<float>(i), 0, 0}, 1.0f, i));
    // Marks the middle shape, to show that its indices move with it when the first is removed.
    list[1].m_indices = {4, 5};
    const CBoneCollisionShapeList copy = list;
    // Indices just past either end are refused and leave the list as it was.
    EXPECT_FALSE(list.Remove(3));
    EXPECT_FALSE(list.Remove(-1));
    EXPECT_EQ(list.GetCount(), 3);
    // The later shapes move down one place, so the old shapes 1 and 2 are now found at 0 and 1.
    EXPECT_TRUE(list.Remove(0));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0].m_bone, 1);
    EXPECT_EQ(list[0].m_indices, (std::vector<std::int32_t>{4, 5}));
    EXPECT_EQ(list[1].m_bone, 2);
    // The copy was taken before the removal and must not notice it.
    EXPECT_EQ(copy.GetCount(), 3);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

}  // namespace
