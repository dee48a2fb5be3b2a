/*
 * Keeps a scene's instances in a vector whose indices are the instance numbers, so freeing one
 * leaves a null gap instead of shifting the rest. Instances are made from the list's current
 * settings, stepped and polled together, and written to or restored from a state image slot by
 * slot. References are dropped through one helper, whether a slot is released, the list is cleared
 * or a load shrinks it.
 */
#include "engine3d/scene/model/instance_list.h"

#include "engine3d/scene/model/instance.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"

namespace sealengine {

CInstanceList::~CInstanceList() {
    Clear();
}

CInstance* CInstanceList::NewInstance(C2DDetection* ground) {
    auto* instance = new CInstance(ground, m_workers);
    instance->SetBackground(m_background);
    instance->SetOwner(this);
    instance->SetResourceManager(m_resourceManager);
    instance->SetTextureManager(m_textureManager);
    return instance;
}

int CInstanceList::Add(C2DDetection* ground) {
    CInstance* instance = NewInstance(ground);
    // Gaps are filled first: with slots {A, null, B} the new instance becomes number 1, and the
    // next one number 3.
    for (std::size_t i = 0; i < m_instances.size(); ++i) {
        if (m_instances[i] == nullptr) {
            m_instances[i] = instance;
            return static_cast<int>(i);
        }
    }
    m_instances.push_back(instance);
    return static_cast<int>(m_instances.size() - 1);
}

void CInstanceList::ReleaseSlot(std::size_t slot) {
    // The slot is nulled before the reference is dropped, so the list holds no pointer to an
    // instance that may be going away.
    CInstance* instance = m_instances[slot];
    m_instances[slot] = nullptr;
    ReleaseShared(instance);
}

void CInstanceList::Release(int n) {
    if (n >= 0 && static_cast<std::size_t>(n) < m_instances.size())
        ReleaseSlot(static_cast<std::size_t>(n));
}

void CInstanceList::Clear() {
    for (std::size_t i = 0; i < m_instances.size(); ++i)
        ReleaseSlot(i);
    m_instances.clear();
}

CInstance* CInstanceList::GetInstance(int n) const {
    if (n < 0 || static_cast<std::size_t>(n) >= m_instances.size())
        return nullptr;
    return m_instances[static_cast<std::size_t>(n)];
}

bool CInstanceList::Update(int elapsed, int timeScale) {
    for (CInstance* instance : m_instances) {
        if (instance == nullptr)
            continue;
        // With elapsed 33 and time scale 2, a time-scaled instance advances by 66 and the others
        // by 33.
        const int milliseconds = instance->m_timeScaled ? elapsed * timeScale : elapsed;
        instance->AdvanceMotions(static_cast<float>(milliseconds));
        instance->UpdatePose(milliseconds);
    }
    return true;
}

bool CInstanceList::IsLoading() const {
    for (const CInstance* instance : m_instances)
        if (instance && instance->IsLoading())
            return true;
    return false;
}

bool CInstanceList::SaveState(fileimage::CFileImageMaker& maker) const {
    maker.WriteInt(static_cast<std::int32_t>(m_instances.size()));
    for (const CInstance* instance : m_instances) {
        maker.GetVector().push_back(instance ? 1 : 0);
        if (instance && !instance->SaveState(maker))
            return false;
    }
    maker.GetVector().push_back(m_background ? 1 : 0);
    return true;
}

bool CInstanceList::LoadState(fileimage::CFileImageAnalyser& analyser, C2DDetection* ground) {
    std::int32_t count = 0;
    if (!analyser.ReadInt(count))
        return false;
    // Every slot takes at least one byte, and the background flag one more.
    if (count < 0 || static_cast<std::uint64_t>(count) + 1 > analyser.GetRemaining())
        return false;
    const auto size = static_cast<std::size_t>(count);
    // Surplus slots are released before the resize, because shrinking a vector of raw pointers
    // would lose their references.
    for (std::size_t i = size; i < m_instances.size(); ++i)
        ReleaseSlot(i);
    m_instances.resize(size, nullptr);
    for (std::size_t i = 0; i < size; ++i) {
        std::uint8_t used = 0;
        if (!analyser.ReadBytes(&used, 1))
            return false;
        // Only the byte 1 means a used slot; with any other value the slot ends up free.
        if (used == 1) {
            if (m_instances[i] == nullptr)
                m_instances[i] = NewInstance(ground);
            if (!m_instances[i]->LoadState(analyser))
                return false;
        } else if (m_instances[i]) {
            ReleaseSlot(i);
        }
    }
    bool background = false;
    if (!analyser.ReadBool(background))
        return false;
    m_background = background;
    return true;
}

}  // namespace sealengine
