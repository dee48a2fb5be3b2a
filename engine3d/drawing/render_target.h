#pragma once

class IGraphEngine;
class IRenderTexture;

namespace sealengine {

// One render texture of the graph engine for the view's effects.
class CRenderTarget {
public:
    CRenderTarget() = default;
    virtual ~CRenderTarget();
    CRenderTarget(const CRenderTarget&) = delete;
    CRenderTarget& operator=(const CRenderTarget&) = delete;

    // One level of the format (graph engine kinds); reports a texture the
    // device cannot make.
    bool Create(int antiAliasing, int width, int height, int format, bool withDepth, IGraphEngine* engine);
    void Release();
    bool BeginRender();
    bool EndRender();

    IRenderTexture* m_texture = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_withDepth = false;
    int m_antiAliasing = 0;
    bool m_created = false;
};

}  // namespace sealengine
