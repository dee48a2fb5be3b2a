/*
 * Keeps, for each creation step, a list of named create and destroy callbacks in registration
 * order, and beside it a row of callable sources for supplier objects. The constructor registers
 * the main system's entry, so it comes before anything added later to the same step. No callback
 * runs on registration: the lists are only handed out through GetStep, while a source is called at
 * each lookup.
 */
#include "main_system/component_table.h"

#include <utility>

#include "foundation/app.h"
#include "foundation/contracts/main_system_interface.h"

namespace kolm0 {

namespace {

// Steps count from 1 and slots from 0, so step 1 is slot 0; the step must already be in range.
std::size_t StepIndex(ComponentStep step) {
    return static_cast<std::size_t>(static_cast<int>(step) - 1);
}

}  // namespace

CComponentTable::CComponentTable() {
    // The service registry belongs to the main system's own layer: every
    // program has it, and the supplier's GetMainSystem reads it.
    Register(
        ComponentStep::MainSystem, "mainsystem",
        [](const ComponentContext& context) {
            // Create comes first, so a context without a main system gives false with the registry
            // already created.
            return mainsystem::Create() && context.mainSystem && mainsystem::Register(context.mainSystem);
        },
        [] { mainsystem::Destroy(); });
}

void CComponentTable::Register(ComponentStep step, std::string name,
                               std::function<bool(const ComponentContext&)> create,
                               std::function<void()> destroy) {
    const int number = static_cast<int>(step);
    if (number < 1 || number > kComponentStepCount)
        return;
    m_steps[StepIndex(step)].push_back({std::move(name), std::move(create), std::move(destroy)});
}

const std::vector<ComponentEntry>& CComponentTable::GetStep(ComponentStep step) const {
    return m_steps[StepIndex(step)];
}

void CComponentTable::SetSupplierSource(SupplierSource row, std::function<void*()> source) {
    const int index = static_cast<int>(row);
    if (index >= 0 && index < kSupplierSourceCount)
        m_sources[static_cast<std::size_t>(index)] = std::move(source);
}

void* CComponentTable::GetSupplierSource(SupplierSource row) const {
    const int index = static_cast<int>(row);
    if (index < 0 || index >= kSupplierSourceCount)
        return nullptr;
    const auto& source = m_sources[static_cast<std::size_t>(index)];
    // A row never set gives null, just as an unknown row does.
    return source ? source() : nullptr;
}

}  // namespace kolm0
