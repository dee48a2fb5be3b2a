#include "testing/writer_support.h"

#include <fstream>

#include "foundation/contracts/compression_interface.h"
#include "foundation/compression/zlib_objects.h"

namespace testsupport {

bool WriteHostFile(const std::string& hostPath, const std::vector<std::uint8_t>& bytes) {
    std::ofstream file(hostPath, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

std::vector<std::uint8_t> ZlibCompress(const std::vector<std::uint8_t>& bytes) {
    auto* compressor =
        static_cast<ICompressor*>(nutria::CreateZlibObject(nutria::kIID_ZlibCompressorDefault));
    if (!compressor)
        return {};
    IMemory* block = compressor->Compress(bytes.data(), bytes.size());
    compressor->Release();
    if (!block)
        return {};
    std::vector<std::uint8_t> result(block->GetBuffer(), block->GetBuffer() + block->GetSize());
    block->Release();
    return result;
}

}  // namespace testsupport
