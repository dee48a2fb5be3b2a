/*
 * Turns a particle into a textured quad and draws it. LoadTextures collects an emitter's frames
 * and CreateDeviceTextures makes their device textures; Update then picks a frame by time, enters
 * the billboard in the draw list and builds six vertices. Draw only reads a vertex buffer handed
 * to it, so the vertices must have been copied there in between. The frame index links both
 * halves, and -1 means nothing is shown.
 */
#include "engine3d/drawing/drawables/particle_billboard.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine3d/resources/effects/particle_effect.h"
#include "engine3d/resources/game_texture.h"
#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/drawing/draw_param.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/drawing/renderer.h"
#include "foundation/maths/matrix_rotation.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace sealengine {

// Only an unknown emitter fails, and then the old textures stay. A texture that cannot be loaded
// is reported and skipped.
bool CParticleBillboard::LoadTextures(int emitterIndex, const CParticleEffect& effect) {
    const CEmitter* emitter = effect.GetEmitter(emitterIndex);
    if (!emitter)
        return false;
    ReleaseFrames();
    // The device textures must go too: CreateDeviceTextures compares only counts and would keep
    // old ones if the new emitter had as many frames.
    ReleaseDeviceTextures();
    m_frameIndex = -1;
    m_textureAnimeFrames = emitter->m_textureAnimeFrames;
    m_blendType = emitter->m_blendType;
    std::string folder = effect.GetEffectName();
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    for (const std::string& slot : emitter->m_textureNames) {
        if (slot.empty())
            continue;
        bool loaded = false;
        // The first extension that loads wins: folder "fire" and slot "a" try fire\a.bmp, then
        // fire\a.tga, then fire\a.png.
        for (const char* extension : {".bmp", ".tga", ".png"}) {
            if (AddTexture(folder + slot + extension)) {
                loaded = true;
                break;
            }
        }
        if (!loaded)
            ReportEngineError(common::SJ("パーティクルビルボードテクスチャ\n【 %s/%s 】\nの読み込みに失敗しました").c_str(),
                              effect.GetEffectName().c_str(), slot.c_str());
    }
    return true;
}

bool CParticleBillboard::CreateDeviceTextures(IGraphEngine* engine) {
    if (m_deviceTextures.size() == m_frames.size())
        return true;
    return MakeDeviceTextures(engine, true);
}

// m_textureAnimeFrames is how long one frame lasts, in the unit of the time, and the frames loop:
// at 0.25 a frame with 4 frames, time 1.3 gives 5.2, cut to 5, so frame 1.
int CParticleBillboard::FrameForTime(float time) const {
    // Written as a negation so that a duration that is not a number is refused along with zero and
    // negative ones.
    if (m_frames.empty() || !(m_textureAnimeFrames > 0.0f))
        return -1;
    // A frame time from the file may be tiny or huge: an index that is not a
    // finite int is no frame at all rather than a wild one.
    const double quotient = static_cast<double>(std::max(time, 0.0f)) / m_textureAnimeFrames;
    if (!std::isfinite(quotient) || quotient > static_cast<double>(INT_MAX))
        return -1;
    return static_cast<int>(quotient) % static_cast<int>(m_frames.size());
}

CGameTexture* CParticleBillboard::GetCurrentTexture() const {
    if (m_frameIndex < 0 || m_frameIndex >= static_cast<int>(m_frames.size()))
        return nullptr;
    return m_frames[static_cast<std::size_t>(m_frameIndex)];
}

std::uint32_t CParticleBillboard::GetCurrentNameCrc() const {
    const CGameTexture* texture = GetCurrentTexture();
    return texture ? texture->GetNameCrc() : 0u;
}

