// Seeds of the image-decoder harnesses, made by the image writers of testing/
// and by the QNT encoder.
#include <png.h>

#include <cstring>
#include <functional>
#include <string>

#include "graphics/encodecg/app.h"
#include "graphics/surface_factory.h"
#include "testing/image_writers.h"

namespace imageseeds {

using testsupport::Bytes;
using Write = std::function<void(const std::string& harness, const std::string& name, const Bytes& bytes)>;

namespace {

// Kind 0 makes a colour surface with alpha, 1 colour alone, and other values alpha alone. The
// picture is drawn on that surface, run through the QNT encoder, and handed back as a plain byte
// vector.
Bytes Qnt(int width, int height, int kind) {
    auto* factory = new surfacefactory::CSurfaceFactory();
    ISurface* surface = kind == 0   ? factory->CreateColourAlpha(width, height, 32)
                        : kind == 1 ? factory->CreateColour(width, height, 32)
                                    : factory->CreateAlpha(width, height);
    // The cast makes the product a size_t before anything is multiplied. A 16 x 9 picture takes
    // 576 bytes, four per pixel whatever the kind.
    const Bytes random = testsupport::RandomBytes(static_cast<std::size_t>(width) * height * 4, kind + 1);
    for (int y = 0; y < height; ++y) {
        // Half the picture smooth, so that the streams hold matches too.
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = surface->GetPixelAddress(x, y);
            // For width 5 the division gives 2, so columns 0 and 1 are smooth and 2 to 4 are
            // noise. Smooth bytes grow by one per step to the right or down.
            if (x < width / 2)
                std::memset(p, (x + y) & 0xFF, 4);
            else
                std::memcpy(p, random.data() + (y * width + x) * 4, 4);
        }
    }
    IEncodeCG* encoder = encodecg::CreateEncoder();
    IMemory* file = encoder->EncodeQNT(surface, 0);
    // The pointers belong to the memory object, so the bytes are copied out before it is released.
    Bytes out(file->GetBuffer(), file->GetBuffer() + file->GetSize());
    file->Release();
    encoder->Release();
    surface->Release();
    factory->Release();
    return out;
}

Bytes Rgb(int width, int height) {
    Bytes rgb(static_cast<std::size_t>(width) * height * 3);
    // A repeatable pattern cut to eight bits: byte 1 is 7, and byte 13 is 91 ^ 1 = 90.
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<std::uint8_t>((i * 7) ^ (i / 13));
    return rgb;
}

// A PMS using every command of the set.
Bytes EveryColourCommand() {
    testsupport::PmsCommands c;
    c.Pixel(0x1234).EscapedPixel(0xF9F9).Packed(0xBA, {1, 2, 3}).Alternate(2, 0x0101, 0x0202);  // row 0: 9
    // The two diagonal copies give one pixel each and the others their counts: 1 + 1 + 3 + 2 + 2 =
    // 9.
    c.CopyUpLeft().CopyUpRight().Fill(3, 0x4321).CopyOneUp(2).CopyTwoUp(2);                     // row 1: 9
    // One run fills the last row, which brings the commands to 27 pixels, the 9 x 3 declared
    // below. A change to one side needs the same change to the other.
    c.CopyTwoUp(9);
    testsupport::PmsImage pms;
    pms.width = 9;
    pms.height = 3;
    pms.originX = 4;
    pms.pixelCommands = c.bytes();
    testsupport::PmsCommands a;
    a.Value(1).Value(0xFE).Skip(0xF9).AlternateValues(3, 5, 6).Value(7).Value(8);  // 9
    a.FillValues(4, 9).CopyValuesOneUp(5).CopyValuesTwoUp(9);
    pms.alphaCommands = a.bytes();
    return testsupport::WritePMS(pms);
}

}  // namespace

