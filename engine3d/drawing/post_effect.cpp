/*
 * Runs the full-target quad passes that filter a finished image: a separable blur, depth of field
 * and ambient occlusion. The last two each own a blur buffer, run it on an image and read the
 * result from its target B. Create makes the targets, quads and pixel programs and has to succeed
 * first, since a null program makes the drawing methods return false. Every step reports by bool,
 * and the first failure ends the pass. A pass sets the states, applies its program, uploads the
 * constants, draws the quad and ends the program.
 */
#include "engine3d/drawing/post_effect.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine3d/groundwork/engine_error.h"
#include "engine3d/groundwork/projection.h"
#include "engine3d/drawing/shader_manager.h"
#include "engine3d/drawing/shaders/shader_number.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace sealengine {

namespace {

// Takes the pointer by reference and nulls it, so a second release does nothing and the drawing
// methods can test for null.
void ReleaseShader(IPixelShader*& shader) {
    if (shader)
        shader->Release();
    shader = nullptr;
}

// The filter program of a file name, or null (no message of its own).
IPixelShader* FilterShader(CShaderManager* manager, const std::string& name, int shaderModel) {
    const std::uint32_t key = CShaderNumber().GetKey(name, shaderModel);
    // Key 0 counts as an unknown program. The caller keeps the returned pointer and gives it back
    // through ReleaseShader.
    if (key == 0 || manager == nullptr)
        return nullptr;
    return manager->GetPixelShader(key);
}

bool ReportPixelShaderFailure() {
    return ReportEngineError("%s", common::SJ("ピクセルシェーダの作成に失敗しました").c_str());
}

// Depth, lighting and blending off for a full-target quad.
bool SetQuadStates(IGraphEngine* engine) {
    // The blend type is not touched here; the blur, depth of field and occlusion passes set it to
    // 0 themselves.
    return engine->SetDepthTest(false) && engine->SetDepthWrite(false) && engine->SetLighting(false);
}

}  // namespace

std::vector<BlurTap> BlurTaps(int k, bool paired) {
    std::vector<BlurTap> taps;
    if (k <= 0)
        return taps;
    if (!paired) {
        // For k = 3 the offsets are -1, 0 and 1; for k = 4 they are -2 to 1, one more on the
        // negative side.
        for (int i = 0; i < k; ++i)
            taps.push_back({static_cast<float>(i - k / 2), 0.0f});
        return taps;
    }
    // The integer division cuts towards zero: k = 11 gives 21 / -2 = -10, so the taps start at
    // -9.5 and run in steps of 2 to -1.5. The loop leaves f at 0.5, and g = 1.5 starts the other
    // side, which ends at 9.5. The two sides mirror each other for odd k.
    float f = static_cast<float>((2 * k - 1) / -2) + 0.5f;
    for (int i = 0; i < k / 2; ++i, f += 2.0f)
        taps.push_back({f, 2.0f});
    taps.push_back({0.0f, 1.0f});
    float g = f + 1.0f;
    while (static_cast<int>(taps.size()) < k) {
        taps.push_back({g, 2.0f});
        g += 2.0f;
    }
    return taps;
}

// Gaussian wins if both flags are set. With k = 11 and only paired set, the name is
// ps_shadeoff11w.fx.
std::string BlurShaderName(int k, bool gaussian, bool paired) {
    char name[40];
    std::snprintf(name, sizeof name, "ps_shadeoff%d%s.fx", k, gaussian ? "g" : paired ? "w" : "");
    return name;
}

// ---------------------------------------------------------------- blur

CBlurBuffer::~CBlurBuffer() {
    Release();
}

void CBlurBuffer::Release() {
    ReleaseShader(m_pixelShader);
    m_quad.Release();
    m_targetA.Release();
    m_targetB.Release();
}

