// The text form of XXI tables. The input is the plain text; it is stored as
// the format stores it (4-bit halves exchanged) by the test writer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data_files/xxi/xxi_loader_interface.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/xxi_queries.h"
#include "testing/xxi_writer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> stored =
        testsupport::EncodeXXIText(std::string(reinterpret_cast<const char*>(data), size));
    const std::string path = fuzzsupport::WriteScratchFile("fuzz.bgi", stored.data(), stored.size());
    if (path.empty())
        return 0;
    IXXILoader* loader = xxi::CreateLoader(xxi::kIID_TextLoader);
    if (loader->Load(path.c_str()))
        fuzzsupport::QueryXXITable(*loader);
    loader->Release();
    return 0;
}
