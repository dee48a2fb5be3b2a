/*
 * Looks up a sprite's surface by number among the engine's current sprites, either unshared first
 * for writing or as it stands. Both lookups answer null after detaching, and neither adds a
 * reference.
 */
#include "graphics/chipmunk/get_surface.h"

#include "graphics/chipmunk/sprite_engine.h"

namespace chipmunk {

int CGetSurface::Release() {
    const int count = --m_refCount;
    if (count <= 0)
        delete this;
    return count;
}

ISurface* CGetSurface::GetSurface(int number) {
    if (m_engine == nullptr || m_engine->GetCurrentSprites().Find(number) == nullptr)
        return nullptr;
    return GetWritableSpriteSurface(number);
}

ISurface* CGetSurface::GetSurfaceNoCopy(int number) {
    if (m_engine == nullptr)
        return nullptr;
    CSprite* sprite = m_engine->GetCurrentSprites().Find(number);
    return sprite ? sprite->m_surface : nullptr;
}

}  // namespace chipmunk
