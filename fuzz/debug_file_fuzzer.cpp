// The head of the debug information file, from memory and from a file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "script_vm/script/debug_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kolm3vm::CDebugFile fromMemory;
    const bool memoryLoaded = fromMemory.LoadImage(data, size);
    const std::string path = fuzzsupport::WriteScratchFile("fuzz.DebugA", data, size);
    if (path.empty())
        return 0;
    kolm3vm::CDebugFile fromFile;
    const bool fileLoaded = fromFile.Load(path);
    // Both ways read the same head; an empty file is a failure only on disk.
    if (size > 0 && (memoryLoaded != fileLoaded || fromMemory.IsLoaded() != fromFile.IsLoaded() ||
                     fromMemory.GetKeyCode() != fromFile.GetKeyCode())) {
        std::abort();
    }
    return 0;
}