// The owner must set m_shaderManager beforehand; Release leaves it alone. On failure the parts
// already made stay until the next Release or Create, but the program is still null, so Blur
// refuses to run.
bool CBlurBuffer::Create(int format, int width, int height, int k, IGraphEngine* engine, bool gaussian,
                         bool paired) {
    Release();
    if (m_shaderManager == nullptr) {
        return ReportEngineError("%s",
                                 common::SJ("CBlurBuffer::Create()\nシェーダマネージャが設定されていません").c_str());
    }
    const std::string targetFailure = common::SJ(
        "CBlurBuffer::Create()\nレンダーターゲットテクスチャの作成に失敗しました\n"
        "ビデオカードがこのテクスチャフォーマットに対応していない可能性があります");
    if (!m_targetA.Create(0, width, height, format, false, engine))
        return ReportEngineError("%s", targetFailure.c_str());
    if (!m_targetB.Create(0, width, height, format, false, engine))
        return ReportEngineError("%s", targetFailure.c_str());
    if (!m_quad.Create(engine, 0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 1.0f, 1.0f))
        return false;
    // Pass rebuilds the taps from these two values, so they must match the program chosen below.
    m_paired = paired;
    m_kernelSize = k;
    ReleaseShader(m_pixelShader);
    m_pixelShader = FilterShader(m_shaderManager, BlurShaderName(k, gaussian, paired), 20);
    if (m_pixelShader == nullptr)
        return ReportPixelShaderFailure();
    return true;
}

bool CBlurBuffer::Restore(IGraphEngine* engine) {
    // Only the quad is restored here; the two targets are not touched.
    return m_quad.Restore(engine);
}

// Uploads one register per tap and draws. A zero scale switches an axis off, so the same program
// serves both directions. With scaleX = 1 / 200 and scaleY = 0, the tap at -9.5 becomes (-0.0475,
// 0).
bool CBlurBuffer::Pass(IGraphEngine* engine, float scaleX, float scaleY) {
    const std::vector<BlurTap> taps = BlurTaps(m_kernelSize, m_paired);
    for (int i = 0; i < static_cast<int>(taps.size()); ++i) {
        if (!m_pixelShader->SetConstantVector(i, taps[i].offset * scaleX, taps[i].offset * scaleY, taps[i].weight,
                                              0.0f))
            return false;
    }
    static_cast<void>(engine);
    return m_quad.Draw();
}

// A template because the two source types share only the call to SetToStage that is needed here.
template <class Source>
bool CBlurBuffer::BlurFrom(IGraphEngine* engine, Source* source, int width, int height) {
    if (m_pixelShader == nullptr || source == nullptr || width == 0 || height == 0)
        return false;
    if (!SetQuadStates(engine) || !engine->SetColourOp(0, 1) || !engine->SetBlendType(0) ||
        !engine->SetSamplerFilter(0, 1, false) || !engine->SetTextureClamp(0, true))
        return false;
    // The program is applied once and stays on for both passes; only its constants change between
    // them.
    if (!m_pixelShader->Apply() || !m_targetA.BeginRender() || !source->SetToStage(0))
        return false;
    if (!Pass(engine, 1.0f / static_cast<float>(width), 0.0f) || !m_targetA.EndRender())
        return false;
    // A must have finished rendering before it is bound, because a texture cannot be read while it
    // is the render target.
    if (!m_targetA.m_texture->SetToStage(0) || !m_targetB.BeginRender())
        return false;
    if (!Pass(engine, 0.0f, 1.0f / static_cast<float>(height)) || !m_targetB.EndRender())
        return false;
    // Unbinds A so that it is not still a source when the next blur renders into it.
    if (!m_targetA.m_texture->ClearStage(0))
        return false;
    return m_pixelShader->End();
}

bool CBlurBuffer::Blur(IGraphEngine* engine, ITexture* source, int width, int height) {
    return BlurFrom(engine, source, width, height);
}

bool CBlurBuffer::Blur(IGraphEngine* engine, IRenderTexture* source, int width, int height) {
    return BlurFrom(engine, source, width, height);
}

// ---------------------------------------------------------------- depth of field

CDOFFrame::~CDOFFrame() {
    Release();
}

void CDOFFrame::Release() {
    m_blur.Release();
    m_quad.Release();
    ReleaseShader(m_pixelShader);
}

// The blur gets the manager first because its Create fails without one. Its 11 paired taps cover
// 21 texels in each direction.
bool CDOFFrame::Create(IGraphEngine* engine, int width, int height, CShaderManager* manager) {
    m_blur.m_shaderManager = manager;
    if (!m_blur.Create(kFormatARGB8, width, height, 11, engine, false, true))
        return false;
    if (!m_quad.Create(engine, 0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 1.0f, 1.0f))
        return false;
    // The blur frees its own parts in its Create; this program has to be let go here, or creating
    // the frame again would lose a reference.
    ReleaseShader(m_pixelShader);
    m_pixelShader = FilterShader(manager, "ps_dof.fx", 20);
    if (m_pixelShader == nullptr)
        return ReportPixelShaderFailure();
    m_width = width;
    m_height = height;
    return true;
}

