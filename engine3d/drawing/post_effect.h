#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/drawing/render_target.h"
#include "engine3d/drawing/screen_quad.h"

class IGraphEngine;
class IPixelShader;
class ITexture;

namespace sealengine {

class CProjection;
class CShaderManager;

// Texture formats of the graph engine's render textures.
inline constexpr int kFormatARGB8 = 1;
inline constexpr int kFormatRG16F = 3;
inline constexpr int kSsaoTaps = 24;

// The taps of one blur direction, each (offset in texels, weight): plain
// taps sit on the texels i - k/2 with weight 0 (the program counts it as 1);
// paired taps fall between texel pairs (weight 2) around the centre tap
// (weight 1), so that linear filtering covers 2k - 1 texels with k taps.
struct BlurTap {
    float offset;
    float weight;
};
std::vector<BlurTap> BlurTaps(int k, bool paired);
// "ps_shadeoff<k><g|w|>.fx".
std::string BlurShaderName(int k, bool gaussian, bool paired);

// A two-pass separable blur; target B holds the result.
class CBlurBuffer {
public:
    CBlurBuffer() = default;
    virtual ~CBlurBuffer();
    CBlurBuffer(const CBlurBuffer&) = delete;
    CBlurBuffer& operator=(const CBlurBuffer&) = delete;

    bool Create(int format, int width, int height, int k, IGraphEngine* engine, bool gaussian, bool paired);
    void Release();
    bool Restore(IGraphEngine* engine);
    // Source at width x height: horizontally into A, vertically into B.
    bool Blur(IGraphEngine* engine, ITexture* source, int width, int height);
    bool Blur(IGraphEngine* engine, IRenderTexture* source, int width, int height);

    bool m_paired = false;
    CRenderTarget m_targetA;
    CRenderTarget m_targetB;
    CSprite m_quad;
    int m_kernelSize = 3;
    IPixelShader* m_pixelShader = nullptr;
    CShaderManager* m_shaderManager = nullptr;

private:
    bool Pass(IGraphEngine* engine, float scaleX, float scaleY);
    template <class Source>
    bool BlurFrom(IGraphEngine* engine, Source* source, int width, int height);
};

// Depth of field: the sharp image mixed towards its blur by the distance
// from the focus.
class CDOFFrame {
public:
    CDOFFrame() = default;
    virtual ~CDOFFrame();
    CDOFFrame(const CDOFFrame&) = delete;
    CDOFFrame& operator=(const CDOFFrame&) = delete;

    bool Create(IGraphEngine* engine, int width, int height, CShaderManager* manager);
    void Release();
    bool Restore(IGraphEngine* engine);
    // Draws into the current target. The depth texture holds view z / far.
    bool Draw(IGraphEngine* engine, IRenderTexture* sharp, IRenderTexture* depth, float farClip, float a, float b,
              float c);
    // The first constant: (far, A, s, 0), s = C² / (A × B) × width × 27.777777
    // (0 when A × B is 0).
    static void Constants(float farClip, float a, float b, float c, float quadWidth, float out[4]);

    int m_width = 0;
    int m_height = 0;
    CBlurBuffer m_blur;
    CSprite m_quad;
    IPixelShader* m_pixelShader = nullptr;
};

// Screen-space ambient occlusion into its own target, blurred, then laid
// over the image in a colour.
class CSSAOFrame {
public:
    static constexpr int kConstantCount = 3 + kSsaoTaps;

    CSSAOFrame() = default;
    virtual ~CSSAOFrame();
    CSSAOFrame(const CSSAOFrame&) = delete;
    CSSAOFrame& operator=(const CSSAOFrame&) = delete;

    bool Create(int width, int height, IGraphEngine* engine);
    void Release();
    bool Restore(IGraphEngine* engine);
    // values: the scene's occlusion settings (a missing value counts as 0):
    // 0-2 the colour, 3 the depth threshold, 4 the spiral's turns, 5 and 6
    // its inner and outer radius, 7 and 8 where the fade starts and ends.
    bool Render(const CProjection& projection, IGraphEngine* engine, IRenderTexture* depth, int width, int height,
                const std::vector<float>& values);
    bool Composite(IGraphEngine* engine, std::uint32_t colour, bool debug);
    // c0-c26 of the occlusion program.
    static void Constants(const CProjection& projection, const std::vector<float>& values,
                          float out[kConstantCount][4]);

    int m_width = 0;
    int m_height = 0;
    CSprite m_quad;
    CRenderTarget m_occlusion;
    CBlurBuffer m_blur;
    IPixelShader* m_pixelShader = nullptr;
    CShaderManager* m_shaderManager = nullptr;
};

// Frames that own device objects but draw nothing.
class CBloomFrame {
public:
    virtual ~CBloomFrame() { Release(); }
    void Release() {
        m_target.Release();
        m_quad.Release();
        m_records.clear();
    }
    CRenderTarget m_target;
    CSprite m_quad;
    std::vector<int> m_records;
};

class CGlareFrame {
public:
    virtual ~CGlareFrame() { Release(); }
    void Release() {
        m_quad.Release();
        m_records.clear();
    }
    CSprite m_quad;
    std::vector<int> m_records;
};

class CBrightnessFrame {
public:
    virtual ~CBrightnessFrame() { Release(); }
    void Release();
    CRenderTarget m_target;
    CSprite m_quad;
    IPixelShader* m_pixelShader = nullptr;
};

}  // namespace sealengine
