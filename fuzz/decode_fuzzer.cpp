// The image decoder on any bytes: detection, then whichever reader it picks.
#include <cstddef>
#include <cstdint>

#include "fuzz/image_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The decoder takes the size as an int, so anything above 0x7FFFFFFF, the largest 32-bit int,
    // is skipped before the casts.
    if (size > 0x7FFFFFFF)
        return 0;
    decodecg::CDecodeCG* decoder = imagefuzz::Decoder();
    const int format = decoder->DetectFormat(data, static_cast<int>(size));
    ICGSurface* image = decoder->Decode(data, static_cast<int>(size));
    // An image from bytes that detection refused (a negative format) means the two disagree; a
    // detected format that fails to decode is accepted.
    if (image && format < 0)
        __builtin_trap();
    imagefuzz::Touch(image);
    if (image) {
        volatile std::int64_t origin =
            std::int64_t{image->GetOriginX()} + image->GetOriginY() + image->GetReserved(0);
        (void)origin;
        image->Release();
    }
    return 0;
}
