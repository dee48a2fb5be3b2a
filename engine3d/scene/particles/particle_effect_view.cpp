/*
 * Plays one particle effect for an instance. Create expands every emitter into its particles and
 * loads the sound, and CreateDeviceObjects then makes what drawing needs; until that succeeds,
 * Update does nothing. Each Update samples the emitter tracks once into m_samples, places the
 * particles from those samples, collects them into a sorted billboard list and a sorted polygon
 * list, and then handles sound and debug lines. Draw only replays these lists. UpdateCamera
 * refills the same samples, so they hold the result of whichever call ran last.
 */
#include "engine3d/scene/particles/particle_effect_view.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "engine3d/resources/effects/emitter_tracks.h"
#include "engine3d/resources/effects/particle_effect.h"
#include "engine3d/scene/particles/sound_manager.h"
#include "engine3d/drawing/drawables/line_list_view.h"
#include "engine3d/drawing/drawables/poly_object.h"
#include "engine3d/groundwork/sqt.h"
#include "engine3d/scene/model/instance.h"
#include "foundation/memory/i_memory.h"
#include "foundation/contracts/graph_engine_interface.h"
#include "sound/wave_bank_interface.h"

namespace sealengine {

namespace {

std::uint32_t MarkerColour(float r, float g, float b) {
    return math::ColorToARGB(math::Color{r, g, b, 1.0f});
}

void AddLine(std::vector<CLine>& lines, const math::Vector3& a, const math::Vector3& b, std::uint32_t colour) {
    lines.emplace_back(CPoint(a.x, a.y, a.z, colour), CPoint(b.x, b.y, b.z, colour));
}

// A wire cube of half size 0.05 carried by the transform.
void AddCubeLines(std::vector<CLine>& lines, const math::Matrix& transform, std::uint32_t colour) {
    constexpr float h = 0.05f;
    math::Vector3 corner[8];
    // The three low bits of i choose the sign on x, y and z: corner 5, binary 101, is (+h, -h,
    // +h).
    for (int i = 0; i < 8; ++i)
        corner[i] = math::Vec3TransformCoord(transform, {(i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h});
    // Corners that differ in one bit share an edge. Drawing only from the clear bit to the set bit
    // gives each of the 12 edges once: corner 0 starts three lines and corner 7 none.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit))
                AddLine(lines, corner[i], corner[i | bit], colour);
}

// The cube with a lens in front of it: a square at z 0.075 joined to the
// cube's front face, so the camera's looking direction shows.
void AddCameraLines(std::vector<CLine>& lines, const math::Matrix& transform, std::uint32_t colour) {
    AddCubeLines(lines, transform, colour);
    constexpr float h = 0.05f, lens = 0.075f;
    const float xs[4] = {-h, h, h, -h}, ys[4] = {-h, -h, h, h};
    for (int i = 0; i < 4; ++i) {
        // Wraps from the last corner to the first, which closes the square. Each step adds one
        // side and one joining line, so the camera marker has 8 lines more than the cube's 12.
        const int j = (i + 1) % 4;
        const math::Vector3 a = math::Vec3TransformCoord(transform, {xs[i], ys[i], lens});
        const math::Vector3 b = math::Vec3TransformCoord(transform, {xs[j], ys[j], lens});
        const math::Vector3 face = math::Vec3TransformCoord(transform, {xs[i], ys[i], h});
        AddLine(lines, a, b, colour);
        AddLine(lines, face, a, colour);
    }
}

math::Vector3 Unit(const math::Vector3& v) {
    math::Vector3 out;
    math::Vec3Normalize(v, &out);
    return out;
}

// The marker's rotation and position at the frame; with posture 4 and a
// target the marker faces the target.
math::Matrix GetMarkerTransform(const CParticleEffect& effect, const CEmitter& emitter, float frame,
                                const CEmitterPos& position) {
    math::Matrix m = math::MatrixFromQuaternion(EvaluateRotationTrack(emitter, frame));
    // The target is looked up by name only for posture 4. Without a target emitter the matrix from
    // the rotation track stands.
    const CEmitter* target =
        emitter.m_postureType == 4 ? effect.GetEmitter(effect.FindEmitter(emitter.m_targetName)) : nullptr;
    if (target) {
        const CEmitterPos t = target->GetPosition(frame);
        const math::Vector3 forward = Unit({t.x - position.x, t.y - position.y, t.z - position.z});
        // Builds a right-angled frame around the looking direction: forward (0, 0, 1) gives side
        // (1, 0, 0) and up (0, 1, 0), the identity. The up vector needs no normalising, being the
        // product of two perpendicular unit vectors.
        const math::Vector3 side = Unit(math::Vec3Cross({0.0f, 1.0f, 0.0f}, forward));
        const math::Vector3 up = math::Vec3Cross(forward, side);
        m = math::Matrix{{{side.x, side.y, side.z, 0}, {up.x, up.y, up.z, 0}, {forward.x, forward.y, forward.z, 0},
                          {0, 0, 0, 1}}};
    }
    // The position goes into the fourth row last, because the facing branch replaces the whole
    // matrix.
    m.m[3][0] = position.x;
    m.m[3][1] = position.y;
    m.m[3][2] = position.z;
    return m;
}

// Heap bytes a copy of the emitter takes beyond the particle itself.
std::int64_t EmitterHeapBytes(const CEmitter& e) {
    // This is an estimate for the size limit in Create. Strings count with their capacity, and
    // texture names also with the string objects, which live in the list's heap block.
    std::int64_t bytes = static_cast<std::int64_t>(e.m_name.capacity() + e.m_targetName.capacity() +
                                                   e.m_polygonName.capacity());
    for (const std::string& name : e.m_textureNames)
        bytes += static_cast<std::int64_t>(sizeof(std::string) + name.capacity());
    // Key lists count by size rather than capacity, since a copied vector needs room only for its
    // elements.
    bytes += static_cast<std::int64_t>(e.m_positionKeys.size() * sizeof(EmitterPosKey));
    bytes += static_cast<std::int64_t>((e.m_sizeKeys.size() + e.m_sizeXKeys.size() + e.m_sizeYKeys.size()) *
                                       sizeof(EmitterSizeKey));
    bytes += static_cast<std::int64_t>(e.m_rotationKeys.size() * sizeof(EmitterRotateKey));
    bytes += static_cast<std::int64_t>(e.m_alphaKeys.size() * sizeof(MulAlphaKey));
    bytes += static_cast<std::int64_t>(e.m_mulColorKeys.size() * sizeof(MulColorKey));
    bytes += static_cast<std::int64_t>(e.m_addColorKeys.size() * sizeof(AddColorKey));
    return bytes + 16 * static_cast<std::int64_t>(sizeof(float));
}

}  // namespace

CParticleEffectView::CParticleEffectView(CSoundManager* soundManager) : m_soundManager(soundManager) {}

CParticleEffectView::~CParticleEffectView() {
    Clear();
}

void CParticleEffectView::Clear() {
    // The sound goes while m_soundManager and the channel number are still at hand; the channel
    // has to be given back to that manager.
    ReleaseSound();
    if (m_debugLines)
        m_debugLines->Release();
    // Nulling the pointer makes Draw skip the lines and lets BuildDebugLines create a new view
    // later.
    m_debugLines = nullptr;
    m_name.clear();
    for (CParticleObjectView* particle : m_particles)
        delete particle;
    m_particles.clear();
    m_drawer.GetList().clear();
    // These are plain pointers collected by Update, so the list is emptied without deleting
    // anything.
    m_polygons.clear();
    m_drawer.ReleaseVertexBuffer();
    // From here on Update and UpdateCamera return true without doing any work, until
    // CreateDeviceObjects succeeds again.
    m_built = false;
}

bool CParticleEffectView::Create(const CParticleEffect& effect, CSurfaceTextureManager* surfaceTextures) {
    // Whatever the view held before goes first, so it can be reused for another effect and a
    // refusal below leaves it empty.
    Clear();
    m_drawer.ReleaseVertexBuffer();
    // A count from a file must not take the program down: refuse effects
    // beyond a million particles or 256 MiB of emitter copies.
    std::int64_t total = 0, bytes = 0;
    // This first pass only adds up sizes, before any particle is allocated. The limits are tested
    // after each emitter: two emitters of 600,000 particles are refused at the second, when the
    // total reaches 1,200,000.
    for (int e = 0; e < effect.GetEmitterCount(); ++e) {
        const CEmitter& emitter = *effect.GetEmitter(e);
        // A negative count adds nothing here and runs no turns of the creation loop below, so the
        // total matches the number of particles made.
        const std::int64_t count = std::max(emitter.m_count, 0);
        total += count;
        bytes += count * (static_cast<std::int64_t>(sizeof(CParticleObjectView)) + EmitterHeapBytes(emitter));
        if (total > kMaxParticles || bytes > kMaxEmitterCopyBytes)
            return false;
    }
    try {
        // With the full capacity reserved, push_back does not reallocate. It therefore cannot
        // throw and lose a particle that has been created but not yet stored.
        m_particles.reserve(static_cast<std::size_t>(total));
        for (int e = 0; e < effect.GetEmitterCount(); ++e) {
            const CEmitter& emitter = *effect.GetEmitter(e);
            // Every emitter starts from the same sequence: the picture of a
            // frame depends on the frame alone.
            math::CMRand rand;
            rand.SetSeed(0);
            for (int n = 0; n < emitter.m_count; ++n) {
                auto* particle = new CParticleObjectView();
                // The managers are handed over before Setup, so they are in place when it runs.
                particle->SetTextureManager(m_textureManager);
                particle->SetResourceManager(m_resourceManager);
                if (!particle->Setup(effect, e, n, emitter.m_count, rand, surfaceTextures)) {
                    // This particle is not in m_particles yet, so Clear would not reach it.
                    delete particle;
                    Clear();
                    return false;
                }
                m_particles.push_back(particle);
            }
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported like other failures, with the particles stored so far
        // deleted.
        Clear();
        return false;
    }
    if (!CreateSound(effect)) {
        Clear();
        return false;
    }
    // Name and revision are recorded only once everything has succeeded, so IsSame does not report
    // a failed effect as the current one.
    m_name = effect.GetEffectName();
    m_revision = effect.GetRevision();
    return true;
}

bool CParticleEffectView::CreateDeviceObjects(IGraphEngine* engine) {
    for (CParticleObjectView* particle : m_particles) {
        // Kind 0 needs textures and kind 1 needs mesh buffers; other kinds, such as the camera's
        // kind 2, need nothing from the device.
        if (particle->GetKind() == 0) {
            if (!particle->GetBillboard().CreateDeviceTextures(engine))
                return false;
        } else if (particle->GetKind() == 1 && particle->GetPolyObject()) {
            CPolyObject* object = particle->GetPolyObject();
            if (!object->BuildBuffers(engine))
                return false;
            object->m_buffersBuilt = true;
        }
    }
    // Set only after every particle has succeeded, so one failure keeps the whole view inactive.
    // An effect without particles counts as built.
    m_built = true;
    return true;
}

bool CParticleEffectView::IsSame(const std::string& effectName, int revision) const {
    // The revision tells apart two states of an effect that share a name.
    return m_name == effectName && m_revision == revision;
}

void CParticleEffectView::SampleEmitters(const CParticleEffect& effect, float x, const math::Vector3& eye,
                                         std::vector<EmitterSample>& samples) {
    // Samples are indexed by emitter number. Evaluating the tracks here costs one pass per
    // emitter, however many particles each one has.
    samples.resize(static_cast<std::size_t>(effect.GetEmitterCount()));
    for (int i = 0; i < effect.GetEmitterCount(); ++i) {
        const CEmitter& e = *effect.GetEmitter(i);
        EmitterSample& s = samples[static_cast<std::size_t>(i)];
        s.position = e.GetPosition(x);
        s.size = EvaluateSizeTrack(e.m_sizeKeys, x);
        s.sizeX = EvaluateSizeTrack(e.m_sizeXKeys, x);
        s.sizeY = EvaluateSizeTrack(e.m_sizeYKeys, x);
        s.rotation = EvaluateRotationKeys(e.m_rotationKeys, x);
        s.alpha = InterpolateMulAlpha(e.m_alphaKeys, x).alpha;
        const CFrameMulColor mul = InterpolateMulColor(e.m_mulColorKeys, x);
        s.mulColor = {mul.r, mul.g, mul.b, mul.a};
        const CFrameAddColor add = InterpolateAddColor(e.m_addColorKeys, x);
        s.addColor = {add.r, add.g, add.b, add.a};
        const float dx = s.position.x - eye.x, dy = s.position.y - eye.y, dz = s.position.z - eye.z;
        // The squared distance to the eye: an offset of (1, 2, 2) gives 9. It orders positions
        // just as the distance does and saves the root.
        s.depth = dx * dx + dy * dy + dz * dz;
    }
}

bool CParticleEffectView::ComputePositions(CInstance* instance, const CParticleEffect& effect, float frame) {
    (void)effect;
    // One world matrix for every particle of the frame.
    const math::Matrix world = instance->GetWorldMatrix();
    for (CParticleObjectView* particle : m_particles) {
        const int index = particle->GetEmitterIndex();
        // The index was fixed at Create, while the samples follow the effect as it is now. If the
        // effect has fewer emitters than before, this fails instead of reading past the end.
        if (index < 0 || static_cast<std::size_t>(index) >= m_samples.size())
            return false;
        if (!particle->ComputePosition(m_samples[static_cast<std::size_t>(index)], *instance, frame, world))
            return false;
    }
    return true;
}

bool CParticleEffectView::Update(CInstance* instance, bool playing, float frame, const math::Vector3& eye,
                                 const math::Vector3& up, const math::Vector3& right, const math::Matrix& view,
                                 const math::Matrix& projection, float milliseconds, IGraphEngine* engine) {
    // Missing device objects are not an error: the frame simply has nothing to prepare.
    if (!m_built)
        return true;
    // Both lists are emptied before anything can fail, so a failed frame does not leave the
    // previous frame's particles to be drawn.
    m_drawer.GetList().clear();
    m_polygons.clear();
    const CParticleEffect* effect = instance ? instance->GetEffect() : nullptr;
    if (!effect)
        return false;
    // ComputePositions reads m_samples, so the sampling has to come first.
    SampleEmitters(*effect, frame, eye, m_samples);
    if (!ComputePositions(instance, *effect, frame))
        return false;
    ParticleCamera camera;
    camera.eye = eye;
    camera.up = up;
    camera.right = right;
    // With up (0, 1, 0) and right (1, 0, 0) the normal is (0, 0, -1); swapping the operands would
    // turn it round.
    camera.normal = Unit(math::Vec3Cross(up, right));
    camera.view = view;
    camera.projection = projection;
    camera.milliseconds = milliseconds;
    const math::Matrix rotation = instance->GetRotationMatrix();
    for (CParticleObjectView* particle : m_particles) {
        const int index = particle->GetEmitterIndex();
        const CEmitter* emitter = effect->GetEmitter(index);
        if (!emitter || static_cast<std::size_t>(index) >= m_samples.size())
            continue;
        // Each particle gets both output lists and the sample of its own emitter, with its
        // position already computed by the pass above.
        if (!particle->Update(emitter->m_updateFlag, *instance, frame, m_samples[static_cast<std::size_t>(index)],
                              emitter->m_softFogEdge, camera, rotation, m_drawer.GetList(), m_polygons))
            return false;
    }
    // Sorting precedes filling, so the vertices are laid out from the sorted list. The fill runs
    // only if the buffer could be prepared.
    m_drawer.Sort();
    if (!m_drawer.PrepareVertexBuffer(engine) || !m_drawer.FillVertexBuffer())
        return false;
    // Draw walks this list from the front, so the polygon with the largest depth is drawn first,
    // as blending from back to front requires.
    std::sort(m_polygons.begin(), m_polygons.end(),
              [](CDrawInstance* a, CDrawInstance* b) { return a->GetDepth() > b->GetDepth(); });
    // Sound is reached only when the frame's particles are ready; an earlier failure returns
    // before it.
    PlaySound(playing, frame);
    return BuildDebugLines(instance, engine, frame);
}

void CParticleEffectView::PrepareDraw() {
    for (CParticleObjectView* particle : m_particles)
        if (particle->GetKind() == 1 && particle->GetPolyObject())
            particle->GetPolyObject()->SetMeshDrawParams(true);
}

bool CParticleEffectView::Draw(int pass, CRenderer* renderer, IGraphEngine* engine) {
    // Particles and debug lines add nothing to the depth-only pass. Billboards are drawn in the
    // translucent pass alone, while polygons and debug lines receive every remaining pass.
    if (pass == kPassDepthOnly)
        return true;
    if (pass == kPassTranslucent && !m_drawer.Draw(renderer, engine))
        return false;
    for (CDrawInstance* polygon : m_polygons)
        if (!polygon->Draw(pass, renderer, engine))
            return false;
    if (m_debugLines && !m_debugLines->Draw(pass, renderer, engine))
        return false;
    return true;
}

CParticleObjectView* CParticleEffectView::FindCameraParticle(float x) {
    CParticleObjectView* best = nullptr;
    float bestStart = 0.0f, bestEnd = 0.0f;
    for (CParticleObjectView* particle : m_particles) {
        if (particle->GetKind() != 2)
            continue;
        const auto& keys = particle->GetEmitter().m_positionKeys;
        // A camera is active from its first key up to, but not including, its last. Without keys
        // both ends are 0, so it can only serve as a fallback from frame 0 on.
        const float s = keys.empty() ? 0.0f : static_cast<float>(keys.front().frame);
        const float e = keys.empty() ? 0.0f : static_cast<float>(keys.back().frame);
        if (x < s)
            continue;
        // The first active camera in list order wins. With ranges 0 to 30 and 30 to 60, frame 30
        // already belongs to the second.
        if (x < e)
            return particle;
        // Among cameras that have ended, the one that ended last is kept, and on a tie the one
        // that started later. In the example above, frame 75 stays with the second camera; a frame
        // before every start finds none.
        if (!best || e > bestEnd || (e == bestEnd && s > bestStart)) {
            best = particle;
            bestStart = s;
            bestEnd = e;
        }
    }
    return best;
}

bool CParticleEffectView::UpdateCamera(CInstance* instance, CSQT& camera) {
    if (!m_built)
        return true;
    const CParticleEffect* effect = instance ? instance->GetEffect() : nullptr;
    if (!effect)
        return false;
    // An effect without a camera particle leaves the camera as it is and skips the sampling.
    if (std::none_of(m_particles.begin(), m_particles.end(),
                     [](const CParticleObjectView* p) { return p->GetKind() == 2; }))
        return true;
    const float frame = instance->m_motionState.m_frame;
    // The eye is given as the origin, so the depths in these samples are measured from there.
    // Update samples again with the real eye before it uses them.
    SampleEmitters(*effect, frame, math::Vector3{0.0f, 0.0f, 0.0f}, m_samples);
    if (!ComputePositions(instance, *effect, frame))
        return false;
    CParticleObjectView* found = FindCameraParticle(frame);
    if (!found)
        return true;
    // The index needs no check of its own, because ComputePositions has just checked it for every
    // particle.
    return found->UpdateCamera(m_samples[static_cast<std::size_t>(found->GetEmitterIndex())], *instance, frame,
                               camera);
}

bool CParticleEffectView::CreateSound(const CParticleEffect& effect) {
    // A channel still held would be lost when the member is overwritten below, so it is given back
    // first.
    ReleaseSound();
    IMemory* sound = effect.GetSound();
    if (!sound)
        return true;
    // Without a wave bank the effect runs silently rather than not at all.
    kiwi::IWaveBank* bank = m_soundManager ? m_soundManager->GetWaveBank() : nullptr;
    if (!bank)
        return true;
    // The channel is stored before loading, so if the load fails, Create's call to Clear can still
    // find it and give it back.
    m_soundChannel = m_soundManager->AllocateChannel();
    if (!bank->LoadMemory(m_soundChannel, sound->GetBuffer(), sound->GetSize()))
        return false;
    m_soundName = effect.GetSoundName();
    return true;
}

void CParticleEffectView::ReleaseSound() {
    // The value -1 means that no channel is held. Unloading comes before freeing, so the number is
    // not given up while the sound is still in it.
    if (m_soundChannel != -1 && m_soundManager) {
        if (kiwi::IWaveBank* bank = m_soundManager->GetWaveBank())
            bank->UnloadChannel(m_soundChannel);
        m_soundManager->FreeChannel(m_soundChannel);
    }
    // Resetting the number makes a second call harmless; Create causes one, through Clear and then
    // CreateSound.
    m_soundChannel = -1;
    m_soundName.clear();
}

void CParticleEffectView::PlaySound(bool playing, float frame) {
    if (m_soundChannel == -1 || !playing || !m_soundManager)
        return;
    kiwi::IWaveBank* bank = m_soundManager->GetWaveBank();
    // A sound that is already running is left alone; seeking on every frame would keep
    // interrupting it.
    if (bank && bank->IsPlaying(m_soundChannel))
        return;
    const int length = bank ? bank->GetLength(m_soundChannel) : 0;
    // Converts frames at 30 per second to milliseconds: frame 90 gives 3000. The float constant
    // lies slightly above 1/30, so the product comes out just over 3000 and truncation does not
    // drop it to 2999.
    const double position = std::trunc(static_cast<double>(frame) * 1000.0 * 0.033333335f);
    // A frame far outside the sound gives no start rather than a wild int.
    if (!(position < static_cast<double>(length) - 20.0) || position < static_cast<double>(INT_MIN))
        return;
    // The checks above bound the position, so it fits an int. With a length of 3000, position 2979
    // may still start the sound and 2980 may not.
    const int offset = static_cast<int>(position);
    // The manager has the last word: if it declines, the sound is neither started nor recorded.
    if (!m_soundManager->CheckRepeat(offset, length, m_soundName))
        return;
    // Seeking first makes playback begin at the point that belongs to the frame, even when the
    // effect is entered half way.
    bank->Seek(m_soundChannel, offset);
    bank->Play(m_soundChannel);
    m_soundManager->RecordStart(m_soundName, offset);
}

void CParticleEffectView::AddEmitterLines(const CParticleEffect& effect, const CEmitter& emitter, float x,
                                          std::vector<CLine>& lines) {
    if (!emitter.m_showEmitterMarks)
        return;
    const auto& keys = emitter.m_positionKeys;
    const std::uint32_t white = MarkerColour(1.0f, 1.0f, 1.0f);
    auto marker = [&](float frame, const CEmitterPos& position, std::uint32_t colour) {
        // The frame passed in is the marker's own, so key markers show the rotation at their key
        // and the moving marker shows the one at x.
        const math::Matrix transform = GetMarkerTransform(effect, emitter, frame, position);
        if (emitter.m_kind == 2)
            AddCameraLines(lines, transform, colour);
        else
            AddCubeLines(lines, transform, colour);
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::uint32_t colour = white;
        // A flagged key is red whatever else applies. Otherwise, with move type 1, keys 0, 3, 6
        // and so on are cyan, and the rest stay white.
        if (keys[i].flag)
            colour = MarkerColour(1.0f, 0.0f, 0.0f);
        else if (emitter.m_moveType == 1 && i % 3 == 0)
            colour = MarkerColour(0.0f, 0.8f, 0.8f);
        marker(static_cast<float>(keys[i].frame), keys[i].value, colour);
        // Each key after the first is joined to the one before it, so four keys give three
        // straight lines.
        if (i > 0) {
            const CEmitterPos& a = keys[i - 1].value;
            const CEmitterPos& b = keys[i].value;
            AddLine(lines, {a.x, a.y, a.z}, {b.x, b.y, b.z}, white);
        }
    }
    // The moving marker needs at least two keys and a frame within them, both ends included: with
    // keys from 10 to 40, frame 40 still shows it and frame 41 does not.
    if (keys.size() >= 2 && static_cast<float>(keys.front().frame) <= x && x <= static_cast<float>(keys.back().frame))
        marker(x, emitter.GetPosition(x), white);
}

bool CParticleEffectView::BuildDebugLines(CInstance* instance, IGraphEngine* engine, float frame) {
    const CParticleEffect* effect = instance ? instance->GetEffect() : nullptr;
    std::vector<CLine> lines;
    if (effect) {
        for (int i = 0; i < effect->GetEmitterCount(); ++i)
            AddEmitterLines(*effect, *effect->GetEmitter(i), frame, lines);
        for (CParticleObjectView* particle : m_particles) {
            const CEmitter* emitter = effect->GetEmitter(particle->GetEmitterIndex());
            if (!emitter)
                return false;
            // Outlines are added only for billboards that are visible in this frame and whose
            // emitter shows its marks.
            if (particle->GetKind() == 0 && particle->IsVisible() && emitter->m_showEmitterMarks)
                particle->GetBillboard().AddOutlineLines(lines);
        }
    }
    // With nothing to show, the line view is dropped altogether, which also removes the lines of
    // the previous frame.
    if (lines.empty()) {
        if (m_debugLines)
            m_debugLines->Release();
        m_debugLines = nullptr;
        return true;
    }
    // An existing line view is kept from frame to frame and only given new lines.
    if (!m_debugLines)
        m_debugLines = new CLineListView();
    const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    return m_debugLines->SetLines(engine, lines, colour, true, true);
}

}  // namespace sealengine
