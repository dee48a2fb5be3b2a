#include "tools/log_viewer/char_surface_manager.h"

#include <algorithm>
#include <vector>

#include "foundation/text/sjis_literal.h"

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
    // The host font draws grey edges, and the text window inks every alpha
    // that is not 0: the faint edges would fill the gaps between strokes and
    // turn a dense kanji such as 後 into a blob. So the mask is made two-level
    // here. Ink is what the font covers at least half, and a fainter pixel on
    // a stroke's ridge (no lighter than its neighbours across or down, and
    // darker than one of them), so that a thin stroke split over two pixels
    // keeps one. Then each stroke is widened one pixel to the right, except
    // where that would close a one-pixel gap across or down: the text keeps
    // its heavy look and its strokes stay apart.
    constexpr int kHalf = 128;
    constexpr int kFaint = 48;
    const auto coverage = [&](int x, int y) -> int {
        return x < 0 || y < 0 || x >= size || y >= size ? 0 : m_work.GetPixelAddress(x, y)[0];
    };
    std::vector<std::uint8_t> ink(static_cast<std::size_t>(size) * size, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int c = coverage(x, y);
            const int left = coverage(x - 1, y), right = coverage(x + 1, y);
            const int up = coverage(x, y - 1), down = coverage(x, y + 1);
            const bool ridgeAcross = c >= left && c >= right && (c > left || c > right);
            const bool ridgeDown = c >= up && c >= down && (c > up || c > down);
            ink[static_cast<std::size_t>(y) * size + x] = c >= kHalf || (c >= kFaint && (ridgeAcross || ridgeDown));
        }
    const auto inked = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < size && y < size && ink[static_cast<std::size_t>(y) * size + x] != 0;
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool widened = inked(x - 1, y) && !inked(x + 1, y) && !(inked(x, y - 1) && inked(x, y + 1));
            *glyph.GetAlphaAddress(x, y) = inked(x, y) || widened ? 255 : 0;
        }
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
