/*
 * Turns calls made by sprite number into calls on the chipmunk sprite engine and the CG manager.
 * Each string is wrapped in a local CStringWrapper that lives until the forwarded call has
 * returned. Deleting a sprite, reading its surface and asking for a free number first consult the
 * engine's current sprite list, which is looked up afresh on each call. The class keeps no state
 * of its own.
 */
#include "parts/drawing/sprite_engine_wrapper.h"

#include "foundation/text/string_wrapper.h"
#include "graphics/cgmanager/cg_manager.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/chipmunk/sprite_list.h"

namespace partsengine {

namespace {

// Null when there is no engine, so callers test the pointer before they touch the list.
chipmunk::CSpriteList* Sprites() {
    chipmunk::CTrelEngine* engine = chipmunk::GetEngine();
    return engine ? &engine->GetCurrentSprites() : nullptr;
}

}  // namespace

bool CSpriteEngineWrapper::SaveSpriteCG(int number, const std::string& fileName) {
    common::CStringWrapper text(fileName);
    return chipmunk::SaveSpriteCG(number, &text);
}

bool CSpriteEngineWrapper::LoadSpriteCG(int number, const std::string& name) {
    common::CStringWrapper text(name);
    return chipmunk::LoadSpriteCG(&text, number);
}

bool CSpriteEngineWrapper::LoadSpriteFile(int number, const std::string& path) {
    common::CStringWrapper text(path);
    return chipmunk::LoadSpriteFile(&text, number);
}

bool CSpriteEngineWrapper::LoadSpriteCGRect(int number, const std::string& name, int x, int y, int width,
                                            int height) {
    common::CStringWrapper text(name);
    return chipmunk::LoadSpriteCGRect(&text, number, x, y, width, height);
}

bool CSpriteEngineWrapper::DeleteSprite(int number) {
    chipmunk::CSpriteList* sprites = Sprites();
    // The lookup comes first so that an unknown number, or a missing engine, answers false without
    // reaching the engine's delete.
    if (!sprites || !sprites->Find(number)) {
        return false;
    }
    return chipmunk::DeleteSprite(number);
}

ISurface* CSpriteEngineWrapper::GetSpriteSurface(int number) {
    chipmunk::CSpriteList* sprites = Sprites();
    chipmunk::CSprite* sprite = sprites ? sprites->Find(number) : nullptr;
    return sprite ? sprite->m_surface : nullptr;
}

bool CSpriteEngineWrapper::SetSpriteSurface(int number, ISurface* surface) {
    chipmunk::CSprite* sprite = chipmunk::GetOrCreateSprite(number);
    if (!sprite) {
        return false;
    }
    sprite->SetSurface(surface);
    return true;
}

bool CSpriteEngineWrapper::SetSpriteText(int number, const std::string& text) {
    common::CStringWrapper wrapped(text);
    return chipmunk::SetSpriteText(&wrapped, number);
}

int CSpriteEngineWrapper::GetTextWidth(const std::string& text) {
    common::CStringWrapper wrapped(text);
    int width = 0;
    // The width counts only when measuring succeeds; whatever a failed call leaves in it is
    // dropped for 0.
    return chipmunk::GetTextWidth(&wrapped, width) ? width : 0;
}

int CSpriteEngineWrapper::GetCGWidth(const std::string& name) {
    int width = 0, height = 0, bits = 0, colour = 0, alpha = 0;
    // GetCGInfo reports all its values together, so the other four are needed just to make the
    // call.
    return cgmanager::GetCGInfo(name, width, height, bits, colour, alpha) ? width : 0;
}

int CSpriteEngineWrapper::GetCGHeight(const std::string& name) {
    int width = 0, height = 0, bits = 0, colour = 0, alpha = 0;
    return cgmanager::GetCGInfo(name, width, height, bits, colour, alpha) ? height : 0;
}

int CSpriteEngineWrapper::GetFreeNumber() {
    chipmunk::CSpriteList* sprites = Sprites();
    return sprites ? sprites->GetFreeNumber() : 0;
}

}  // namespace partsengine
