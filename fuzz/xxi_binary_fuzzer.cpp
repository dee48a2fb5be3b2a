// The binary "XI2" form of XXI tables, loaded twice into one loader (a second
// load keeps what the first one set).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "data_files/xxi/xxi_loader_interface.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/xxi_queries.h"

namespace {

std::int32_t GetI32(const std::uint8_t* bytes) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
        static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Rows without columns take no bytes, so the loader bounds them by a fixed
// number (millions): such inputs only measure allocation, at a few a second.
// The bound itself is a regression test of data_files.
bool ManyEmptyRows(const std::uint8_t* data, std::size_t size) {
    if (size < 24 || std::memcmp(data, "XI2", 4) != 0)
        return false;
    return GetI32(data + 8) > 65536 && GetI32(data + 12) <= 0 && GetI32(data + 16) <= 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (ManyEmptyRows(data, size))
        return 0;
    const std::string path = fuzzsupport::WriteScratchFile("fuzz.xxi", data, size);
    if (path.empty())
        return 0;
    IXXILoader* loader = xxi::CreateLoader(xxi::kIID_BinaryLoader);
    for (int pass = 0; pass < 2; ++pass) {
        if (loader->Load(path.c_str()))
            fuzzsupport::QueryXXITable(*loader);
    }
    loader->Release();
    return 0;
}
