/*
 * Packs surfaces into one atlas and later builds its image. Register reserves a block through
 * Allocate and keeps it with a counted reference to the surface; the first surface fixes the
 * colour and alpha flags for the rest. Trim then fixes the final size, which both
 * GetTextureTransform and CreateSurface use, so call it before either: a transform taken earlier
 * would not match the trimmed image.
 */
#include "engine3d/resources/combine_surface.h"

#include <algorithm>

#include "foundation/contracts/surface_interface.h"
#include "graphics/graph_interface.h"

namespace sealengine {

// The surface must not be null. The reference taken here is given back by the destructor, and
// copying is deleted, so the two stay paired.
CCombineSurface::CRegistedSurface::CRegistedSurface(ISurface* surface, const CRect& rect)
    : m_surface(surface), m_rect(rect) {
    m_surface->AddRef();
}

CCombineSurface::CRegistedSurface::~CRegistedSurface() {
    m_surface->Release();
}

CCombineSurface::CCombineSurface(int width, int height) : m_width(width), m_height(height) {
    m_freeRects.emplace_back(0, 0, width, height);
}

bool CCombineSurface::Contains(ISurface* surface) const {
    for (const auto& registered : m_registered)
        if (registered->m_surface == surface)
            return true;
    return false;
}

bool CCombineSurface::Register(ISurface* surface) {
    // An empty atlas has no flags to compare yet, so its first surface passes whatever its format.
    if (!m_registered.empty() && (surface->HasColour() != m_hasColour || surface->HasAlpha() != m_hasAlpha))
        return false;
    if (Contains(surface))
        return false;
    CRect rect;
    if (!Allocate(surface->GetWidth(), surface->GetHeight(), rect))
        return false;
    // Set only once a block is found, so a refused first surface leaves the flags untouched.
    if (m_registered.empty()) {
        m_hasColour = surface->HasColour();
        m_hasAlpha = surface->HasAlpha();
    }
    m_registered.push_back(std::make_unique<CRegistedSurface>(surface, rect));
    return true;
}

bool CCombineSurface::Allocate(int width, int height, CRect& rect) {
    if (width > m_width / 2 || height > m_height / 2)
        return false;
    int chosen = -1;
    for (std::size_t i = 0; i < m_freeRects.size(); ++i) {
        const CRect& r = m_freeRects[i];
        if (r.width < width || r.height < height)
            continue;
        // Halving both sides at each cut means a narrower block is never taller, so this finds the
        // smallest fit; ties keep the earliest.
        if (chosen < 0 || r.width < m_freeRects[chosen].width || r.height < m_freeRects[chosen].height)
            chosen = static_cast<int>(i);
    }
    if (chosen < 0)
        return false;
    // Copied out, because the erase and the appends below would invalidate a reference into the
    // vector.
    CRect r = m_freeRects[chosen];
    m_freeRects.erase(m_freeRects.begin() + chosen);
    // Keeps the top-left quarter and frees the other three while a quarter still fits. A 50x30
    // surface in a 256x256 atlas cuts to 128, then 64, and stops as 32 is under 50; three 128 and
    // three 64 blocks become free.
    while (r.width / 2 >= width && r.height / 2 >= height) {
        const int f = r.width / 2, g = r.height / 2;
        m_freeRects.emplace_back(r.x + f, r.y, f, g);
        m_freeRects.emplace_back(r.x, r.y + g, f, g);
        m_freeRects.emplace_back(r.x + f, r.y + g, f, g);
        r = CRect(r.x, r.y, f, g);
    }
    rect = r;
    return true;
}

void CCombineSurface::Trim() {
    int right = 0, bottom = 0;
    for (const auto& registered : m_registered) {
        right = std::max(right, registered->m_rect.x + registered->m_rect.width);
        bottom = std::max(bottom, registered->m_rect.y + registered->m_rect.height);
    }
    auto roundUp = [](int value) {
        int power = 1;
        while (power < value)
            power *= 2;
        return power;
    };
    // The minimum keeps an atlas whose size is not a power of two from growing. Blocks reaching x
    // = 192 give a width of 256.
    m_width = std::min(m_width, roundUp(right));
    m_height = std::min(m_height, roundUp(bottom));
    // The free blocks may lie outside the new size, so they are dropped, and later Register calls
    // find no room.
    m_freeRects.clear();
}

bool CCombineSurface::GetTextureTransform(ISurface* surface, float& scaleU, float& offsetU, float& scaleV,
                                          float& offsetV) const {
    for (const auto& registered : m_registered) {
        if (registered->m_surface != surface)
            continue;
        const float width = static_cast<float>(m_width), height = static_cast<float>(m_height);
        // A surface 64 wide at x = 128 in a 256 atlas gives scale 0.25 and offset 0.5. The outputs
        // stay unwritten when the surface is not found.
        scaleU = static_cast<float>(surface->GetWidth()) / width;
        offsetU = static_cast<float>(registered->m_rect.x) / width;
        scaleV = static_cast<float>(surface->GetHeight()) / height;
        offsetV = static_cast<float>(registered->m_rect.y) / height;
        return true;
    }
    return false;
}

ISurface* CCombineSurface::CreateSurface(ISurfaceFactory* factory, IGraph* graph) const {
    ISurface* image = nullptr;
    if (m_hasColour && m_hasAlpha)
        image = factory->CreateColourAlpha(m_width, m_height, 32);
    else if (m_hasColour)
        image = factory->CreateColour(m_width, m_height, 32);
    else if (m_hasAlpha)
        image = factory->CreateAlpha(m_width, m_height);
    if (image == nullptr)
        return nullptr;
    // Blocks can be larger than their surfaces, so the copies alone would leave the margins unset.
    graph->FillRect(image, 0, 0, image->GetWidth(), image->GetHeight(), 0, 0, 0, 0);
    for (const auto& registered : m_registered) {
        ISurface* source = registered->m_surface;
        graph->CopyRect(image, registered->m_rect.x, registered->m_rect.y, source, 0, 0, source->GetWidth(),
                        source->GetHeight());
    }
    return image;
}

}  // namespace sealengine
