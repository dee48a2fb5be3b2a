#include "platform/image/jpeg_decoder.h"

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
    bool truncated;
};

void ErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings are not printed (the decoders answer quietly); a stream that ends
// early is remembered, since the library then pads the picture with grey.
void EmitMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorManager*>(info->err)->truncated = true;
}

void InitErrors(jpeg_decompress_struct& info, ErrorManager& errors) {
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.emit_message = EmitMessage;
    errors.truncated = false;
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

bool DecodeJpegBgr(const void* data, std::size_t size, std::uint8_t* buffer, std::size_t rowBytes, int width,
                   int height) {
    if (!data || size == 0 || !buffer || width <= 0 || height <= 0 ||
        rowBytes < static_cast<std::size_t>(width) * 3)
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
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    if (info.output_width != static_cast<JDIMENSION>(width) ||
        info.output_height != static_cast<JDIMENSION>(height) || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // A few rows a call lets the library use its faster multi-row paths.
    JSAMPROW rows[16];
    while (info.output_scanline < info.output_height) {
        const JDIMENSION first = info.output_scanline;
        JDIMENSION count = info.output_height - first;
        if (count > 16)
            count = 16;
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = buffer + (static_cast<std::size_t>(first) + i) * rowBytes;
        if (jpeg_read_scanlines(&info, rows, count) == 0)
            break;
    }
    // An incomplete picture is a failed decode.
    const bool complete = info.output_scanline == info.output_height && !errors.truncated;
    if (complete)
        jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return complete;
}

}  // namespace platform::image