void CParticleBillboard::Update(float time, const math::Vector3& position, const math::Matrix& orientation,
                                bool facing, const math::Vector3& right, const math::Vector3& up,
                                const math::Vector3& normal, float sizeX, float sizeY, float offsetX,
                                float offsetY, float angleX, float angleY, float angleZ,
                                const math::Color& mulColor, const math::Color& addColor, float alpha,
                                bool softFogEdge, float sortDepth, std::vector<CParticleBillboard*>& list) {
    m_addColor = addColor;
    m_softFogEdge = softFogEdge;
    m_sortDepth = sortDepth;
    m_frameIndex = FrameForTime(time);
    // A hidden particle is not listed, and m_vertices keeps its old corners.
    if (m_frameIndex < 0)
        return;
    // The list holds a bare pointer, so the billboard has to outlive its use.
    list.push_back(this);
    const CGameTexture* texture = GetCurrentTexture();
    // Asked of the source surface, so the answer does not depend on the device textures being
    // made.
    const bool textureHasAlpha = texture && texture->GetSourceSurface() && texture->GetSourceSurface()->HasAlpha();
    BuildQuad(position, orientation, facing, right, up, normal, sizeX, sizeY, offsetX, offsetY, angleX, angleY,
              angleZ, mulColor, alpha, textureHasAlpha);
}

void CParticleBillboard::BuildQuad(const math::Vector3& position, const math::Matrix& orientation, bool facing,
                                   const math::Vector3& right, const math::Vector3& up,
                                   const math::Vector3& normal, float w, float h, float ox, float oy, float ax,
                                   float ay, float az, const math::Color& mulColor, float alpha,
                                   bool textureHasAlpha) {
    // w and h are half sizes, and the offsets shift the quad against its pivot without resizing
    // it: w 2 and ox 0.5 give left -3 and right 1, still 4 wide.
    const float left = -w * (1.0f + ox), rightX = w * (1.0f - ox);
    const float top = h * (1.0f - oy), bottom = -h * (1.0f + oy);
    // A corner turns about Z first, then X, then Y. A turn by exactly 0 is
    // the identity and is left out (most particles only turn about Z).
    math::Matrix turn = math::MatrixRotationZ(az);
    if (ax != 0.0f)
        math::MatrixMultiplyInPlace(&turn, math::MatrixRotationX(ax));
    if (ay != 0.0f)
        math::MatrixMultiplyInPlace(&turn, math::MatrixRotationY(ay));

    auto place = [&](float x, float y) {
        // The corner lies at z = 0 and a rotation keeps w at 1.
        const math::Vector3 c{x * turn.m[0][0] + y * turn.m[1][0], x * turn.m[0][1] + y * turn.m[1][1],
                              x * turn.m[0][2] + y * turn.m[1][2]};
        // A facing quad is spanned by right and up and drops the turned corner's z, so X and Y
        // turns only narrow it. Otherwise the whole corner goes through the orientation.
        math::Vector3 offset;
        if (facing)
            offset = {c.x * right.x + c.y * up.x, c.x * right.y + c.y * up.y, c.x * right.z + c.y * up.z};
        else
            offset = math::Vec3TransformCoord(orientation, c);
        return math::Vector3{position.x + offset.x, position.y + offset.y, position.z + offset.z};
    };
    const math::Vector3 topLeft = place(left, top), topRight = place(rightX, top);
    const math::Vector3 bottomLeft = place(left, bottom), bottomRight = place(rightX, bottom);

    // Clamped as a float first: a track value from a file may be huge or not a number.
    float scaled = alpha * 255.0f;
    // The negated test also catches NaN, whose conversion to an integer would be undefined. Alpha
    // 0.5 gives 127.5, cut to 127 below.
    if (!(scaled > 0.0f))
        scaled = 0.0f;
    const std::uint32_t a = static_cast<std::uint32_t>(std::min(scaled, 255.0f));
    // The multiply colour's own alpha is dropped; only the alpha argument counts.
    const std::uint32_t c = math::ColorToARGB(mulColor) & 0x00FFFFFFu;
    std::uint32_t colour;
    if (textureHasAlpha) {
        colour = (a << 24) | c;
    } else if (c == 0x00FFFFFFu) {
        // Copies the alpha into all four bytes, 0x80 to 0x80808080, without the rounding loss of
        // the general case.
        colour = a * 0x01010101u;
    } else if (a == 255) {
        // Full alpha keeps the tint exact; the division by 256 below would turn 255 into 254.
        colour = 0xFF000000u | c;
    } else {
        // Without a texture alpha the blend cannot fade: premultiply instead.
        const std::uint32_t r = (a * ((c >> 16) & 0xFF)) / 256, g = (a * ((c >> 8) & 0xFF)) / 256,
                            b = (a * (c & 0xFF)) / 256;
        // Alpha 128 with colour 0xFF8000 gives red 127, green 64 and blue 0, so 0x807F4000.
        colour = (a << 24) | (r << 16) | (g << 8) | b;
    }
    auto vertex = [&](const math::Vector3& p, float u, float v) {
        return ParticleVertex{p.x, p.y, p.z, normal.x, normal.y, normal.z, colour, u, v};
    };
    // Two triangles without indices, so top-right and bottom-left appear twice. Both wind the same
    // way; a changed order in one would let culling treat them differently.
    m_vertices[0] = vertex(topLeft, 0.0f, 0.0f);
    m_vertices[1] = vertex(topRight, 1.0f, 0.0f);
    m_vertices[2] = vertex(bottomLeft, 0.0f, 1.0f);
    m_vertices[3] = vertex(topRight, 1.0f, 0.0f);
    m_vertices[4] = vertex(bottomRight, 1.0f, 1.0f);
    m_vertices[5] = vertex(bottomLeft, 0.0f, 1.0f);
}

