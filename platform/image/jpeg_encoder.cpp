/*
 * Compresses a caller's blue-green-red rows into a JPEG in memory and copies the finished bytes
 * into a vector. The library writes to a heap buffer that it grows itself, and its fatal errors
 * leave by a long jump, so one setjmp point in the encode releases the library state and reports
 * false.
 */
#include "platform/image/jpeg_encoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace platform::image {

namespace {

// As in the decoder: a fatal library error jumps back to the frame that
// started the encode, which holds only plain C data.
struct EncodeErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void EncodeErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<EncodeErrors*>(info->err)->jump, 1);
}

void Quiet(j_common_ptr, int) {}

}  // namespace

bool EncodeJpegBgr(const std::uint8_t* pixels, int width, int height, std::size_t rowBytes, int quality,
                   std::vector<std::uint8_t>& out) {
    out.clear();
    if (!pixels || width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION ||
        rowBytes < static_cast<std::size_t>(width) * 3)
        return false;
    jpeg_compress_struct info;
    EncodeErrors errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = EncodeErrorExit;
    errors.base.emit_message = Quiet;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    // With a null pointer and size 0 the library allocates the output with malloc and replaces it
    // as it grows, so this function has to release it with free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, JCS_YCbCr);
    jpeg_set_quality(&info, quality, TRUE);
    // These must follow jpeg_set_colorspace, which fills in sampling factors of its own.
    info.comp_info[0].h_samp_factor = 2;
    info.comp_info[0].v_samp_factor = 2;
    for (int c = 1; c < 3; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + static_cast<std::size_t>(info.next_scanline) * rowBytes);
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing flushes the last bytes and stores the final address and length in buffer and size,
    // so the copy below has to wait for it.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    out.assign(buffer, buffer + size);
    std::free(buffer);
    return true;
}

}  // namespace platform::image
