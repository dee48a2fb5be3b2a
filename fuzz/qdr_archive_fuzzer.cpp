// The 3D data archive reader: Open from a file, then HasEntry, IsLink,
// GetLinkName and Get of every name the table holds (read again here, by the
// file's own layout) and of each link's target. Every body handed out is
// touched whole.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine3d/resources/qdr_loader.h"
#include "fuzz/fuzz_support.h"

namespace {

// The names of the table, as far as it reads.
std::vector<std::string> TableNames(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> names;
    std::size_t at = 4;
    auto u32 = [&](std::uint32_t& value) {
        if (at > size || size - at < 4)
            return false;
        std::memcpy(&value, data + at, 4);
        at += 4;
        return true;
    };
    auto text = [&](std::string& out) {
        const void* end = at < size ? std::memchr(data + at, 0, size - at) : nullptr;
        if (!end)
            return false;
        const std::size_t length = static_cast<const std::uint8_t*>(end) - (data + at);
        out.assign(reinterpret_cast<const char*>(data + at), length);
        at += length + 1;
        return true;
    };
    std::uint32_t version = 0, count = 0, skip = 0;
    if (size < 4 || !u32(version) || !u32(count))
        return names;
    for (std::uint32_t i = 0; i < count && i < 4096; ++i) {
        std::string name, link;
        if (!u32(skip) || !u32(skip) || !u32(skip) || !text(name))
            break;
        names.push_back(version >= 1 ? sealengine::CQDRLoader::DecodeName(name) : name);
        if (version >= 2) {
            if (!text(link))
                break;
            names.push_back(sealengine::CQDRLoader::DecodeName(link));
        }
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteScratchFile("3DData.red", data, size);
    if (path.empty())
        return 0;
    sealengine::CQDRLoader loader;
    loader.Open(path);
    std::vector<std::string> names = TableNames(data, size);
    names.push_back("missing.bin");
    volatile std::size_t sink = 0;
    for (const std::string& name : names) {
        sink = sink + loader.HasEntry(name) + loader.IsLink(name) + loader.GetLinkName(name).size();
        if (IMemory* block = loader.Get(name)) {
            sink = sink + fuzzsupport::Touch(block->GetBuffer(), static_cast<std::size_t>(block->GetSize()));
            block->Release();
        }
    }
    return 0;
}
