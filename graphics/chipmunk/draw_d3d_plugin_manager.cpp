/*
 * Attaches 3D layers to sprite records of the current scene by number, and takes a given layer out
 * of both scenes and the renderer at once.
 */
#include "graphics/chipmunk/draw_d3d_plugin_manager.h"

#include "graphics/chipmunk/scene_renderer_d3d9.h"
#include "graphics/chipmunk/trel_engine.h"

namespace chipmunk {

int CDrawD3DPluginManager::Release() {
    if (m_refCount > 0)
        --m_refCount;
    return m_refCount;
}

bool CDrawD3DPluginManager::SetPlugin(int number, IDrawD3DPlugin* plugin) {
    CSprite* sprite = m_engine->GetCurrentSprites().Find(number);
    if (sprite == nullptr)
        return false;
    sprite->SetDrawPlugin(plugin);
    return true;
}

bool CDrawD3DPluginManager::RemovePlugin(int number) {
    CSprite* sprite = m_engine->GetCurrentSprites().Find(number);
    if (sprite == nullptr)
        return false;
    sprite->SetDrawPlugin(nullptr);
    return true;
}

bool CDrawD3DPluginManager::RemovePluginEverywhere(IDrawD3DPlugin* plugin) {
    // The second scene is searched too, because its frozen sprites can hold the same layer. A null
    // plugin matches no record.
    for (CTrelScene* scene : {&m_engine->m_model.GetCurrentScene(), &m_engine->m_model.GetSecondScene()})
        for (const auto& [number, sprite] : scene->GetSpriteList().GetMap())
            if (sprite != nullptr && sprite->m_drawPlugin != nullptr && sprite->m_drawPlugin == plugin)
                sprite->SetDrawPlugin(nullptr);
    // Prepared sprites keep their own reference from the last build, so clearing the records alone
    // would leave the layer in the frame until the next build.
    if (m_engine->m_renderer != nullptr)
        m_engine->m_renderer->RemovePluginEverywhere(plugin);
    return true;
}

bool CDrawD3DPluginManager::HasPlugin(int number) {
    const CSprite* sprite = m_engine->GetCurrentSprites().Find(number);
    return sprite != nullptr && sprite->m_drawPlugin != nullptr;
}

}  // namespace chipmunk
