#pragma once

#include <cstdint>

#include "foundation/threads/ref_counter.h"
#include "foundation/contracts/surface_interface.h"
#include "platform/system/page_buffer.h"

namespace surfacefactory {

// The plain surface the factory makes: 32 bits a pixel, alpha interleaved as
// byte 3, rows on 16-byte multiples from an 8-byte-aligned first pixel, and 40
// spare bytes behind the last row so pixel loops may overrun a row by a few
// bytes. Sized once at creation, zero-filled (transparent black).
class CSurface : public ISurface {
public:
    CSurface() = default;
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    int AddRef() override;
    int Release() override;
    std::uint8_t* GetPixelAddress(int x, int y) override;
    std::uint8_t* GetAlphaAddress(int x, int y) override;
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetBitsPerPixel() override { return m_bitsPerPixel; }
    int GetPitch() override { return m_pitch; }
    int GetAlphaPitch() override { return 0; }
    bool HasColour() override { return m_hasColour; }
    bool HasAlpha() override { return m_hasAlpha; }

    // Sizes the pixel block by the 64-bit rule; false (surface unusable) for a
    // size of 0 or below, a block over the limit or one the heap refuses.
    bool Create(int width, int height, bool hasColour, bool hasAlpha);

    // One past the last byte of the pixel block.
    const std::uint8_t* GetBlockEnd() const { return m_block.Data() + m_block.Size(); }

protected:
    ~CSurface() override = default;

private:
    thread::CRefCounter m_refs;
    int m_width = 0;
    int m_height = 0;
    int m_bitsPerPixel = 32;
    int m_bytesPerPixel = 4;
    int m_pitch = 0;
    bool m_hasColour = false;
    bool m_hasAlpha = false;
    platform::system::CPageBuffer m_block;
    std::uint8_t* m_pixels = nullptr;
};

}  // namespace surfacefactory
