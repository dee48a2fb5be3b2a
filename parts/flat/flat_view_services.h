#pragma once

namespace partsengine {

class CFlatProxyData;
class CGraph;
class CProjection;
class CSoundManager;
class CSpriteEngineWrapper;
class CSurfaceFactory;

// The borrowed services a Flat view hands down to every layer view: the
// three engine services, the view's projection, the part sound manager and
// the sprite's substitutes. Any may be null.
struct CFlatViewServices {
    CSpriteEngineWrapper* m_engine = nullptr;
    CSurfaceFactory* m_factory = nullptr;
    CGraph* m_graph = nullptr;
    const CProjection* m_projection = nullptr;
    CSoundManager* m_soundManager = nullptr;
    CFlatProxyData* m_proxy = nullptr;
};

}  // namespace partsengine
