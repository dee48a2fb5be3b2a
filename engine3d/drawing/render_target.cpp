/*
 * Wraps a render texture made by the engine passed to Create. Create drops the earlier texture
 * first and records the size and options once the new one exists, and BeginRender and EndRender
 * pass the calls on to it.
 */
#include "engine3d/drawing/render_target.h"

#include "engine3d/groundwork/engine_error.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace sealengine {

CRenderTarget::~CRenderTarget() {
    Release();
}

void CRenderTarget::Release() {
    if (m_texture)
        m_texture->Release();
    m_texture = nullptr;
    m_width = 0;
    m_height = 0;
    m_withDepth = false;
    m_antiAliasing = 0;
    m_created = false;
}

bool CRenderTarget::Create(int antiAliasing, int width, int height, int format, bool withDepth,
                           IGraphEngine* engine) {
    Release();
    m_texture = engine->CreateRenderTexture();
    if (!m_texture)
        return false;
    if (!m_texture->Create(width, height, 1, format, antiAliasing, withDepth)) {
        return ReportEngineError(
            "%s",
            common::SJ("レンダーターゲットの作成に失敗しました\nビデオカードが対応していない可能性があります")
                .c_str());
    }
    m_width = width;
    m_height = height;
    m_withDepth = withDepth;
    m_antiAliasing = antiAliasing;
    // Set last, after the texture's own Create succeeded, so a true value means the sizes above
    // describe a usable texture.
    m_created = true;
    return true;
}

bool CRenderTarget::BeginRender() {
    return m_texture && m_texture->BeginRender();
}

bool CRenderTarget::EndRender() {
    // Having no texture counts as success here but as failure in BeginRender.
    return !m_texture || m_texture->EndRender();
}

}  // namespace sealengine
