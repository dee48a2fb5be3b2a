/*
 * Builds image files in memory as byte vectors. The QNT, PMS, QMX, BMP and TGA writers fill a
 * zeroed buffer through Put16 and Put32, which patch little-endian fields at fixed offsets, and
 * mostly add their data behind it with Append. PMS picture data is first turned into a command
 * stream by PmsCommands, which WritePMS then places behind its header. PNG and JPEG go through
 * libpng and libjpeg, whose errors arrive by longjmp: the functions that call setjmp keep plain
 * data only, while their callers own the vectors and buffers.
 */
#include "testing/image_writers.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/decodecg/decode_qmx.h"

namespace testsupport {

namespace {

// Overwrites bytes that must already exist: the vector is neither grown nor range-checked here.
// Bits of v above the low 16 are dropped by the casts.
void Put16(Bytes& out, std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Signed fields reach this cast to unsigned, so a negative origin is stored in two's complement:
// -1 becomes FF FF FF FF.
void Put32(Bytes& out, std::size_t at, std::uint32_t v) {
    Put16(out, at, v & 0xFFFF);
    Put16(out, at + 2, v >> 16);
}

// The top byte is widened to unsigned before its shift, because a byte promotes to int and a value
// of 0x80 or more shifted by 24 would run into the sign bit.
std::uint32_t Get32(const Bytes& in, std::size_t at) {
    return in[at] | (in[at + 1] << 8) | (in[at + 2] << 16) | (static_cast<std::uint32_t>(in[at + 3]) << 24);
}

// resize and copy: g++ 12 warns falsely about insert into a vector it sized.
void Append(Bytes& out, const std::uint8_t* more, std::size_t count) {
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (count == 0)
        return;
    const std::size_t at = out.size();
    // Growing can move the storage, so `more` must not point into `out` itself. The old size is
    // kept in `at` because it is where the new bytes start.
    out.resize(at + count);
    std::memcpy(out.data() + at, more, count);
}

void Append(Bytes& out, const Bytes& more) {
    Append(out, more.data(), more.size());
}

}  // namespace

// --- QNT -------------------------------------------------------------------

Bytes WriteQNT(const QntHeader& header, const Bytes& pixelStream, const Bytes& alphaStream) {
    // Version 0 has no header size field, so its fields start at 8 instead of 12 and the header is
    // always 48 bytes. The eight fields take 32 bytes, which ends them at 40 or 44.
    const bool v0 = header.version == 0;
    const std::size_t headerSize = v0 ? 48 : static_cast<std::size_t>(header.headerSize);
    const std::size_t fields = v0 ? 8 : 12;
    // The buffer is made large enough for every field even if the header asked for is shorter; the
    // resize below then cuts it to the requested size. A headerSize of 20 thus gives a truncated
    // header instead of a write past the end.
    Bytes out(std::max<std::size_t>(headerSize, fields + 32), 0);
    std::memcpy(out.data(), "QNT", 4);
    Put32(out, 4, static_cast<std::uint32_t>(header.version));
    if (!v0)
        Put32(out, 8, static_cast<std::uint32_t>(header.headerSize));
    Put32(out, fields, static_cast<std::uint32_t>(header.originX));
    Put32(out, fields + 4, static_cast<std::uint32_t>(header.originY));
    Put32(out, fields + 8, static_cast<std::uint32_t>(header.width));
    Put32(out, fields + 12, static_cast<std::uint32_t>(header.height));
    Put32(out, fields + 16, static_cast<std::uint32_t>(header.bitsPerPixel));
    Put32(out, fields + 20, 1);
    Put32(out, fields + 24, static_cast<std::uint32_t>(pixelStream.size()));
    Put32(out, fields + 28, static_cast<std::uint32_t>(alphaStream.size()));
    out.resize(headerSize);
    Append(out, pixelStream);
    Append(out, alphaStream);
    return out;
}

// Reads back the layout WriteQNT produces for versions above 0: with fields starting at 12, the
// pixel stream size lies at 12 + 24 = 36 and the alpha size at 40. On false both output streams
// are left as they were.
bool SplitQNT(const Bytes& file, Bytes& pixelStream, Bytes& alphaStream) {
    if (file.size() < 68 || Get32(file, 4) != 2)
        return false;
    const std::size_t header = Get32(file, 8);
    const std::size_t pixels = Get32(file, 36);
    const std::size_t alpha = Get32(file, 40);
    // Both streams must lie inside the file before iterators are formed from the sizes. Bytes
    // after the alpha stream are accepted and ignored.
    if (header + pixels + alpha > file.size())
        return false;
    pixelStream.assign(file.begin() + header, file.begin() + header + pixels);
    alphaStream.assign(file.begin() + header + pixels, file.begin() + header + pixels + alpha);
    return true;
}

// --- PMS -------------------------------------------------------------------

PmsCommands& PmsCommands::Pixel(std::uint16_t value) {
    // The low byte goes first, so it stands where a command byte could stand; that is why values
    // with a low byte of 0xF8 or more need EscapedPixel.
    m_bytes.push_back(static_cast<std::uint8_t>(value));
    m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    return *this;
}
PmsCommands& PmsCommands::EscapedPixel(std::uint16_t value) {
    m_bytes.push_back(0xF8);
    return Pixel(value);
}
// The count is stored less one in a single byte, so lows must hold 1 to 256 entries. All of them
// share the one high byte.
PmsCommands& PmsCommands::Packed(std::uint8_t high, const std::vector<std::uint8_t>& lows) {
    m_bytes.push_back(0xF9);
    m_bytes.push_back(static_cast<std::uint8_t>(lows.size() - 1));
    m_bytes.push_back(high);
    Append(m_bytes, lows);
    return *this;
}
PmsCommands& PmsCommands::CopyUpRight() {
    m_bytes.push_back(0xFA);
    return *this;
}
PmsCommands& PmsCommands::CopyUpLeft() {
    m_bytes.push_back(0xFB);
    return *this;
}
// The stored count starts at the smallest legal one: 2 pairs are written as 0 and 257 as 255. The
// caller keeps within that range, since the cast would wrap silently.
PmsCommands& PmsCommands::Alternate(int pairs, std::uint16_t p, std::uint16_t q) {
    m_bytes.push_back(0xFC);
    m_bytes.push_back(static_cast<std::uint8_t>(pairs - 2));
    Pixel(p);
    return Pixel(q);
}
// Stores count - 3, so 3 to 258 pixels fit. PmsColourCommands caps its runs at the same 258.
PmsCommands& PmsCommands::Fill(int count, std::uint16_t value) {
    m_bytes.push_back(0xFD);
    m_bytes.push_back(static_cast<std::uint8_t>(count - 3));
    return Pixel(value);
}
// Stores count - 2, giving 2 to 257 pixels. The single-channel copies below subtract 3 instead, so
// the two sets cannot be swapped.
PmsCommands& PmsCommands::CopyTwoUp(int count) {
    return Raw({0xFE, static_cast<std::uint8_t>(count - 2)});
}
PmsCommands& PmsCommands::CopyOneUp(int count) {
    return Raw({0xFF, static_cast<std::uint8_t>(count - 2)});
}
// A byte from 0xF8 up would be taken for a command, so it gets the 0xF8 prefix: 0xFA is written as
// F8 FA, while 0x10 stays one byte.
PmsCommands& PmsCommands::Value(std::uint8_t value) {
    if (value >= 0xF8)
        m_bytes.push_back(0xF8);
    m_bytes.push_back(value);
    return *this;
}
// Writes the command byte bare, without the prefix that Value would add.
PmsCommands& PmsCommands::Skip(std::uint8_t command) {
    m_bytes.push_back(command);
    return *this;
}
PmsCommands& PmsCommands::AlternateValues(int pairs, std::uint8_t a, std::uint8_t b) {
    return Raw({0xFC, static_cast<std::uint8_t>(pairs - 3), a, b});
}
// Stores count - 4, so 4 to 259 values fit, one more at each end than the colour fill.
PmsCommands& PmsCommands::FillValues(int count, std::uint8_t value) {
    return Raw({0xFD, static_cast<std::uint8_t>(count - 4), value});
}
PmsCommands& PmsCommands::CopyValuesTwoUp(int count) {
    return Raw({0xFE, static_cast<std::uint8_t>(count - 3)});
}
PmsCommands& PmsCommands::CopyValuesOneUp(int count) {
    return Raw({0xFF, static_cast<std::uint8_t>(count - 3)});
}
// Adds bytes unchecked, which also lets a caller build streams that the other methods would not
// produce.
PmsCommands& PmsCommands::Raw(const Bytes& bytes) {
    Append(m_bytes, bytes);
    return *this;
}

Bytes WritePMS(const PmsImage& image) {
    Bytes out(64, 0);
    out[0] = 'P';
    out[1] = 'M';
    out[6] = static_cast<std::uint8_t>(image.bitsPerPixel);
    Put32(out, 16, static_cast<std::uint32_t>(image.originX));
    Put32(out, 20, static_cast<std::uint32_t>(image.originY));
    Put32(out, 24, static_cast<std::uint32_t>(image.width));
    Put32(out, 28, static_cast<std::uint32_t>(image.height));
    // The pixel commands follow the 64-byte header directly, so their offset is constant.
    Put32(out, 32, 64);
    Append(out, image.pixelCommands);
    if (!image.alphaCommands.empty()) {
        // The offset is taken before the append, while the size still marks the end of the pixel
        // commands: with 10 bytes of them it is 74. Without alpha the field keeps its zero.
        Put32(out, 36, static_cast<std::uint32_t>(out.size()));
        Append(out, image.alphaCommands);
    }
    return out;
}

// Works row by row, so no fill crosses a row end. The pixels 5, 5, 5, 7 become Fill(3, 5) and
// Pixel(7), that is FD 00 05 00 07 00. pixels must hold at least width * height values.
Bytes PmsColourCommands(const std::vector<std::uint16_t>& pixels, int width, int height) {
    PmsCommands c;
    for (int y = 0; y < height; ++y) {
        const std::uint16_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
        int x = 0;
        while (x < width) {
            int run = 1;
            // 258 is the longest run that Fill can store; a run of 300 is split into 258 and 42.
            while (x + run < width && run < 258 && row[x + run] == row[x])
                ++run;
            if (run >= 3) {
                c.Fill(run, row[x]);
            } else {
                // A run of two is too short for a fill. Only its first pixel is written now, and
                // the next pass looks at the second one afresh.
                run = 1;
                if ((row[x] & 0xFF) >= 0xF8)
                    c.EscapedPixel(row[x]);
                else
                    c.Pixel(row[x]);
            }
            x += run;
        }
    }
    return c.bytes();
}

// Same scheme as PmsColourCommands with the limits of FillValues, 4 to 259. The values 9, 9, 9, 9,
// 0xFA give FD 00 09 F8 FA.
Bytes PmsSingleCommands(const Bytes& values, int width, int height) {
    PmsCommands c;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = values.data() + static_cast<std::size_t>(y) * width;
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 259 && row[x + run] == row[x])
                ++run;
            if (run >= 4) {
                c.FillValues(run, row[x]);
            } else {
                run = 1;
                c.Value(row[x]);
            }
            x += run;
        }
    }
    return c.bytes();
}

