#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/gui/dib_surface.h"
#include "foundation/gui/font.h"
#include "foundation/contracts/surface_interface.h"

namespace dplogviewer {

// An alpha-only surface: one byte a pixel, rows padded to 8 bytes, no colour
// plane. Release frees the planes but leaves the object to its owner.
class CSurface : public ISurface {
public:
    CSurface() = default;
    ~CSurface() override = default;
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    // False for a width or height below 1 (the surface then holds nothing).
    bool Create(int width, int height);
    void Free();

    int AddRef() override { return ++m_refCount; }
    int Release() override;
    std::uint8_t* GetPixelAddress(int, int) override { return nullptr; }
    std::uint8_t* GetAlphaAddress(int x, int y) override;
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    int GetBitsPerPixel() override { return 0; }
    int GetPitch() override { return 0; }
    int GetAlphaPitch() override { return m_alphaPitch; }
    bool HasColour() override { return false; }
    bool HasAlpha() override { return m_hasAlpha; }

private:
    int m_refCount = 1;
    int m_width = 0;
    int m_height = 0;
    int m_alphaPitch = 0;
    bool m_hasAlpha = false;
    std::vector<std::uint8_t> m_alpha;
    std::uint8_t* m_alphaBase = nullptr;
};

// The log windows' glyphs: each character rendered once, white on black,
// into a work surface, and its coverage (the blue byte) turned into a
// two-level alpha mask of size x size (255 ink, 0 none) whose strokes stay
// apart.
class CCharSurfaceManager {
public:
    CCharSurfaceManager();
    virtual ~CCharSurfaceManager();
    CCharSurfaceManager(const CCharSurfaceManager&) = delete;
    CCharSurfaceManager& operator=(const CCharSurfaceManager&) = delete;

    // The mask of a character (one or two Shift-JIS bytes) at `size` pixels,
    // owned by the cache until the next Clear; null when the work surface,
    // the font or the mask cannot be made (nothing is kept then).
    CSurface* GetGlyph(const std::string& character, int size);
    // Drops every mask, the font (the next glyph makes it at its own size)
    // and the work surface.
    void Clear();

    std::size_t GlyphCount() const { return m_glyphs.size(); }
    // The size the font was last made at; 0 while there is none.
    int FontSize() const { return m_font.IsCreated() ? m_font.m_size : 0; }

private:
    bool EnsureWorkSurface(int size);
    void RenderText(const std::string& character, int size);
    void CopyToAlpha(CSurface& glyph, int size);

    std::map<std::pair<std::string, int>, std::unique_ptr<CSurface>> m_glyphs;
    win32only::CDIBSurface m_work;
    win32only::CFont m_font;
};

}  // namespace dplogviewer
