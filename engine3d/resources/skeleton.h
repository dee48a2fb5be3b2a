#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/resources/bone_collision_shape_list.h"
#include "engine3d/resources/bone_list.h"
#include "engine3d/groundwork/sqt.h"
#include "foundation/maths/vector_math.h"

namespace sealengine {

class CPolyData;
class CResourceManager;

// The turn (u x v / s, s / 2), s = sqrt(2 (1 + u.v)), that takes the unit
// vector u onto the unit vector v; false, with no turn, when s is 0 (they
// point apart exactly) or not a number.
bool ShortestArcQuaternion(const math::Vector3& u, const math::Vector3& v, math::Quaternion& r);

// The skeleton of one model instance: the bones of the model's polygon data,
// their swing-bone settings and collision shapes from the ".bone" file beside
// the ".pol" file, the animated pose of each frame, the swing-bone physics
// (gravity and damping on point masses, a positional solver that turns the
// chain of swing ancestors within per-axis joint limits, collision spheres
// that push bones apart) and one world matrix per bone.
//
// ".bone" file (little-endian): "BON\0", version 0, bone count (the
// skeleton's), per bone swing (int32), minimum and maximum angles (3 + 3
// floats, degrees), damping, mass, collision factor (floats); shape count,
// per shape its type (int32), point A and point B (3 + 3 floats), radius
// (float), bone (int32), index count n (int32) and n indices (int32).
class CSkeleton {
public:
    CSkeleton() = default;
    virtual ~CSkeleton() = default;

    // Builds the bones of the polygon data (none: an empty skeleton, no file
    // read) and reads "<pol file>.bone" through the resource manager. False
    // without polygon data, for a parent index outside the bones or parents
    // that loop, or a malformed ".bone" file.
    bool Create(const CPolyData* polyData, CResourceManager* resourceManager);
    void Clear();

    // A missing or empty file is no error (the bones keep their settings).
    // Otherwise the image is read as ReadBoneImage does.
    bool ReadBoneFile(CResourceManager* resourceManager);
    // Reads a ".bone" image into the bones and shapes: false at the first
    // wrong tag, version, bone count or cut record, keeping what was stored
    // before it. A whole image that sets a swing flag marks the skeleton as
    // having swing bones.
    bool ReadBoneImage(const void* data, std::size_t size);
    // The ".bone" image of the current settings and shapes.
    std::vector<std::uint8_t> MakeBoneImage() const;
    // Writes the image to the bone file's name joined inside the game folder,
    // whole or not at all. False when the name would leave the folder (a ".."
    // part, a drive prefix or a leading separator) or the write fails.
    bool WriteBoneFile();

    // False unless the pose has one element per bone; then every bone's
    // local transform is its element.
    bool SetPose(const std::vector<CSQT>& pose);
    // One animation and physics step of dt seconds. Bones that do not swing
    // take their pose element; with swing bones and a dt above 0 the physics
    // then moves them (a dt of 0 or less, or NaN, only applies the pose).
    void Update(const std::vector<CSQT>& pose, float dt);
    // Every bone's world matrix, the list resized to the bone count.
    void BuildMatrices(std::vector<math::Matrix>& out);
    // The origin moved by the bone's world transform; the origin itself for
    // an index outside the bones.
    math::Vector3 GetBoneWorldPosition(int index) const;

    // The bone settings and shapes scripts read and change.
    // Changing bones through this counts as changing their transforms.
    CBoneList& GetBones() {
        m_worldCurrent = false;
        return m_bones;
    }
    const CBoneList& GetBones() const { return m_bones; }
    CBoneCollisionShapeList& GetShapes() { return m_shapes; }
    const CBoneCollisionShapeList& GetShapes() const { return m_shapes; }
    int GetBoneCount() const { return m_bones.GetCount(); }
    bool HasSwingBones() const { return m_hasSwingBones; }
    bool IsPoseSet() const { return m_poseSet; }
    const std::string& GetBoneFilePath() const { return m_boneFilePath; }

private:
    // Create's steps after the parent indices are collected.
    bool Build(const std::vector<std::int32_t>& parents, const std::string& polFileName,
               CResourceManager* resourceManager);
    void StorePreviousPositions();
    void MoveBone(int index, const math::Vector3& displacement);
    void ResolveCollisions();

    CBoneList m_bones;
    bool m_hasSwingBones = false;
    CBoneCollisionShapeList m_shapes;
    std::string m_boneFilePath;
    bool m_poseSet = false;
    // The game folder the bone file is written into (the resource manager's).
    std::string m_gameFolder;
    // Every world transform matches the local transforms (set by a physics
    // step, which ends with them up to date).
    bool m_worldCurrent = false;
};

}  // namespace sealengine
