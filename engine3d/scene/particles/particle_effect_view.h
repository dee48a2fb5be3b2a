#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/drawing/drawables/particle_billboard_drawer.h"
#include "engine3d/scene/particles/particle_object_view.h"
#include "engine3d/drawing/draw_instance.h"
#include "engine3d/groundwork/line.h"
#include "foundation/maths/vector_math.h"

namespace sealengine {

class CGameTextureManager;
class CInstance;
class CLineListView;
class CParticleEffect;
class CResourceManager;
class CSoundManager;
class CSQT;
class CSurfaceTextureManager;

// A particle effect running in a scene: the drawable an effect instance's
// view builds from the instance's effect. One particle for every particle of
// every emitter; each frame the emitters' tracks are sampled at the
// instance's frame, the particles placed, the billboards packed into one
// vertex buffer, the polygon particles sorted, the sound started when due.
//
// Threads: Create may run on the loading worker; CreateDeviceObjects and
// everything after it run on the window thread.
class CParticleEffectView : public CDrawInstance {
public:
    // Particles a view refuses to make, summed over the emitters, and the
    // bytes their copies of the emitters may take: a file's count must not
    // end the program for lack of memory.
    static constexpr std::int64_t kMaxParticles = 1000000;
    static constexpr std::int64_t kMaxEmitterCopyBytes = 256ll * 1024 * 1024;

    explicit CParticleEffectView(CSoundManager* soundManager);
    ~CParticleEffectView() override;

    void SetTextureManager(CGameTextureManager* manager) { m_textureManager = manager; }
    void SetResourceManager(CResourceManager* manager) { m_resourceManager = manager; }

    // Makes the particles (each emitter's generator seeded with 0) and loads
    // the sound; false when a particle cannot be set up, the effect is too
    // large, memory runs out or the sound cannot be loaded.
    bool Create(const CParticleEffect& effect, CSurfaceTextureManager* surfaceTextures);
    // Device textures and polygon buffers; sets built.
    bool CreateDeviceObjects(IGraphEngine* engine);
    bool IsSame(const std::string& effectName, int revision) const;
    void Clear();
    // The frame x of the instance's motion, playing when its mode is not 0.
    bool Update(CInstance* instance, bool playing, float frame, const math::Vector3& eye,
                const math::Vector3& up, const math::Vector3& right, const math::Matrix& view,
                const math::Matrix& projection, float milliseconds, IGraphEngine* engine);
    void PrepareDraw();
    // Writes the camera record from the effect's camera particle; untouched
    // when the effect has none or none is due at the frame.
    bool UpdateCamera(CInstance* instance, CSQT& camera);

    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine) override;
    bool IsTranslucent() override { return true; }
    float GetDepth() override { return -3.4028235e38f; }
    std::uintptr_t GetSortKey(int /*stage*/) override { return 0; }

    bool CreateSound(const CParticleEffect& effect);
    void ReleaseSound();
    void PlaySound(bool playing, float frame);
    bool BuildDebugLines(CInstance* instance, IGraphEngine* engine, float frame);
    // The camera particle due at the frame, or null.
    CParticleObjectView* FindCameraParticle(float frame);

    bool IsBuilt() const { return m_built; }
    int GetParticleCount() const { return static_cast<int>(m_particles.size()); }
    CParticleObjectView* GetParticle(int index) const { return m_particles[static_cast<std::size_t>(index)]; }
    CParticleBillboardDrawer& GetDrawer() { return m_drawer; }
    const std::vector<CDrawInstance*>& GetPolygonDrawables() const { return m_polygons; }
    int GetSoundChannel() const { return m_soundChannel; }
    CLineListView* GetDebugLines() const { return m_debugLines; }

    // The emitter samples at the frame, one per emitter; eye gives the depth.
    static void SampleEmitters(const CParticleEffect& effect, float frame, const math::Vector3& eye,
                               std::vector<EmitterSample>& samples);
    // Lines of an emitter whose marks are shown: a cube at each position key
    // (a camera mark on camera emitters), the path between keys, and a cube
    // at the frame's position inside the path.
    static void AddEmitterLines(const CParticleEffect& effect, const CEmitter& emitter, float frame,
                                std::vector<CLine>& lines);

private:
    bool ComputePositions(CInstance* instance, const CParticleEffect& effect, float frame);

    bool m_built = false;
    std::string m_name;
    int m_revision = -1;
    std::vector<CParticleObjectView*> m_particles;
    CParticleBillboardDrawer m_drawer;
    std::vector<CDrawInstance*> m_polygons;
    std::string m_soundName;
    int m_soundChannel = -1;
    CLineListView* m_debugLines = nullptr;
    CGameTextureManager* m_textureManager = nullptr;
    CResourceManager* m_resourceManager = nullptr;
    CSoundManager* m_soundManager;
    std::vector<EmitterSample> m_samples;
};

}  // namespace sealengine
