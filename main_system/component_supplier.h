#pragma once

#include "foundation/threads/ref_counter.h"
#include "foundation/contracts/main_system_interfaces.h"

namespace kolm0 {

class CComponentTable;

// Handed to the 3D engine and to plug-in libraries; a new one is made for
// every creation round (start-up and each reset). Starts with the count 1.
class CComponentSupplier : public IComponentSupplier {
public:
    // The table names the engine components behind the supplier's rows; it
    // outlives the supplier.
    explicit CComponentSupplier(const CComponentTable& table) : m_table(table) {}

    int AddRef() override;
    int Release() override;
    IMainSystem* GetMainSystem() override;
    // The image decoder, the surface factory and the draw plug-in registry
    // come with a reference added; the pixel operations and the model-update
    // service without; each compressor id gives a new object the caller owns.
    // Null for anything else and for a component that does not exist.
    void* GetComponent(const GUID& id) override;

protected:
    ~CComponentSupplier() override = default;

private:
    const CComponentTable& m_table;
    // Plug-ins may hold the supplier on threads of their own.
    thread::CRefCounter m_refs;
};

}  // namespace kolm0
