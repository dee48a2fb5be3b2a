#pragma once

#include <vector>

#include "engine3d/resources/effects/emitter.h"
#include "engine3d/drawing/drawables/particle_billboard.h"
#include "foundation/maths/m_rand.h"
#include "foundation/maths/vector_math.h"

namespace sealengine {

class CDrawInstance;
class CGameTextureManager;
class CInstance;
class CParticleEffect;
class CPolyData;
class CPolyObject;
class CResourceManager;
class CSQT;
class CSurfaceTextureManager;

// Random helpers of particle set-up; each takes its draws from the generator
// in a fixed order (u = word / 4294967295).
float EvaluateRandParam(const CParamWithRandRange& param, math::CMRand& rand);
math::Vector3 RandomUnitVector(math::CMRand& rand);
math::Vector3 RandomPointInSphere(float radius, math::CMRand& rand);
math::Vector3 RandomPointInDisc(float radius, math::CMRand& rand);
math::Vector3 RandomDirectionInCone(float degrees, const math::Vector3& axis, math::CMRand& rand);
math::Vector3 RandomPerpendicular(const math::Vector3& axis, math::CMRand& rand);

// What a running effect samples once per emitter and frame.
struct EmitterSample {
    CEmitterPos position;
    float size = 1.0f;
    float sizeX = 1.0f;
    float sizeY = 1.0f;
    math::Quaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
    float alpha = 1.0f;
    math::Color mulColor{1.0f, 1.0f, 1.0f, 1.0f};
    math::Color addColor{0.0f, 0.0f, 0.0f, 0.0f};
    float depth = 0.0f;
};

// The camera's view of the frame, handed to every particle's update.
struct ParticleCamera {
    math::Vector3 eye{0.0f, 0.0f, 0.0f};
    math::Vector3 up{0.0f, 1.0f, 0.0f};
    math::Vector3 right{1.0f, 0.0f, 0.0f};
    math::Vector3 normal{0.0f, 0.0f, 0.0f};
    math::Matrix view{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    math::Matrix projection{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    float milliseconds = 0.0f;
};

// One particle of a running effect. Everything it shows is a function of
// the frame and of the numbers drawn once at set-up: it keeps no state from
// frame to frame.
class CParticleObjectView {
public:
    CParticleObjectView() = default;
    virtual ~CParticleObjectView();
    CParticleObjectView(const CParticleObjectView&) = delete;
    CParticleObjectView& operator=(const CParticleObjectView&) = delete;

    bool Setup(const CParticleEffect& effect, int emitterIndex, int number, int count, math::CMRand& rand,
               CSurfaceTextureManager* surfaceTextures);
    void Clear();
    void InitState(int count, int number, math::CMRand& rand);
    bool CreatePolygonObject(const CParticleEffect& effect, CSurfaceTextureManager* surfaceTextures);

    // The frame the particle follows: the effect's, or its target
    // instance's when the emitter refers to one and the instance plays.
    float ReferenceFrame(const CInstance& instance, float frame) const;
    float LifeFraction(float frame) const;
    math::Vector3 MoveOffset(float frame, float k) const;
    float FadeAlpha(float age) const;
    bool ComputePosition(const EmitterSample& sample, const CInstance& instance, float frame);
    // The same with the instance's world matrix already taken (the effect
    // view takes it once a frame for all its particles).
    bool ComputePosition(const EmitterSample& sample, const CInstance& instance, float frame,
                         const math::Matrix& world);
    bool Update(bool updateFlag, const CInstance& instance, float frame, const EmitterSample& sample,
                bool softFogEdge, const ParticleCamera& camera, std::vector<CParticleBillboard*>& billboards,
                std::vector<CDrawInstance*>& polygons);
    // The same with the instance's rotation matrix already taken.
    bool Update(bool updateFlag, const CInstance& instance, float frame, const EmitterSample& sample,
                bool softFogEdge, const ParticleCamera& camera, const math::Matrix& rotation,
                std::vector<CParticleBillboard*>& billboards, std::vector<CDrawInstance*>& polygons);
    bool UpdateCamera(const EmitterSample& sample, const CInstance& instance, float frame, CSQT& camera) const;

    int GetEmitterIndex() const { return m_emitterIndex; }
    const CEmitter& GetEmitter() const { return m_emitter; }
    int GetKind() const { return m_emitter.m_kind; }
    bool IsVisible() const { return m_visible; }
    const math::Vector3& GetWorldPosition() const { return m_worldPosition; }
    CParticleBillboard& GetBillboard() { return m_billboard; }
    CPolyObject* GetPolyObject() const { return m_polyObject; }
    void SetTextureManager(CGameTextureManager* manager) { m_textureManager = manager; }
    void SetResourceManager(CResourceManager* manager) { m_resourceManager = manager; }

    // Drawn at set-up, in the order of the draws.
    float m_sizes[9] = {};  // start, end; X start, end; Y start, end; offsets X, Y, Z
    math::Vector3 m_spawnPosition{0.0f, 0.0f, 0.0f};
    math::Vector3 m_spawnOffset{0.0f, 0.0f, 0.0f};
    float m_birthFrame = 0.0f;
    float m_deathFrame = 0.0f;
    math::Vector3 m_moveDirection{0.0f, 0.0f, 0.0f};
    math::Vector3 m_emitterDirection{0.0f, 0.0f, 0.0f};
    float m_speed = 0.0f;
    float m_acceleration = 0.0f;
    float m_moveDistance = 0.0f;
    float m_moveCurve = 0.0f;
    float m_angles[6] = {};  // start X, end X, start Y, end Y, start Z, end Z
    float m_fadeIn = 0.0f;
    float m_fadeOut = 0.0f;
    int m_targetEmitterIndex = -1;

private:
    bool UpdatePolygonObject(const CInstance& instance, const math::Matrix& rotation, const math::Vector3& right,
                             const math::Vector3& up,
                             const math::Vector3& lookAt, float size, float widthFactor, float heightFactor,
                             const float angles[3], const EmitterSample& sample, float alpha,
                             const ParticleCamera& camera, std::vector<CDrawInstance*>& polygons);

    int m_emitterIndex = 0;
    CEmitter m_emitter;
    bool m_visible = false;
    math::Vector3 m_worldPosition{0.0f, 0.0f, 0.0f};
    CParticleBillboard m_billboard;
    CPolyData* m_polyData = nullptr;
    CPolyObject* m_polyObject = nullptr;
    CGameTextureManager* m_textureManager = nullptr;
    CResourceManager* m_resourceManager = nullptr;
};

}  // namespace sealengine
