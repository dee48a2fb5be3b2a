#pragma once

#include <cstdint>

#include "foundation/threads/ref_counter.h"
#include "graphics/decode_cg_interface.h"

namespace decodecg {

// The decoded image: forwards every surface call to the surface the format
// decoder stored, and keeps the origin the file gives. Decode never hands one
// out without an inner surface.
class CCGSurface : public ICGSurface {
public:
    CCGSurface() = default;
    CCGSurface(const CCGSurface&) = delete;
    CCGSurface& operator=(const CCGSurface&) = delete;

    int AddRef() override;
    int Release() override;
    std::uint8_t* GetPixelAddress(int x, int y) override { return m_surface->GetPixelAddress(x, y); }
    std::uint8_t* GetAlphaAddress(int x, int y) override { return m_surface->GetAlphaAddress(x, y); }
    int GetWidth() override { return m_surface->GetWidth(); }
    int GetHeight() override { return m_surface->GetHeight(); }
    int GetBitsPerPixel() override { return m_surface->GetBitsPerPixel(); }
    int GetPitch() override { return m_surface->GetPitch(); }
    int GetAlphaPitch() override { return m_surface->GetAlphaPitch(); }
    bool HasColour() override { return m_surface->HasColour(); }
    bool HasAlpha() override { return m_surface->HasAlpha(); }
    int GetReserved(int) override { return 0; }
    int GetOriginX() override { return m_originX; }
    int GetOriginY() override { return m_originY; }

    // Takes over the caller's reference; releases a surface stored before.
    void SetSurface(ISurface* surface);
    ISurface* GetSurface() const { return m_surface; }
    void SetOrigin(int x, int y) {
        m_originX = x;
        m_originY = y;
    }

protected:
    ~CCGSurface() override;

private:
    thread::CRefCounter m_refs;
    ISurface* m_surface = nullptr;
    int m_originX = 0;
    int m_originY = 0;
};

}  // namespace decodecg
