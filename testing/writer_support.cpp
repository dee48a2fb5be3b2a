/*
 * Small byte utilities: one dumps a buffer to disk, the other packs it through the foundation's
 * deflate routine and hands back a plain vector.
 */
#include "testing/writer_support.h"

#include <fstream>

#include "foundation/compression/zlib_stream.h"

namespace testsupport {

bool WriteHostFile(const std::string& hostPath, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(hostPath, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// The block is reference counted, so its bytes are copied into the vector before Release gives it
// up; the pointers are not used after that.
std::vector<std::uint8_t> ZlibCompress(const std::vector<std::uint8_t>& bytes) {
    IMemory* block = nutria::DeflateZlibStream(nutria::kZlibDefaultLevel, bytes.data(), bytes.size());
    if (!block)
        return {};
    std::vector<std::uint8_t> result(block->GetBuffer(), block->GetBuffer() + block->GetSize());
    block->Release();
    return result;
}

}  // namespace testsupport
