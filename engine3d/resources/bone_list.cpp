#include "engine3d/resources/bone_list.h"

#include <algorithm>

namespace sealengine {

CBoneList::CBoneList(const CBoneList& other) : m_bones(other.m_bones) {
    BuildOrder();
}

CBoneList& CBoneList::operator=(const CBoneList& other) {
    if (this != &other) {
        m_bones = other.m_bones;
        BuildOrder();
    }
    return *this;
}

bool CBoneList::Build(const std::vector<std::int32_t>& parents) {
    Clear();
    m_bones.reserve(parents.size());
    for (std::size_t i = 0; i < parents.size(); ++i)
        m_bones.emplace_back(static_cast<std::int32_t>(i), parents[i]);
    BuildOrder();
    return true;
}

void CBoneList::Clear() {
    m_order.clear();
    m_bones.clear();
    m_position.clear();
    m_reached.clear();
    m_loop = false;
}

// Ancestors first, bones of equal depth in index order: the bones sorted
// stably by their number of ancestors. Any order with every parent before
// its children gives the same world transforms.
void CBoneList::BuildOrder() {
    m_order.clear();
    m_loop = false;
    const std::size_t count = m_bones.size();
    std::vector<int> depth(count, -1);
    std::vector<std::size_t> walk;
    for (std::size_t i = 0; i < count; ++i) {
        walk.clear();
        std::size_t j = i;
        // Up to a bone whose depth is known or a root; a parent outside the
        // list counts as none, and a walk longer than the list (a loop the
        // caller should have refused) stops there.
        while (depth[j] < 0 && walk.size() <= count) {
            walk.push_back(j);
            const std::int32_t parent = m_bones[j].m_parent;
            if (parent < 0 || static_cast<std::size_t>(parent) >= count)
                break;
            j = static_cast<std::size_t>(parent);
        }
        m_loop = m_loop || walk.size() > count;
        int base = depth[j] >= 0 ? depth[j] + 1 : 0;
        for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
            if (depth[*it] < 0)
                depth[*it] = base;
            base = depth[*it] + 1;
        }
    }
    m_order.reserve(count);
    for (CBone& bone : m_bones)
        m_order.push_back(&bone);
    std::stable_sort(m_order.begin(), m_order.end(), [&depth](const CBone* a, const CBone* b) {
        return depth[static_cast<std::size_t>(a->m_index)] < depth[static_cast<std::size_t>(b->m_index)];
    });
    m_position.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i)
        m_position[static_cast<std::size_t>(m_order[i] - m_bones.data())] = i;
    m_reached.assign(count, 0);
    m_stamp = 0;
}

void CBoneList::UpdateWorld(CBone& bone) {
    const CDualQuaternion local(bone.m_local);
    if (IsValid(bone.m_parent))
        bone.m_world = CDualQuaternion::Multiply((*this)[bone.m_parent].m_world, local);
    else
        bone.m_world = local;
}

void CBoneList::UpdateWorldTransforms() {
    for (CBone* bone : m_order)
        UpdateWorld(*bone);
}

void CBoneList::UpdateWorldTransforms(const std::vector<CSQT>& pose) {
    if (pose.size() != m_bones.size()) {
        UpdateWorldTransforms();
        return;
    }
    for (CBone* bone : m_order) {
        if (!bone->m_swing)
            bone->m_local = pose[static_cast<std::size_t>(bone - m_bones.data())];
        UpdateWorld(*bone);
    }
}

void CBoneList::UpdateWorldTransforms(int index) {
    if (!IsValid(index))
        return;
    if (m_reached.size() != m_bones.size() || m_position.size() != m_bones.size()) {
        BuildOrder();
    }
    if (++m_stamp == 0) {
        std::fill(m_reached.begin(), m_reached.end(), 0u);
        m_stamp = 1;
    }
    m_reached[static_cast<std::size_t>(index)] = m_stamp;
    // In the order every parent comes before its children, so one pass
    // reaches the whole subtree; a child is one deeper than its parent, so
    // the pass starts at the bone itself (without loops).
    const std::size_t start = m_loop ? 0 : m_position[static_cast<std::size_t>(index)];
    for (std::size_t i = start; i < m_order.size(); ++i) {
        CBone* bone = m_order[i];
        std::uint32_t& reached = m_reached[static_cast<std::size_t>(bone->m_index)];
        if (reached != m_stamp && IsValid(bone->m_parent) &&
            m_reached[static_cast<std::size_t>(bone->m_parent)] == m_stamp)
            reached = m_stamp;
        if (reached == m_stamp)
            UpdateWorld(*bone);
    }
}

CDualQuaternion CBoneList::GetWorldTransform(int index) const {
    return IsValid(index) ? (*this)[index].m_world : CDualQuaternion();
}

math::Vector3 CBoneList::GetWorldPosition(int index) const {
    // The last row of the world matrix: the image of the origin (w stays 1).
    if (!IsValid(index))
        return {0.0f, 0.0f, 0.0f};
    const CDualQuaternion& dq = (*this)[index].m_world;
    const float x = dq.m_real.x, y = dq.m_real.y, z = dq.m_real.z, w = dq.m_real.w;
    const float dx = dq.m_dual.x, dy = dq.m_dual.y, dz = dq.m_dual.z, dw = dq.m_dual.w;
    return {2.0f * (dx * w - dw * x + dz * y - dy * z), 2.0f * (dy * w - dw * y + dx * z - dz * x),
            2.0f * (dz * w - dw * z + dy * x - dx * y)};
}

void CBoneList::AddGravity() {
    for (CBone& bone : m_bones)
        bone.m_force.y += bone.m_mass * -9.8f;
}

void CBoneList::AddDamping() {
    for (CBone& bone : m_bones) {
        bone.m_force.x -= bone.m_damping * bone.m_velocity.x;
        bone.m_force.y -= bone.m_damping * bone.m_velocity.y;
        bone.m_force.z -= bone.m_damping * bone.m_velocity.z;
    }
}

void CBoneList::ComputeAcceleration() {
    for (CBone& bone : m_bones) {
        if (bone.m_mass == 0.0f) {
            bone.m_acceleration = {0.0f, 0.0f, 0.0f};
            continue;
        }
        bone.m_acceleration = {bone.m_force.x / bone.m_mass, bone.m_force.y / bone.m_mass,
                               bone.m_force.z / bone.m_mass};
    }
}

}  // namespace sealengine