// Drops the low bits of each channel and puts red on top. Blue 0x10, green 0x20, red 0x80 give 2,
// 8 and 16, packed as 0x8102.
std::uint16_t ToRgb565(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    return static_cast<std::uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

// Refills the lost low bits from the top bits of the channel, so that full scale stays full: 31
// becomes 255, not 248. 0x8102 widens to 0xFF842010, with alpha always opaque.
std::uint32_t WidenRgb565(std::uint16_t v) {
    const std::uint32_t b = v & 0x1F, g = (v >> 5) & 0x3F, r = (v >> 11) & 0x1F;
    return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

// --- QMX -------------------------------------------------------------------

Bytes WriteQMX(int width, int height, const Bytes& jpegPart, const Bytes& maskPart, std::uint32_t version) {
    Bytes out(36, 0);
    std::memcpy(out.data(), "QMX", 4);
    Put32(out, 4, version);
    Put32(out, 12, static_cast<std::uint32_t>(width));
    Put32(out, 16, static_cast<std::uint32_t>(height));
    // `field` is the header position of the part's offset, and its size goes four bytes later. The
    // offset is read before the append, so the first part present lands at 36.
    auto add = [&](const Bytes& part, std::size_t field) {
        if (part.empty())
            return;
        Put32(out, field, static_cast<std::uint32_t>(out.size()));
        Put32(out, field + 4, static_cast<std::uint32_t>(part.size()));
        // The XOR runs on the copy in `out`, not on the caller's part, and covers at most the
        // length of the table; any bytes of the part beyond that stay as given.
        const std::size_t at = out.size();
        Append(out, part);
        for (std::size_t i = 0; i < decodecg::kQMXScramble.size() && i < part.size(); ++i)
            out[at + i] ^= decodecg::kQMXScramble[i];
    };
    add(jpegPart, 20);
    add(maskPart, 28);
    return out;
}

// --- BMP and TGA -----------------------------------------------------------

Bytes WriteBMP(int bitsPerPixel, int width, int height, const Bytes& pixels, int paletteEntries) {
    const int rows = height < 0 ? -height : height;
    const int bytesPerPixel = bitsPerPixel / 8;
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes and are
    // stored in 16. The padding stays zero from the allocation.
    const std::size_t rowBytes = (static_cast<std::size_t>(bytesPerPixel) * width + 3) & ~std::size_t{3};
    // The header keeps the paletteEntries value as given, so 0 is written there while 256 entries
    // follow. At 8 bits the pixels then start at 54 + 1024 = 1078.
    const int palette = bitsPerPixel == 8 ? (paletteEntries == 0 ? 256 : paletteEntries) : 0;
    const std::size_t dataAt = 54 + static_cast<std::size_t>(palette) * 4;
    Bytes out(dataAt + rowBytes * rows, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<std::uint32_t>(out.size()));
    Put32(out, 10, static_cast<std::uint32_t>(dataAt));
    Put32(out, 14, 40);
    Put32(out, 18, static_cast<std::uint32_t>(width));
    Put32(out, 22, static_cast<std::uint32_t>(height));
    Put16(out, 26, 1);
    Put16(out, 28, static_cast<std::uint32_t>(bitsPerPixel));
    Put32(out, 46, static_cast<std::uint32_t>(paletteEntries));
    for (int i = 0; i < palette; ++i) {
        // A palette that is not grey: decoding must not apply it.
        out[54 + i * 4] = static_cast<std::uint8_t>(i * 7);
        out[55 + i * 4] = static_cast<std::uint8_t>(i * 3);
        out[56 + i * 4] = static_cast<std::uint8_t>(255 - i);
    }
    for (int y = 0; y < rows; ++y) {
        // `y` counts the input rows from the top. With a positive height of 3, row 0 goes to file
        // row 2; with a negative height the order is kept.
        const int fileRow = height < 0 ? y : rows - 1 - y;
        std::uint8_t* d = out.data() + dataAt + static_cast<std::size_t>(fileRow) * rowBytes;
        const std::uint8_t* s = pixels.data() + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x, s += 4) {
            if (bitsPerPixel == 8) {
                *d++ = s[3];
            } else {
                // Input pixels are four bytes wide at any depth; for 24 bits only blue, green and
                // red are copied and alpha is dropped.
                std::memcpy(d, s, bytesPerPixel);
                d += bytesPerPixel;
            }
        }
    }
    return out;
}

Bytes TGAHeader(int type, int bitsPerPixel, int width, int height, std::uint8_t descriptor) {
    Bytes out(18, 0);
    out[2] = static_cast<std::uint8_t>(type);
    Put16(out, 12, static_cast<std::uint32_t>(width));
    Put16(out, 14, static_cast<std::uint32_t>(height));
    out[16] = static_cast<std::uint8_t>(bitsPerPixel);
    out[17] = descriptor;
    return out;
}

Bytes TGAFooter() {
    Bytes out(8, 0);
    const char text[] = "TRUEVISION-XFILE.";
    // The eight zero bytes ahead of the text are the two offsets of the footer, where zero means
    // that the area is absent.
    Append(out, reinterpret_cast<const std::uint8_t*>(text), sizeof text);  // with its zero byte
    return out;
}

Bytes WriteTGA(int type, int bitsPerPixel, int width, int height, const Bytes& pixels, bool footer,
               std::uint8_t descriptor) {
    Bytes out = TGAHeader(type, bitsPerPixel, width, height, descriptor);
    const int bytesPerPixel = bitsPerPixel / 8;
    // Rows go out bottom first whatever the descriptor says; it is only stored in the header.
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * width * 4;
        // Compares just the bytes that are written, so at 24 bits pixels that differ in alpha
        // alone still form a run.
        auto same = [&](int a, int b) { return std::memcmp(row + a * 4, row + b * 4, bytesPerPixel) == 0; };
        int x = 0;
        while (x < width) {
            if (type == 2) {
                Append(out, row + x * 4, bytesPerPixel);
                ++x;
                continue;
            }
            int run = 1;
            while (x + run < width && run < 128 && same(x, x + run))
                ++run;
            if (run >= 2) {
                // The top bit marks a run packet and the low seven bits hold the length less one:
                // 2 pixels give 0x81, 128 give 0xFF.
                out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
                Append(out, row + x * 4, bytesPerPixel);
            } else {
                int raw = 1;
                // A raw packet grows until the next pixel starts a run of its own. For a, b, b it
                // stops after a, and the pair becomes a run packet. The last pixel of a row has no
                // successor and is always taken in.
                while (x + raw < width && raw < 128 && !(x + raw + 1 < width && same(x + raw, x + raw + 1)))
                    ++raw;
                out.push_back(static_cast<std::uint8_t>(raw - 1));
                for (int i = 0; i < raw; ++i)
                    Append(out, row + (x + i) * 4, bytesPerPixel);
                run = raw;
            }
            x += run;
        }
    }
    if (footer)
        Append(out, TGAFooter());
    return out;
}

