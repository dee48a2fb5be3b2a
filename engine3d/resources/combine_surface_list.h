#pragma once

#include <memory>
#include <vector>

#include "engine3d/resources/combine_surface.h"

namespace sealengine {

// The atlases of one packing run, all of one size.
class CCombineSurfaceList {
public:
    CCombineSurfaceList(int width, int height) : m_width(width), m_height(height) {}
    virtual ~CCombineSurfaceList() = default;

    bool Contains(ISurface* surface) const { return IndexOf(surface) >= 0; }
    // Into the first atlas that takes it, else a new one; false when the
    // surface is more than half an atlas.
    bool Add(ISurface* surface);
    // Drops atlases holding one surface or none and trims the others.
    void Finish();
    bool GetTextureTransform(ISurface* surface, float& scaleU, float& offsetU, float& scaleV,
                             float& offsetV) const;
    int IndexOf(ISurface* surface) const;
    const std::vector<std::unique_ptr<CCombineSurface>>& GetSurfaces() const { return m_surfaces; }

private:
    int m_width;
    int m_height;
    std::vector<std::unique_ptr<CCombineSurface>> m_surfaces;
};

}  // namespace sealengine
