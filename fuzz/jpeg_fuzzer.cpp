// The JPEG decode entry, on any bytes: without a hint, and with a hint taken
// from the first two bytes (as the QMX reader gives one).
#include <cstddef>
#include <cstdint>

#include "fuzz/image_fuzz.h"
#include "graphics/decodecg/decode_jpg.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > 0x7FFFFFFF)
        return 0;
    const int width = data[0] % 64;
    const int height = data[1] % 64;
    const int rest = static_cast<int>(size - 2);
    for (int hinted = 0; hinted < 2; ++hinted) {
        ISurface* surface = decodecg::DecodeJPEGToSurface(data + 2, rest, hinted ? width : 0,
                                                          hinted ? height : 0, imagefuzz::Factory());
        if (surface && hinted && width > 0 && height > 0 &&
            (surface->GetWidth() != width || surface->GetHeight() != height))
            __builtin_trap();
        imagefuzz::Touch(surface);
        if (surface)
            surface->Release();
    }
    return 0;
}
