/*
 * Turns a byte image into script integers and back. Packing deflates the image, puts its length in
 * front, pads to whole four-byte words and copies these into a VM array; unpacking rebuilds the
 * bytes and inflates them. Both directions keep to the same size limit. PackImage and UnpackImage
 * swap their result in at the end, so a failure leaves the caller's vector as it was.
 */
#include "parts/storage/script_array_image.h"

#include <climits>
#include <cstring>

#include "foundation/compression/zlib_stream.h"
#include "script_vm/vm_interface.h"

namespace partsengine {

namespace {

// Low byte first on any host: 0x01020304 is stored as 04 03 02 01.
void PutInt(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

std::int32_t GetInt(const std::uint8_t* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

bool PackImage(const std::vector<std::uint8_t>& image, std::vector<std::uint8_t>& packed) {
    if (image.empty()) {
        packed.clear();
        return true;
    }
    if (static_cast<std::int64_t>(image.size()) > kMaxUnpackedImageSize) {
        return false;  // it could never be read back
    }
    IMemory* stream = nutria::DeflateZlibStream(nutria::kZlibDefaultLevel, image.data(), image.size());
    if (!stream) {
        return false;
    }
    const std::size_t streamSize = static_cast<std::size_t>(stream->GetSize());
    // Ten stream bytes round up to 12 and with the length word make 16 bytes, or four integers;
    // the spare bytes stay zero.
    std::vector<std::uint8_t> out(4 + (streamSize + 3) / 4 * 4, 0);
    PutInt(out.data(), static_cast<std::uint32_t>(image.size()));
    if (streamSize > 0) {
        std::memcpy(out.data() + 4, stream->GetBuffer(), streamSize);
    }
    // The stream's bytes are already copied, so its reference can go.
    stream->Release();
    packed.swap(out);
    return true;
}

bool UnpackImage(const std::uint8_t* packed, std::size_t size, std::vector<std::uint8_t>& image) {
    if (!packed || size < 4) {
        return false;
    }
    const std::int64_t declared = GetInt(packed);
    const std::int64_t streamSize = static_cast<std::int64_t>(size - 4);
    // The declared length must be plausible for the stream before a buffer of that size is
    // allocated. streamSize still counts up to three padding bytes.
    if (declared < 0 || declared > kMaxUnpackedImageSize || declared > kMaxInflateRatio * streamSize) {
        return false;
    }
    std::vector<std::uint8_t> out(static_cast<std::size_t>(declared));
    // Only a whole stream that fills the buffer exactly is taken: a short
    // stream fails.
    if (!nutria::InflateZlibStreamExactly(out.data(), out.size(), packed + 4,
                                          static_cast<std::size_t>(streamSize))) {
        return false;
    }
    image.swap(out);
    return true;
}

// An empty image succeeds without touching the array, even a null one, so old contents stay.
bool PackToScriptArray(const std::vector<std::uint8_t>& image, IVMArray* array) {
    if (image.empty()) {
        return true;
    }
    std::vector<std::uint8_t> packed;
    if (!array || !PackImage(image, packed)) {
        return false;
    }
    std::vector<std::int32_t> values(packed.size() / 4);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = GetInt(packed.data() + 4 * i);
    }
    return CopyIntsToVMArray(values, array);
}

bool UnpackScriptArray(IVMArray* array, std::vector<std::uint8_t>& image) {
    if (!array) {
        return false;
    }
    const int count = array->GetNumof();
    // One length word and at least one stream word are needed.
    if (count < 2) {
        return false;
    }
    // The declared size is checked before the stream is copied out.
    const int* declared = array->GetIntAddress(0);
    if (!declared || *declared < 0 || *declared > kMaxUnpackedImageSize) {
        return false;
    }
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(count) * 4);
    for (int i = 0; i < count; ++i) {
        const int* value = array->GetIntAddress(i);
        if (!value) {
            return false;
        }
        PutInt(packed.data() + 4 * static_cast<std::size_t>(i), static_cast<std::uint32_t>(*value));
    }
    return UnpackImage(packed.data(), packed.size(), image);
}

// Alloc sizes the array as one dimension; if a later SetInt fails, the array stays partly filled.
bool CopyIntsToVMArray(const std::vector<std::int32_t>& values, IVMArray* array) {
    if (values.empty()) {
        return true;
    }
    if (!array || values.size() > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    const int sizes[1] = {static_cast<int>(values.size())};
    if (!array->Alloc(sizes, 1)) {
        return false;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!array->SetInt(static_cast<int>(i), values[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace partsengine
