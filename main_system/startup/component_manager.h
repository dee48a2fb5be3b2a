#pragma once

#include "main_system/startup/component_table.h"

namespace kolm0 {

// Creates the engine components in the table's fixed order and destroys them
// in the exact reverse order. Holds the component supplier of the current
// creation round.
class CComponentManager {
public:
    explicit CComponentManager(const CComponentTable& table) : m_table(table) {}
    // Destroys all components.
    virtual ~CComponentManager();
    CComponentManager(const CComponentManager&) = delete;
    CComponentManager& operator=(const CComponentManager&) = delete;

    // Runs the creators step by step; the first that answers false ends the
    // round with false (what was made stays until the next DestroyAll).
    bool CreateAll(IMainSystem* mainSystem, IComponentSupplier* supplier, platform::InstanceHandle instance);
    // Runs every destroyer, last step first (within a step, last registered first).
    void DestroyAll();

    // Takes over one reference of the supplier (null clears it), releasing
    // the one held before.
    void SetSupplier(IComponentSupplier* supplier);
    void ReleaseSupplier() { SetSupplier(nullptr); }

    const CComponentTable& GetTable() const { return m_table; }

private:
    const CComponentTable& m_table;
    IComponentSupplier* m_supplier = nullptr;
};

}  // namespace kolm0