// --- PNG and JPEG ----------------------------------------------------------

namespace {

void PngWrite(png_structp png, png_bytep data, png_size_t size) {
    Append(*static_cast<Bytes*>(png_get_io_ptr(png)), data, size);
}

// Has to be passed although it does nothing: given no flush function, libpng falls back to one
// that treats the I/O pointer as a FILE.
void PngFlush(png_structp) {}

// Returns false when libpng jumps back to the setjmp. `rows` is supplied by the caller, with room
// for height pointers, so no vector lives in the frame that the jump returns to.
bool PngEncode(png_structp png, png_infop info, int width, int height, int colourType, int bitDepth,
               const Bytes* samples, png_bytepp rows, bool interlaced) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth,
                 colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < 256; ++i)
            palette[i] = {static_cast<png_byte>(255 - i), static_cast<png_byte>(i),
                          static_cast<png_byte>(i / 2)};
        // Below 8 bits the palette may hold no more entries than the depth can index, so 4 bits
        // give 16 entries.
        png_set_PLTE(png, info, palette, bitDepth < 8 ? 1 << bitDepth : 256);
    }
    png_write_info(png, info);
    // The row length is derived from the data, not from the format, so samples must hold height
    // rows of exactly the length that libpng expects.
    const std::size_t rowBytes = samples->size() / height;
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(samples->data() + y * rowBytes);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// `base` must stay the first member: libjpeg hands back a pointer to it, and JpegErrorExit casts
// that to the whole struct.
struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default one ends the process; the jump
// returns control to JpegEncode instead.
void JpegErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

