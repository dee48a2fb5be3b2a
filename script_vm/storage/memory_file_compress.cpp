/*
 * Saves a block of bytes as a compressed container file and restores it. Saving deflates the data,
 * puts an 8-byte header in front and lets CMemoryFile write the result. Loading reads the file and
 * hands it to LoadFromBytes, which checks the header and the stated size before it resizes the
 * destination and inflates into it. Init must have been called before either succeeds.
 */
#include "script_vm/storage/memory_file_compress.h"

#include <cstring>

#include "foundation/compression/zlib_stream.h"
#include "script_vm/storage/memory_file.h"

namespace kolm3vm {

std::uint64_t MaxInflatedSize(std::uint64_t compressedSize) {
    // The product is formed in 64 bits, so no 32-bit input size can overflow it; 10 compressed
    // bytes give a limit of 11344.
    return compressedSize * 1032 + 1024;
}

bool CMemoryFileCompress::Init() {
    m_ready = true;
    return true;
}

bool CMemoryFileCompress::Save(const std::string& path, const void* data, std::uint32_t size) {
    if (!m_ready)
        return false;
    IMemory* packed = nutria::DeflateZlibStream(nutria::kZlibFastestLevel, data, size);
    if (!packed)
        return false;
    const auto packedSize = static_cast<std::uint32_t>(packed->GetSize());
    CMemoryFile container;
    // Summed in 64 bits, so that a packed size above 0xFFFFFFF7 is refused instead of wrapping to
    // a tiny container.
    if (static_cast<std::uint64_t>(packedSize) + kHeaderSize > 0xFFFFFFFFu ||
        !container.Resize(packedSize + kHeaderSize)) {
        packed->Release();
        return false;
    }
    std::uint8_t* out = container.GetData();
    out[0] = 'G';
    out[1] = 'D';
    out[2] = m_format1;
    out[3] = m_format2;
    // Lowest byte first: size 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    if (packedSize > 0)
        std::memcpy(out + kHeaderSize, packed->GetBuffer(), packedSize);
    packed->Release();
    return container.Save(path);
}

bool CMemoryFileCompress::Load(memory::CFastMemory& destination, const std::string& path) {
    CMemoryFile file;
    if (!file.Load(path))
        return false;
    return LoadFromBytes(destination, file.GetData(), file.GetSize());
}

bool CMemoryFileCompress::LoadFromBytes(memory::CFastMemory& destination, const std::uint8_t* bytes,
                                        std::uint32_t size) {
    // A container shorter than its header is refused before its size field is read.
    if (size < kHeaderSize)
        return false;
    if (bytes[0] != 'G' || bytes[1] != 'D' || bytes[2] != m_format1 || bytes[3] != m_format2)
        return false;
    const std::uint32_t payload =
        static_cast<std::uint32_t>(bytes[4]) | static_cast<std::uint32_t>(bytes[5]) << 8 |
        static_cast<std::uint32_t>(bytes[6]) << 16 | static_cast<std::uint32_t>(bytes[7]) << 24;
    const std::uint32_t packedSize = size - kHeaderSize;
    if (payload > MaxInflatedSize(packedSize))
        return false;
    if (!m_ready)
        return false;
    // From here on the destination is changed, even when inflating then fails.
    if (!destination.Resize(payload))
        return false;
    return nutria::InflateZlibStreamExactly(destination.GetData(), payload, bytes + kHeaderSize, packedSize);
}

}  // namespace kolm3vm
