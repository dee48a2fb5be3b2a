#include "app/component_registration.h"

#include "app/presentation_engine_adapter.h"

#include "data_files/exstore/main_ex_file.h"
#include "data_files/qpk/qpk_factory.h"
#include "foundation/m_rand.h"
#include "graphics/decodecg/decode_cg.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "main_system/component_table.h"
#include "script_vm/hll_binder.h"
#include "system_libraries/clipboard_library.h"
#include "system_libraries/ibis_input_engine.h"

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

    table.Register(
        ComponentStep::SurfaceFactory, "surfacefactory",
        [](const ComponentContext&) { return surfacefactory::Create(); }, [] { surfacefactory::Destroy(); });
    table.Register(
        ComponentStep::Graph, "graph", [](const ComponentContext&) { return graph::Create(); },
        [] { graph::Destroy(); });
    table.Register(
        ComponentStep::DecodeCG, "decodecg", [](const ComponentContext&) { return decodecg::Create(); },
        [] { decodecg::Destroy(); });
    table.SetSupplierSource(kolm0::SupplierSource::SurfaceFactory,
                            []() -> void* { return surfacefactory::GetSurfaceFactory(); });
    table.SetSupplierSource(kolm0::SupplierSource::Graph, []() -> void* { return graph::GetGraph(); });
    table.SetSupplierSource(kolm0::SupplierSource::DecodeCG,
                            []() -> void* { return decodecg::GetDecodeCG(); });

    kolm0::ComponentServices& services = table.Services();
    // The main window makes the graphics engine on first use.
    services.makeGraphEngine = CPresentationEngineAdapter::Maker();
    services.loadMainEX = &mainex::LoadMainEX;
    services.isAllRebuilt = [] { return qpkfactory::IsAllRebuilt(); };
    // System libraries: the input engine (bound lazily by its readers) and
    // the clipboard. Their script dispatchers come with the libraries' own
    // operations.
    table.Register(
        ComponentStep::Ibis, "ibis", [](const ComponentContext&) { return ibis::Create(); },
        [] { ibis::Destroy(); });
    table.Register(
        ComponentStep::Clipboard, "clipboard", [](const ComponentContext&) { return clipboard::Create(); },
        [] { clipboard::Destroy(); });

    // Sound, the parts engine, the system libraries and
    // the developer tools join their steps here as they are built.
}

}  // namespace app
