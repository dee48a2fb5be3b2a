// The shader archive reader over a whole "SLK" archive, loaded from memory and
// from a file, every entry the index names read from both.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "graphics/shader_archive.h"

namespace {

// The keys the index names (at most 64), read from the input as the reader
// would; keys the reader then refuses are exercised too.
std::vector<std::uint32_t> IndexKeys(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint32_t> keys;
    const std::size_t first = graphengine::kShaderArchiveHeaderSize + 4;
    for (std::size_t record = first;
         keys.size() < 64 && record + graphengine::kShaderArchiveEntrySize <= size;
         record += graphengine::kShaderArchiveEntrySize) {
        std::uint32_t key;
        std::memcpy(&key, data + record + 16, 4);
        keys.push_back(key);
    }
    return keys;
}

void ReadAll(graphengine::CShaderArchive& archive, const std::vector<std::uint32_t>& keys) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t key : keys) {
        if (archive.Read(key, out))
            fuzzsupport::Touch(out.data(), out.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint32_t> keys = IndexKeys(data, size);
    graphengine::CShaderArchive archive;
    if (archive.LoadMemory(data, size))
        ReadAll(archive, keys);

    std::string path = fuzzsupport::WriteScratchFile("Shader.slk", data, size);
    if (!path.empty() && archive.LoadFile(path))
        ReadAll(archive, keys);
    return 0;
}
