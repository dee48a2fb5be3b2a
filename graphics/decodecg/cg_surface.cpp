/*
 * Ties the inner surface's lifetime to the wrapper's reference count: the last Release deletes the
 * wrapper, whose destructor drops the reference taken over in SetSurface.
 */
#include "graphics/decodecg/cg_surface.h"

namespace decodecg {

int CCGSurface::AddRef() {
    return m_refs.Increment();
}

int CCGSurface::Release() {
    const int count = m_refs.Decrement();
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

void CCGSurface::SetSurface(ISurface* surface) {
    if (m_surface)
        m_surface->Release();
    m_surface = surface;
}

CCGSurface::~CCGSurface() {
    if (m_surface)
        m_surface->Release();
}

}  // namespace decodecg
