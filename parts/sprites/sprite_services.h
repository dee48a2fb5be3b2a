#pragma once

namespace partsengine {

class CFlatEngine;
class CPixelLibrary;
class CSoundManager;
class CSpriteEngineWrapper;
class CSurfaceSource;

// The borrowed services a parts view hands to the sprites of its state
// slots; each kind takes the ones it draws with. Any may be null.
struct CSpriteServices {
    CSpriteEngineWrapper* m_engine = nullptr;
    CSurfaceSource* m_factory = nullptr;
    CPixelLibrary* m_graph = nullptr;
    CSoundManager* m_soundManager = nullptr;
    CFlatEngine* m_flatEngine = nullptr;
};

}  // namespace partsengine