// The sections build on each other: the "decode" files at the end reuse every, jpeg, maskFile,
// bgra, runs and samples, so those must be made first and left unchanged.
void MakeImageSeeds(const Write& write) {
    // QNT: the three kinds, odd and even sizes, and older headers.
    for (int kind = 0; kind < 3; ++kind)
        write("qnt", "kind" + std::to_string(kind) + ".qnt",
              Qnt(kind == 0 ? 5 : 16, kind == 0 ? 3 : 9, kind));
    Bytes pixels, alpha;
    // Kind 0 has both colour and alpha, so the split fills both streams. The header below must
    // repeat the same 3 x 5, because the streams carry over unchanged.
    testsupport::SplitQNT(Qnt(3, 5, 0), pixels, alpha);
    for (int version : {0, 1}) {
        testsupport::QntHeader header;
        header.version = version;
        header.width = 3;
        header.height = 5;
        header.originX = -2;
        write("qnt", "v" + std::to_string(version) + ".qnt", testsupport::WriteQNT(header, pixels, alpha));
    }

    // PMS: every command of both sets, a picture with runs, an 8-bit mask.
    const Bytes every = EveryColourCommand();
    write("pms", "every_command.pms", every);
    std::vector<std::uint16_t> picture(12 * 6);
    // Of the 72 pixels the first 30 are equal, two and a half rows of 12, which gives runs along a
    // row and matches with the row above. The rest wrap at 16 bits: pixel 30 is 69330 - 65536 =
    // 3794.
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<std::uint16_t>(i < 30 ? 0x7777 : i * 2311);
    testsupport::PmsImage colour;
    colour.width = 12;
    colour.height = 6;
    colour.pixelCommands = testsupport::PmsColourCommands(picture, 12, 6);
    write("pms", "runs.pms", testsupport::WritePMS(colour));
    const Bytes maskValues = testsupport::RandomBytes(8 * 4, 9);
    testsupport::PmsImage mask;
    mask.bitsPerPixel = 8;
    mask.width = 8;
    mask.height = 4;
    mask.pixelCommands = testsupport::PmsSingleCommands(maskValues, 8, 4);
    const Bytes maskFile = testsupport::WritePMS(mask);
    write("pms", "mask.pms", maskFile);

    // JPEG and QMX.
    const Bytes jpeg = testsupport::WriteJPEG(8, 4, Rgb(8, 4), 75);
    // The JPEG harness takes its hint from two leading bytes.
    Bytes hinted = {8, 4};
    // The seed is 08 04 and then the JPEG, so the hint bytes equal the picture's 8 x 4.
    hinted.insert(hinted.end(), jpeg.begin(), jpeg.end());
    write("jpeg", "small.jpg", hinted);
    // Both hint bytes are 0 here, while the picture is 17 x 9, with neither side a multiple of 8.
    Bytes exif = {0, 0};
    const Bytes exifJpeg = testsupport::WriteJPEG(17, 9, Rgb(17, 9), 50, true);
    exif.insert(exif.end(), exifJpeg.begin(), exifJpeg.end());
    write("jpeg", "exif.jpg", exif);
    write("qmx", "both.qmx", testsupport::WriteQMX(8, 4, jpeg, maskFile));
    // An empty vector stands for the part left out, here the JPEG and in the next file the mask.
    write("qmx", "mask_only.qmx", testsupport::WriteQMX(8, 4, {}, maskFile));
    write("qmx", "jpeg_only.qmx", testsupport::WriteQMX(8, 4, jpeg, {}));

    // BMP and TGA.
    const Bytes bgra = testsupport::RandomBytes(6 * 3 * 4, 5);
    for (int bits : {8, 24, 32})
        write("bmp", std::to_string(bits) + ".bmp",
              testsupport::WriteBMP(bits, 6, 3, bgra, bits == 8 ? 16 : 0));
    Bytes runs = bgra;
    // Pixels 1 and 2 become copies of pixel 0, so the picture starts with three equal pixels for
    // the run-length form to pack. The noise in bgra would hardly offer a run.
    std::memcpy(runs.data() + 4, runs.data(), 4);
    std::memcpy(runs.data() + 8, runs.data(), 4);
    // Type 2 is plain true colour and type 10 its run-length form, hence the last argument.
    for (int type : {2, 10})
        for (int bits : {24, 32})
            write("tga", "t" + std::to_string(type) + "_" + std::to_string(bits) + ".tga",
                  testsupport::WriteTGA(type, bits, 6, 3, runs, type == 10));

    // PNG: every accepted kind.
    const Bytes samples = testsupport::RandomBytes(5 * 4 * 6, 6);
    struct Kind {
        const char* name;
        // The bytes per pixel: channels times depth / 8, so rgb16 has 3 * 2 = 6. The samples are
        // sized for that largest case, 5 * 4 * 6 = 120, and a new kind must not need more.
        int type, depth, bytes;
    };
    for (const Kind& k :
         {Kind{"grey8", PNG_COLOR_TYPE_GRAY, 8, 1}, Kind{"grey16", PNG_COLOR_TYPE_GRAY, 16, 2},
          Kind{"palette", PNG_COLOR_TYPE_PALETTE, 8, 1}, Kind{"rgb8", PNG_COLOR_TYPE_RGB, 8, 3},
          Kind{"rgb16", PNG_COLOR_TYPE_RGB, 16, 6}, Kind{"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, 4}})
        write("png", std::string(k.name) + ".png",
              testsupport::WritePNG(5, 4, k.type, k.depth,
                                    Bytes(samples.begin(), samples.begin() + 5 * 4 * k.bytes)));

    // The whole decoder: one file of each format.
    write("decode", "every_command.pms", every);
    write("decode", "kind0.qnt", Qnt(5, 3, 0));
    write("decode", "both.qmx", testsupport::WriteQMX(8, 4, jpeg, maskFile));
    // No hint bytes here, since this harness gets the JPEG as it would stand in a file.
    write("decode", "small.jpg", jpeg);
    write("decode", "24.bmp", testsupport::WriteBMP(24, 6, 3, bgra));
    write("decode", "t10_32.tga", testsupport::WriteTGA(10, 32, 6, 3, runs, true));
    write("decode", "rgba8.png",
          testsupport::WritePNG(5, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                                Bytes(samples.begin(), samples.begin() + 5 * 4 * 4)));
}

}  // namespace imageseeds
