#include "graphics/decodecg/decode_jpg.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "graphics/surface_factory.h"
#include "graphics/surface_size.h"
#include "platform/image/jpeg_decoder.h"

namespace decodecg {

ISurface* DecodeJPEGToSurface(const void* data, int size, int width, int height, ISurfaceFactory* factory) {
    if (!data || size <= 0)
        return nullptr;
    platform::image::JpegSize own;
    if (!platform::image::ReadJpegSize(data, static_cast<std::size_t>(size), own))
        return nullptr;
    const bool hinted = width > 0 && height > 0;
    if (!hinted) {
        width = own.width;
        height = own.height;
    } else if (own.width < width || own.height < height) {
        return nullptr;
    }
    // Refuse what no surface can hold before decoding anything.
    surfacefactory::SurfaceSize checked;
    if (!surfacefactory::ComputeSurfaceSize(width, height, checked) ||
        !surfacefactory::ComputeSurfaceSize(own.width, own.height, checked))
        return nullptr;

    // Blue-green-red rows padded to 16 bytes, at the picture's own size.
    const std::size_t rowBytes = (static_cast<std::size_t>(own.width) * 3 + 15) & ~std::size_t{15};
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[rowBytes * own.height]);
    if (!buffer)
        return nullptr;
    if (!platform::image::DecodeJpegBgr(data, static_cast<std::size_t>(size), buffer.get(), rowBytes,
                                        own.width, own.height))
        return nullptr;

    ISurfaceFactory* held = factory;
    if (held)
        held->AddRef();
    else
        held = surfacefactory::GetSurfaceFactory();
    if (!held)
        return nullptr;
    ISurface* surface = held->CreateColour(width, height, 32);
    held->Release();
    if (!surface)
        return nullptr;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = buffer.get() + static_cast<std::size_t>(y) * rowBytes;
        std::uint8_t* d = surface->GetPixelAddress(0, y);
        for (int x = 0; x < width; ++x, d += 4, s += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = 255;
        }
    }
    return surface;
}

bool CDecodeJPG::Decode(const InputBytes& input, CCGSurface* image) {
    if (input.size > INT_MAX)
        return false;
    ISurface* surface = DecodeJPEGToSurface(input.data, static_cast<int>(input.size), 0, 0, m_factory);
    if (!surface)
        return false;
    image->SetSurface(surface);
    return true;
}

}  // namespace decodecg
