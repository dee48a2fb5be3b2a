#pragma once

namespace partsengine {

class CFlatEngine;
class CGraph;
class CSoundManager;
class CSpriteEngineWrapper;
class CSurfaceFactory;

// The borrowed services a parts view hands to the sprites of its state
// slots; each kind takes the ones it draws with. Any may be null.
struct CSpriteServices {
    CSpriteEngineWrapper* m_engine = nullptr;
    CSurfaceFactory* m_factory = nullptr;
    CGraph* m_graph = nullptr;
    CSoundManager* m_soundManager = nullptr;
    CFlatEngine* m_flatEngine = nullptr;
};

}  // namespace partsengine
