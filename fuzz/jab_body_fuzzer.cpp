// The compiled-script reader over the chunks of its body: the input is the
// inflated body, packed here so that mutations reach the chunk readers.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/jab_file_queries.h"
#include "script_vm/script/jab_file.h"

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t header = kolm3vm::CJabFile::kHeaderSize;
    uLongf packed = compressBound(static_cast<uLong>(size));
    std::vector<std::uint8_t> image(header + packed, 0);
    if (compress2(image.data() + header, &packed, data, static_cast<uLong>(size), 1) != Z_OK)
        return 0;
    image.resize(header + packed);
    image[0] = 'V';
    image[1] = 'X';
    image[2] = '2';
    PutU32(image, 8, static_cast<std::uint32_t>(size));
    PutU32(image, 12, static_cast<std::uint32_t>(packed));
    kolm3vm::CJabFile file;
    if (file.LoadImage("fuzz.vxb", image.data(), image.size()))
        fuzzsupport::QueryJabFile(file);
    return 0;
}
