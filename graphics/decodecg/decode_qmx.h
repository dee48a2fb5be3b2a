#pragma once

#include <array>
#include <cstdint>

#include "foundation/contracts/surface_interface.h"
#include "graphics/decode_cg_interface.h"
#include "graphics/decodecg/cg_surface.h"
#include "graphics/decodecg/input_bytes.h"

namespace decodecg {

// The first 16 bytes of each QMX part are stored XOR-ed with this table. The
// values are ours: QMX files made with other values do not decode.
inline constexpr std::array<std::uint8_t, 16> kQMXScramble = {0x5A, 0xC3, 0x17, 0x8E, 0x29, 0xF0, 0x64, 0xB1,
                                                              0x3D, 0x92, 0x4F, 0xE6, 0x0B, 0x78, 0xD5, 0xA4};

// Reads a QMX container: a JPEG colour part and a mask image (any format
// Decode knows, but not another QMX) combined into one surface. The input is
// never written: each part is unscrambled in a private copy.
class CDecodeQMX {
public:
    CDecodeQMX(ISurfaceFactory* factory, IDecodeCG2* decoder) : m_factory(factory), m_decoder(decoder) {}
    virtual ~CDecodeQMX() = default;

    // False on a short input or a version other than 0, a part that reaches
    // past the input or does not decode, a part smaller than the header's
    // size, a QMX naming neither part, or a refused surface.
    bool Decode(const InputBytes& input, CCGSurface* image);

private:
    ISurfaceFactory* m_factory;
    IDecodeCG2* m_decoder;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int64_t m_jpegOffset = 0;
    std::int64_t m_jpegSize = 0;
    std::int64_t m_maskOffset = 0;
    std::int64_t m_maskSize = 0;
};

}  // namespace decodecg
