/*
 * Wraps a decoded surface so that it can be shared through the cache: pixel and size queries go
 * straight to the wrapped surface, while the wrapper keeps its own reference count. The wrapped
 * surface lives as long as the wrapper, which holds one reference from constructor to destructor.
 */
#include "engine3d/resources/resource_surface.h"

namespace sealengine {

CResourceSurface::CResourceSurface(ISurface* surface, const std::string& name, CResourceSurfaceCache* cache)
    : m_surface(surface), m_name(name), m_cache(cache) {
    if (m_surface)
        m_surface->AddRef();
}

CResourceSurface::~CResourceSurface() {
    if (m_surface)
        m_surface->Release();
}

int CResourceSurface::AddRef() {
    return m_refs.Increment();
}

int CResourceSurface::Release() {
    // Read while this reference still keeps the wrapper alive: once the count
    // is 1 a prune on another thread may delete it.
    CResourceSurfaceCache* const cache = m_cache.load();
    const std::string name = cache ? m_name : std::string();
    // Decisions use the count this decrement returned, not a later reading that other threads
    // could have changed.
    const int count = m_refs.Decrement();
    if (count == 1) {
        // Uses only the local copies, since the wrapper may already be gone.
        if (cache)
            cache->MarkUnused(name);
        return 1;
    }
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

// The queries below need a non-null wrapped surface.
std::uint8_t* CResourceSurface::GetPixelAddress(int x, int y) {
    return m_surface->GetPixelAddress(x, y);
}
std::uint8_t* CResourceSurface::GetAlphaAddress(int x, int y) {
    return m_surface->GetAlphaAddress(x, y);
}
int CResourceSurface::GetWidth() {
    return m_surface->GetWidth();
}
int CResourceSurface::GetHeight() {
    return m_surface->GetHeight();
}
int CResourceSurface::GetBitsPerPixel() {
    return m_surface->GetBitsPerPixel();
}
int CResourceSurface::GetPitch() {
    return m_surface->GetPitch();
}
int CResourceSurface::GetAlphaPitch() {
    return m_surface->GetAlphaPitch();
}
bool CResourceSurface::HasColour() {
    return m_surface->HasColour();
}
bool CResourceSurface::HasAlpha() {
    return m_surface->HasAlpha();
}

}  // namespace sealengine
