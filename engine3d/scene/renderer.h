#pragma once

class IGraphEngine;

namespace sealengine {

class CDrawParam;

// What drawables talk to while drawing: starts and ends the scene's shader
// for each draw and chooses the texture filtering. The shader, the frame's
// render parameters and Init are not there yet, so BeginShader fails (a draw
// without a shader) and EndShader has nothing to end.
class CRenderer {
public:
    CRenderer() = default;
    virtual ~CRenderer() = default;
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    // Reads the device's anisotropic filtering support and maximum.
    void ReadFilterCaps(IGraphEngine* engine);
    bool BeginShader(const CDrawParam& param);
    bool EndShader();
    // The filter level the device can give for a quality.
    int FilterLevel(int quality) const;
    // Always true.
    bool SetTextureFiltering(IGraphEngine* engine, int quality);

    bool m_anisotropicSupported = false;
    int m_maxAnisotropy = 1;
};

}  // namespace sealengine
