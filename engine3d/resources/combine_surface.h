#pragma once

#include <memory>
#include <vector>

#include "engine3d/resources/rect.h"

class IGraph;
class ISurface;
class ISurfaceFactory;

namespace sealengine {

// One texture atlas: places each surface in a free rectangle cut down by
// repeated quartering, so a surface's block is a power-of-two fraction of
// the atlas.
class CCombineSurface {
public:
    // Where a registered surface went; holds one reference to the surface.
    class CRegistedSurface {
    public:
        CRegistedSurface(ISurface* surface, const CRect& rect);
        virtual ~CRegistedSurface();
        CRegistedSurface(const CRegistedSurface&) = delete;
        CRegistedSurface& operator=(const CRegistedSurface&) = delete;

        ISurface* m_surface;
        CRect m_rect;  // may be larger than the surface
    };

    CCombineSurface(int width, int height);
    virtual ~CCombineSurface() = default;

    // False when the colour or alpha flags differ from the first surface's,
    // when the surface is already here, or when there is no room.
    bool Register(ISurface* surface);
    // No surface may take more than half the atlas in either direction.
    bool Allocate(int width, int height, CRect& rect);
    // Shrinks the atlas to the power-of-two extent its blocks use.
    void Trim();
    // Scales are the surface's own size over the atlas size; offsets its block's corner.
    bool GetTextureTransform(ISurface* surface, float& scaleU, float& offsetU, float& scaleV,
                             float& offsetV) const;
    // The atlas image, cleared to zero with each surface copied to its block;
    // one reference for the caller, or null.
    ISurface* CreateSurface(ISurfaceFactory* factory, IGraph* graph) const;

    bool Contains(ISurface* surface) const;
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    const std::vector<CRect>& GetFreeRects() const { return m_freeRects; }
    const std::vector<std::unique_ptr<CRegistedSurface>>& GetRegistered() const { return m_registered; }

private:
    int m_width;
    int m_height;
    bool m_hasColour = false;
    bool m_hasAlpha = false;
    std::vector<CRect> m_freeRects;
    std::vector<std::unique_ptr<CRegistedSurface>> m_registered;
};

}  // namespace sealengine
