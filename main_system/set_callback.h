#pragma once

#include <vector>

#include "foundation/contracts/main_system_interfaces.h"

namespace kolm0 {

// Objects a component wants released after every run of the script
// (ISetCallback). Each entry holds the one reference its caller handed over.
class CSetCallback : public ISetCallback {
public:
    CSetCallback() = default;
    // Frees the list without releasing: the components behind the objects may
    // already be gone when the main system is destroyed.
    ~CSetCallback() override = default;
    CSetCallback(const CSetCallback&) = delete;
    CSetCallback& operator=(const CSetCallback&) = delete;

    // A null object is ignored.
    void Add(IInterface* object) override;
    // Releases every object, in the order added, and empties the list.
    void ReleaseAll();
    std::size_t GetCount() const { return m_objects.size(); }

private:
    std::vector<IInterface*> m_objects;
};

}  // namespace kolm0
