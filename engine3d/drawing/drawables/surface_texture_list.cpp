/*
 * Holds one reference to each texture of a material and gives them back on Clear or destruction.
 */
#include "engine3d/drawing/drawables/surface_texture_list.h"

#include "engine3d/drawing/drawables/surface_texture.h"

namespace sealengine {

CSurfaceTextureList::~CSurfaceTextureList() {
    Clear();
}

void CSurfaceTextureList::Clear() {
    for (CSurfaceTexture* texture : m_textures) {
        if (texture)
            texture->Release();
    }
    m_textures.clear();
}

// Null entries are skipped, so an empty list counts as created.
bool CSurfaceTextureList::AreTexturesCreated() const {
    for (CSurfaceTexture* texture : m_textures) {
        if (texture && !texture->IsCreated())
            return false;
    }
    return true;
}

}  // namespace sealengine
