/*
 * Draws a fixed set of pictures by formula and packs them as QNT images into one archive. The
 * helpers fill ARGB buffers, the two list functions give the pictures their names, places and
 * colours, and the writer takes each picture through a surface and the encoder into the archive,
 * which is saved once at the end. Nothing depends on outside input, so each run draws the same
 * pixels.
 */
#include "testing/sample_pictures.h"

#include "foundation/memory/i_memory.h"
#include "graphics/encodecg/app.h"
#include "testing/qpk_writer.h"
#include "testing/test_surface.h"

namespace testsupport {

namespace {

// A vertical ramp from deep blue to violet with a lighter band across the
// middle: easy to tell apart from black or a stretched picture.
SamplePicture Background() {
    SamplePicture picture{"title_bg", kSampleScreenWidth, kSampleScreenHeight, 0, 0, {}};
    picture.argb.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        const bool band = y >= 200 && y < 260;
        for (int x = 0; x < picture.width; ++x) {
            // Multiplying before dividing keeps the ramp alive in integers, as y / height alone
            // would be 0 on every row. Red runs from 0x20 at the top to 0x7F at y = 719 (719 * 96
            // / 720 = 95), and blue runs from left to right in the same way, 0x60 to 0xBF.
            const std::uint32_t r =
                band ? 0xE0 : 0x20 + static_cast<std::uint32_t>(y * 0x60 / picture.height);
            const std::uint32_t g = band ? 0xC0 : 0x18;
            const std::uint32_t b = band ? 0x40 : 0x60 + static_cast<std::uint32_t>(x * 0x60 / picture.width);
            // Each channel has to stay below 0x100, or it would spill into the one above it.
            picture.argb[static_cast<std::size_t>(y) * picture.width + x] =
                0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    return picture;
}

// A button: a 4-pixel frame around a filled face, corners cut (transparent).
SamplePicture Button(const std::string& name, int x, int y, std::uint32_t face, std::uint32_t frame) {
    SamplePicture picture{name, 240, 64, x, y, {}};
    picture.argb.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (int py = 0; py < picture.height; ++py) {
        for (int px = 0; px < picture.width; ++px) {
            // Distances to the nearest side, 0 on the outermost pixels: in a 240-pixel row, px =
            // 239 gives min(239, 0) = 0. All four sides and corners thus share one test.
            const int dx = std::min(px, picture.width - 1 - px);
            const int dy = std::min(py, picture.height - 1 - py);
            std::uint32_t colour = dx < 4 || dy < 4 ? frame : face;
            // Tested after the frame so that the cut wins over it. In the top row (dy = 0) pixels
            // 0 to 5 become transparent and pixel 6 is the first to show the frame.
            if (dx + dy < 6)
                colour = 0;
            picture.argb[static_cast<std::size_t>(py) * picture.width + px] = colour;
        }
    }
    return picture;
}

// The second screen's background: a dark teal ramp from left to right with a
// lighter strip where the gauge runs.
SamplePicture SecondBackground() {
    SamplePicture picture{"second_bg", kSampleScreenWidth, kSampleScreenHeight, 0, 0, {}};
    picture.argb.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        const bool strip = y >= 184 && y < 248;
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t r = 0x10;
            // Outside the strip green ends at 0x6F (1279 * 64 / 1280 = 63), as does blue at the
            // bottom, so the strip's 0x70 and 0x78 are lighter than the ramp everywhere.
            const std::uint32_t g =
                strip ? 0x70 : 0x30 + static_cast<std::uint32_t>(x * 0x40 / picture.width);
            const std::uint32_t b =
                strip ? 0x78 : 0x40 + static_cast<std::uint32_t>(y * 0x30 / picture.height);
            picture.argb[static_cast<std::size_t>(y) * picture.width + x] =
                0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    return picture;
}

// A filled rectangle with a darker 2-pixel frame; `stripes` draws vertical
// bars every 16 pixels so that a gauge cut by its rate shows where it ends.
SamplePicture Box(const std::string& name, int width, int height, std::uint32_t face, std::uint32_t frame,
                  bool stripes) {
    SamplePicture picture{name, width, height, 0, 0, {}};
    picture.argb.resize(static_cast<std::size_t>(width) * height);
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            const bool edge = px < 2 || py < 2 || px >= width - 2 || py >= height - 2;
            std::uint32_t colour = edge ? frame : face;
            // The frame is left alone, so the first bar stands at px = 16. Each bar is one pixel
            // wide.
            if (!edge && stripes && px % 16 == 0)
                colour = frame;
            picture.argb[static_cast<std::size_t>(py) * width + px] = colour;
        }
    }
    return picture;
}

}  // namespace

