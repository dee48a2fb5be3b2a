// Image decoding on a 1280 × 720 picture, each case beside a bare baseline:
// QNT (colour and alpha) against inflating its two streams alone, PNG against
// a bare libpng decode of the same file into rows, JPEG against a bare
// libjpeg-turbo decode into blue-green-red rows, PMS against widening the same
// 16-bit pixels stored raw, and the QNT encoder (level 9) against deflating
// its two predicted planes alone. Cases come in pairs NAME/ours and
// NAME/baseline; compare_decode.sh prints their ratio.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/decodecg/decode_cg.h"
#include "graphics/encodecg/app.h"
#include "graphics/surface_factory.h"
#include "platform/system/heap_pages.h"
#include "testing/image_writers.h"

namespace {

// The program sets its heap up first thing (app/main.cpp), and so does this
// run: big pixel buffers then come from the heap's own pages, reused from one
// picture to the next, instead of maps of their own that fault in again (and
// are cleared by the kernel) each time. Both sides share it.
[[maybe_unused]] const bool kHeapPrepared = platform::system::PrepareHeapForLargeBlocks();

using testsupport::Bytes;

constexpr int kW = 1280;
constexpr int kH = 720;

// A picture that compresses as photographs and drawings do: gradients, flat
// shapes, edges and a little noise.
Bytes MakePicture() {
    // Four bytes a pixel in the order blue, green, red, alpha, rows from the top without padding.
    // Inputs relies on this order when it reorders the bytes for PNG and JPEG.
    Bytes p(static_cast<std::size_t>(kW) * kH * 4);
    const Bytes noise = testsupport::RandomBytes(p.size(), 42);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            std::uint8_t* d = p.data() + (static_cast<std::size_t>(y) * kW + x) * 4;
            const std::uint8_t* n = noise.data() + (static_cast<std::size_t>(y) * kW + x) * 4;
            // Tiles of 160 x 120 pixels, one in three flat, along diagonals: x = 320, y = 130
            // gives 2 + 1 = 3 and is flat, x = 200, y = 130 gives 2 and is not.
            const bool shape = ((x / 160) + (y / 120)) % 3 == 0;
            // The noise belongs to the gradient branch only, so the flat tiles stay constant in
            // blue and green. Near the right edge the sum can pass 255 and wraps: 254 + 3 becomes
            // 1.
            d[0] = static_cast<std::uint8_t>(shape ? 40 : (x * 255 / kW) + (n[0] & 3));
            d[1] = static_cast<std::uint8_t>(shape ? 200 : (y * 255 / kH) + (n[1] & 3));
            d[2] = static_cast<std::uint8_t>(((x + y) / 4) + (n[2] & 7));
            const int dx = x - kW / 2, dy = y - kH / 2;
            // Opaque within 300 pixels of the centre; outside, alpha climbs with x from 0 to 1279
            // / 5 = 255.
            d[3] = static_cast<std::uint8_t>(dx * dx + dy * dy < 300 * 300 ? 255 : (x / 5) & 0xFF);
        }
    return p;
}

// Every file is made from the one picture, so the formats are timed on the same content. The order
// of the members matters: the decoder is built from the factory declared before it.
struct Inputs {
    ISurfaceFactory* factory = new surfacefactory::CSurfaceFactory();
    decodecg::CDecodeCG* decoder = new decodecg::CDecodeCG(factory);
    Bytes picture = MakePicture();
    ISurface* source = nullptr;
    Bytes qnt, qntPixels, qntAlpha;
    Bytes png, jpeg, pms;
    std::vector<std::uint16_t> raw565;

