/*
 * Holds one reference to motion data obtained from the resource manager and gives it up on reload
 * or destruction.
 */
#include "engine3d/resources/motion.h"

#include "engine3d/resources/motion_data.h"
#include "engine3d/resources/resource_manager.h"

namespace sealengine {

CMotion::~CMotion() {
    ReleaseShared(m_data);
}

bool CMotion::Load(const std::string& folder, const std::string& name) {
    m_name.clear();
    ReleaseShared(m_data);
    // Cleared before the early returns below, so that none of them leaves a pointer whose
    // reference is already gone.
    m_data = nullptr;
    if (name.empty())
        return true;
    if (m_resourceManager == nullptr)
        return false;
    m_data = m_resourceManager->LoadMotionData(folder, name);
    if (m_data == nullptr)
        return false;
    m_name = name;
    return true;
}

int CMotion::GetTrackCount() const {
    return m_data ? m_data->GetTrackCount() : 0;
}

}  // namespace sealengine