bool CDOFFrame::Restore(IGraphEngine* engine) {
    return m_blur.Restore(engine) && m_quad.Restore(engine);
}

// For a = 10, b = 5, c = 0.1 and a quad 720 wide, the third value is 0.01 / 50 * 20000, about 4.
void CDOFFrame::Constants(float farClip, float a, float b, float c, float quadWidth, float out[4]) {
    const float ab = a * b;
    out[0] = farClip;
    out[1] = a;
    out[2] = ab != 0.0f ? c * c / ab * (quadWidth * 27.777777f) : 0.0f;
    out[3] = 0.0f;
}

bool CDOFFrame::Draw(IGraphEngine* engine, IRenderTexture* sharp, IRenderTexture* depth, float farClip, float a,
                     float b, float c) {
    if (m_pixelShader == nullptr || sharp == nullptr || depth == nullptr)
        return false;
    // The blur comes first because it uses stage 0, the quad states and constants from register 0
    // for itself; all of these are set again below for the mixing pass.
    if (!m_blur.Blur(engine, sharp, sharp->GetWidth(), sharp->GetHeight()))
        return false;
    if (!SetQuadStates(engine) || !engine->SetBlendType(0) || !engine->SetColourOp(0, 1) ||
        !engine->SetAlphaOp(0, 0))
        return false;
    // Stage 0 takes the sharp image, 1 the blurred one and 2 the depth. The blurred image gets a
    // different filter setting from the other two.
    for (int stage : {0, 2})
        if (!engine->SetSamplerFilter(stage, 0, false) || !engine->SetTextureClamp(stage, true))
            return false;
    if (!engine->SetSamplerFilter(1, 1, false) || !engine->SetTextureClamp(1, true))
        return false;
    if (!sharp->SetToStage(0) || !m_blur.m_targetB.m_texture->SetToStage(1) || !depth->SetToStage(2))
        return false;
    float c0[4];
    Constants(farClip, a, b, c, m_quad.m_width, c0);
    if (!m_pixelShader->Apply() || !m_pixelShader->SetConstantVector(0, c0[0], c0[1], c0[2], c0[3]))
        return false;
    if (!m_quad.Draw())
        return false;
    return m_pixelShader->End();
}

// ---------------------------------------------------------------- ambient occlusion

CSSAOFrame::~CSSAOFrame() {
    Release();
}

void CSSAOFrame::Release() {
    m_quad.Release();
    m_occlusion.Release();
    m_blur.Release();
    ReleaseShader(m_pixelShader);
}

// Can be called again, as it releases everything first, but m_shaderManager must be set. Most
// failures here return false without a message, unlike those of the blur buffer.
bool CSSAOFrame::Create(int width, int height, IGraphEngine* engine) {
    Release();
    if (m_shaderManager == nullptr)
        return false;
    if (!m_quad.Create(engine, 0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 1.0f, 1.0f))
        return false;
    if (!m_occlusion.Create(0, width, height, kFormatARGB8, false, engine))
        return false;
    m_pixelShader = FilterShader(m_shaderManager, "ps_ssao.fx", 30);
    if (m_pixelShader == nullptr)
        return false;
    m_blur.m_shaderManager = m_shaderManager;
    // Three paired taps at -1.5, 0 and 1.5 cover 5 texels in each direction.
    if (!m_blur.Create(kFormatARGB8, width, height, 3, engine, false, true))
        return false;
    // Composite passes this size to the sprite shader, so it is stored only once everything
    // exists.
    m_width = width;
    m_height = height;
    return true;
}

bool CSSAOFrame::Restore(IGraphEngine* engine) {
    return m_quad.Restore(engine) && m_blur.Restore(engine);
}

