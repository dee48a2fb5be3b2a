#include "graphics/decodecg/decode_png.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

namespace decodecg {

namespace {

// The read cursor over the input. A read past the end raises a libpng error,
// so a truncated file fails.
struct Cursor {
    const std::uint8_t* next;
    std::size_t left;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* cursor = static_cast<Cursor*>(png_get_io_ptr(png));
    if (count > cursor->left)
        png_error(png, "read past the end of the input");
    std::memcpy(out, cursor->next, count);
    cursor->next += count;
    cursor->left -= count;
}

// libpng's errors come back through png_jmpbuf to the reading steps below;
// warnings are dropped (the decoders answer quietly).
void Error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void Warning(png_structp, png_const_charp) {}

struct Header {
    png_uint_32 width;
    png_uint_32 height;
    int bitDepth;
    int colourType;
};

// The libpng calls that may jump back on an error stay in these two plain
// functions, whose frames hold nothing with a destructor.
bool ReadHeader(png_structp png, png_infop info, Header* header) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_get_IHDR(png, info, &header->width, &header->height, &header->bitDepth, &header->colourType, nullptr,
                 nullptr, nullptr);
    return true;
}

bool ReadImage(png_structp png, png_infop info, png_infop end, png_bytepp rows, std::size_t* rowBytes,
               std::uint8_t* buffer, png_uint_32 height) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_size_t bytes = png_get_rowbytes(png, info);
    if (bytes != *rowBytes)
        return false;
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = buffer + static_cast<std::size_t>(y) * bytes;
    png_read_image(png, rows);
    png_read_end(png, end);
    return true;
}

// Frees the read structures on every way out.
struct Structures {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop end = nullptr;
    ~Structures() {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, end ? &end : nullptr);
    }
};

}  // namespace

bool CDecodePNG::Decode(const InputBytes& input, CCGSurface* image) {
    Structures s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, Warning);
    if (!s.png)
        return false;
    s.info = png_create_info_struct(s.png);
    s.end = png_create_info_struct(s.png);
    if (!s.info || !s.end)
        return false;
    Cursor cursor{input.data, static_cast<std::size_t>(input.size)};
    png_set_read_fn(s.png, &cursor, ReadBytes);

    Header header{};
    if (!ReadHeader(s.png, s.info, &header))
        return false;
    const int depth = header.bitDepth;
    const int type = header.colourType;
    const bool accepted = (type == PNG_COLOR_TYPE_GRAY && (depth == 8 || depth == 16)) ||
                          (type == PNG_COLOR_TYPE_PALETTE && depth == 8) ||
                          (type == PNG_COLOR_TYPE_RGB && (depth == 8 || depth == 16)) ||
                          (type == PNG_COLOR_TYPE_RGB_ALPHA && depth == 8);
    // 16-bit RGB with alpha is refused as soon as the header shows it.
    if (!accepted)
        return false;
    // The surface is made before the image is read, so that a size no
    // surface can take fails at once.
    if (header.width > 0x7FFFFFFFu || header.height > 0x7FFFFFFFu)
        return false;
    const int width = static_cast<int>(header.width);
    const int height = static_cast<int>(header.height);

    if (!m_factory)
        return false;
    const int channels = type == PNG_COLOR_TYPE_RGB ? 3 : type == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 1;
    ISurface* surface = channels == 1   ? m_factory->CreateAlpha(width, height)
                        : channels == 4 ? m_factory->CreateColourAlpha(width, height, 32)
                                        : m_factory->CreateColour(width, height, 32);
    if (!surface)
        return false;
    image->SetSurface(surface);

    std::size_t rowBytes = static_cast<std::size_t>(width) * channels * (depth / 8);
    // Not zero-filled: libpng writes every byte, and a truncated file fails.
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[rowBytes * height]);
    std::unique_ptr<png_bytep[]> rows(new (std::nothrow) png_bytep[height]);
    if (!buffer || !rows)
        return false;
    if (!ReadImage(s.png, s.info, s.end, rows.get(), &rowBytes, buffer.get(), header.height))
        return false;
    // 16-bit samples are big-endian: their high byte comes first.
    const int step = depth / 8;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = buffer.get() + static_cast<std::size_t>(y) * rowBytes;
        std::uint8_t* d = surface->GetPixelAddress(0, y);
        if (channels == 1) {
            for (int x = 0; x < width; ++x, d += 4, src += step) {
                d[0] = d[1] = d[2] = 255;
                d[3] = src[0];
            }
        } else if (channels == 3) {
            for (int x = 0; x < width; ++x, d += 4, src += 3 * step) {
                d[0] = src[0];
                d[1] = src[step];
                d[2] = src[2 * step];
                d[3] = 255;
            }
        } else {
            std::memcpy(d, src, static_cast<std::size_t>(width) * 4);
        }
    }
    return true;
}

}  // namespace decodecg
