/*
 * Spreads surfaces over as many equal-sized atlases as they need. Add fills them, Finish prunes
 * and trims them, and lookups go to the first atlas that holds the surface. Finish belongs after
 * the last Add, since it changes atlas sizes and indices.
 */
#include "engine3d/resources/combine_surface_list.h"

namespace sealengine {

bool CCombineSurfaceList::Add(ISurface* surface) {
    for (auto& atlas : m_surfaces)
        if (atlas->Register(surface))
            return true;
    // Joins the list only after taking the surface, so a refused one leaves no empty atlas behind.
    auto atlas = std::make_unique<CCombineSurface>(m_width, m_height);
    if (!atlas->Register(surface))
        return false;
    m_surfaces.push_back(std::move(atlas));
    return true;
}

void CCombineSurfaceList::Finish() {
    for (auto it = m_surfaces.begin(); it != m_surfaces.end();) {
        if ((*it)->GetRegistered().size() <= 1) {
            // Destroying the atlas releases its surface, for which IndexOf then gives -1 and
            // GetTextureTransform false.
            it = m_surfaces.erase(it);
        } else {
            (*it)->Trim();
            ++it;
        }
    }
}

bool CCombineSurfaceList::GetTextureTransform(ISurface* surface, float& scaleU, float& offsetU, float& scaleV,
                                              float& offsetV) const {
    const int index = IndexOf(surface);
    return index >= 0 && m_surfaces[index]->GetTextureTransform(surface, scaleU, offsetU, scaleV, offsetV);
}

int CCombineSurfaceList::IndexOf(ISurface* surface) const {
    for (std::size_t i = 0; i < m_surfaces.size(); ++i)
        if (m_surfaces[i]->Contains(surface))
            return static_cast<int>(i);
    return -1;
}

}  // namespace sealengine
