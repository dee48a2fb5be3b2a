// The QNT reader, on any bytes. What decodes is encoded again and must decode
// to the same image bytes (small pictures only: level 9 is slow).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/image_fuzz.h"
#include "graphics/decodecg/decode_qnt.h"
#include "graphics/encodecg/app.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

namespace {

// Traps if encoding fails or if the picture decoded from the new file differs in size, channels or
// image bytes. The surface stays the caller's; the file and the second surface are released here.
void RoundTrip(ISurface* surface) {
    // The product is taken in 64 bits, as two large sides could overflow an int. 64 x 64 still
    // runs, 64 x 65 does not.
    if (std::int64_t{surface->GetWidth()} * surface->GetHeight() > 4096)
        return;
    // One encoder serves the whole run.
    static IEncodeCG* encoder = encodecg::CreateEncoder();
    IMemory* file = encoder->EncodeQNT(surface, 0);
    if (!file)
        __builtin_trap();
    ICGSurface* again = imagefuzz::Decoder()->Decode(file->GetBuffer(), file->GetSize());
    file->Release();
    if (!again || again->GetWidth() != surface->GetWidth() || again->GetHeight() != surface->GetHeight() ||
        again->HasColour() != surface->HasColour() || again->HasAlpha() != surface->HasAlpha())
        __builtin_trap();
    for (int y = 0; y < surface->GetHeight(); ++y) {
        const std::uint8_t* a = surface->GetPixelAddress(0, y);
        const std::uint8_t* b = again->GetPixelAddress(0, y);
        // Four bytes a pixel: in a row of width 2, x runs from 0 to 7, and bytes 3 and 7 are
        // alpha.
        for (int x = 0; x < surface->GetWidth() * 4; ++x) {
            // Byte 3 of a colour-only surface is not image data.
            const bool data = (x & 3) == 3 ? surface->HasAlpha() : surface->HasColour();
            if (data && a[x] != b[x])
                __builtin_trap();
        }
    }
    again->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0x7FFFFFFF)
        return 0;
    auto* image = new decodecg::CCGSurface();
    const decodecg::InputBytes input{data, static_cast<std::int64_t>(size)};
    if (decodecg::CDecodeQNT(imagefuzz::Factory()).Decode(input, image)) {
        imagefuzz::Touch(image->GetSurface());
        RoundTrip(image->GetSurface());
    }
    // Released last, since RoundTrip works on the surface that the image handed out.
    image->Release();
    return 0;
}