    Inputs() {
        source = factory->CreateColourAlpha(kW, kH, 32);
        // Copied row by row through GetPixelAddress, so nothing is assumed about the distance
        // between the surface's rows.
        for (int y = 0; y < kH; ++y)
            std::memcpy(source->GetPixelAddress(0, y), picture.data() + static_cast<std::size_t>(y) * kW * 4,
                        kW * 4);
        IEncodeCG* encoder = encodecg::CreateEncoder();
        IMemory* file = encoder->EncodeQNT(source, 0);
        // The bytes are copied out before the Release, which may free the buffer they are in.
        qnt.assign(file->GetBuffer(), file->GetBuffer() + file->GetSize());
        file->Release();
        encoder->Release();
        // The two streams are kept deflated: the decoder's baseline inflates them in its loop, the
        // encoder's baseline once beforehand.
        testsupport::SplitQNT(qnt, qntPixels, qntAlpha);

        Bytes rgba, rgb;
        for (std::size_t i = 0; i < picture.size(); i += 4) {
            // Blue and red change places, since PNG and JPEG take red first. JPEG has no alpha and
            // gets the first three bytes only.
            const std::uint8_t px[4] = {picture[i + 2], picture[i + 1], picture[i], picture[i + 3]};
            rgba.insert(rgba.end(), px, px + 4);
            rgb.insert(rgb.end(), px, px + 3);
        }
        png = testsupport::WritePNG(kW, kH, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba);
        jpeg = testsupport::WriteJPEG(kW, kH, rgb, 90);

        // The same 16-bit pixels go into the PMS file and to its baseline, so both sides widen
        // equal values.
        for (std::size_t i = 0; i < picture.size(); i += 4)
            raw565.push_back(testsupport::ToRgb565(picture[i], picture[i + 1], picture[i + 2]));
        testsupport::PmsImage image;
        image.width = kW;
        image.height = kH;
        image.pixelCommands = testsupport::PmsColourCommands(raw565, kW, kH);
        pms = testsupport::WritePMS(image);
    }
};

Inputs& Get() {
    static Inputs inputs;
    return inputs;
}

// Shared by the four decoding cases. The decoder is given only the bytes and their number, so the
// time includes finding out the format. Each image is released within its iteration, so images do
// not pile up.
void DecodeCase(benchmark::State& st, const Bytes& file) {
    Inputs& in = Get();
    for (auto _ : st) {
        ICGSurface* image = in.decoder->Decode(file.data(), static_cast<int>(file.size()));
        if (!image) {
            st.SkipWithError("decode failed");
            return;
        }
        benchmark::DoNotOptimize(image->GetPixelAddress(0, 0));
        image->Release();
    }
}

// --- QNT -----------------------------------------------------------------------

void QntDecode_ours(benchmark::State& st) {
    DecodeCase(st, Get().qnt);
}
void QntDecode_baseline(benchmark::State& st) {
    Inputs& in = Get();
    const std::size_t area = static_cast<std::size_t>(kW) * kH;
    for (auto _ : st) {
        // A plain new[] leaves the bytes unset, so the baseline does not pay for clearing memory
        // that is overwritten at once.
        std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[area * 3]);
        std::unique_ptr<std::uint8_t[]> alpha(new std::uint8_t[area]);
        // uncompress reads these as the room available and writes back the size produced, so they
        // are set afresh in each iteration.
        uLongf a = area * 3, b = area;
        uncompress(pixels.get(), &a, in.qntPixels.data(), in.qntPixels.size());
        uncompress(alpha.get(), &b, in.qntAlpha.data(), in.qntAlpha.size());
        benchmark::DoNotOptimize(pixels.get());
        benchmark::DoNotOptimize(alpha.get());
    }
}

// --- PNG -----------------------------------------------------------------------

struct PngCursor {
    const std::uint8_t* next;
    std::size_t left;
};

// libpng calls this whenever it wants the next count bytes. It has no return value to report a
// short read, so the whole count is copied and the cursor moved on.
void PngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* c = static_cast<PngCursor*>(png_get_io_ptr(png));
    std::memcpy(out, c->next, count);
    c->next += count;
    c->left -= count;
}

void PngDecode_ours(benchmark::State& st) {
    DecodeCase(st, Get().png);
}
void PngDecode_baseline(benchmark::State& st) {
    Inputs& in = Get();
    for (auto _ : st) {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        PngCursor cursor{in.png.data(), in.png.size()};
        png_set_read_fn(png, &cursor, PngRead);
        png_read_info(png, info);
        // No conversion is asked for, so the rows keep the file's 8-bit red, green, blue, alpha
        // layout and rowBytes is 1280 * 4 = 5120.
        png_read_update_info(png, info);
        const std::size_t rowBytes = png_get_rowbytes(png, info);
        std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[rowBytes * kH]);
        // png_read_image fills the picture in one call and needs the address of each row
        // beforehand.
        std::vector<png_bytep> rows(kH);
        for (int y = 0; y < kH; ++y)
            rows[y] = buffer.get() + y * rowBytes;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(buffer.get());
    }
}

