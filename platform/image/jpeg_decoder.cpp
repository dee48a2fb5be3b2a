#include "platform/image/jpeg_decoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace platform::image {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it
// jumps back to the frame that started the decode. Those frames hold only
// plain C data, so nothing with a destructor is skipped.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void ErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings are not printed (the decoders answer quietly). A stream that ends
// early stops the decode at once: the library would pad the rest of the
// picture with grey, however large the header says it is.
void EmitMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void InitErrors(jpeg_decompress_struct& info, ErrorManager& errors) {
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.emit_message = EmitMessage;
}

}  // namespace

bool ReadJpegSize(const void* data, std::size_t size, JpegSize& jpegSize) {
    if (!data || size == 0 || size > static_cast<std::size_t>(~0ul))
        return false;
    jpeg_decompress_struct info;
    ErrorManager errors;
    InitErrors(info, errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    const JDIMENSION width = info.image_width;
    const JDIMENSION height = info.image_height;
    jpeg_destroy_decompress(&info);
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return false;
    jpegSize.width = static_cast<int>(width);
    jpegSize.height = static_cast<int>(height);
    return true;
}

namespace {

// Both decodes: into bands handed to a sink (three bytes a pixel), or
// straight into the caller's rows (four, the fourth 0xFF) when sink is null.
bool Decode(const void* data, std::size_t size, int width, int height, std::uint8_t* rowsAt,
            std::size_t rowBytes, int bandRows, JpegRowSink sink, void* context) {
    const std::size_t pixelBytes = sink ? 3 : 4;
    if (!data || size == 0 || !rowsAt || width <= 0 || height <= 0 || bandRows <= 0 ||
        rowBytes < static_cast<std::size_t>(width) * pixelBytes)
        return false;
    jpeg_decompress_struct info;
    ErrorManager errors;
    InitErrors(info, errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // The rows were sized for this frame: another size would overrun them.
    if (info.image_width != static_cast<JDIMENSION>(width) ||
        info.image_height != static_cast<JDIMENSION>(height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = sink ? JCS_EXT_BGR : JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    if (info.output_width != static_cast<JDIMENSION>(width) ||
        info.output_height != static_cast<JDIMENSION>(height) ||
        info.output_components != static_cast<int>(pixelBytes)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Bands small enough to stay in the cache while the sink copies them.
    JSAMPROW rows[16];
    const int perBand = bandRows < 16 ? bandRows : 16;
    while (info.output_scanline < info.output_height) {
        const int first = static_cast<int>(info.output_scanline);
        std::uint8_t* bandAt = sink ? rowsAt : rowsAt + static_cast<std::size_t>(first) * rowBytes;
        int filled = 0;
        while (filled < perBand && info.output_scanline < info.output_height) {
            const int want = perBand - filled;
            for (int i = 0; i < want; ++i)
                rows[i] = bandAt + static_cast<std::size_t>(filled + i) * rowBytes;
            // In place, rows past the picture's end are never written.
            const JDIMENSION got = jpeg_read_scanlines(
                &info, rows, static_cast<JDIMENSION>(sink ? want : std::min(want, height - first - filled)));
            if (got == 0)
                break;
            filled += static_cast<int>(got);
        }
        if (filled == 0)
            break;
        if (sink)
            sink(context, rowsAt, rowBytes, first, filled);
    }
    const bool complete = info.output_scanline == info.output_height;
    if (complete)
        jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return complete;
}

}  // namespace

bool DecodeJpegBgr(const void* data, std::size_t size, int width, int height, std::uint8_t* band,
                   std::size_t rowBytes, int bandRows, JpegRowSink sink, void* context) {
    return sink && Decode(data, size, width, height, band, rowBytes, bandRows, sink, context);
}

bool DecodeJpegBgrx(const void* data, std::size_t size, int width, int height, std::uint8_t* firstRow,
                    std::size_t pitch) {
    return Decode(data, size, width, height, firstRow, pitch, height, nullptr, nullptr);
}

}  // namespace platform::image
