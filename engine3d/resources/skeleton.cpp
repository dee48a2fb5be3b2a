/*
 * Holds a model's bone tree, loads and saves its binary settings, and turns poses plus simple
 * swing physics into one matrix per bone. Create clears the old state, checks the parent links,
 * builds the bones and then reads the settings, which need the bones in place. Each frame, Update
 * applies the pose, moves the swing bones and takes new velocities from the distance covered;
 * BuildMatrices then converts the world transforms. The m_worldCurrent flag links the two, sparing
 * a second transform pass after a physics step.
 */
#include "engine3d/resources/skeleton.h"

#include <cmath>
#include <cstring>

#include "engine3d/resources/poly_data.h"
#include "engine3d/resources/resource_data.h"
#include "engine3d/resources/resource_manager.h"
#include "foundation/files/file_functions.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"

namespace sealengine {

namespace {

// MakeBoneImage writes this and ReadBoneImage demands an exact match, so raising it makes images
// saved earlier fail to load.
constexpr std::int32_t kBoneFileVersion = 0;
// Closer than this, a bone has reached its target.
constexpr float kReached = 0.00001f;
// Upper bound on the passes MoveBone makes over the ancestor chain, so a target out of reach still
// ends.
constexpr int kSolverIterations = 5;

math::Vector3 Sub(const math::Vector3& a, const math::Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
math::Vector3 Add(const math::Vector3& a, const math::Vector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
math::Vector3 Mul(const math::Vector3& a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
float Length(const math::Vector3& a) {
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}
math::Vector3 Unit(const math::Vector3& a) {
    math::Vector3 out;
    math::Vec3Normalize(a, &out);
    return out;
}
// The vector turned by the inverse of a unit rotation.
math::Vector3 InverseRotate(const math::Quaternion& q, const math::Vector3& v) {
    // Negating x, y and z gives the inverse only while q has unit length; a scaled q would scale
    // the result too.
    const math::Matrix m = math::MatrixFromQuaternion({-q.x, -q.y, -q.z, q.w});
    // Row vector times matrix, using the upper 3x3 only, as directions carry no translation.
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

// Stores the bit pattern, not a rounded number: 1.0f goes out as the integer 0x3F800000.
void WriteFloat(fileimage::CFileImageMaker& maker, float value) {
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    maker.WriteInt(bits);
}

void WriteVector(fileimage::CFileImageMaker& maker, const math::Vector3& v) {
    WriteFloat(maker, v.x);
    WriteFloat(maker, v.y);
    WriteFloat(maker, v.z);
}

// Stops at the first component that cannot be read, so v may be partly overwritten when this
// returns false.
bool ReadVector(fileimage::CFileImageAnalyser& analyser, math::Vector3& v) {
    return analyser.ReadFloat(v.x) && analyser.ReadFloat(v.y) && analyser.ReadFloat(v.z);
}

}  // namespace

bool ShortestArcQuaternion(const math::Vector3& u, const math::Vector3& v, math::Quaternion& r) {
    // For u = (1, 0, 0) and v = (0, 1, 0) the dot product is 0 and s is 1.414, giving r = (0, 0,
    // 0.707, 0.707), a quarter turn about Z.
    const float s = std::sqrt(2.0f * (1.0f + (u.x * v.x + u.y * v.y + u.z * v.z)));
    // Written as a negation so that NaN fails too: rounding can take the dot product just below
    // -1, and the root of a negative is NaN.
    if (!(s > 0.0f))
        return false;
    const math::Vector3 axis = math::Vec3Cross(u, v);
    r = {axis.x / s, axis.y / s, axis.z / s, s * 0.5f};
    return true;
}

// Emptying the path also makes WriteBoneFile refuse until the next Build sets a new one.
void CSkeleton::Clear() {
    m_worldCurrent = false;
    m_poseSet = false;
    m_boneFilePath.clear();
    m_shapes.Clear();
    m_hasSwingBones = false;
    m_bones.Clear();
}

bool CSkeleton::Create(const CPolyData* polyData, CResourceManager* resourceManager) {
    Clear();
    if (polyData == nullptr)
        return false;
    if (polyData->GetBoneCount() == 0)
        return true;
    std::vector<std::int32_t> parents;
    parents.reserve(polyData->GetBones().size());
    for (const CPolyData::Bone& bone : polyData->GetBones())
        parents.push_back(bone.m_parent);
    return Build(parents, polyData->GetSourcePath(), resourceManager);
}

// The order matters: parents are checked first, then the bones are built, and only then is the
// settings file read into them.
bool CSkeleton::Build(const std::vector<std::int32_t>& parents, const std::string& polFileName,
                      CResourceManager* resourceManager) {
    const auto count = static_cast<std::int32_t>(parents.size());
    // -1 marks a root. The walk below uses parents as indices into state, so the range check has
    // to come first.
    for (std::int32_t parent : parents)
        if (parent != -1 && (parent < 0 || parent >= count))
            return false;
    // Parents come from the model file: a loop would leave the bones without
    // an order in which every parent comes first.
    std::vector<std::uint8_t> state(parents.size(), 0);  // 0 not seen, 1 on this walk, 2 done
    // Walks from each bone towards its root. With parents {1, 2, 0} the walk from 0 marks 0, 1 and
    // 2 and meets 0 again in state 1: a loop. With {-1, 0, 1} each walk stops at a root or at a
    // finished bone.
    std::vector<std::size_t> walk;
    for (std::size_t i = 0; i < parents.size(); ++i) {
        walk.clear();
        for (std::int32_t a = static_cast<std::int32_t>(i);
             a != -1 && state[static_cast<std::size_t>(a)] != 2; a = parents[static_cast<std::size_t>(a)]) {
            if (state[static_cast<std::size_t>(a)] == 1)
                return false;
            state[static_cast<std::size_t>(a)] = 1;
            walk.push_back(static_cast<std::size_t>(a));
        }
        // Finished bones end later walks early, so each bone is marked once and the check stays
        // linear in the bone count.
        for (std::size_t w : walk)
            state[w] = 2;
    }
    m_bones.Build(parents);
    // Gives the bones a starting m_previousPosition, from which MoveBone and the velocity step in
    // Update both measure.
    StorePreviousPositions();
    // The suffix is appended, not swapped in: "a.pol" gives "a.pol.bone".
    m_boneFilePath = polFileName + ".bone";
    // Without a manager the folder stays empty, and WriteBoneFile then returns false.
    m_gameFolder = resourceManager ? resourceManager->GetBaseFolder() : std::string();
    if (!ReadBoneFile(resourceManager))
        return false;
    for (const CBone& bone : m_bones.Bones())
        m_hasSwingBones = m_hasSwingBones || bone.m_swing;
    return true;
}

bool CSkeleton::ReadBoneFile(CResourceManager* resourceManager) {
    if (resourceManager == nullptr)
        return true;
    CResourceData data;
    if (!resourceManager->LoadResourceData(m_boneFilePath, data))
        return false;
    if (data.GetSize() == 0)
        return true;
    return ReadBoneImage(data.GetData(), data.GetSize());
}

bool CSkeleton::ReadBoneImage(const void* data, std::size_t size) {
    // The analyser reads forward through the image, so the reads below must keep the field order
    // of MakeBoneImage.
    fileimage::CFileImageAnalyser analyser(data, size);
    std::string tag;
    std::int32_t version = 0, boneCount = 0;
    if (!analyser.ReadCString(tag) || tag != "BON")
        return false;
    if (!analyser.ReadInt(version) || version != kBoneFileVersion)
        return false;
    // Records carry no bone index; the n-th record belongs to the n-th bone, which holds only when
    // the counts agree.
    if (!analyser.ReadInt(boneCount) || boneCount != m_bones.GetCount())
        return false;
    for (CBone& bone : m_bones.Bones()) {
        std::int32_t swing = 0;
        if (!analyser.ReadInt(swing))
            return false;
        // Any non-zero value counts as set, and MakeBoneImage writes it back as 1.
        bone.m_swing = swing != 0;
        if (!ReadVector(analyser, bone.m_minAngle) || !ReadVector(analyser, bone.m_maxAngle) ||
            !analyser.ReadFloat(bone.m_damping) || !analyser.ReadFloat(bone.m_mass) ||
            !analyser.ReadFloat(bone.m_collisionFactor))
            return false;
    }
    std::int32_t shapeCount = 0;
    if (!analyser.ReadInt(shapeCount))
        return false;
    // Old shapes go only once all bone records have been read; a failure before this point keeps
    // them.
    m_shapes.Clear();
    // A count of zero or less adds no shapes, and one too large for the data ends at the first
    // short read.
    for (std::int32_t s = 0; s < shapeCount; ++s) {
        CBoneCollisionShape shape;
        std::int32_t indexCount = 0;
        if (!analyser.ReadInt(shape.m_shapeType) || !ReadVector(analyser, shape.m_pointA) ||
            !ReadVector(analyser, shape.m_pointB) || !analyser.ReadFloat(shape.m_radius) ||
            !analyser.ReadInt(shape.m_bone) || !analyser.ReadInt(indexCount))
            return false;
        // The values must be there before the list grows by them.
        if (indexCount > 0 && static_cast<std::uint64_t>(indexCount) * 4 > analyser.GetRemaining())
            return false;
        for (std::int32_t i = 0; i < indexCount; ++i) {
            std::int32_t value = 0;
            // The result needs no check: the size test above has already found four bytes for each
            // index, 12 for three of them.
            analyser.ReadInt(value);
            shape.AddIndex(value);
        }
        m_shapes.Add(shape);
    }
    for (const CBone& bone : m_bones.Bones())
        m_hasSwingBones = m_hasSwingBones || bone.m_swing;
    return true;
}

// Mirrors ReadBoneImage field by field, so a change here needs the same change there. A bone
// record takes 40 bytes and a shape record 40 plus 4 per index; one bone without shapes makes 12 +
// 40 + 4 = 56 bytes.
std::vector<std::uint8_t> CSkeleton::MakeBoneImage() const {
    fileimage::CFileImageMaker maker;
    maker.WriteString("BON");
    maker.WriteInt(kBoneFileVersion);
    maker.WriteInt(m_bones.GetCount());
    for (const CBone& bone : m_bones.Bones()) {
        maker.WriteInt(bone.m_swing ? 1 : 0);
        WriteVector(maker, bone.m_minAngle);
        WriteVector(maker, bone.m_maxAngle);
        WriteFloat(maker, bone.m_damping);
        WriteFloat(maker, bone.m_mass);
        WriteFloat(maker, bone.m_collisionFactor);
    }
    maker.WriteInt(m_shapes.GetCount());
    for (const CBoneCollisionShape& shape : m_shapes.Shapes()) {
        maker.WriteInt(shape.m_shapeType);
        WriteVector(maker, shape.m_pointA);
        WriteVector(maker, shape.m_pointB);
        WriteFloat(maker, shape.m_radius);
        maker.WriteInt(shape.m_bone);
        maker.WriteInt(static_cast<std::int32_t>(shape.m_indices.size()));
        for (std::int32_t value : shape.m_indices)
            maker.WriteInt(value);
    }
    // The maker is about to be destroyed, so its buffer is moved out instead of copied.
    return std::move(maker.GetVector());
}

bool CSkeleton::WriteBoneFile() {
    // The name comes from a script's model name: it stays inside the game
    // folder, and a skeleton that never learnt its folder writes nothing.
    std::string path;
    if (m_gameFolder.empty() || m_boneFilePath.empty() ||
        !filesystem::JoinInsideFolder(m_gameFolder, m_boneFilePath, path))
        return false;
    return filesystem::SaveFile(MakeBoneImage(), path);
}

// Unlike Update, this overwrites the swing bones as well. The size is checked before anything is
// stored, so a wrong pose changes nothing.
bool CSkeleton::SetPose(const std::vector<CSQT>& pose) {
    if (pose.size() != m_bones.Bones().size())
        return false;
    for (std::size_t i = 0; i < pose.size(); ++i)
        m_bones.Bones()[i].m_local = pose[i];
    m_worldCurrent = false;
    m_poseSet = true;
    return true;
}

// Reads the stored world transforms without refreshing them, so they must be up to date where it
// matters.
void CSkeleton::StorePreviousPositions() {
    for (CBone& bone : m_bones.Bones())
        bone.m_previousPosition = m_bones.GetWorldPosition(bone.m_index);
}

void CSkeleton::Update(const std::vector<CSQT>& pose, float dt) {
    std::vector<CBone>& bones = m_bones.Bones();
    // A pose of the wrong size is ignored, but the physics below still runs on the local
    // transforms the bones already have.
    const bool posed = !bones.empty() && pose.size() == bones.size();
    // The physics divides by the step: without a forward step there is no
    // velocity to take, so only the pose applies.
    if (!m_hasSwingBones || !(dt > 0.0f)) {
        if (posed) {
            for (std::size_t i = 0; i < bones.size(); ++i)
                if (!bones[i].m_swing)
                    bones[i].m_local = pose[i];
            m_worldCurrent = false;
        }
        return;
    }
    // The pose and the world transforms in one pass.
    if (posed)
        m_bones.UpdateWorldTransforms(pose);
    else
        m_bones.UpdateWorldTransforms();
    // The solver keeps the world transforms of what it turns up to date.
    m_worldCurrent = true;
    // Force (gravity, then damping), acceleration and velocity of each bone
    // in one pass, in the order of the bone list's own steps (AddGravity,
    // AddDamping, ComputeAcceleration), which touch one bone at a time.
    for (CBone& bone : bones) {
        // Forces do not carry over between steps. With mass 2, damping 0.5 and velocity (4, 0, -2)
        // the sum is (-2, -19.6, 1) and the acceleration (-1, -9.8, 0.5).
        bone.m_force = {0.0f, 0.0f, 0.0f};
        bone.m_force.y += bone.m_mass * -9.8f;
        bone.m_force.x -= bone.m_damping * bone.m_velocity.x;
        bone.m_force.y -= bone.m_damping * bone.m_velocity.y;
        bone.m_force.z -= bone.m_damping * bone.m_velocity.z;
        // Mass 0 would divide by zero; such a bone gets no acceleration and keeps its velocity
        // here.
        if (bone.m_mass == 0.0f)
            bone.m_acceleration = {0.0f, 0.0f, 0.0f};
        else
            bone.m_acceleration = {bone.m_force.x / bone.m_mass, bone.m_force.y / bone.m_mass,
                                   bone.m_force.z / bone.m_mass};
        // Velocity is advanced before the move uses it: from rest without damping, a dt of 0.02
        // gives -0.196 in y and a displacement of -0.00392.
        bone.m_velocity = Add(bone.m_velocity, Mul(bone.m_acceleration, dt));
    }
    for (CBone& bone : bones)
        if (bone.m_swing)
            MoveBone(bone.m_index, Mul(bone.m_velocity, dt));
    // Must run before the velocities are taken, so that they include the pushes and m_collided is
    // fresh.
    ResolveCollisions();
    // The swing bones' velocities from how far they went, and every bone's
    // position kept for the next step, in one pass.
    const float inverse = 1.0f / dt;
    for (CBone& bone : bones) {
        const math::Vector3 position = m_bones.GetWorldPosition(bone.m_index);
        if (bone.m_swing) {
            // Uses the distance really covered, so joint limits slow the bone down. Moving 0.01 in
            // 0.02 seconds gives 0.5, and a collision factor of 0.2 cuts that to 0.1.
            bone.m_velocity = Mul(Sub(position, bone.m_previousPosition), inverse);
            if (bone.m_collided)
                bone.m_velocity = Mul(bone.m_velocity, bone.m_collisionFactor);
        }
        bone.m_previousPosition = position;
    }
}

// Cyclic coordinate descent: each pass goes from the parent upwards and turns one joint at a time
// to point the bone at the target. The bone's own rotation stays, as it cannot move its origin. An
// index outside the bones is ignored, which ResolveCollisions relies on.
void CSkeleton::MoveBone(int index, const math::Vector3& displacement) {
    if (!m_bones.IsValid(index) || !m_bones[index].m_swing)
        return;
    // Measured from where the bone ended the last step, not from where this frame's pose has
    // carried it.
    const math::Vector3 target = Add(m_bones[index].m_previousPosition, displacement);
    for (int iteration = 0; iteration < kSolverIterations; ++iteration) {
        math::Vector3 e = GetBoneWorldPosition(index);
        if (Length(Sub(e, target)) <= kReached)
            return;
        // A pass that changes no rotation leaves everything as it was, and
        // every later pass would repeat it exactly.
        bool changed = false;
        // The chain ends at the first ancestor that does not swing, so animated bones are never
        // turned here. If the parent itself does not swing, nothing changes and the first pass
        // returns.
        for (int a = m_bones[index].m_parent; m_bones.IsValid(a) && m_bones[a].m_swing;
             a = m_bones[a].m_parent) {
            CBone& bone = m_bones[a];
            const math::Vector3 p = GetBoneWorldPosition(a);
            const math::Quaternion& world = bone.m_world.m_real;
            // Both directions are taken into the joint's own frame, because r is multiplied onto
            // its local rotation.
            const math::Vector3 u = Unit(InverseRotate(world, Unit(Sub(e, p))));
            const math::Vector3 v = Unit(InverseRotate(world, Unit(Sub(target, p))));
            math::Quaternion r;
            // Opposite directions give no unique turn; this joint is skipped and the next ancestor
            // gets its try.
            if (ShortestArcQuaternion(u, v, r)) {
                const math::Quaternion q = QuaternionProduct(bone.m_local.m_rotation, r);
                math::Vector3 angles = math::QuaternionToEulerDegrees(q);
                float* angle[3] = {&angles.x, &angles.y, &angles.z};
                const float low[3] = {bone.m_minAngle.x, bone.m_minAngle.y, bone.m_minAngle.z};
                const float high[3] = {bone.m_maxAngle.x, bone.m_maxAngle.y, bone.m_maxAngle.z};
                // Limits apply per axis in degrees: 120 with limits -45 and 45 becomes 45.
                for (int k = 0; k < 3; ++k) {
                    if (*angle[k] < low[k])
                        *angle[k] = low[k];
                    else if (*angle[k] > high[k])
                        *angle[k] = high[k];
                }
                const math::Quaternion turned = math::QuaternionFromEulerDegrees(angles);
                // A joint held at its limit can come back bit for bit the same; skipping it saves
                // the subtree update and lets the pass count as unchanged.
                if (std::memcmp(&turned, &bone.m_local.m_rotation, sizeof turned) != 0) {
                    bone.m_local.m_rotation = turned;
                    // Refreshes the joint and what hangs from it, so the next ancestor aims from
                    // the bone's new position and Update can leave m_worldCurrent set.
                    m_bones.UpdateWorldTransforms(a);
                    e = GetBoneWorldPosition(index);
                    changed = true;
                }
            }
            if (Length(Sub(e, target)) <= kReached)
                break;
        }
        if (!changed)
            return;
    }
}

// Tests neighbours in the shape list only: shapes 0, 1, 2 give the pairs 0-1 and 1-2, so list
// order decides what can collide.
void CSkeleton::ResolveCollisions() {
    // Cleared at each step, or an old contact would go on damping the velocity.
    for (CBone& bone : m_bones.Bones())
        bone.m_collided = false;
    for (int i = 0; i + 1 < m_shapes.GetCount(); ++i) {
        math::Vector3 push;
        if (!CBoneCollisionShape::TestContact(m_bones, m_shapes[i], m_shapes[i + 1], push))
            continue;
        const int first = m_shapes[i].m_bone, second = m_shapes[i + 1].m_bone;
        if (m_bones.IsValid(first))
            m_bones[first].m_collided = true;
        if (m_bones.IsValid(second))
            m_bones[second].m_collided = true;
        // Only the first shape's bone is moved, and later pairs are tested against its new place.
        MoveBone(first, push);
    }
}

void CSkeleton::BuildMatrices(std::vector<math::Matrix>& out) {
    if (out.size() != m_bones.Bones().size())
        out.resize(m_bones.Bones().size());
    // Right after a physics step the world transforms are current already.
    if (!m_worldCurrent)
        m_bones.UpdateWorldTransforms();
    // Good for one call only; the next one recomputes from the local transforms unless another
    // physics step has run.
    m_worldCurrent = false;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = DualQuaternionToMatrix(m_bones.Bones()[i].m_world);
}

// Reads the stored transform, so after SetPose it still gives the old place until BuildMatrices or
// Update refreshes it.
math::Vector3 CSkeleton::GetBoneWorldPosition(int index) const {
    return m_bones.GetWorldPosition(index);
}

}  // namespace sealengine
