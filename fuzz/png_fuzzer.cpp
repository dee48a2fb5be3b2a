// The PNG reader, on any bytes (no detection in front of it).
#include <cstddef>
#include <cstdint>

#include "fuzz/image_fuzz.h"
#include "graphics/decodecg/decode_png.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    imagefuzz::RunFormat<decodecg::CDecodePNG>(data, size);
    return 0;
}
