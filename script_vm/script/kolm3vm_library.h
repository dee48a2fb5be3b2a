#pragma once

#include <cstdint>

#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

// The virtual machine's own script library "Kolm3VM": the script's function
// names, the call profiler and page-heap figures, served from the single
// virtual machine (every function fails while there is none).
namespace kolm3vm {

class CJabFile;

// The single virtual machine as its library reads it. CreateVM hands one
// over and DestroyVM takes it back, so that the loader binds the library
// without knowing the machine.
class ILibraryMachine {
public:
    virtual const CJabFile& GetScript() const = 0;
    // The call profiler on (off); false when it already is.
    virtual bool StartProfiler() = 0;
    virtual bool StopProfiler() = 0;
    virtual std::int32_t GetPageCount() const = 0;
    // Bytes held by the pages.
    virtual std::uint64_t GetMemoryUse() const = 0;

protected:
    virtual ~ILibraryMachine() = default;
};

// The machine the library serves, or null (not owned).
void SetLibraryMachine(ILibraryMachine* machine);

const CLibraryTable& FunctionTable();
bool HLLDispatch(int function, HLLCell* arguments, HLLCell* result);

}  // namespace kolm3vm
