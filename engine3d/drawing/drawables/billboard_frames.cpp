/*
 * Keeps two parallel lists for a quad's animation, the game textures and the device textures made
 * from them. AddTexture fills the first, and MakeDeviceTextures then builds the second from it.
 * Both lists hold references that are given back on release or destruction.
 */
#include "engine3d/drawing/drawables/billboard_frames.h"

#include "engine3d/groundwork/engine_error.h"
#include "engine3d/resources/game_texture.h"
#include "engine3d/resources/game_texture_manager.h"
#include "foundation/contracts/graph_engine_interface.h"
#include "foundation/contracts/surface_interface.h"
#include "foundation/text/sjis_literal.h"

namespace sealengine {

CBillboardFrames::~CBillboardFrames() {
    ReleaseFrames();
    ReleaseDeviceTextures();
}

bool CBillboardFrames::AddTexture(const std::string& fileName) {
    if (!m_textureManager)
        return false;
    CGameTexture* frame = m_textureManager->GetTexture(fileName, std::string(), true);
    if (!frame)
        return false;
    m_frames.push_back(frame);
    return true;
}

void CBillboardFrames::ReleaseFrames() {
    // Releasing also empties the list, so a second call, such as the destructor's, releases
    // nothing twice.
    for (CGameTexture* frame : m_frames)
        if (frame)
            frame->Release();
    m_frames.clear();
}

void CBillboardFrames::ReleaseDeviceTextures() {
    for (ITexture* texture : m_deviceTextures)
        if (texture)
            texture->Release();
    m_deviceTextures.clear();
}

bool CBillboardFrames::MakeDeviceTextures(IGraphEngine* engine, bool fromSourceSurface) {
    // The old textures go first, so the new ones start at index 0 and entry i belongs to frame i.
    ReleaseDeviceTextures();
    for (CGameTexture* frame : m_frames) {
        ISurface* surface = nullptr;
        if (frame)
            surface = fromSourceSurface ? frame->GetSourceSurface() : frame->GetSurface();
        int width = 0, height = 0;
        ITexture* texture =
            surface ? engine->GetCachedTexture(surface, fromSourceSurface, false, width, height) : nullptr;
        if (!texture) {
            // A frame without a surface is reported as 0 x 0. Textures made before the failing
            // frame stay in the list until the next release.
            const int w = surface ? surface->GetWidth() : 0, h = surface ? surface->GetHeight() : 0;
            return ReportEngineError(
                common::SJ("テクスチャの生成に失敗しました\nピクセルサイズ = (%d x %d)\n"
                           "ビデオカードメモリが足りないか、ビデオカードがこのサイズのテクスチャに\n"
                           "対応していない可能性があります")
                    .c_str(),
                w, h);
        }
        m_deviceTextures.push_back(texture);
    }
    return true;
}

}  // namespace sealengine