bool JpegEncode(jpeg_compress_struct* info, int width, int height, const Bytes* rgb, int quality,
                bool exifFirst, unsigned char** out, unsigned long* outSize) {
    JpegErrors errors;
    // The error manager is installed before jpeg_create_compress, since creating can already
    // report an error. It lives in this frame, so info is destroyed before either return.
    info->err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JpegErrorExit;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(info);
        return false;
    }
    jpeg_create_compress(info);
    jpeg_mem_dest(info, out, outSize);
    info->image_width = static_cast<JDIMENSION>(width);
    info->image_height = static_cast<JDIMENSION>(height);
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, quality, TRUE);
    // jpeg_set_defaults turns the JFIF header on, so switching it off has to come after. The
    // library would otherwise write its own ahead of the Exif segment.
    if (exifFirst)
        info->write_JFIF_header = FALSE;
    jpeg_start_compress(info, TRUE);
    // Extra markers are accepted only between jpeg_start_compress and the first scanline.
    if (exifFirst) {
        static const unsigned char kExif[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};
        jpeg_write_marker(info, JPEG_APP0 + 1, kExif, sizeof kExif);
        static const unsigned char kJfif[] = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
        jpeg_write_marker(info, JPEG_APP0, kJfif, sizeof kJfif);
    }
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the input
    // row.
    while (info->next_scanline < info->image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(rgb->data() + static_cast<std::size_t>(info->next_scanline) * width * 3);
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    jpeg_destroy_compress(info);
    return true;
}

}  // namespace