// The whole range is drawn with this billboard's texture, add colour and blend type, so a batch
// may only hold particles that share them. A hidden particle returns true.
bool CParticleBillboard::Draw(IGraphEngine* engine, CRenderer* renderer, IVertexBuffer* buffer, int firstVertex,
                              int triangleCount) {
    if (m_frameIndex < 0 || m_frameIndex >= static_cast<int>(m_deviceTextures.size()))
        return true;
    ITexture* texture = m_deviceTextures[static_cast<std::size_t>(m_frameIndex)];
    if (!texture)
        return true;
    CDrawParam param;
    param.m_lit = false;
    param.m_baseTexture = texture;
    param.m_colorB[0] = m_addColor.r;
    param.m_colorB[1] = m_addColor.g;
    param.m_colorB[2] = m_addColor.b;
    param.m_colorB[3] = m_addColor.a;
    param.m_softFogEdge = m_softFogEdge;
    int blend;
    // Type 0 chooses its blend by the texture's alpha, type 1 has a fixed one, and any other value
    // fails the draw.
    if (m_blendType == 0)
        blend = texture->HasAlpha() ? 1 : 0;
    else if (m_blendType == 1)
        blend = 3;
    else
        return false;
    if (!engine->SetBlendType(blend))
        return false;
    if (!renderer || !renderer->BeginShader(param))
        return false;
    return buffer->DrawTriangleList(firstVertex, triangleCount);
}

// Walks round the outline 0, 1, 4, 2 and so leaves out the diagonal the triangles share. The
// corners are those of the last quad built.
void CParticleBillboard::AddOutlineLines(std::vector<CLine>& lines) const {
    // Corners of the two triangles: top-left 0, top-right 1, bottom-left 2, bottom-right 4.
    auto point = [&](int i) {
        const ParticleVertex& v = m_vertices[i];
        return CPoint(v.x, v.y, v.z, 0xFFFFFFFFu);
    };
    lines.emplace_back(point(0), point(1));
    lines.emplace_back(point(1), point(4));
    lines.emplace_back(point(4), point(2));
    lines.emplace_back(point(2), point(0));
}

}  // namespace sealengine
