// The compiled-script reader over a whole file image: header, inflate, chunks.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "fuzz/jab_file_queries.h"
#include "script_vm/script/jab_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kolm3vm::CJabFile file;
    if (file.LoadImage("fuzz.vxb", data, size))
        fuzzsupport::QueryJabFile(file);
    return 0;
}
