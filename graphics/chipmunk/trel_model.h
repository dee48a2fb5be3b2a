#pragma once

#include "graphics/chipmunk/trel_scene.h"

class ISurfaceFactory;
class IGraph;

namespace chipmunk {

// What the renderer draws: the current scene, the second scene and the draw
// offset (screen shake) added to every sprite position.
class CTrelModel {
public:
    CTrelModel() = default;
    virtual ~CTrelModel() = default;
    CTrelModel(const CTrelModel&) = delete;
    CTrelModel& operator=(const CTrelModel&) = delete;

    CTrelScene& GetCurrentScene() { return m_currentScene; }
    CTrelScene& GetSecondScene() { return m_secondScene; }
    // Freezes the current scene into the second one (surfaces shared by reference).
    bool CopyCurrentToSecond() {
        return m_secondScene.GetSpriteList().CopyFrom(m_currentScene.GetSpriteList());
    }

    // Borrowed copies of the engine's pointers, set by chipmunk::Init.
    ISurfaceFactory* m_surfaceFactory = nullptr;
    IGraph* m_graph = nullptr;
    int m_drawOffsetX = 0;
    int m_drawOffsetY = 0;

private:
    CTrelScene m_currentScene;
    CTrelScene m_secondScene;
};

}  // namespace chipmunk
