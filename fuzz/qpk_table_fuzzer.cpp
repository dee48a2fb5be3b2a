// The QPK entry table: the input is the entry count (4 bytes) and the
// unpacked table; the archive around it is made by the test writer, with the
// table's bytes once more as the data area that the entries point into.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/qpk_queries.h"
#include "testing/qpk_writer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const std::int32_t count = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
        static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24);
    const std::vector<std::uint8_t> table(data + 4, data + size);
    testsupport::CQPKWriter writer;
    writer.Add("data", table);
    auto& layout = writer.GetLayout();
    layout.packedTable = testsupport::CQPKWriter::Compress(table);
    layout.unpackedSize = static_cast<std::uint32_t>(table.size());
    layout.entryCount = count;
    const std::vector<std::uint8_t> file = writer.Build();
    fuzzsupport::OpenAndReadArchive(file.data(), file.size());
    return 0;
}
