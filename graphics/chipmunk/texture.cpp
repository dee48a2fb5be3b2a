/*
 * Holds one reference on a device texture together with its sizes, and gives it back when its own
 * count runs out.
 */
#include "graphics/chipmunk/texture.h"

#include "foundation/contracts/device_object_interfaces.h"

namespace chipmunk {

CTexture::CTexture(ITexture* texture, int textureWidth, int textureHeight, int width, int height, bool mipmap)
    : m_texture(texture),
      m_textureWidth(textureWidth),
      m_textureHeight(textureHeight),
      m_width(width),
      m_height(height),
      m_mipmap(mipmap) {}

CTexture::~CTexture() {
    if (m_texture != nullptr)
        m_texture->Release();
}

int CTexture::Release() {
    // The count is kept in a local because the member is gone once the object deletes itself.
    const int count = --m_refCount;
    if (count <= 0)
        delete this;
    return count;
}

}  // namespace chipmunk
