/*
 * Runs the component table's create functions step by step and its destroy functions in exactly
 * the opposite order, so a component goes before those made ahead of it. The destructor destroys
 * the components before it lets go of the supplier.
 */
#include "main_system/component_manager.h"

#include "foundation/contracts/main_system_interfaces.h"

namespace kolm0 {

CComponentManager::~CComponentManager() {
    DestroyAll();
    ReleaseSupplier();
}

bool CComponentManager::CreateAll(IMainSystem* mainSystem, IComponentSupplier* supplier,
                                  platform::InstanceHandle instance) {
    const ComponentContext context{mainSystem, supplier, instance};
    for (int step = 1; step <= kComponentStepCount; ++step) {
        for (const ComponentEntry& entry : m_table.GetStep(static_cast<ComponentStep>(step))) {
            // The first failure stops the round and undoes nothing; DestroyAll later calls every
            // destroy, even for entries whose create never ran.
            if (entry.create && !entry.create(context))
                return false;
        }
    }
    return true;
}

void CComponentManager::DestroyAll() {
    for (int step = kComponentStepCount; step >= 1; --step) {
        const auto& entries = m_table.GetStep(static_cast<ComponentStep>(step));
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            if (entry->destroy)
                entry->destroy();
        }
    }
}

void CComponentManager::SetSupplier(IComponentSupplier* supplier) {
    if (m_supplier)
        m_supplier->Release();
    // No reference is added: the caller's own passes to the manager.
    m_supplier = supplier;
}

}  // namespace kolm0
