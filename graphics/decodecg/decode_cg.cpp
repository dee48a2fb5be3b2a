/*
 * Picks a format from signature bytes and runs that format's decoder on a fresh CCGSurface, which
 * goes to the caller only when decoding succeeded and a surface was stored. The component itself
 * is reference counted from 1; a file-level pointer holds the global one, which Create replaces,
 * Destroy drops and GetDecodeCG shares. A caller that still holds a reference keeps the decoder
 * alive past Destroy.
 */
#include "graphics/decodecg/decode_cg.h"

#include <cstring>
#include <new>

#include "graphics/decodecg/cg_surface.h"
#include "graphics/decodecg/decode_bmp.h"
#include "graphics/decodecg/decode_jpg.h"
#include "graphics/decodecg/decode_pms.h"
#include "graphics/decodecg/decode_png.h"
#include "graphics/decodecg/decode_qmx.h"
#include "graphics/decodecg/decode_qnt.h"
#include "graphics/decodecg/decode_tga.h"

namespace decodecg {

namespace {

IDecodeCG2* g_decoder = nullptr;

// The zero-terminated text that starts at p equals `text` exactly.
bool IsText(const std::uint8_t* p, const std::uint8_t* end, const char* text) {
    const std::size_t n = std::strlen(text);
    // The strict > leaves room for the terminating zero, so p[n] is read only inside the range.
    return static_cast<std::size_t>(end - p) > n && std::memcmp(p, text, n) == 0 && p[n] == 0;
}

}  // namespace

int CDecodeCG::AddRef() {
    return ++m_refs;
}

int CDecodeCG::Release() {
    if (--m_refs <= 0) {
        delete this;
        return 0;
    }
    return m_refs;
}

int CDecodeCG::DetectFormat(const void* data, int size) {
    // Three bytes cover the PM, BM, QNT and QMX tests; the longer signatures check the size again.
    if (!data || size < 3)
        return kFormatUnknown;
    const auto* b = static_cast<const std::uint8_t*>(data);
    if (b[0] == 'P' && b[1] == 'M')
        return kFormatPMS;
    if (b[0] == 'B' && b[1] == 'M')
        return kFormatBMP;
    if (b[0] == 'Q' && b[1] == 'N' && b[2] == 'T')
        return kFormatQNT;
    if (b[0] == 'Q' && b[1] == 'M' && b[2] == 'X')
        return kFormatQMX;
    // The comparison takes in the zero after JFIF, so it reads offsets 6 to 10 and needs more than
    // 10 bytes. A JPEG that starts with another marker than 0xE0 stays unrecognised.
    if (size > 10 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && b[3] == 0xE0 &&
        std::memcmp(b + 6, "JFIF", 5) == 0)
        return kFormatJPEG;
    static const std::uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (size > 8 && std::memcmp(b, kPngSignature, 8) == 0)
        return kFormatPNG;
    // Only a TGA that ends in a version-2 footer is recognised.
    if (size >= 18 && b[size - 1] == 0) {
        // The longer text has 17 characters, 18 with its zero, and fills this tail exactly; the
        // 16-character one needs a zero at offset 16 as well as in the last byte.
        const std::uint8_t* text = b + size - 18;
        if (IsText(text, b + size, "TRUEVISION-TARGA") || IsText(text, b + size, "TRUEVISION-XFILE."))
            return kFormatTGA;
    }
    return kFormatUnknown;
}

ICGSurface* CDecodeCG::Decode(const void* data, int size) {
    if (!data || size <= 0)
        return nullptr;
    auto* image = new (std::nothrow) CCGSurface();
    if (!image)
        return nullptr;
    const InputBytes input{static_cast<const std::uint8_t*>(data), size};
    ISurfaceFactory* factory = m_factory.Get();
    bool decoded = false;
    // Allocation failures of a format decoder (a size from a header) fail the
    // decode; nothing is thrown across the interface.
    try {
        switch (static_cast<IDecodeCG2*>(this)->DetectFormat(data, size)) {
            case kFormatPMS:
                decoded = CDecodePMS(factory).Decode(input, image);
                break;
            case kFormatBMP:
                decoded = CDecodeBMP(factory).Decode(input, image);
                break;
            case kFormatQNT:
                decoded = CDecodeQNT(factory).Decode(input, image);
                break;
            case kFormatJPEG:
                decoded = CDecodeJPG(factory).Decode(input, image);
                break;
            case kFormatQMX:
                decoded = CDecodeQMX(factory, this).Decode(input, image);
                break;
            case kFormatPNG:
                decoded = CDecodePNG(factory).Decode(input, image);
                break;
            case kFormatTGA:
                decoded = CDecodeTGA(factory).Decode(input, image);
                break;
            default:
                break;
        }
    } catch (const std::bad_alloc&) {
        decoded = false;
    }
    // A decoded image never goes out without its surface.
    if (!decoded || !image->GetSurface()) {
        // Dropping the image also drops a surface that was stored before the decoder failed, so a
        // half-filled picture does not get out.
        image->Release();
        return nullptr;
    }
    return image;
}

bool Create() {
    // Destroy leaves the pointer null and a failed allocation keeps it so; GetDecodeCG then
    // answers null.
    Destroy();
    g_decoder = new (std::nothrow) CDecodeCG();
    return true;
}

void Destroy() {
    if (g_decoder)
        g_decoder->Release();
    g_decoder = nullptr;
}

IDecodeCG2* GetDecodeCG() {
    if (g_decoder)
        g_decoder->AddRef();
    return g_decoder;
}

}  // namespace decodecg