void CSSAOFrame::Constants(const CProjection& projection, const std::vector<float>& values,
                           float out[kConstantCount][4]) {
    // Copying into nine slots lets a short list read as 0. The colour in slots 0 to 2 is not used
    // here; Composite gets its colour as an argument.
    float S[9];
    for (int i = 0; i < 9; ++i)
        S[i] = i < static_cast<int>(values.size()) ? values[i] : 0.0f;
    const float Wp = static_cast<float>(projection.m_width), Hp = static_cast<float>(projection.m_height);
    // The angle is in degrees and spans the width, so the height's tangent is scaled by Hp / Wp.
    // At 90 degrees and 1600 x 900 the third row is (1, 0.5625, 1, 1.7778).
    const float t = std::tan(projection.m_angle * std::numbers::pi_v<float> / 180.0f * 0.5f);
    // Turns the fade range into a factor: 50 to 100 gives 0.02. Equal ends give 0 instead of a
    // division by zero.
    const float fade = S[8] != S[7] ? 1.0f / (S[8] - S[7]) : 0.0f;
    const float c[3][4] = {
        {S[3], fade, S[8], 0.0f},
        {projection.m_near, projection.m_far, 0.0f, 0.0f},
        // A zero tangent or height would divide by zero: 0 stands in.
        {t, Wp != 0.0f ? t * Hp / Wp : 0.0f, t != 0.0f ? 1.0f / t : 0.0f,
         t * Hp != 0.0f ? Wp / (t * Hp) : 0.0f},
    };
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 4; ++i)
            out[r][i] = c[r][i];
    // The taps wind outwards in a spiral. With 2 turns and radii 0.01 to 0.05, tap 6 has angle pi
    // and radius 0.02, which gives (0, -0.02). The last tap, 23, stops one step short of the outer
    // radius.
    for (int i = 0; i < kSsaoTaps; ++i) {
        const float angle = static_cast<float>(i) / kSsaoTaps * S[4] * 2.0f * std::numbers::pi_v<float>;
        const float radius = S[5] + static_cast<float>(i) * (S[6] - S[5]) / kSsaoTaps;
        out[3 + i][0] = std::sin(angle) * radius;
        out[3 + i][1] = std::cos(angle) * radius;
        out[3 + i][2] = 0.0f;
        out[3 + i][3] = 0.0f;
    }
}

bool CSSAOFrame::Render(const CProjection& projection, IGraphEngine* engine, IRenderTexture* depth, int width,
                        int height, const std::vector<float>& values) {
    if (m_pixelShader == nullptr || depth == nullptr)
        return false;
    if (!SetQuadStates(engine) || !engine->SetBlendType(0) || !engine->SetColourOp(0, 1) ||
        !engine->SetAlphaOp(0, 0) || !engine->SetSamplerFilter(0, 0, false) || !engine->SetTextureClamp(0, true))
        return false;
    float c[kConstantCount][4];
    Constants(projection, values, c);
    if (!m_pixelShader->Apply() || !m_occlusion.BeginRender())
        return false;
    // Uploads all 27 registers at once, which works because the rows of c lie one after another in
    // memory.
    if (!m_pixelShader->SetConstantArray(0, &c[0][0], kConstantCount))
        return false;
    if (!depth->SetToStage(0) || !m_quad.Draw() || !m_occlusion.EndRender() || !m_pixelShader->End())
        return false;
    // Runs after the occlusion target and program are ended, since the blur reads that target and
    // applies its own program. The width and height only set the blur's texel step.
    return m_blur.Blur(engine, m_occlusion.m_texture, width, height);
}

bool CSSAOFrame::Composite(IGraphEngine* engine, std::uint32_t colour, bool debug) {
    if (!m_blur.m_targetB.m_texture)
        return false;
    if (!SetQuadStates(engine) || !engine->SetSamplerFilter(0, 0, false) || !engine->SetTextureClamp(0, true))
        return false;
    if (!m_blur.m_targetB.m_texture->SetToStage(0))
        return false;
    // The alpha is forced to full, so 0x80402010 becomes 0xFF402010. Debug replaces the colour
    // with white.
    const std::uint32_t multiply = debug ? 0xFFFFFFFFu : 0xFF000000u | (colour & 0x00FFFFFFu);
    if (!engine->SetSpriteShader(false, 0, true, multiply, 0, false, 0, 0, 0, 0, 0, 0, m_width, m_height))
        return false;
    // Set after the sprite shader, and only for debug; otherwise this method sets no blend type.
    if (debug && !engine->SetBlendType(7))
        return false;
    return m_quad.Draw();
}

// Does by hand what ReleaseShader does for the other frames; the null makes it harmless when the
// destructor calls it again.
void CBrightnessFrame::Release() {
    m_target.Release();
    m_quad.Release();
    if (m_pixelShader)
        m_pixelShader->Release();
    m_pixelShader = nullptr;
}

}  // namespace sealengine
