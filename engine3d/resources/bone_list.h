#pragma once

#include <cstdint>
#include <vector>

#include "engine3d/resources/bone.h"

namespace sealengine {

// The bones of one skeleton, in index order, and an evaluation order in
// which every bone comes after all of its ancestors. World transforms are
// computed in that order; the force steps of the swing-bone physics run over
// every bone.
class CBoneList {
public:
    CBoneList() = default;
    virtual ~CBoneList() = default;
    // The order points into the bones, so a copy rebuilds it.
    CBoneList(const CBoneList& other);
    CBoneList& operator=(const CBoneList& other);

    // One default bone per element (its parent index), then the evaluation
    // order. The caller has checked that each parent is -1 or a bone index
    // and that parents form no loop. Always true.
    bool Build(const std::vector<std::int32_t>& parents);
    void Clear();

    // world = local for a root, else parent's world x local, in order.
    void UpdateWorldTransforms();
    // The same for one bone and its descendants only: after a change to
    // that bone's local transform the others are already up to date.
    void UpdateWorldTransforms(int index);
    // Every world transform, each bone that does not swing first taking its
    // local transform from the pose (one entry a bone, in list order).
    void UpdateWorldTransforms(const std::vector<CSQT>& pose);
    // The identity for an index outside the bones.
    CDualQuaternion GetWorldTransform(int index) const;
    // The bone's world position: the image of the origin.
    math::Vector3 GetWorldPosition(int index) const;

    // force += mass x (0, -9.8, 0) for every bone.
    void AddGravity();
    // force -= damping x velocity for every bone.
    void AddDamping();
    // acceleration = force / mass; (0, 0, 0) for a mass of 0.
    void ComputeAcceleration();

    int GetCount() const { return static_cast<int>(m_bones.size()); }
    bool IsValid(int index) const { return index >= 0 && index < GetCount(); }
    CBone& operator[](int index) { return m_bones[static_cast<std::size_t>(index)]; }
    const CBone& operator[](int index) const { return m_bones[static_cast<std::size_t>(index)]; }
    std::vector<CBone>& Bones() { return m_bones; }
    const std::vector<CBone>& Bones() const { return m_bones; }
    const std::vector<CBone*>& Order() const { return m_order; }

private:
    void BuildOrder();

    void UpdateWorld(CBone& bone);

    std::vector<CBone> m_bones;
    std::vector<CBone*> m_order;
    // Each bone's place in the order.
    std::vector<std::size_t> m_position;
    // Some parents form a loop (the caller should have refused them): a
    // partial update then walks the whole order.
    bool m_loop = false;
    // Which bones a partial update reached: those marked with its stamp.
    std::vector<std::uint32_t> m_reached;
    std::uint32_t m_stamp = 0;
};

}  // namespace sealengine
