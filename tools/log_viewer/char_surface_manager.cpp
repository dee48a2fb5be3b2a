#include "tools/log_viewer/char_surface_manager.h"

#include <algorithm>

#include "foundation/sjis_literal.h"

namespace dplogviewer {

bool CSurface::Create(int width, int height) {
    Free();
    if (width <= 0 || height <= 0)
        return false;
    m_alphaPitch = (width + 7) & ~7;
    // Room to move the base up to the next multiple of 8.
    m_alpha.assign(static_cast<std::size_t>(height) * m_alphaPitch + 24, 0);
    const auto address = reinterpret_cast<std::uintptr_t>(m_alpha.data());
    m_alphaBase = m_alpha.data() + (((address + 7) & ~std::uintptr_t{7}) - address);
    m_width = width;
    m_height = height;
    m_hasAlpha = true;
    return true;
}

void CSurface::Free() {
    m_alpha.clear();
    m_alpha.shrink_to_fit();
    m_alphaBase = nullptr;
    m_width = 0;
    m_height = 0;
    m_alphaPitch = 0;
    m_hasAlpha = false;
}

int CSurface::Release() {
    const int count = --m_refCount;
    if (count == 0)
        Free();
    return count;
}

std::uint8_t* CSurface::GetAlphaAddress(int x, int y) {
    return m_alphaBase ? m_alphaBase + y * m_alphaPitch + x : nullptr;
}

CCharSurfaceManager::CCharSurfaceManager() {
    m_font.m_faceName = common::SJ("ＭＳ ゴシック");
    m_font.m_size = 16;
    m_font.m_weight = 400;
}

CCharSurfaceManager::~CCharSurfaceManager() {
    Clear();
}

void CCharSurfaceManager::Clear() {
    m_glyphs.clear();
    m_font.m_font.reset();
    m_work.Destroy();
}

bool CCharSurfaceManager::EnsureWorkSurface(int size) {
    if (m_work.IsCreated() && m_work.GetWidth() >= size)
        return true;
    return m_work.Create(platform::kNoWindow, size, size);
}

void CCharSurfaceManager::RenderText(const std::string& character, int size) {
    // Opaque: the cell is black wherever no ink falls.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::uint8_t* pixel = m_work.GetPixelAddress(x, y);
            pixel[0] = pixel[1] = pixel[2] = 0;
            pixel[3] = 255;
        }
    m_font.TextOut(m_work, 0, 0, character, 0xFFFFFF);
}

void CCharSurfaceManager::CopyToAlpha(CSurface& glyph, int size) {
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            *glyph.GetAlphaAddress(x, y) = m_work.GetPixelAddress(x, y)[0];
}

CSurface* CCharSurfaceManager::GetGlyph(const std::string& character, int size) {
    const auto key = std::make_pair(character, size);
    if (auto found = m_glyphs.find(key); found != m_glyphs.end())
        return found->second.get();
    if (size <= 0 || !EnsureWorkSurface(size))
        return nullptr;
    if (!m_font.IsCreated()) {
        m_font.m_size = size;
        if (!m_font.Create())
            return nullptr;
    }
    RenderText(character, size);
    auto glyph = std::make_unique<CSurface>();
    if (!glyph->Create(size, size))
        return nullptr;
    CopyToAlpha(*glyph, size);
    CSurface* result = glyph.get();
    m_glyphs.emplace(key, std::move(glyph));
    return result;
}

}  // namespace dplogviewer
