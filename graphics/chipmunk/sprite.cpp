/*
 * Manages what a sprite record owns: its own lifetime by reference count, and one reference each
 * on a surface and a draw plug-in. Both setters take the new reference before dropping the old,
 * and the destructor passes them null to give everything back.
 */
#include "graphics/chipmunk/sprite.h"

#include "foundation/contracts/surface_interface.h"
#include "graphics/chipmunk/draw_d3d_plugin_interface.h"

namespace chipmunk {

CSprite::CSprite(int number) : m_number(number) {}

CSprite::~CSprite() {
    SetSurface(nullptr);
    SetDrawPlugin(nullptr);
}

int CSprite::Release() {
    const int count = --m_refCount;
    if (count <= 0)
        delete this;
    return count;
}

void CSprite::SetSurface(ISurface* surface) {
    // Take the new reference first: the new surface may be the old one.
    if (surface != nullptr)
        surface->AddRef();
    if (m_surface != nullptr)
        m_surface->Release();
    m_surface = surface;
    m_width = surface ? surface->GetWidth() : 0;
    m_height = surface ? surface->GetHeight() : 0;
}

void CSprite::SetDrawPlugin(IDrawD3DPlugin* plugin) {
    if (plugin != nullptr)
        plugin->AddRef();
    if (m_drawPlugin != nullptr)
        m_drawPlugin->Release();
    m_drawPlugin = plugin;
}

// Leaves the reference count, surface and plug-in alone, since those are owned by each record.
// Width and height are copied all the same, so they describe the other record's surface until
// SetSurface is called here, which overwrites both.
void CSprite::CopyAttributesFrom(const CSprite& other) {
    m_number = other.m_number;
    m_x = other.m_x;
    m_y = other.m_y;
    m_depth = other.m_depth;
    m_width = other.m_width;
    m_height = other.m_height;
    m_alpha = other.m_alpha;
    m_drawFilter = other.m_drawFilter;
    m_alphaClipperNumber = other.m_alphaClipperNumber;
    m_shown = other.m_shown;
    m_quadFlag = other.m_quadFlag;
    for (int i = 0; i < 4; ++i) {
        m_corners[i] = other.m_corners[i];
        m_texCoords[i] = other.m_texCoords[i];
        m_multiplyColour[i] = other.m_multiplyColour[i];
        m_addColour[i] = other.m_addColour[i];
    }
    m_projectionWidth = other.m_projectionWidth;
    m_projectionHeight = other.m_projectionHeight;
    m_linearFilter = other.m_linearFilter;
    m_mipmap = other.m_mipmap;
    m_clipRect = other.m_clipRect;
}

}  // namespace chipmunk