// --- JPEG ----------------------------------------------------------------------

void JpegDecode_ours(benchmark::State& st) {
    DecodeCase(st, Get().jpeg);
}
void JpegDecode_baseline(benchmark::State& st) {
    Inputs& in = Get();
    for (auto _ : st) {
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        // The error handler must be in place before the decompressor is created, because creating
        // it can already report an error.
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, in.jpeg.data(), in.jpeg.size());
        jpeg_read_header(&info, TRUE);
        // This has to stand between the two calls around it: reading the header sets a default
        // colour space, and starting the decompression fixes the choice.
        info.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&info);
        const std::size_t rowBytes = static_cast<std::size_t>(kW) * 3;
        std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[rowBytes * kH]);
        while (info.output_scanline < info.output_height) {
            // libjpeg advances output_scanline as it delivers rows, so it serves both as the
            // loop's counter and as the row's place in the buffer.
            JSAMPROW row = buffer.get() + info.output_scanline * rowBytes;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(buffer.get());
    }
}

// --- PMS -----------------------------------------------------------------------

void PmsDecode_ours(benchmark::State& st) {
    DecodeCase(st, Get().pms);
}
void PmsDecode_baseline(benchmark::State& st) {
    Inputs& in = Get();
    for (auto _ : st) {
        std::unique_ptr<std::uint32_t[]> out(new std::uint32_t[in.raw565.size()]);
        for (std::size_t i = 0; i < in.raw565.size(); ++i)
            out[i] = testsupport::WidenRgb565(in.raw565[i]);
        benchmark::DoNotOptimize(out.get());
    }
}

// --- QNT encoder -----------------------------------------------------------------

void QntEncode_ours(benchmark::State& st) {
    Inputs& in = Get();
    // The encoder is made once, outside the timed loop, so only the encoding and the release of
    // its result are measured.
    IEncodeCG* encoder = encodecg::CreateEncoder();
    for (auto _ : st) {
        IMemory* file = encoder->EncodeQNT(in.source, 0);
        benchmark::DoNotOptimize(file->GetBuffer());
        file->Release();
    }
    encoder->Release();
}
void QntEncode_baseline(benchmark::State& st) {
    Inputs& in = Get();
    // The two planes the encoder deflates, inflated back once.
    static const std::pair<Bytes, Bytes> planes = [&] {
        Bytes p(static_cast<std::size_t>(kW) * kH * 3), a(static_cast<std::size_t>(kW) * kH);
        uLongf n = p.size(), m = a.size();
        uncompress(p.data(), &n, in.qntPixels.data(), in.qntPixels.size());
        uncompress(a.data(), &m, in.qntAlpha.data(), in.qntAlpha.size());
        return std::make_pair(p, a);
    }();
    for (auto _ : st) {
        for (const Bytes* plane : {&planes.first, &planes.second}) {
            // compressBound gives the worst case, so compress2 cannot run out of room. It is
            // worked out for each plane because compress2 overwrites size with the length it
            // produced.
            uLongf size = compressBound(plane->size());
            std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[size]);
            compress2(out.get(), &size, plane->data(), plane->size(), 9);
            benchmark::DoNotOptimize(out.get());
        }
    }
}

// Needs two functions named NAME_ours and NAME_baseline; PAIR(QntDecode) registers QntDecode/ours
// and QntDecode/baseline. The last line has no semicolon, as the place of use supplies it.
#define PAIR(NAME)                                                              \
    BENCHMARK(NAME##_ours)->Name(#NAME "/ours")->Unit(benchmark::kMicrosecond); \
    BENCHMARK(NAME##_baseline)->Name(#NAME "/baseline")->Unit(benchmark::kMicrosecond)

PAIR(QntDecode);
PAIR(PngDecode);
PAIR(JpegDecode);
PAIR(PmsDecode);
PAIR(QntEncode);

}  // namespace
