#pragma once

namespace partsengine {

class CFlatProxyData;
class CPixelLibrary;
class CPartCamera;
class CSoundManager;
class CSpriteEngineWrapper;
class CSurfaceSource;

// The borrowed services a Flat view hands down to every layer view: the
// three engine services, the view's projection, the part sound manager and
// the sprite's substitutes. Any may be null.
struct CFlatViewServices {
    CSpriteEngineWrapper* m_engine = nullptr;
    CSurfaceSource* m_factory = nullptr;
    CPixelLibrary* m_graph = nullptr;
    const CPartCamera* m_projection = nullptr;
    CSoundManager* m_soundManager = nullptr;
    CFlatProxyData* m_proxy = nullptr;
};

}  // namespace partsengine
