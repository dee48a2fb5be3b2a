/*
 * Wraps an inner texture in an object with its own reference count, so the inner one can be
 * exchanged while others hold the wrapper. Queries go straight to the inner texture without a null
 * check, so one must be set from construction on. The destructor gives back the one reference the
 * wrapper owns.
 */
#include "graphics/cached_texture.h"

#include "graphics/texture.h"
#include "graphics/texture_manager.h"

namespace graphengine {

CCachedTexture::CCachedTexture(CTextureManager* manager, CTexture* inner, bool mipmap)
    : m_manager(manager), m_inner(inner), m_mipmapped(mipmap) {}

CCachedTexture::~CCachedTexture() {
    m_inner->Release();
}

int CCachedTexture::Release() {
    // The result is kept in a local because no member may be read after delete this.
    const int count = --m_count;
    // Only the cache's map still holds it: a candidate for the next drop.
    if (count == 1)
        m_manager->AddDropCandidate(this);
    if (count == 0)
        delete this;
    return count;
}

bool CCachedTexture::IsCreated() {
    return m_inner->IsCreated();
}
bool CCachedTexture::HasColour() {
    return m_inner->HasColour();
}
bool CCachedTexture::HasAlpha() {
    return m_inner->HasAlpha();
}
int CCachedTexture::GetTextureWidth() {
    return m_inner->GetTextureWidth();
}
int CCachedTexture::GetTextureHeight() {
    return m_inner->GetTextureHeight();
}
int CCachedTexture::GetWidth() {
    return m_inner->GetWidth();
}
int CCachedTexture::GetHeight() {
    return m_inner->GetHeight();
}
bool CCachedTexture::SetToStage(int stage) {
    return m_inner->SetToStage(stage);
}

void CCachedTexture::Replace(CTexture* inner, bool mipmap) {
    CTexture* old = m_inner;
    // The new texture is in place before the old one is released, so m_inner doesn't point to a
    // texture already given up.
    m_inner = inner;
    m_mipmapped = mipmap;
    old->Release();
}

}  // namespace graphengine