Bytes WritePNG(int width, int height, int colourType, int bitDepth, const Bytes& samples, bool interlaced) {
    Bytes out;
    if (width <= 0 || height <= 0)
        return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    bool ok = false;
    if (png && info) {
        png_set_write_fn(png, &out, PngWrite, PngFlush);
        ok = PngEncode(png, info, width, height, colourType, bitDepth, &samples, rows.data(), interlaced);
    }
    // Runs on success and failure alike, and copes with either pointer being null.
    png_destroy_write_struct(&png, &info);
    // An error midway leaves part of a file in `out`; it is dropped so that failure always reads
    // as empty.
    if (!ok)
        out.clear();
    return out;
}

Bytes WriteJPEG(int width, int height, const Bytes& rgb, int quality, bool exifFirst) {
    jpeg_compress_struct info;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    Bytes out;
    if (JpegEncode(&info, width, height, &rgb, quality, exifFirst, &buffer, &size))
        out.assign(buffer, buffer + size);
    // Given a null pointer, jpeg_mem_dest allocates the buffer itself and leaves freeing it to the
    // caller.
    std::free(buffer);
    return out;
}

Bytes RandomBytes(std::size_t count, std::uint32_t seed) {
    Bytes out(count);
    // The + 1 gives seed 0 the state 1. The shifts and XORs below would keep a state of zero at
    // zero. From state 1 the first step gives 0x42021, whose bits 7 to 14 make the first byte
    // 0x40.
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x >> 7);
    }
    return out;
}

}  // namespace testsupport
