#pragma once

#include "graphics/chipmunk/dx_sprite_list.h"
#include "graphics/chipmunk/texture_factory.h"

class IGraphEngine;
class IViewTransitionD3D9;

namespace chipmunk {

class CSpriteList;

// Draws the sprite engine's scenes with the device: the current scene, and
// while a transition runs the frozen second scene too, both into the
// transition's render textures and then mixed by it.
class CSceneRendererD3D9 {
public:
    CSceneRendererD3D9() : m_currentList(&m_textureFactory), m_secondList(&m_textureFactory) {}
    virtual ~CSceneRendererD3D9();
    CSceneRendererD3D9(const CSceneRendererD3D9&) = delete;
    CSceneRendererD3D9& operator=(const CSceneRendererD3D9&) = delete;

    // Clears both lists and starts with a fresh, idle transition; false only
    // when the transition cannot be made.
    bool Init();
    // Builds this frame's lists; without a transition object nothing is built.
    bool Build(IGraphEngine* engine, int offsetX, int offsetY, int viewWidth, int viewHeight,
               const CSpriteList& current, const CSpriteList& second);
    bool Draw(IGraphEngine* engine);
    // Device resources go: both lists are cleared and the transition dropped.
    void ReleaseResources();
    void RemovePluginEverywhere(IDrawD3DPlugin* plugin);

    IViewTransitionD3D9* GetTransition() const { return m_transition; }
    bool IsBuilt() const { return m_built; }
    CDXSpriteList& GetCurrentList() { return m_currentList; }
    CDXSpriteList& GetSecondList() { return m_secondList; }

private:
    bool m_built = false;
    CDXSpriteList m_currentList;
    CDXSpriteList m_secondList;
    IViewTransitionD3D9* m_transition = nullptr;
    CTextureFactory m_textureFactory;
};

}  // namespace chipmunk
