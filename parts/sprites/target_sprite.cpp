/*
 * Writes position, depth, visibility and drawing state straight into the engine sprite behind the
 * picture handle. Each setter looks that sprite up again on every call and does nothing when there
 * is none. A value given while the sprite is absent is therefore not remembered here and has to be
 * given again once it exists.
 */
#include "parts/sprites/target_sprite.h"

#include "graphics/chipmunk/sprite.h"

namespace partsengine {

CTargetSprite::CTargetSprite(CSpriteEngineWrapper* engine, CSurfaceSource* factory, CPixelLibrary* graph)
    : m_picture(engine, factory, graph) {}

// The new count goes into a local because m_refs is gone once the object has deleted itself; after
// a return of 0 the pointer must not be used.
int CTargetSprite::Release() {
    const int left = --m_refs;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return left;
}

void CTargetSprite::UpdateTransform(float x, float y, int, float, float, float, float, float,
                                    const CPartCamera&) {
    if (chipmunk::CSprite* s = m_picture.GetSprite()) {
        s->m_x = x;
        s->m_y = y;
    }
}

void CTargetSprite::SetZ(int z) {
    if (chipmunk::CSprite* s = m_picture.GetSprite()) {
        s->m_depth = z;
    }
}

void CTargetSprite::SetShow(bool shown) {
    if (chipmunk::CSprite* s = m_picture.GetSprite()) {
        s->m_shown = shown;
    }
}

void CTargetSprite::SetAlpha(int alpha) {
    if (chipmunk::CSprite* s = m_picture.GetSprite()) {
        s->m_alpha = alpha;
    }
}

void CTargetSprite::SetDrawFilter(int filter) {
    if (chipmunk::CSprite* s = m_picture.GetSprite()) {
        s->m_drawFilter = filter;
    }
}

void CTargetSprite::SetAlphaClipper(int spriteNumber) {
    if (chipmunk::CSprite* s = m_picture.GetSprite()) {
        s->m_alphaClipperNumber = spriteNumber;
    }
}

void CTargetSprite::SetRenderFlags(int linearFilter, bool mipmap) {
    if (chipmunk::CSprite* s = m_picture.GetSprite()) {
        s->m_linearFilter = linearFilter;
        s->m_mipmap = mipmap ? 1 : 0;
    }
}

// Tests for the sprite first, so callers get -1 whenever the handle has none, whatever number the
// handle would report.
int CTargetSprite::GetSpriteNumber() const {
    return m_picture.GetSprite() ? m_picture.GetNumber() : -1;
}

}  // namespace partsengine
