#pragma once

#include <memory>

#include "engine3d/drawing/render_param.h"

class IGraphEngine;

namespace sealengine {

class CDrawParam;
class CResourceManager;
class CShader;
class CShaderManager;

// What drawables talk to while drawing: owns the scene's shader, the frame's
// render parameters and the render configuration, starts and ends the shader
// for each draw and chooses the texture filtering.
class CRenderer {
public:
    CRenderer();
    virtual ~CRenderer();
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    // Replaces the shader with a new one over the manager, reads the
    // device's filtering caps and makes the specular table; the result is
    // the table's. A shader that cannot be made leaves none.
    bool Init(IGraphEngine* engine, CShaderManager* manager, CResourceManager* resources);
    // Reads the device's anisotropic filtering support and maximum.
    void ReadFilterCaps(IGraphEngine* engine);
    // Applies the configuration for one draw; false without a shader.
    bool BeginShader(const CDrawParam& param);
    // Ends the pixel and then the vertex shader set for the draw.
    bool EndShader();
    // The filter level the device can give for a quality.
    int FilterLevel(int quality) const;
    // Always true.
    bool SetTextureFiltering(IGraphEngine* engine, int quality);

    CShader* GetShader() const { return m_shader.get(); }

    CRenderParam m_param;
    CRenderConfig m_config;
    std::unique_ptr<CShader> m_shader;
    bool m_anisotropicSupported = false;
    int m_maxAnisotropy = 1;
};

}  // namespace sealengine
