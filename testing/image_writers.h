#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writers of the image files the program only reads (QNT headers of versions
// 0 and 1, PMS, QMX, BMP, TGA) and of PNG and JPEG through libpng and
// libjpeg-turbo, for tests, fuzz seeds and benchmarks. Pixels handed in are
// rows top to bottom, four bytes a pixel: blue, green, red, alpha.
namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// --- QNT -------------------------------------------------------------------

struct QntHeader {
    int version = 1;      // 0 (fixed 48-byte header), 1 or 2
    int headerSize = 68;  // versions 1 and 2 only
    int originX = 0;
    int originY = 0;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;
};

// A QNT file holding the two streams as given (either may be empty). For the
// pixel stream sizes, the streams' lengths are written.
Bytes WriteQNT(const QntHeader& header, const Bytes& pixelStream, const Bytes& alphaStream);

// The streams of a version-2 file as the encoder wrote them.
bool SplitQNT(const Bytes& file, Bytes& pixelStream, Bytes& alphaStream);

// --- PMS -------------------------------------------------------------------

// Builds a PMS command stream one command at a time. Colour commands take
// 16-bit RGB 5-6-5 values; single-channel commands byte values.
class PmsCommands {
public:
    // Colour set.
    PmsCommands& Pixel(std::uint16_t value);         // 2 bytes; the low byte must be below 0xF8
    PmsCommands& EscapedPixel(std::uint16_t value);  // 0xF8
    PmsCommands& Packed(std::uint8_t high, const std::vector<std::uint8_t>& lows);  // 0xF9
    PmsCommands& CopyUpRight();                                                     // 0xFA
    PmsCommands& CopyUpLeft();                                                      // 0xFB
    PmsCommands& Alternate(int pairs, std::uint16_t p, std::uint16_t q);            // 0xFC, pairs ≥ 2
    PmsCommands& Fill(int count, std::uint16_t value);                              // 0xFD, count ≥ 3
    PmsCommands& CopyTwoUp(int count);                                              // 0xFE, count ≥ 2
    PmsCommands& CopyOneUp(int count);                                              // 0xFF, count ≥ 2
    // Single-channel set.
    PmsCommands& Value(std::uint8_t value);   // the byte, or 0xF8 and the byte
    PmsCommands& Skip(std::uint8_t command);  // 0xF9, 0xFA or 0xFB
    PmsCommands& AlternateValues(int pairs, std::uint8_t a, std::uint8_t b);  // 0xFC, pairs ≥ 3
    PmsCommands& FillValues(int count, std::uint8_t value);                   // 0xFD, count ≥ 4
    PmsCommands& CopyValuesTwoUp(int count);                                  // 0xFE, count ≥ 3
    PmsCommands& CopyValuesOneUp(int count);                                  // 0xFF, count ≥ 3
    PmsCommands& Raw(const Bytes& bytes);

    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

struct PmsImage {
    int bitsPerPixel = 16;  // 16 or 8
    int originX = 0;
    int originY = 0;
    int width = 0;
    int height = 0;
    Bytes pixelCommands;
    Bytes alphaCommands;  // 16-bit only; empty: no alpha part (offset 0)
};

Bytes WritePMS(const PmsImage& image);

// Command streams of a whole picture: runs of equal values become fills,
// everything else single values.
Bytes PmsColourCommands(const std::vector<std::uint16_t>& pixels, int width, int height);
Bytes PmsSingleCommands(const Bytes& values, int width, int height);

// RGB 5-6-5 of a blue, green, red pixel, and its widened 32-bit form.
std::uint16_t ToRgb565(std::uint8_t blue, std::uint8_t green, std::uint8_t red);
std::uint32_t WidenRgb565(std::uint16_t value);

// --- QMX -------------------------------------------------------------------

// A version-0 QMX (or `version`) with the parts scrambled by the decoder's
// own table; an empty part is written as absent (offset and size 0).
Bytes WriteQMX(int width, int height, const Bytes& jpegPart, const Bytes& maskPart,
               std::uint32_t version = 0);

// --- BMP and TGA -----------------------------------------------------------

// A bottom-up bitmap of 8 (alpha of each pixel as the index, a grey palette of
// `paletteEntries` entries, 0 meaning 256), 24 or 32 bits. A negative height
// writes the rows top-down with that height.
Bytes WriteBMP(int bitsPerPixel, int width, int height, const Bytes& pixels, int paletteEntries = 0);

// A TGA of type 2 or 10 (run-length packets within each row), 24 or 32 bits,
// rows bottom first; with or without the version-2 footer.
Bytes WriteTGA(int type, int bitsPerPixel, int width, int height, const Bytes& pixels, bool footer,
               std::uint8_t descriptor = 0);
// The 18-byte TGA header alone.
Bytes TGAHeader(int type, int bitsPerPixel, int width, int height, std::uint8_t descriptor = 0);
// The 26-byte version-2 footer.
Bytes TGAFooter();

// --- PNG and JPEG ----------------------------------------------------------

// A PNG of libpng's colour type and bit depth; samples as stored in the file
// (red first, 16-bit samples big-endian), rows top to bottom; an empty
// palette gets a grey one for a palette image. Empty on failure.
Bytes WritePNG(int width, int height, int colourType, int bitDepth, const Bytes& samples,
               bool interlaced = false);

// A baseline JFIF JPEG of red-green-blue samples; with exif, an Exif APP1
// segment comes before the JFIF one. Empty on failure.
Bytes WriteJPEG(int width, int height, const Bytes& rgb, int quality = 90, bool exifFirst = false);

// Pseudo-random bytes, the same for the same seed.
Bytes RandomBytes(std::size_t count, std::uint32_t seed);

}  // namespace testsupport
