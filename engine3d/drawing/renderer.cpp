/*
 * Sets up the shader and the texture sampling for drawing. Init has to come first, since it stores
 * the anisotropy caps that FilterLevel works from and makes the shader that BeginShader and
 * EndShader use. Each draw is then bracketed by those two calls.
 */
#include "engine3d/drawing/renderer.h"

#include "engine3d/drawing/shader.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace sealengine {

CRenderer::CRenderer() = default;

CRenderer::~CRenderer() = default;

bool CRenderer::Init(IGraphEngine* engine, CShaderManager* manager, CResourceManager* resources) {
    m_shader.reset();
    if (engine == nullptr)
        return false;
    ReadFilterCaps(engine);
    m_shader = std::make_unique<CShader>(engine, manager, resources);
    m_shader->Reset();
    // A failed table returns false but keeps the shader, so BeginShader still works with it.
    return m_shader->CreateSpecularTable();
}

void CRenderer::ReadFilterCaps(IGraphEngine* engine) {
    m_anisotropicSupported = engine->SupportsAnisotropicFilter();
    m_maxAnisotropy = engine->GetMaxAnisotropy();
}

bool CRenderer::BeginShader(const CDrawParam& param) {
    return m_shader != nullptr && m_config.Apply(m_shader.get(), param, m_param);
}

bool CRenderer::EndShader() {
    return m_shader == nullptr || m_shader->End();
}

int CRenderer::FilterLevel(int quality) const {
    if (quality < 2)
        return quality;
    if (!m_anisotropicSupported)
        return 1;
    if (quality > 4)
        return quality;
    // Each step falls into the next, so a level can drop several times. With quality 4, a maximum
    // of 8 stops at 3, and a maximum of 2 goes 3, 2, 1.
    int level = quality;
    if (level == 4 && m_maxAnisotropy < 16)
        level = 3;
    if (level == 3 && m_maxAnisotropy < 8)
        level = 2;
    if (level == 2 && m_maxAnisotropy < 4)
        level = 1;
    return level;
}

bool CRenderer::SetTextureFiltering(IGraphEngine* engine, int quality) {
    const int level = FilterLevel(quality);
    for (int stage = 0; stage <= 4; ++stage)
        engine->SetSamplerFilter(stage, level, true);
    // Stage 7 holds the specular table, so it gets a fixed level and clamping whatever the
    // quality.
    engine->SetSamplerFilter(7, 1, false);
    engine->SetTextureClamp(7, true);
    return true;
}

}  // namespace sealengine
