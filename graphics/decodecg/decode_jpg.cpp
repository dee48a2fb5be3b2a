#include "graphics/decodecg/decode_jpg.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "graphics/surface_factory.h"
#include "foundation/contracts/surface_size.h"
#include "platform/image/jpeg_decoder.h"

namespace decodecg {

namespace {

// Where decoded rows go: the top-left width × height of the picture.
struct BandCopy {
    ISurface* surface;
    int width;
    int height;
};

void CopyBand(void* context, const std::uint8_t* rows, std::size_t rowBytes, int firstRow, int count) {
    const auto* copy = static_cast<const BandCopy*>(context);
    for (int i = 0; i < count && firstRow + i < copy->height; ++i) {
        const std::uint8_t* s = rows + static_cast<std::size_t>(i) * rowBytes;
        std::uint8_t* d = copy->surface->GetPixelAddress(0, firstRow + i);
        int x = 0;
        // Four source bytes a pixel where a fourth is there to read.
        for (; x + 1 < copy->width; ++x, s += 3, d += 4) {
            std::uint32_t v;
            std::memcpy(&v, s, 4);
            v |= 0xFF000000u;
            std::memcpy(d, &v, 4);
        }
        for (; x < copy->width; ++x, s += 3, d += 4) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = 255;
        }
    }
}

}  // namespace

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

    // A surface of the picture's own size takes the decoded rows in place.
    if (width == own.width && height == own.height) {
        if (!platform::image::DecodeJpegBgrx(data, static_cast<std::size_t>(size), width, height,
                                             surface->GetPixelAddress(0, 0),
                                             static_cast<std::size_t>(surface->GetPitch()))) {
            surface->Release();
            return nullptr;
        }
        return surface;
    }
    // Otherwise blue-green-red rows padded to 16 bytes, at the picture's own
    // size, a band at a time; each band's top-left part is copied as it comes.
    const std::size_t rowBytes = (static_cast<std::size_t>(own.width) * 3 + 15) & ~std::size_t{15};
    const int bandRows = 16;
    std::unique_ptr<std::uint8_t[]> band(new (std::nothrow) std::uint8_t[rowBytes * bandRows]);
    BandCopy copy{surface, width, height};
    if (!band || !platform::image::DecodeJpegBgr(data, static_cast<std::size_t>(size), own.width, own.height,
                                                 band.get(), rowBytes, bandRows, CopyBand, &copy)) {
        surface->Release();
        return nullptr;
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