// 520 centres a 240-pixel button on the 1280-pixel screen: (1280 - 240) / 2. The tops at 420 and
// 520 leave 36 pixels between the two 64-pixel buttons.
std::vector<SamplePicture> SampleTitlePictures() {
    return {Background(), Button("button_start", 520, 420, 0xFF2E8B57u, 0xFFF0F0F0u),
            Button("button_quit", 520, 520, 0xFFB22222u, 0xFFF0F0F0u)};
}

std::vector<SamplePicture> SampleGamePictures() {
    // The faces under the cursor repeat the position and size of the plain buttons, so swapping
    // one for the other moves nothing.
    std::vector<SamplePicture> pictures = SampleTitlePictures();
    // The buttons under the cursor: lighter faces, a yellow frame.
    pictures.push_back(Button("button_start_on", 520, 420, 0xFF5FD38Bu, 0xFFFFE040u));
    pictures.push_back(Button("button_quit_on", 520, 520, 0xFFE86060u, 0xFFFFE040u));
    pictures.push_back(SecondBackground());
    // Boxes carry the position 0, 0; only the buttons have a place of their own.
    pictures.push_back(Box("gauge_bar", 640, 48, 0xFFF0A020u, 0xFF804000u, true));
    pictures.push_back(Box("mover", 160, 120, 0xFF4060E0u, 0xFFE0E0FFu, false));
    pictures.push_back(Box("mover_child", 48, 48, 0xFFF0F040u, 0xFF303000u, false));
    return pictures;
}

bool WriteSampleCGArchive(const std::string& folder, const std::string& prefix, std::string& error) {
    CQPKWriter archive;
    // From here on each way out has to release the encoder.
    IEncodeCG* encoder = encodecg::CreateEncoder();
    if (encoder == nullptr) {
        error = "no QNT encoder";
        return false;
    }
    for (const SamplePicture& picture : SampleGamePictures()) {
        // Given up through Release and not delete, as soon as the encoder has read the pixels.
        auto* surface = new CTestSurface(picture.width, picture.height, true, true);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                surface->Set(x, y, picture.argb[static_cast<std::size_t>(y) * picture.width + x]);
        IMemory* bytes = encoder->EncodeQNT(surface, 0);
        surface->Release();
        // The surface is already gone here, so the encoder is the one thing left to release.
        if (bytes == nullptr) {
            encoder->Release();
            error = "could not encode " + picture.name;
            return false;
        }
        // The bytes are copied into a vector first, because the buffer belongs to the memory
        // object released just below.
        archive.Add(picture.name,
                    std::vector<std::uint8_t>(bytes->GetBuffer(), bytes->GetBuffer() + bytes->GetSize()));
        bytes->Release();
    }
    encoder->Release();
    // The prefix goes directly in front of "CG.qpk": folder "out" and prefix "Demo" give
    // "out/DemoCG.qpk". Saving comes after the loop, so a picture that cannot be encoded ends the
    // call before this path is used.
    const std::string path = folder + "/" + prefix + "CG.qpk";
    if (!archive.Save(path)) {
        error = "could not write " + path;
        return false;
    }
    return true;
}

}  // namespace testsupport
