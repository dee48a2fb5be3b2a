#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/drawing/drawables/billboard_frames.h"
#include "engine3d/groundwork/line.h"
#include "foundation/maths/vector_math.h"

class IGraphEngine;
class IVertexBuffer;

namespace sealengine {

class CGameTexture;
class CParticleEffect;
class CRenderer;

// One vertex of a particle quad: position, normal, A8R8G8B8 colour and one
// texture coordinate set (36 bytes; elements 1, 2, 4, 6).
struct ParticleVertex {
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(ParticleVertex) == 36);

// The quad of one billboard particle: its texture frames, the frame shown
// and the six vertices written each frame it is shown.
class CParticleBillboard : public CBillboardFrames {
public:
    static constexpr int kVerticesPerQuad = 6;

    CParticleBillboard() = default;
    virtual ~CParticleBillboard() = default;

    // False when the index names no emitter; true otherwise, also when some
    // texture slots could not be loaded (each reported).
    bool LoadTextures(int emitterIndex, const CParticleEffect& effect);
    bool CreateDeviceTextures(IGraphEngine* engine);

    // Picks the frame for the age (frames), registers with the drawer's list
    // and builds the quad. Half sizes, offsets as fractions of them, angles
    // in degrees.
    void Update(float time, const math::Vector3& position, const math::Matrix& orientation, bool facing,
                const math::Vector3& right, const math::Vector3& up, const math::Vector3& normal, float sizeX,
                float sizeY, float offsetX, float offsetY, float angleX, float angleY, float angleZ,
                const math::Color& mulColor, const math::Color& addColor, float alpha, bool softFogEdge,
                float sortDepth, std::vector<CParticleBillboard*>& list);
    bool Draw(IGraphEngine* engine, CRenderer* renderer, IVertexBuffer* buffer, int firstVertex,
              int triangleCount);
    void AddOutlineLines(std::vector<CLine>& lines) const;

    // The frame for the age: -1 without textures or with a frame time that
    // gives no usable index (0 or less, or an index not finite or beyond int).
    int FrameForTime(float time) const;
    // The game texture of the frame shown, or null.
    CGameTexture* GetCurrentTexture() const;
    std::uint32_t GetCurrentNameCrc() const;

    void SetTextureManager(CGameTextureManager* manager) { m_textureManager = manager; }
    const ParticleVertex* GetVertices() const { return m_vertices; }
    int GetFrameIndex() const { return m_frameIndex; }
    void SetFrameIndex(int index) { m_frameIndex = index; }
    int GetTextureCount() const { return static_cast<int>(m_frames.size()); }

    float m_textureAnimeFrames = 0.0f;
    int m_blendType = 0;
    math::Color m_addColor{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_softFogEdge = true;
    float m_sortDepth = 0.0f;

private:
    void BuildQuad(const math::Vector3& position, const math::Matrix& orientation, bool facing,
                   const math::Vector3& right, const math::Vector3& up, const math::Vector3& normal, float w,
                   float h, float ox, float oy, float ax, float ay, float az, const math::Color& mulColor,
                   float alpha, bool textureHasAlpha);

    ParticleVertex m_vertices[kVerticesPerQuad] = {};
    int m_frameIndex = -1;
};

}  // namespace sealengine
