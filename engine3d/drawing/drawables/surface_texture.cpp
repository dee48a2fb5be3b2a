/*
 * Shares one device texture through a reference count; the last Release deletes the object, and
 * its destructor gives up the texture.
 */
#include "engine3d/drawing/drawables/surface_texture.h"

#include "foundation/contracts/device_object_interfaces.h"

namespace sealengine {

CSurfaceTexture::~CSurfaceTexture() {
    SetTexture(nullptr);
}

int CSurfaceTexture::AddRef() {
    return m_refs.Increment();
}

int CSurfaceTexture::Release() {
    const int count = m_refs.Decrement();
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

int CSurfaceTexture::GetRefCount() {
    return m_refs.Count();
}

// The old reference goes first, so passing the texture already held needs an extra reference from
// the caller.
void CSurfaceTexture::SetTexture(ITexture* texture) {
    if (m_texture)
        m_texture->Release();
    m_texture = texture;
}

bool CSurfaceTexture::IsCreated() const {
    return m_texture && m_texture->IsCreated();
}

}  // namespace sealengine
