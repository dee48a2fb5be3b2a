// RecordPlugin.so: a plug-in that writes one line for each supplier it is
// handed to the file named by VELTORUN_TEST_PLUGIN_LOG: the supplier's
// address, whether it gives the main system, and whether it makes a
// compressor.

#include <cstdio>
#include <cstdlib>

#include "foundation/compression/zlib_objects.h"
#include "foundation/contracts/main_system_interfaces.h"

extern "C" __attribute__((visibility("default"))) void SetComponentSupplier(IComponentSupplier* supplier) {
    const char* log = std::getenv("VELTORUN_TEST_PLUGIN_LOG");
    if (!log || !supplier)
        return;
    const bool mainSystem = supplier->GetMainSystem() != nullptr;
    IInterface* compressor =
        static_cast<IInterface*>(supplier->GetComponent(nutria::kIID_ZlibCompressorDefault));
    if (compressor)
        compressor->Release();
    if (std::FILE* file = std::fopen(log, "a")) {
        std::fprintf(file, "supplier %p mainsystem %d compressor %d\n", static_cast<void*>(supplier),
                     mainSystem ? 1 : 0, compressor ? 1 : 0);
        std::fclose(file);
    }
}
