#include "app/component_registration.h"

#include "data_files/exstore/main_ex_file.h"
#include "data_files/qpk/qpk_factory.h"
#include "foundation/m_rand.h"
#include "main_system/component_table.h"
#include "script_vm/hll_binder.h"

namespace app {

using kolm0::ComponentContext;
using kolm0::ComponentStep;

void RegisterComponents(kolm0::CComponentTable& table) {
    // Script libraries bind to their dispatchers by name when the script is
    // loaded; a component's library is there exactly while the component is.
    table.Register(
        ComponentStep::MainEX, "mainex",
        [](const ComponentContext&) {
            hllbinder::RegisterDispatcher("MainEXFile", &mainex::HLLDispatch);
            return mainex::Create();
        },
        [] {
            hllbinder::RegisterDispatcher("MainEXFile", nullptr);
            mainex::Destroy();
        });
    table.Register(
        ComponentStep::QPKFactory, "qpkfactory",
        [](const ComponentContext&) {
            hllbinder::RegisterDispatcher("QPKFactory", &qpkfactory::HLLDispatch);
            return qpkfactory::Create();
        },
        [] {
            hllbinder::RegisterDispatcher("QPKFactory", nullptr);
            qpkfactory::Destroy();
        });
    table.Register(
        ComponentStep::GlobalRand, "globalrand",
        [](const ComponentContext&) { return math::CreateGlobalRand(); }, [] { math::DestroyGlobalRand(); });

    kolm0::ComponentServices& services = table.Services();
    services.loadMainEX = &mainex::LoadMainEX;
    services.isAllRebuilt = [] { return qpkfactory::IsAllRebuilt(); };
    // Surfaces, graphics, sound, the parts engine, the system libraries and
    // the developer tools join their steps here as they are built.
}

}  // namespace app
