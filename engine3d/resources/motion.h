#pragma once

#include <string>

#include "engine3d/groundwork/shared_object.h"

namespace sealengine {

class CMotionData;
class CResourceManager;

// The motion an instance plays: a name and the loaded motion data (one
// reference held). Shared by reference count.
class CMotion : public CSharedObject {
public:
    CMotion() = default;
    ~CMotion() override;

    // Drops the current motion; an empty name ends there with true. Otherwise
    // loads folder\name.mot (and .mpr) through the resource manager: false
    // when it does not load, leaving no data and no name.
    bool Load(const std::string& folder, const std::string& name);
    // Bone tracks of the data; 0 without data.
    int GetTrackCount() const;

    CMotionData* GetData() const { return m_data; }
    const std::string& GetName() const { return m_name; }
    void SetResourceManager(CResourceManager* manager) { m_resourceManager = manager; }

private:
    CMotionData* m_data = nullptr;
    std::string m_name;
    CResourceManager* m_resourceManager = nullptr;
};

}  // namespace sealengine
